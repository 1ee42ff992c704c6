// What scripts/run passes on to the program when signals reach it, seen from a stand-in program
// that records every quit signal it gets: one request per burst of signals (the program would take
// a second one as "end at once, without saving"), a deliberate second Ctrl+C or SIGTERM later, and
// never a hang-up once the program is saving. A request while the script still starts its helpers
// ends the start-up and the helpers with it.

#include "RunScriptLaunch.h"
#include "ShellSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

using namespace orvanta::e2e;

namespace
{
constexpr double startSeconds = 30.0;
constexpr double endSeconds = 10.0;
// Long enough for a signal that the script passes on to reach the recorder.
constexpr int settleMilliseconds = 500;

class RunScriptWithRecorder
{
protected:
    /** scripts/run with the recorder as its program, on the session's JACK server (which answers)
        and display, or a display of its own. */
    std::unique_ptr<ChildProcess> startScript (const std::string& jackServer, bool withDisplay)
    {
        auto variables = session.runScriptVariables (withDisplay);
        variables["ORVANTA_APP"] = ORVANTA_SIGNAL_RECORDER_PATH;
        variables["ORVANTA_RECORDED_SIGNALS"] = recordPath.c_str();
        variables["JACK_DEFAULT_SERVER"] = jackServer.c_str();
        return std::make_unique<ChildProcess> (std::vector<std::string> { ShellSession::runScript() }, variables, log);
    }

    /** The signals the recorder got, in order. */
    std::vector<std::string> recordedSignals() const
    {
        std::vector<std::string> signals;
        for (const auto& line : juce::StringArray::fromLines (record.loadFileAsString()))
            if (line.isNotEmpty() && line != "started")
                signals.push_back (line.toStdString());
        return signals;
    }

    ShellSession session;
    const juce::File record = session.folder().getChildFile ("signals");
    const std::string recordPath = record.getFullPathName().toStdString();
    const juce::File log = session.folder().getChildFile ("script.log");
};

struct Step
{
    int signalNumber;
    int millisecondsBefore;
};

struct SignalCase
{
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> passedOn;
};

void PrintTo (const SignalCase& c, std::ostream* os) { *os << c.name; }
std::string caseName (const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; }

class RunScriptSignals : public RunScriptWithRecorder, public ::testing::TestWithParam<SignalCase>
{
};

class RunScriptStartUp : public RunScriptWithRecorder, public ::testing::Test
{
};
} // namespace

// The signals of the case reach the script (each after the pause given) while the program runs;
// the recorder shows which the script passed on. The script then ends with the program.
TEST_P (RunScriptSignals, PassesOnOneRequestPerBurst)
{
    const auto script = startScript (session.jackServerName(), true);
    ASSERT_TRUE (ShellSession::waitUntil (startSeconds, [&] { return record.loadFileAsString().contains ("started"); }))
        << log.loadFileAsString();

    for (const auto& step : GetParam().steps)
    {
        juce::Thread::sleep (step.millisecondsBefore);
        script->signal (step.signalNumber);
    }
    juce::Thread::sleep (settleMilliseconds);

    EXPECT_EQ (recordedSignals(), GetParam().passedOn) << log.loadFileAsString();

    ASSERT_TRUE (juce::File (recordPath + ".quit").create());
    ASSERT_TRUE (script->waitForExit (endSeconds)) << "the script did not end with its program";
    EXPECT_TRUE (WIFEXITED (script->exitStatus()) && WEXITSTATUS (script->exitStatus()) == 0);
}

INSTANTIATE_TEST_SUITE_P (
    Bursts, RunScriptSignals,
    ::testing::Values (SignalCase { "CtrlCOnce", { { SIGINT, 0 } }, { "INT" } },
                       // An impatient double press, and signals of a pipeline's end, are one request.
                       SignalCase { "CtrlCTwiceInABurst", { { SIGINT, 0 }, { SIGINT, 100 } }, { "INT" } },
                       SignalCase { "CtrlCAgainAfterASecond", { { SIGINT, 0 }, { SIGINT, 1500 } }, { "INT", "INT" } },
                       SignalCase {
                           "TermAgainAfterASecond", { { SIGTERM, 0 }, { SIGTERM, 1500 } }, { "TERM", "TERM" } },
                       // A closing terminal: SIGHUP from the kernel and again from the shell, milliseconds apart.
                       SignalCase { "HangUpTwice", { { SIGHUP, 0 }, { SIGHUP, 8 } }, { "HUP" } },
                       SignalCase { "TermThenHangUp", { { SIGTERM, 0 }, { SIGHUP, 50 } }, { "TERM" } },
                       // The terminal closed while the program saves after Ctrl+C: nothing to add.
                       SignalCase { "CtrlCThenHangUpLater", { { SIGINT, 0 }, { SIGHUP, 1500 } }, { "INT" } },
                       SignalCase { "HangUpThenCtrlCLater", { { SIGHUP, 0 }, { SIGINT, 1500 } }, { "HUP", "INT" } }),
    caseName);

// SIGTERM while the script still starts (its display is up, and it is asking a JACK server that
// does not answer whether it runs): the script ends by that signal within the few seconds the check
// may take, ends its display, and starts no program.
TEST_F (RunScriptStartUp, AQuitRequestEndsTheStartUpAndTheHelpers)
{
    const auto stoppedName = session.jackServerName() + "-stopped";
    const StoppedJackServer stopped (stoppedName, session.folder());

    const auto script = startScript (stoppedName, false);
    ASSERT_TRUE (ShellSession::waitUntil (startSeconds, [&]
                                          { return log.loadFileAsString().contains ("started a virtual display"); }))
        << log.loadFileAsString();

    // The script's only child that lasts is its display (the other one is the check).
    int xvfb = -1;
    for (const auto child : childrenOf (script->processId()))
        if (commandName (child) == "Xvfb")
            xvfb = child;
    ASSERT_GT (xvfb, 0);

    script->signal (SIGTERM);
    ASSERT_TRUE (script->waitForExit (endSeconds)) << log.loadFileAsString();

    EXPECT_TRUE (WIFSIGNALED (script->exitStatus()) && WTERMSIG (script->exitStatus()) == SIGTERM)
        << "wait status " << script->exitStatus();
    EXPECT_FALSE (record.exists()) << "the program was started";
    EXPECT_FALSE (log.loadFileAsString().contains ("run: starting")) << log.loadFileAsString();
    EXPECT_TRUE (ShellSession::waitUntil (endSeconds, [xvfb] { return hasEnded (xvfb); }))
        << "the script left its display running";
}
