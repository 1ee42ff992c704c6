#pragma once

#include <atomic>
#include <cstdint>

namespace orvanta::app
{
/** What the program does on a quit signal. */
enum class QuitSignalResponse
{
    saveAndQuit, // the first request: save the set-up and quit normally
    endAtOnce,   // a later, deliberate one: end now with the signal's default action, nothing saved
    nothing      // ignored: not taken at all, or part of a quit that is already under way
};

/** Decides what each quit signal (SIGINT, SIGTERM, SIGHUP) does, from which signal it is, when it
    comes and what the process was started with.

    - A signal that was ignored when the process started stays ignored (nohup's SIGHUP, SIGINT for
      a background job of a script): it is not taken at all.
    - The first quit signal taken asks for a quit that saves the set-up.
    - While that quit is under way, a SIGINT or SIGTERM that comes at least `burstMilliseconds`
      after the first request ends the program at once: a repeated Ctrl+C (or kill) given on
      purpose, the way out when saving hangs. Anything sooner belongs to the same burst (a service
      manager's SIGTERM with its SIGHUP, a wrapper passing on what it got) and changes nothing.
    - A SIGHUP never ends the program at once: it comes along with other quit signals (a terminal
      or session that closes, a service manager set to follow SIGTERM with SIGHUP), never from a
      person asking again.

    `respond` runs inside the signal handler, possibly on several threads at once: it only reads
    and writes lock-free atomics and plain constants. Times are milliseconds of a monotonic clock,
    passed in by the caller. */
class QuitSignalDecision
{
public:
    /** How long after the first request a repeated SIGINT or SIGTERM still counts as the same one.
        The same half second as scripts/run's: it passes one request on per burst of the signals it
        gets, and a second one only half a second or more after the last it passed on, so a
        deliberate second Ctrl+C that it passes on gets through. */
    static constexpr std::int64_t burstMilliseconds = 500;

    /** True for SIGINT, SIGTERM and SIGHUP. */
    static bool isQuitSignal (int signalNumber) noexcept;

    /** Starts afresh (no quit requested yet) for a process that was started with the quit signals
        in `ignoredAtStart` ignored. Call before the handlers are installed. */
    void begin (const int* ignoredAtStart, int numIgnored) noexcept;

    /** True for a quit signal that was not ignored when the process started: its handler is to be
        installed. */
    bool takes (int signalNumber) const noexcept;

    /** What the signal does, arriving at `nowMilliseconds`; records the first request. */
    QuitSignalResponse respond (int signalNumber, std::int64_t nowMilliseconds) noexcept;

private:
    static constexpr std::int64_t noRequest = INT64_MIN;
    static_assert (std::atomic<std::int64_t>::is_always_lock_free, "read and written in a signal handler");
    static_assert (std::atomic<unsigned>::is_always_lock_free, "read in a signal handler");

    static unsigned bitOf (int signalNumber) noexcept;

    std::atomic<unsigned> ignoredBits { 0 };
    std::atomic<std::int64_t> firstRequestAt { noRequest };
};
} // namespace orvanta::app
