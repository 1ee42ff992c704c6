// Two quit signals for one running program: a second one ends it at once, unsaved, only when it is
// a SIGINT or SIGTERM given a while after the first (a repeated Ctrl+C, the way out when saving
// hangs). A SIGHUP that follows another quit signal (a service manager sending SIGTERM and then
// SIGHUP, a terminal closing) and a repeat within the same burst leave the quit to save as usual.
//
// The display is paused from before the first signal until after the second, so that the program's
// quit cannot finish in between: it waits at the closing of its window, as a slow save would.

#include "SessionStates.h"
#include "ShellSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

using namespace orvanta::e2e;

namespace
{
struct SignalPair
{
    const char* name;
    int first;
    int gapMilliseconds;
    int second;
    bool endsAtOnce;
};

class QuitSignalBurst : public ::testing::TestWithParam<SignalPair>
{
protected:
    orvanta::test::ScopedTemporaryHome testHome; // processors made by the test itself
    ShellSession session;
};

std::string pairName (const ::testing::TestParamInfo<SignalPair>& info) { return info.param.name; }

[[maybe_unused]] void PrintTo (const SignalPair& pair, std::ostream* out) { *out << pair.name; }
} // namespace

TEST_P (QuitSignalBurst, SavesUnlessASecondInterruptComesLater)
{
    const auto& pair = GetParam();
    const auto [changed, changedFile] = prepareChangedSetUp (session);

    session.startProgram();
    session.loadStateFile (changedFile);
    ASSERT_EQ (session.savedState(), freshState());

    session.pauseDisplay();
    const juce::ScopeGuard resume { [this] { session.resumeDisplay(); } };
    session.sendSignal (pair.first);
    juce::Thread::sleep (pair.gapMilliseconds);
    session.sendSignal (pair.second);

    if (pair.endsAtOnce)
    {
        const auto status = session.waitForProgramExit();
        ASSERT_TRUE (WIFSIGNALED (status)) << "status " << status << "\n" << session.programOutput();
        EXPECT_EQ (WTERMSIG (status), pair.second);
        session.resumeDisplay();
        EXPECT_EQ (session.savedState(), freshState()) << "nothing saved";
    }
    else
    {
        juce::Thread::sleep (1500);
        ASSERT_TRUE (session.programIsRunning()) << "the second signal ended the program\n" << session.programOutput();
        session.resumeDisplay();
        const auto status = session.waitForProgramExit();
        ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status << "\n"
                                                                      << session.programOutput();
        EXPECT_EQ (session.savedState(), changed);
        expectSetup (session.savedState(), changedSetup);
    }

    const auto expected = session.savedState();
    session.startProgram();
    ASSERT_TRUE (session.quitWithCloseButton());
    EXPECT_EQ (session.savedState(), expected) << "the next start restored what was saved";
}

INSTANTIATE_TEST_SUITE_P (Bursts, QuitSignalBurst,
                          ::testing::Values (
                              // A service manager's SIGTERM with SIGHUP right behind it.
                              SignalPair { "SIGTERM_then_SIGHUP", SIGTERM, 0, SIGHUP, false },
                              SignalPair { "SIGINT_then_SIGHUP", SIGINT, 0, SIGHUP, false },
                              // A hang-up never cuts the save short, however late.
                              SignalPair { "SIGTERM_then_SIGHUP_later", SIGTERM, 1500, SIGHUP, false },
                              // Ctrl+C twice in one burst is one request.
                              SignalPair { "SIGINT_twice_in_a_burst", SIGINT, 100, SIGINT, false },
                              // Ctrl+C again (or kill again) a while later: end at once.
                              SignalPair { "SIGINT_again_later", SIGINT, 1500, SIGINT, true },
                              SignalPair { "SIGTERM_again_later", SIGTERM, 1500, SIGTERM, true }),
                          pairName);
