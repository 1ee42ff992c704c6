// Stopping scripts/run the ways a terminal stops it: closing the terminal window it runs in, and
// Ctrl+C when its output goes through `tee`. Either way the program saves the set-up, and the
// display and JACK server that the script started stay up until the program has ended.

#include "RunScriptLaunch.h"
#include "SessionStates.h"
#include "ShellSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

using namespace orvanta::e2e;

namespace
{
constexpr double startSeconds = 30.0;
constexpr double endSeconds = 30.0;

class RunScriptStop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With a sound card the script starts no JACK server, and the helpers checked here differ.
        if (machineHasSoundCard())
            GTEST_SKIP() << "this machine has a sound card";

        session.writeSettingsWithState (freshState());
    }

    /** Once the script has started the program on a display of its own: its window there is the
        one driven from now on. */
    void findTheWindowOnItsDisplay (const std::string& scriptOutput)
    {
        const auto display = displayNamed (scriptOutput);
        ASSERT_FALSE (display.empty()) << "the script started no display:\n" << scriptOutput;
        session.useDisplay (display);
        session.waitForMainWindow();
    }

    /** The user changes the set-up (here by loading a state that holds the change). */
    void changeTheSetUp()
    {
        session.loadStateFile (writeStateFile (session.folder().getChildFile ("changed.state"), changed));
        // Until the program saves, its settings hold the set-up of the last start.
        ASSERT_EQ (session.savedState(), freshState());
    }

    /** The program of the script (pid `script`), its display and its JACK server. */
    static RunScriptProcesses processesOf (int script)
    {
        const auto processes = RunScriptProcesses::of (script);
        EXPECT_GT (processes.program, 0);
        EXPECT_EQ (processes.helpers.size(), 2u) << "the script's display and its JACK server";
        return processes;
    }

    void expectSavedAndRestoredAtTheNextStart()
    {
        EXPECT_EQ (session.savedState(), changed);

        session.useDisplay ({});
        session.startProgram();
        ASSERT_TRUE (session.quitWithCloseButton());
        EXPECT_EQ (session.savedState(), changed) << "the next start restored the saved set-up";
    }

    orvanta::test::ScopedTemporaryHome testHome;
    ShellSession session;
    const juce::MemoryBlock changed = stateWith (changedSetup);
};
} // namespace

// The script runs as the foreground job of an interactive shell in a terminal; the user changes
// the set-up and closes the terminal window. The kernel hangs up the session (SIGHUP to the shell
// and to the job, and the shell passes SIGHUP on to its job again), and the terminal can no longer
// be written to. The program saves and ends; the display it needs for that and the JACK server end
// only after it.
TEST_F (RunScriptStop, ClosingItsTerminalSavesAndEndsTheHelpersAfterTheProgram)
{
    TerminalShell terminal (session.runScriptVariables (false));
    {
        const RunScriptStartLocks starting;
        terminal.type ("'" + std::string (ShellSession::runScript()) + "'");
        ASSERT_TRUE (terminal.waitForOutput ("run: starting", startSeconds)) << terminal.output();
        ASSERT_NO_FATAL_FAILURE (findTheWindowOnItsDisplay (terminal.output()));
    }
    ASSERT_NO_FATAL_FAILURE (changeTheSetUp());

    const auto jobs = childrenOf (terminal.shellPid());
    ASSERT_EQ (jobs.size(), 1u) << "the script is the shell's only job";
    const auto script = jobs[0];
    const auto processes = processesOf (script);

    auto clients = std::make_unique<JackClientLocks> (programJackClients()); // the program closes its clients
    terminal.close();
    const auto ending = watchRunScriptEnd (
        processes, [script] { return ! hasEnded (script); }, endSeconds);
    clients.reset();

    ASSERT_TRUE (ending.scriptEnded) << "the script still runs after the terminal closed";
    EXPECT_TRUE (ending.helpersOutlivedProgram) << "the display or the JACK server ended before the program";
    EXPECT_TRUE (ending.helpersEnded) << "the script left its display or its JACK server running";
    expectSavedAndRestoredAtTheNextStart();
}

//==================================================================================================
namespace
{
struct PipelineCase
{
    const char* name;
    std::vector<std::string> reader;
};

class RunScriptInPipeline : public RunScriptStop, public ::testing::WithParamInterface<PipelineCase>
{
};

std::string pipelineName (const ::testing::TestParamInfo<PipelineCase>& info) { return info.param.name; }
void PrintTo (const PipelineCase& c, std::ostream* os) { *os << c.name; }
} // namespace

// `scripts/run 2>&1 | tee log`, then Ctrl+C: SIGINT reaches the whole pipeline, tee ends at once
// and the script's output has nowhere to go (EPIPE); or the reader has ended before (here sed,
// once it has passed on the line that the program starts). The program saves and ends, the script
// ends normally with its status 0, and its helpers end after the program.
TEST_P (RunScriptInPipeline, CtrlCSavesAndEndsNormally)
{
    const auto log = session.folder().getChildFile ("pipeline.log");
    auto starting = std::make_unique<RunScriptStartLocks>();
    Pipeline pipeline (ShellSession::runScript(), session.runScriptVariables (false), GetParam().reader, log);
    ASSERT_TRUE (
        ShellSession::waitUntil (startSeconds, [&] { return log.loadFileAsString().contains ("run: starting"); }))
        << log.loadFileAsString();
    ASSERT_NO_FATAL_FAILURE (findTheWindowOnItsDisplay (log.loadFileAsString().toStdString()));
    starting.reset();
    ASSERT_NO_FATAL_FAILURE (changeTheSetUp());
    const auto processes = processesOf (pipeline.scriptPid());

    auto clients = std::make_unique<JackClientLocks> (programJackClients()); // the program closes its clients
    pipeline.signalGroup (SIGINT);
    const auto ending = watchRunScriptEnd (
        processes, [&] { return pipeline.scriptRunning(); }, endSeconds);
    clients.reset();

    ASSERT_TRUE (ending.scriptEnded) << log.loadFileAsString();
    const auto status = pipeline.scriptStatus();
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "wait status " << status << "; output:\n"
                                                                  << log.loadFileAsString();
    EXPECT_TRUE (ending.helpersOutlivedProgram) << "the display or the JACK server ended before the program";
    EXPECT_TRUE (ending.helpersEnded) << "the script left its display or its JACK server running";
    expectSavedAndRestoredAtTheNextStart();
}

INSTANTIATE_TEST_SUITE_P (Readers, RunScriptInPipeline,
                          ::testing::Values (PipelineCase { "Tee", { "tee" } },
                                             PipelineCase { "ReaderEndedBefore", { "sed", "/run: starting/q" } }),
                          pipelineName);
