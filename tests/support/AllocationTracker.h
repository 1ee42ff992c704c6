#pragma once

#include <cstddef>
#include <vector>

namespace orvanta::test
{
/** Counts heap allocations made by one thread and records the order of releases, while armed.

    The test programs interpose the C allocator (malloc, calloc, realloc, free and the aligned
    forms), which JUCE's heap blocks and the C++ operators new and delete both end in. The
    bookkeeping itself never allocates. Sanitizer builds bring their own allocator; there the
    tracker is not available and tests that need it are skipped. */
class AllocationTracker
{
public:
    static bool isAvailable();

    /** Starts counting allocations made on the calling thread, and recording released addresses
        on any thread (up to a fixed capacity). */
    static void start();
    static void stop();

    static std::size_t allocationCount();
    static std::vector<const void*> releasedAddresses();
};

/** Arms the tracker for a scope. */
struct ScopedAllocationTracking
{
    ScopedAllocationTracking() { AllocationTracker::start(); }
    ~ScopedAllocationTracking() { AllocationTracker::stop(); }
};
} // namespace orvanta::test
