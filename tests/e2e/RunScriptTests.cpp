// scripts/run as a user starts it, with the program of this build (ORVANTA_APP): it finds a JACK
// server that answers or starts one of its own, and Ctrl+C in it saves the set-up.

#include "RunScriptLaunch.h"
#include "SessionStates.h"
#include "ShellSession.h"

#include <gtest/gtest.h>

#include <signal.h>

using namespace orvanta::e2e;

namespace
{
class RunScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With a sound card and no JACK server answering, the program plays through the card and
        // the script starts no server; what is checked here needs a machine without one.
        if (machineHasSoundCard())
            GTEST_SKIP() << "this machine has a sound card";
    }

    orvanta::test::ScopedTemporaryHome testHome;
    ShellSession session; // its own JACK server is privately named, unrelated to the script
};
} // namespace

// Another, privately named JACK server runs (the session's own); no server answers to the name
// the program would use, so the script starts one of its own and the program plays through it.
// Ctrl+C (SIGINT to the script) then saves the set-up and ends the script and the program with
// status 0; the script's server ends with them.
TEST_F (RunScript, StartsItsOwnJackServerBesideAnUnrelatedOneAndSavesAtCtrlC)
{
    const auto [changed, changedFile] = prepareChangedSetUp (session);

    session.startThroughRunScript();

    const auto own = ownJackServerNamed (session.programOutput().toStdString());
    ASSERT_FALSE (own.empty()) << session.programOutput();
    EXPECT_NE (own, session.jackServerName());
    EXPECT_GT (session.peakWhilePlayingAPad (own), 0.001f) << "a pad is heard through the script's server";

    session.loadStateFile (changedFile);
    ASSERT_TRUE (session.stopWithSignal (SIGINT)) << session.programOutput();
    EXPECT_EQ (session.savedState(), changed);

    EXPECT_FALSE (session.jackServerAnswers (own)) << "the script ended its server after the program";
}
