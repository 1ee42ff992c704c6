// How scripts/run finds a JACK server for the program: a server that exists but does not answer
// costs it a few seconds, not the start; two runs started together get servers of their own; and
// without jackd it says so at once.

#include "RunScriptLaunch.h"
#include "SessionStates.h"
#include "ShellSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace orvanta::e2e;

namespace
{
constexpr double endSeconds = 30.0;
// Each name in the way may cost the script one check of a few seconds.
constexpr double startPastANameInTheWaySeconds = 15.0;
constexpr double errorSeconds = 5.0;

class RunScriptServers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With a sound card the program plays through it and the script starts no server.
        if (machineHasSoundCard())
            GTEST_SKIP() << "this machine has a sound card";
    }

    /** The program of this run plays through `server`, alone there: its ports are on it, and no
        second program's. */
    void expectProgramAloneOn (const std::string& server, const juce::File& scratch) const
    {
        const auto ports = jackPortsOn (server, scratch);
        EXPECT_TRUE (ports.contains ("Orvanta Trial:out_1")) << ports.joinIntoString ("\n");
        // JACK names a second client of the same name "Orvanta Trial-01".
        EXPECT_FALSE (ports.joinIntoString ("\n").contains ("Orvanta Trial-")) << "a second program on " << server;
    }

    /** The user changes the set-up in `s` and presses Ctrl+C (SIGINT to `script`): it is saved,
        the script ends normally, and the JACK server it started ends after the program. (The
        server's process is watched, not its name: another run of the script may take the name
        as soon as it is free.) */
    static void changeAndStop (ShellSession& s, ChildProcess& script, const orvanta::e2e::Setup& setup)
    {
        const auto state = stateWith (setup);
        s.loadStateFile (writeStateFile (s.folder().getChildFile ("changed.state"), state));
        const auto processes = RunScriptProcesses::of (script.processId());
        EXPECT_EQ (processes.helpers.size(), 1u) << "the script's JACK server";

        const JackClientLocks clients (programJackClients()); // the program closes its clients
        script.signal (SIGINT);
        const auto ending = watchRunScriptEnd (
            processes, [&] { return script.isRunning(); }, endSeconds);

        ASSERT_TRUE (ending.scriptEnded);
        EXPECT_TRUE (WIFEXITED (script.exitStatus()) && WEXITSTATUS (script.exitStatus()) == 0)
            << "wait status " << script.exitStatus();
        EXPECT_TRUE (ending.helpersOutlivedProgram) << "the JACK server ended before the program";
        EXPECT_TRUE (ending.helpersEnded) << "the script left its JACK server running";
        EXPECT_EQ (s.savedState(), state);
    }

    orvanta::test::ScopedTemporaryHome testHome;
    ShellSession session;
};

/** Writes `body` as an executable shell script (LF line ends, as the kernel reads the first line). */
void writeShellScript (const juce::File& file, const juce::String& body)
{
    if (! file.replaceWithText ("#!/bin/sh\n" + body, false, false, "\n") || ! file.setExecutePermission (true))
        throw std::runtime_error ("cannot write the script " + file.getFullPathName().toStdString());
}

/** A program file in `folder` that waits until `gate` exists and then becomes `program` (same
    process, same name), with the same arguments. */
std::string programStartingAfter (const juce::File& gate, const char* program, const juce::File& folder)
{
    const auto file = folder.getChildFile ("program-after-gate");
    juce::String body;
    body << "while [ ! -e '" << gate.getFullPathName() << "' ]; do sleep 0.05; done\n";
    body << "exec '" << program << "' \"$@\"\n";
    writeShellScript (file, body);
    return file.getFullPathName().toStdString();
}

//==================================================================================================
/** What keeps the script from using the first name it tries. */
enum class Obstacle
{
    stoppedServerItWouldUse,   // a stopped server under the name JACK_DEFAULT_SERVER gives
    stoppedServerUnderItsName, // a stopped server under the first of the script's own names
    nameHeldElsewhere,         // jackd refuses that name (JACK's table holds it for another user's server)
};

struct ObstacleCase
{
    const char* name;
    Obstacle obstacle;
};

