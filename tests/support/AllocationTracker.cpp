#include "AllocationTracker.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANTA_TRACKER_AVAILABLE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ORVANTA_TRACKER_AVAILABLE 0
#endif
#endif
#ifndef ORVANTA_TRACKER_AVAILABLE
#define ORVANTA_TRACKER_AVAILABLE 1
#endif

namespace
{
std::atomic<bool> armed { false };
std::atomic<pthread_t> countedThread {};
std::atomic<std::size_t> allocations { 0 };

constexpr std::size_t releaseCapacity = 1 << 16;
std::array<std::atomic<const void*>, releaseCapacity> releases {};
std::atomic<std::size_t> numReleases { 0 };

[[maybe_unused]] void noteAllocation() noexcept
{
    if (armed.load (std::memory_order_relaxed) &&
        pthread_equal (countedThread.load (std::memory_order_relaxed), pthread_self()))
        allocations.fetch_add (1, std::memory_order_relaxed);
}

[[maybe_unused]] void noteRelease (void* p) noexcept
{
    if (p != nullptr && armed.load (std::memory_order_relaxed))
    {
        const auto index = numReleases.fetch_add (1, std::memory_order_relaxed);
        if (index < releaseCapacity)
            releases[index].store (p, std::memory_order_relaxed);
    }
}
} // namespace

namespace orvanta::test
{
bool AllocationTracker::isAvailable() { return ORVANTA_TRACKER_AVAILABLE != 0; }

void AllocationTracker::start()
{
    allocations = 0;
    numReleases = 0;
    countedThread = pthread_self();
    armed = true;
}

void AllocationTracker::stop() { armed = false; }

std::size_t AllocationTracker::allocationCount() { return allocations.load(); }

std::vector<const void*> AllocationTracker::releasedAddresses()
{
    const bool wasArmed = armed.exchange (false);
    const auto count = std::min (numReleases.load(), releaseCapacity);
    std::vector<const void*> result;
    result.reserve (count);
    for (std::size_t i = 0; i < count; ++i)
        result.push_back (releases[i].load());
    armed = wasArmed;
    return result;
}
} // namespace orvanta::test

#if ORVANTA_TRACKER_AVAILABLE
// glibc's own entry points, which the interposers forward to.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        noteRelease (p);
        __libc_free (p);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }
}
#endif
