// SIGINT, SIGTERM and SIGHUP as a request to quit, handled on the message thread through a pipe
// that JUCE's Linux event loop watches (the self-pipe pattern): no polling timer, and nothing in
// the signal handler but async-signal-safe calls.

#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orvanta::app
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
constexpr int quitSignals[] { SIGINT, SIGTERM, SIGHUP };

// Shared with the signal handler, which may run on any thread: set before the handlers are
// installed and cleared only after they are gone.
volatile sig_atomic_t writeEnd = -1;
volatile sig_atomic_t signalsReceived = 0;

extern "C" void onQuitSignal (int signalNumber)
{
    // All quit signals are blocked while this runs (see sa_mask), so the count cannot race.
    if (signalsReceived++ > 0)
    {
        // A second request: end now. The signal stays blocked until this handler returns, and is
        // then delivered with its default action.
        ::signal (signalNumber, SIG_DFL);
        ::raise (signalNumber);
        return;
    }

    const auto savedErrno = errno;
    const auto byte = static_cast<unsigned char> (signalNumber);
    [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuit)
    : onQuitRequest (std::move (onQuit))
{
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
    signalsReceived = 0;

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { readPendingSignals(); });

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);
    for (const auto signalNumber : quitSignals)
        sigaddset (&action.sa_mask, signalNumber);

    for (const auto signalNumber : quitSignals)
        ::sigaction (signalNumber, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;

    for (const auto signalNumber : quitSignals)
        ::signal (signalNumber, SIG_DFL);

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