class RunScriptWithNameInTheWay : public RunScriptServers, public ::testing::WithParamInterface<ObstacleCase>
{
protected:
    /** The first of the script's own names under which no server exists: the first it would start
        a server under. */
    static std::string firstFreeOwnName()
    {
        for (int n = 1; n <= 8; ++n)
            if (const auto name = "orvanta-run-" + std::to_string (n);
                jackServerState (name) == JackServerState::absent)
                return name;
        return {};
    }

    /** A folder whose jackd refuses the server name `name` as jackd does when JACK's table of
        servers holds it for someone else, and starts the real jackd for any other. */
    juce::File jackdRefusing (const std::string& name) const
    {
        juce::File real;
        juce::StringArray folders;
        folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", "");
        for (const auto& folder : folders)
            if (const auto candidate = juce::File (folder).getChildFile ("jackd");
                real == juce::File() && candidate.existsAsFile())
                real = candidate;
        if (real == juce::File())
            throw std::runtime_error ("no jackd on PATH");

        const auto bin = session.folder().getChildFile ("refusing-bin");
        bin.createDirectory();
        juce::String body;
        body << "for a; do\n";
        body << "  if [ \"$a\" = '" << name << "' ]; then echo \"\\`$a' server already active\" >&2; exit 255; fi\n";
        body << "done\n";
        body << "exec '" << real.getFullPathName() << "' \"$@\"\n";
        writeShellScript (bin.getChildFile ("jackd"), body);
        return bin;
    }
};

std::string caseName (const ::testing::TestParamInfo<ObstacleCase>& info) { return info.param.name; }
void PrintTo (const ObstacleCase& c, std::ostream* os) { *os << c.name; }
} // namespace

// A name the script tries first cannot be used: a server exists under it but does not answer
// (stopped; a hung server looks the same), either the one JACK_DEFAULT_SERVER names or the first of
// the names the script gives a server of its own; or jackd refuses that name. The script gives up
// on it within a few seconds, starts a server of its own under another name, and the program plays
// through it; Ctrl+C saves as always.
TEST_P (RunScriptWithNameInTheWay, MovesOnAndStartsTheProgramWithinSeconds)
{
    // The script's name locks in a folder of this test's own, so that the first name it tries is
    // the first that no server answers to.
    const auto runtime = session.folder().getChildFile ("runtime");
    ASSERT_TRUE (runtime.createDirectory());
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);

    const auto obstacle = GetParam().obstacle;
    const auto blocked =
        obstacle == Obstacle::stoppedServerItWouldUse ? session.jackServerName() + "-stopped" : firstFreeOwnName();
    ASSERT_FALSE (blocked.empty()) << "every name of the script's answers";

    std::unique_ptr<StoppedJackServer> stopped;
    if (obstacle != Obstacle::nameHeldElsewhere)
        stopped = std::make_unique<StoppedJackServer> (blocked, session.folder());
    session.writeSettingsWithState (freshState());

    auto variables = session.runScriptVariables();
    const auto runtimePath = runtime.getFullPathName().toStdString();
    variables["XDG_RUNTIME_DIR"] = runtimePath.c_str();
    if (obstacle == Obstacle::stoppedServerItWouldUse)
        variables["JACK_DEFAULT_SERVER"] = blocked.c_str();
    std::string path;
    if (obstacle == Obstacle::nameHeldElsewhere)
    {
        path = jackdRefusing (blocked).getFullPathName().toStdString() + ":" +
               juce::SystemStats::getEnvironmentVariable ("PATH", {}).toStdString();
        variables["PATH"] = path.c_str();
    }

    const auto log = session.folder().getChildFile ("script.log");
    auto starting = std::make_unique<RunScriptStartLocks>();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ChildProcess script ({ ShellSession::runScript() }, variables, log);
    session.waitForMainWindow();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    starting.reset();

    const auto output = log.loadFileAsString().toStdString();
    EXPECT_LT (seconds, startPastANameInTheWaySeconds) << output;
    const auto own = ownJackServerNamed (output);
    ASSERT_FALSE (own.empty()) << output;
    EXPECT_NE (own, blocked) << output;
    if (obstacle != Obstacle::nameHeldElsewhere)
    {
        EXPECT_NE (output.find ("\"" + blocked + "\" does not answer"), std::string::npos) << output;
    }
    expectProgramAloneOn (own, session.folder());

    changeAndStop (session, script, changedSetup);
}

