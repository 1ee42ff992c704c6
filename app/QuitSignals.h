#pragma once

#include <functional>

namespace orvanta::app
{
/** Turns the signals that ask a program to end (SIGINT from Ctrl+C, SIGTERM from kill, scripts
    and the desktop session's end, SIGHUP when its terminal goes away) into a call on the message
    thread.

    The signal handler only writes the signal's number to a pipe; JUCE's event loop watches the
    pipe and calls `onQuitRequest` on the message thread, where saving is safe. Once one signal
    has arrived, a second one of these ends the program at once with that signal's default action
    (the way out when saving hangs).

    One object at a time, created and destroyed on the message thread once JUCE's message manager
    exists (its constructor replaces JUCE's own SIGINT handler, which quits without saving). Its
    destructor gives the signals their default actions back. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequest);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    void readPendingSignals();

    std::function<void()> onQuitRequest;
    int readEnd = -1;
};
} // namespace orvanta::app
