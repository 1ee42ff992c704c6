#pragma once

#include <cstddef>
#include <vector>

namespace orvanta::test
{
/** What one thread did while the tracker was armed. */
struct ThreadActivity
{
    std::size_t allocations = 0;   // malloc, calloc and the aligned forms
    std::size_t reallocations = 0; // realloc
    std::size_t frees = 0;         // free of a block (free of null does nothing and is not counted)
    std::size_t lockWaits = 0;     // a mutex found held by another thread, a spin lock that yielded,
                                   // a wait on a condition variable

    std::size_t total() const { return allocations + reallocations + frees + lockWaits; }
};

/** Counts what one thread does with the heap and with locks, and records the order of releases
    on any thread, while armed.

    The test programs interpose the C allocator (malloc, calloc, realloc, free and the aligned
    forms), which JUCE's heap blocks and the C++ operators new and delete both end in, and the
    blocking calls of POSIX threads (pthread_mutex_lock, which JUCE's CriticalSection and std::mutex
    end in; sched_yield, which JUCE's SpinLock calls while it waits; pthread_cond_wait and
    pthread_cond_timedwait). The bookkeeping itself never allocates. Sanitizer builds bring their
    own allocator; there the tracker is not available and tests that need it are skipped. */
class AllocationTracker
{
public:
    static bool isAvailable();

    /** Starts counting on the calling thread from zero, and recording released addresses on any
        thread (up to a fixed capacity). */
    static void start();
    /** Stops counting; the counts stay readable. */
    static void stop();
    /** Counts again on the calling thread, adding to the counts so far. */
    static void resume();

    static ThreadActivity activity();
    static std::size_t allocationCount() { return activity().allocations; }
    static std::vector<const void*> releasedAddresses();
};

/** Arms the tracker for a scope, from zero. */
struct ScopedAllocationTracking
{
    ScopedAllocationTracking() { AllocationTracker::start(); }
    ~ScopedAllocationTracking() { AllocationTracker::stop(); }
};

/** Arms the tracker for a scope, adding to the counts so far (after a start). */
struct ScopedTrackingResumed
{
    ScopedTrackingResumed() { AllocationTracker::resume(); }
    ~ScopedTrackingResumed() { AllocationTracker::stop(); }
};
} // namespace orvanta::test