INSTANTIATE_TEST_SUITE_P (
    Names, RunScriptWithNameInTheWay,
    ::testing::Values (ObstacleCase { "StoppedServerItWouldUse", Obstacle::stoppedServerItWouldUse },
                       ObstacleCase { "StoppedServerUnderItsName", Obstacle::stoppedServerUnderItsName },
                       ObstacleCase { "NameHeldElsewhere", Obstacle::nameHeldElsewhere }),
    caseName);

// Two runs of the script started at the same moment (each with its own display and settings) choose
// different servers of their own: each program plays through its own, and each saves its own
// set-up at Ctrl+C.
TEST_F (RunScriptServers, TwoStartedTogetherGetServersOfTheirOwn)
{
    ShellSession second;
    session.writeSettingsWithState (freshState());
    second.writeSettingsWithState (freshState());

    // The scripts start together and choose their servers at the same time. The second one's
    // program, though, opens its JACK clients only once the first one's window shows: JACK 2 names
    // a client's socket after the client alone, so two programs that open theirs in the same
    // instant, even on different servers, can take each other's socket (JackClientLocks.h).
    const auto firstProgramOpen = second.folder().getChildFile ("first-program-open");
    auto otherVariables = second.runScriptVariables();
    const auto heldBack = programStartingAfter (firstProgramOpen, otherVariables.at ("ORVANTA_APP"), second.folder());
    otherVariables["ORVANTA_APP"] = heldBack.c_str();

    auto starting = std::make_unique<RunScriptStartLocks>();
    ChildProcess first ({ ShellSession::runScript() }, session.runScriptVariables(),
                        session.folder().getChildFile ("script.log"));
    ChildProcess other ({ ShellSession::runScript() }, otherVariables, second.folder().getChildFile ("script.log"));
    session.waitForMainWindow();
    ASSERT_TRUE (firstProgramOpen.create());
    second.waitForMainWindow();
    starting.reset();

    const auto firstOutput = session.folder().getChildFile ("script.log").loadFileAsString().toStdString();
    const auto otherOutput = second.folder().getChildFile ("script.log").loadFileAsString().toStdString();
    const auto firstServer = ownJackServerNamed (firstOutput);
    const auto otherServer = ownJackServerNamed (otherOutput);
    ASSERT_FALSE (firstServer.empty()) << firstOutput;
    ASSERT_FALSE (otherServer.empty()) << otherOutput;
    EXPECT_NE (firstServer, otherServer);
    expectProgramAloneOn (firstServer, session.folder());
    expectProgramAloneOn (otherServer, second.folder());

    changeAndStop (session, first, changedSetup);
    changeAndStop (second, other, otherSetup);
}

// No JACK server answers, there is no sound card, and jackd is not installed (not on PATH): the
// script says so in one line within seconds and ends with an error; no program starts.
TEST_F (RunScriptServers, WithoutJackdSaysSoInOneLineAtOnce)
{
    // Every program of PATH but jackd.
    const auto bin = session.folder().getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    juce::StringArray folders;
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", "");
    for (const auto& folder : folders)
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File (folder), false, "*", juce::File::findFiles))
            if (const auto name = entry.getFile().getFileName();
                name != "jackd" && ! bin.getChildFile (name).exists() && entry.getFile().hasReadAccess())
                entry.getFile().createSymbolicLink (bin.getChildFile (name), false);
    ASSERT_FALSE (bin.getChildFile ("jackd").exists());
    ASSERT_TRUE (bin.getChildFile ("bash").exists());

    const auto before = session.settingsFile().loadFileAsString();
    auto variables = session.runScriptVariables();
    const auto path = bin.getFullPathName().toStdString();
    variables["PATH"] = path.c_str();

    const auto log = session.folder().getChildFile ("script.log");
    ChildProcess script ({ ShellSession::runScript() }, variables, log);
    const auto ended = script.waitForExit (errorSeconds);
    const auto output = log.loadFileAsString();

    ASSERT_TRUE (ended) << "the script still runs after " << errorSeconds << " s:\n" << output;
    EXPECT_TRUE (WIFEXITED (script.exitStatus()) && WEXITSTATUS (script.exitStatus()) != 0);
    const auto lines = juce::StringArray::fromLines (output.trim());
    EXPECT_EQ (lines.size(), 1) << output;
    EXPECT_TRUE (output.contains ("jackd")) << output;
    EXPECT_FALSE (output.contains ("run: starting")) << output;
    EXPECT_EQ (session.settingsFile().loadFileAsString(), before);
}
