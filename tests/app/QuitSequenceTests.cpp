// A quit asked for while a menu or dialog is open: the set-up is saved as it stood before the menu
// opened, not as the closed menu's handler leaves it, and the quit follows once nothing is open.

#include "QuitSequence.h"

#include "EditorTestSupport.h"

using namespace orvanta::test;
using orvanta::app::QuitSequence;

namespace
{
/** Asks `sequence` for a quit as soon as a modal component (a menu, a dialog) is open, as a quit
    signal arriving then does. A menu still open after two seconds is dismissed, so no test can hang. */
class QuitWhenSomethingOpens : private juce::Timer
{
public:
    explicit QuitWhenSomethingOpens (QuitSequence& s)
        : sequence (s)
    {
        juce::Desktop::setMousePosition ({ 0, 0 }); // menus open at the pointer: keep it off their items
        startTimer (30);
    }

    ~QuitWhenSomethingOpens() override { stopTimer(); }

    bool asked() const { return didAsk; }

private:
    void timerCallback() override
    {
        if (! didAsk && juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        {
            didAsk = true;
            sequence.request();
        }

        if (++ticks > 70)
        {
            stopTimer();
            juce::PopupMenu::dismissAllActiveMenus();
        }
    }

    QuitSequence& sequence;
    bool didAsk = false;
    int ticks = 0;
};

class QuitWithSomethingOpen : public EditorFixture
{
protected:
    /** The set-up a user has made: another kit chosen, the high-pass filter on, the faders down, a
        note changed. */
    void makeASetUp()
    {
        synth.currentKit = 5;
        synth.savedKit = 5;
        ed().hpfToggle.setToggleState (true, juce::sendNotificationSync);
        for (auto* fader : ed().volumeFaders())
            fader->setValue (0.5, juce::sendNotificationSync);
        synth.keyMapTrack = 3;
        synth.chosenNote = 50;
        synth.changenote();
        pumpMessages();
    }

    juce::MemoryBlock currentState()
    {
        juce::MemoryBlock block;
        synth.getStateInformation (block);
        return block;
    }

    /** The document of a state block, for readable comparisons. */
    static std::string documentOf (const juce::MemoryBlock& block)
    {
        constexpr size_t header = 8; // magic number and length; a zero byte ends the text
        return block.getSize() > header
                   ? std::string (static_cast<const char*> (block.getData()) + header, block.getSize() - header - 1)
                   : std::string();
    }

    /** A fresh sequence whose saving writes the processor's state into `saved`. */
    void startAfresh()
    {
        saves = quits = 0;
        saved.reset();
        sequence = std::make_unique<QuitSequence> (
            [this]
            {
                ++saves;
                saved = currentState();
            },
            [this] { ++quits; });
    }

    bool waitForQuit()
    {
        for (int waited = 0; waited < 2000 && quits == 0; waited += 20)
            pumpMessages (20);
        return quits > 0;
    }

    std::unique_ptr<QuitSequence> sequence;
    juce::MemoryBlock saved;
    int saves = 0, quits = 0;
};
} // namespace

// Each of the editor's menus open at the quit: the kits menu (whose dismissal selects kit 2 and
// resets the mix), the machines menu (keeps the kit, resets the mix) and the key map's note menu.
TEST_F (QuitWithSomethingOpen, AMenuOpenAtTheQuitLeavesTheSavedSetUpAsBeforeItOpened)
{
    struct Row
    {
        std::string name;
        juce::Button* button;
    };
    const Row rows[] {
        { "kits menu", &ed().kitsMenuButton },
        { "machines menu", &ed().machinesMenuButton },
        { "note menu of track 3", &synth.keyMapButton[2] },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        startAfresh();
        makeASetUp();
        const auto before = currentState();

        const QuitWhenSomethingOpens quitter (*sequence);
        click (*row.button);
        ASSERT_TRUE (quitter.asked()) << "a menu opened";

        ASSERT_TRUE (waitForQuit());
        EXPECT_EQ (saves, 1) << "saved once, at the request";
        EXPECT_EQ (documentOf (saved), documentOf (before)) << "the set-up as it stood before the menu opened";
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

        pumpMessages (QuitSequence::settleMilliseconds * 2);
        EXPECT_EQ (quits, 1) << "one quit";
    }
}

// A dialog of the shell's kind (an alert, a file chooser, the audio settings) open at the quit is
// closed, and the quit follows without a second save.
TEST_F (QuitWithSomethingOpen, ADialogOpenAtTheQuitIsClosedAndTheQuitFollows)
{
    startAfresh();
    makeASetUp();
    const auto before = currentState();

    const QuitWhenSomethingOpens quitter (*sequence);
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error whilst loading",
                                            "Couldn't read from the specified file!");
    for (int waited = 0; waited < 2000 && ! quitter.asked(); waited += 20)
        pumpMessages (20);
    ASSERT_TRUE (quitter.asked()) << "the dialog opened";

    ASSERT_TRUE (waitForQuit());
    EXPECT_EQ (saves, 1);
    EXPECT_EQ (documentOf (saved), documentOf (before));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

// With nothing open, a request saves and quits at once; a later request saves nothing more.
TEST_F (QuitWithSomethingOpen, NothingOpenSavesAndQuitsAtOnceAndOnlyTheFirstRequestSaves)
{
    startAfresh();
    makeASetUp();
    const auto before = currentState();

    EXPECT_FALSE (sequence->isUnderWay());
    sequence->request();
    EXPECT_TRUE (sequence->isUnderWay());
    EXPECT_EQ (saves, 1);
    EXPECT_EQ (quits, 1);
    EXPECT_EQ (documentOf (saved), documentOf (before));

    synth.currentKit = 2; // anything that happens later is not saved
    sequence->request();
    EXPECT_EQ (saves, 1);
    EXPECT_EQ (documentOf (saved), documentOf (before));
}
