// Stopping the real program from outside: SIGINT (Ctrl+C), SIGTERM and SIGHUP save the set-up
// exactly as the close button does and end the program normally; SIGKILL cannot save anything,
// but it never leaves the settings file half-written.

#include "SessionStates.h"
#include "ShellSession.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace orvanta::e2e;

namespace
{
class QuitSignal : public ::testing::TestWithParam<int>
{
protected:
    orvanta::test::ScopedTemporaryHome testHome; // processors made by the test itself
    ShellSession session;
};

std::string signalName (const ::testing::TestParamInfo<int>& info)
{
    switch (info.param)
    {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "signal" + std::to_string (info.param);
    }
}
} // namespace

// The user changes the master level, a pitch and a track's note (here by loading a state that
// holds them), and stops the program with the signal: the changes are saved, the program ends
// with status 0, and the next start restores them.
TEST_P (QuitSignal, SavesTheSetUpAndEndsNormally)
{
    const auto [changed, changedFile] = prepareChangedSetUp (session);

    session.startProgram();
    session.loadStateFile (changedFile);
    // Until the program saves, its settings file holds the state of the last start.
    ASSERT_EQ (session.savedState(), freshState());

    ASSERT_TRUE (session.stopWithSignal (GetParam())) << session.programOutput();
    const auto saved = session.savedState();
    EXPECT_EQ (saved, changed);
    expectSetup (saved, changedSetup);

    session.startProgram();
    ASSERT_TRUE (session.quitWithCloseButton());
    EXPECT_EQ (session.savedState(), changed) << "the next start restored the saved set-up";
}

INSTANTIATE_TEST_SUITE_P (Signals, QuitSignal, ::testing::Values (SIGINT, SIGTERM, SIGHUP), signalName);

//==================================================================================================
class KilledProgram : public ::testing::Test
{
protected:
    orvanta::test::ScopedTemporaryHome testHome;
    ShellSession session;
};

// SIGKILL ends the program before it can save: the settings file keeps, byte for byte, what was
// saved last (here while the program ran), and the next start reads it normally.
TEST_F (KilledProgram, KeepsTheLastSavedSettingsIntact)
{
    const auto saved = stateWith (changedSetup);
    session.writeSettingsWithState (saved);
    const auto otherFile = writeStateFile (session.folder().getChildFile ("other.state"), stateWith (otherSetup));

    session.startProgram();
    session.loadStateFile (otherFile); // the shell saves its settings once more while running
    const auto lastSaved = session.settingsFile().loadFileAsString();

    session.killWith (SIGKILL);
    EXPECT_EQ (session.settingsFile().loadFileAsString(), lastSaved);
    EXPECT_EQ (session.savedState(), saved);

    session.startProgram();
    ASSERT_TRUE (session.quitWithCloseButton());
    EXPECT_EQ (session.savedState(), saved);
}

// SIGKILL while the program writes its settings at quit leaves the old settings file whole: JUCE
// writes a temporary file beside it and renames it over the old one only when it is complete. The
// settings carry a large value (kept and written back by JUCE) so that writing takes a while; the
// kill follows the creation of the temporary file at once (inotify).
TEST_F (KilledProgram, WhileWritingItsSettingsLeavesTheOldFileWhole)
{
    const auto saved = stateWith (changedSetup);
    session.writeSettingsWithState (saved);
    {
        juce::PropertiesFile settings (session.settingsFile(), {});
        settings.setValue ("padding", juce::String::repeatedString ("0123456789", 400000));
        ASSERT_TRUE (settings.saveIfNeeded());
    }
    const auto before = session.settingsFile().loadFileAsString();
    const auto folder = session.settingsFile().getParentDirectory();

    session.startProgram();

    const auto watch = ::inotify_init1 (IN_CLOEXEC);
    ASSERT_GE (watch, 0);
    const juce::ScopeGuard closeWatch { [watch] { ::close (watch); } };
    ASSERT_GE (::inotify_add_watch (watch, folder.getFullPathName().toRawUTF8(), IN_CREATE), 0);

    session.sendSignal (SIGTERM);

    bool temporaryFileCreated = false;
    while (! temporaryFileCreated)
    {
        pollfd p { watch, POLLIN, 0 };
        ASSERT_GT (::poll (&p, 1, 30000), 0) << "the program wrote no settings at quit";

        alignas (inotify_event) char events[4096];
        const auto length = ::read (watch, events, sizeof (events));
        ASSERT_GT (length, 0);

        for (auto* e = events; e < events + length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (e);
            if (event->len > 0 && juce::String (event->name).contains ("_temp"))
                temporaryFileCreated = true;
            e += sizeof (inotify_event) + event->len;
        }
    }

    session.killWith (SIGKILL);

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*_temp*"), 1)
        << "the kill fell while the temporary file was being written";
    EXPECT_EQ (session.settingsFile().loadFileAsString(), before);
    EXPECT_EQ (session.savedState(), saved);
}
