// The processor state through the real standalone program: saved at quit (close button) under
// "filterState" and restored at the next start, written and read by the Options menu's "Save
// current state..." and "Load a saved state...", and "Reset to default state".

#include "SessionStates.h"
#include "ShellSession.h"

#include <gtest/gtest.h>

using namespace orvanta::e2e;

namespace
{
constexpr int saveItem = 2, resetItem = 4;

class StandaloneState : public ::testing::Test
{
protected:
    orvanta::test::ScopedTemporaryHome testHome; // processors made by the test itself
    ShellSession session;
};
} // namespace

// The state the shell saves at quit is the one it restored at start, and it survives the next
// start and quit unchanged.
TEST_F (StandaloneState, StateSavedAtQuitIsRestoredAtTheNextStart)
{
    const auto state = stateWith (changedSetup);
    session.writeSettingsWithState (state);

    session.startProgram();
    ASSERT_TRUE (session.quitWithCloseButton());
    const auto first = session.savedState();
    expectSetup (first, changedSetup);
    EXPECT_EQ (first, state);

    session.startProgram();
    ASSERT_TRUE (session.quitWithCloseButton());
    EXPECT_EQ (session.savedState(), first);
}

// "Save current state..." writes the block the processor holds; "Load a saved state..." reads
// another one, which is then what the shell saves at quit.
TEST_F (StandaloneState, OptionsMenuSavesAndLoadsTheStateAsAFile)
{
    const auto state = stateWith (changedSetup);
    session.writeSettingsWithState (state);
    const auto savedFile = session.folder().getChildFile ("saved.state");
    const auto other = stateWith (otherSetup);
    const auto otherFile = writeStateFile (session.folder().getChildFile ("other.state"), other);

    session.startProgram();

    session.chooseOptionsItem (saveItem);
    session.chooseFileInDialog ("Save current state", savedFile);
    ASSERT_TRUE (ShellSession::waitUntil (15.0, [&] { return savedFile.getSize() > 0; }));
    juce::MemoryBlock written;
    ASSERT_TRUE (savedFile.loadFileAsData (written));
    EXPECT_EQ (written, state);

    session.loadStateFile (otherFile);

    ASSERT_TRUE (session.quitWithCloseButton());
    const auto atQuit = session.savedState();
    expectSetup (atQuit, otherSetup);
    EXPECT_EQ (atQuit, other);
}

// "Reset to default state" replaces the processor by a fresh one: kit 2, the default notes and
// every parameter at its default, whatever was restored before.
TEST_F (StandaloneState, ResetToDefaultStateGivesAFreshProcessor)
{
    session.writeSettingsWithState (stateWith (changedSetup));
    session.startProgram();

    session.chooseOptionsItem (resetItem);
    // The shell drops the saved state from its settings, on disk within a few seconds.
    ASSERT_TRUE (ShellSession::waitUntil (
        15.0, [&] { return ! session.settingsFile().loadFileAsString().contains ("filterState"); }));

    ASSERT_TRUE (session.quitWithCloseButton());
    const auto atQuit = session.savedState();
    EXPECT_EQ (atQuit, freshState());

    MultiOutSynth synth;
    synth.setStateInformation (atQuit.getData(), static_cast<int> (atQuit.getSize()));
    EXPECT_EQ (synth.currentKit, 2);
    for (size_t t = 0; t < 8; ++t)
        EXPECT_EQ (synth.assignedNote[t].load(), synth.defaultNote[t]) << "track " << t + 1;
    for (auto* p : synth.getParameters())
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (20);
}
