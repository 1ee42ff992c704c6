#include "QuitSequence.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta::app
{
QuitSequence::QuitSequence (std::function<void()> save, std::function<void()> quitNow)
    : saveSetUp (std::move (save))
    , quit (std::move (quitNow))
{
}

QuitSequence::~QuitSequence() { stopTimer(); }

void QuitSequence::request()
{
    if (! underWay)
    {
        underWay = true;
        // Before anything open is closed: what the closing handlers change is not saved.
        if (saveSetUp != nullptr)
            saveSetUp();
    }

    quitOnceNothingIsOpen();
}

void QuitSequence::quitOnceNothingIsOpen()
{
    // A modal menu or dialog runs its own loop (or waits for its callback); quitting under it would
    // leave that loop to end in the middle of shutting down. Close them, let them unwind, look again.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        startTimer (settleMilliseconds);
        return;
    }

    stopTimer();
    if (quit != nullptr)
        quit();
}

void QuitSequence::timerCallback()
{
    stopTimer();
    quitOnceNothingIsOpen();
}
} // namespace orvanta::app
