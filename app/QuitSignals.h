#pragma once

#include <functional>

namespace orvanta::app
{
/** Turns the signals that ask a program to end (SIGINT from Ctrl+C, SIGTERM from kill, scripts
    and the desktop session's end, SIGHUP when its terminal goes away) into a call on the message
    thread.

    The signal handler asks QuitSignalDecision what the signal means. On the first request it only
    writes the signal's number to a pipe; JUCE's event loop watches the pipe and calls
    `onQuitRequest` on the message thread, where saving is safe. A repeated SIGINT or SIGTERM well
    after the first ends the program at once with that signal's default action (the way out when
    saving hangs); a SIGHUP never does. A signal that the process was started with ignored (as
    under nohup) stays ignored: the dispositions are read before main, before JUCE's start-up puts
    its own SIGINT handler in place.

    One object at a time, created and destroyed on the message thread once JUCE's message manager
    exists (its constructor replaces JUCE's own SIGINT handler, which quits without saving). Its
    destructor gives the signals back the dispositions the process started with. */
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
