#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace orvanta::app
{
/** What the application does when something other than its close button asks it to quit (a quit
    signal, the system): it saves the set-up once, as it stands at the first request, closes every
    menu and dialog that is open, and quits once none is left.

    Saving comes first because closing is not the user's choice: a menu closed this way returns as
    a dismissed one, and its handler then acts as for a dismissal (a dismissed kits menu selects
    kit 2, the mix is reset). Nothing that happens after the first request is saved by a later one.

    Message thread only. The object must outlive the quit it runs (the application owns it). */
class QuitSequence : private juce::Timer
{
public:
    QuitSequence (std::function<void()> saveSetUp, std::function<void()> quit);
    ~QuitSequence() override;

    /** Asks for the quit; the first call saves. */
    void request();

    /** True once a quit has been asked for. */
    bool isUnderWay() const { return underWay; }

    /** How long the closed menus' and dialogs' own loops and handlers are given to finish before
        the sequence looks again. */
    static constexpr int settleMilliseconds = 100;

private:
    void quitOnceNothingIsOpen();
    void timerCallback() override;

    std::function<void()> saveSetUp, quit;
    bool underWay = false;
};
} // namespace orvanta::app
