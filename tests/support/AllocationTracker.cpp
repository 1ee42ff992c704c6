/*
 * Counts the heap and blocking calls made by one chosen thread. It does this by defining malloc,
 * free, the aligned allocators and the pthread wait calls, each of which counts and then forwards
 * to glibc's __libc_ functions or to the next definition found through dlsym. start zeroes the
 * counters and arms counting for the calling thread, resume re-arms for the calling thread without
 * zeroing, stop disarms, and activity reads the four counters. While armed, free also records
 * freed addresses from any thread, and releasedAddresses returns the first 65536 of them. Under
 * address, thread or memory sanitizers the interposers are left out and isAvailable returns false.
 */
#include "AllocationTracker.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizer runtimes define these same allocation functions, so the interposers below are compiled
// only without them.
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
// Shared by every thread; the helpers read it with relaxed loads.
std::atomic<bool> armed { false };
std::atomic<pthread_t> countedThread {};
std::atomic<std::size_t> allocations { 0 }, reallocations { 0 }, frees { 0 }, lockWaits { 0 };

// 65536 slots; frees past that still raise numReleases but are not stored.
constexpr std::size_t releaseCapacity = 1 << 16;
std::array<std::atomic<const void*>, releaseCapacity> releases {};
std::atomic<std::size_t> numReleases { 0 };

[[maybe_unused]] bool onCountedThread() noexcept
{
    return armed.load (std::memory_order_relaxed) &&
           pthread_equal (countedThread.load (std::memory_order_relaxed), pthread_self());
}

[[maybe_unused]] void count (std::atomic<std::size_t>& counter) noexcept
{
    if (onCountedThread())
        counter.fetch_add (1, std::memory_order_relaxed);
}

[[maybe_unused]] void noteRelease (void* p) noexcept
{
    if (p == nullptr || ! armed.load (std::memory_order_relaxed))
        return;

    count (frees);

    // fetch_add gives each recording thread a slot of its own.
    const auto index = numReleases.fetch_add (1, std::memory_order_relaxed);
    if (index < releaseCapacity)
        releases[index].store (p, std::memory_order_relaxed);
}
} // namespace

namespace orvanta::test
{
bool AllocationTracker::isAvailable() { return ORVANTA_TRACKER_AVAILABLE != 0; }

void AllocationTracker::start()
{
    allocations = 0;
    reallocations = 0;
    frees = 0;
    lockWaits = 0;
    numReleases = 0;
    resume();
}

void AllocationTracker::resume()
{
    // The thread is stored before arming, so once armed the comparison uses this thread.
    countedThread = pthread_self();
    armed = true;
}

void AllocationTracker::stop() { armed = false; }

ThreadActivity AllocationTracker::activity()
{
    ThreadActivity a;
    a.allocations = allocations.load();
    a.reallocations = reallocations.load();
    a.frees = frees.load();
    a.lockWaits = lockWaits.load();
    return a;
}

std::vector<const void*> AllocationTracker::releasedAddresses()
{
    // Disarmed while copying, so the vector's own allocation is not counted; the previous armed
    // state is put back afterwards.
    const bool wasArmed = armed.exchange (false);
    const auto n = std::min (numReleases.load(), releaseCapacity);
    std::vector<const void*> result;
    result.reserve (n);
    for (std::size_t i = 0; i < n; ++i)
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

namespace
{
// The next definitions of the blocking calls, looked up once before main (dlsym may allocate).
template <typename Function> Function nextDefinition (const char* name) noexcept
{
    // RTLD_NEXT finds the definition after this object's, so the wrappers below reach the real
    // calls rather than themselves.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

using MutexLock = int (*) (pthread_mutex_t*);
using Yield = int (*)();
using CondWait = int (*) (pthread_cond_t*, pthread_mutex_t*);
using CondTimedWait = int (*) (pthread_cond_t*, pthread_mutex_t*, const timespec*);

struct BlockingCalls
{
    MutexLock mutexLock = nextDefinition<MutexLock> ("pthread_mutex_lock");
    MutexLock mutexTryLock = nextDefinition<MutexLock> ("pthread_mutex_trylock");
    Yield yield = nextDefinition<Yield> ("sched_yield");
    CondWait condWait = nextDefinition<CondWait> ("pthread_cond_wait");
    CondTimedWait condTimedWait = nextDefinition<CondTimedWait> ("pthread_cond_timedwait");
};

const BlockingCalls& blockingCalls() noexcept
{
    static const BlockingCalls calls;
    return calls;
}

// Forces the lookup during static initialisation.
[[maybe_unused]] const auto& resolvedBeforeMain = blockingCalls();
} // namespace

extern "C"
{
    void* malloc (std::size_t size)
    {
        count (allocations);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        count (allocations);
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        count (reallocations);
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        // The address is recorded before the memory goes back to glibc.
        noteRelease (p);
        __libc_free (p);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        count (allocations);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        count (allocations);
        // Forwarded to the same glibc entry that memalign and posix_memalign use.
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        count (allocations);
        *result = __libc_memalign (alignment, size);
        // Failure is reported as ENOMEM, with *result null.
        return *result != nullptr ? 0 : ENOMEM;
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        const auto& calls = blockingCalls();

        // Off the counted thread, the lock goes straight through.
        if (onCountedThread())
        {
            // Held by another thread: this thread would wait.
            if (calls.mutexTryLock (mutex) == 0)
                return 0;
            // The try failed, so the mutex is held elsewhere; this counts one wait, then the real
            // lock blocks.
            lockWaits.fetch_add (1, std::memory_order_relaxed);
        }

        return calls.mutexLock (mutex);
    }

    int sched_yield()
    {
        // A yield counts as a wait, on the counted thread only.
        count (lockWaits);
        return blockingCalls().yield();
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        count (lockWaits);
        return blockingCalls().condWait (condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* time)
    {
        count (lockWaits);
        return blockingCalls().condTimedWait (condition, mutex, time);
    }
}
#endif
