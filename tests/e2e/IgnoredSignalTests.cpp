// A quit signal that the program was started with ignored stays ignored, as in every shell and
// daemon: under nohup, SIGHUP does not end it; as a background job of a script (SIGINT ignored,
// as shells start those), Ctrl+C meant for the script does not. Other quit signals still save.

#include "SessionStates.h"
#include "ShellSession.h"

#include <gtest/gtest.h>

#include <signal.h>

using namespace orvanta::e2e;

namespace
{
struct Launch
{
    const char* name;
    std::vector<std::string> launcher; // runs the program named after it, with `ignored` ignored
    int ignored;
};

class IgnoredAtStart : public ::testing::TestWithParam<Launch>
{
protected:
    orvanta::test::ScopedTemporaryHome testHome;
    ShellSession session;
};

std::string launchName (const ::testing::TestParamInfo<Launch>& info) { return info.param.name; }

[[maybe_unused]] void PrintTo (const Launch& launch, std::ostream* out) { *out << launch.name; }
} // namespace

TEST_P (IgnoredAtStart, StaysIgnoredWhileOtherQuitSignalsSave)
{
    const auto& launch = GetParam();
    const auto [changed, changedFile] = prepareChangedSetUp (session);

    session.startProgramUnder (launch.launcher);
    session.loadStateFile (changedFile);

    // Twice, the second well after the first: neither a request nor a repeat.
    session.sendSignal (launch.ignored);
    juce::Thread::sleep (1500);
    session.sendSignal (launch.ignored);
    juce::Thread::sleep (1500);
    ASSERT_TRUE (session.programIsRunning()) << session.programOutput();
    EXPECT_EQ (session.savedState(), freshState()) << "nothing saved yet";

    ASSERT_TRUE (session.stopWithSignal (SIGTERM)) << session.programOutput();
    EXPECT_EQ (session.savedState(), changed);
    expectSetup (session.savedState(), changedSetup);

    session.startProgram();
    ASSERT_TRUE (session.quitWithCloseButton());
    EXPECT_EQ (session.savedState(), changed) << "the next start restored the saved set-up";
}

INSTANTIATE_TEST_SUITE_P (
    Launchers, IgnoredAtStart,
    ::testing::Values (Launch { "nohup", { "nohup" }, SIGHUP },
                       Launch { "background_job_of_a_script", { "sh", "-c", "trap '' INT; exec \"$0\"" }, SIGINT }),
    launchName);
