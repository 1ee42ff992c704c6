// SIGINT, SIGTERM and SIGHUP as a request to quit, handled on the message thread through a pipe
// that JUCE's Linux event loop watches (the self-pipe pattern): no polling timer, and nothing in
// the signal handler but async-signal-safe calls.

#include "QuitSignals.h"

#include "QuitSignalDecision.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>
#endif

namespace orvanta::app
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
constexpr int quitSignals[] { SIGINT, SIGTERM, SIGHUP };
constexpr int numQuitSignals = static_cast<int> (std::size (quitSignals));

/** The quit signals that the process was started with ignored. */
struct IgnoredAtStart
{
    int signals[numQuitSignals] {};
    int count = 0;
};

IgnoredAtStart readIgnoredSignals()
{
    IgnoredAtStart ignored;

    for (const auto signalNumber : quitSignals)
    {
        struct sigaction current = {};
        if (::sigaction (signalNumber, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
            current.sa_handler == SIG_IGN)
            ignored.signals[ignored.count++] = signalNumber;
    }

    return ignored;
}

// Read while the process's globals are initialised, before main: JUCE's start-up replaces the
// disposition of SIGINT with its own handler, and what the process was given would be lost.
const IgnoredAtStart ignoredAtStart = readIgnoredSignals();

// Shared with the signal handler, which may run on any thread: set up before the handlers are
// installed, and the pipe closed only after they are gone.
QuitSignalDecision decision;
volatile sig_atomic_t writeEnd = -1;

std::int64_t monotonicMilliseconds() noexcept
{
    timespec now {};
    ::clock_gettime (CLOCK_MONOTONIC, &now); // async-signal-safe
    return static_cast<std::int64_t> (now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

extern "C" void onQuitSignal (int signalNumber)
{
    const auto savedErrno = errno;

    switch (decision.respond (signalNumber, monotonicMilliseconds()))
    {
        case QuitSignalResponse::saveAndQuit:
        {
            const auto byte = static_cast<unsigned char> (signalNumber);
            [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
            break;
        }

        case QuitSignalResponse::endAtOnce:
            // The signal stays blocked until this handler returns, and is then delivered with its
            // default action, which ends the process.
            ::signal (signalNumber, SIG_DFL);
            ::raise (signalNumber);
            break;

        case QuitSignalResponse::nothing: break;
    }

    errno = savedErrno;
}

/** What a signal is given back when the handlers go: what the process started with. */
void restoreStartDisposition (int signalNumber)
{
    ::signal (signalNumber, decision.takes (signalNumber) ? SIG_DFL : SIG_IGN);
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuit)
    : onQuitRequest (std::move (onQuit))
{
    decision.begin (ignoredAtStart.signals, ignoredAtStart.count);

    // JUCE has put its own handler on SIGINT by now; a signal ignored at start gets SIG_IGN back
    // whether or not the rest can be set up.
    for (const auto signalNumber : quitSignals)
        if (! decision.takes (signalNumber))
            ::signal (signalNumber, SIG_IGN);

    int ends[2];
    if (::pipe (ends) != 0)
        return;

    // Non-blocking on both sides: the handler never waits, and reading stops at an empty pipe.
    for (const auto fd : ends)
    {
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        ::fcntl (fd, F_SETFD, FD_CLOEXEC);
    }

    readEnd = ends[0];
    writeEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { readPendingSignals(); });

    // While the handler runs, the other quit signals wait for it on this thread.
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);
    for (const auto signalNumber : quitSignals)
        sigaddset (&action.sa_mask, signalNumber);

    for (const auto signalNumber : quitSignals)
        if (decision.takes (signalNumber))
            ::sigaction (signalNumber, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;

    for (const auto signalNumber : quitSignals)
        restoreStartDisposition (signalNumber);

    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (writeEnd);
    writeEnd = -1;
    ::close (readEnd);
}

void QuitSignals::readPendingSignals()
{
    unsigned char bytes[16];
    bool anySignal = false;

    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
        anySignal = true;

    if (anySignal && onQuitRequest != nullptr)
        onQuitRequest();
}
#else
// Elsewhere the operating system asks the application to quit through JUCE itself.
QuitSignals::QuitSignals (std::function<void()> onQuit)
    : onQuitRequest (std::move (onQuit))
{
}

QuitSignals::~QuitSignals() = default;

void QuitSignals::readPendingSignals() {}
#endif
} // namespace orvanta::app
