#pragma once

// scripts/run started the ways a user starts it (typed into an interactive shell in a terminal,
// or in a pipeline such as `scripts/run 2>&1 | tee log`), and a watch on the processes it starts:
// the program, its display (Xvfb) and its JACK server.

#include "ChildProcess.h"
#include "JackClientLocks.h"
#include "PrivateJackServer.h"
#include "ShellSession.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::e2e
{
/** An interactive shell (`bash -i`, job control on) in a terminal of its own: a pseudo-terminal
    whose controlling side this object holds. Commands typed into it run as the shell's foreground
    job; everything the terminal shows is collected. */
class TerminalShell
{
public:
    /** Starts the shell with the test's environment plus `variables` (nullptr removes one). */
    explicit TerminalShell (const std::map<std::string, const char*>& variables);
    ~TerminalShell();

    TerminalShell (const TerminalShell&) = delete;
    TerminalShell& operator= (const TerminalShell&) = delete;

    /** Types `line` and Return. */
    void type (const std::string& line);
    /** What the terminal showed so far. */
    std::string output() const;
    /** Waits until the terminal has shown `text`; false when `seconds` pass first. */
    bool waitForOutput (const std::string& text, double seconds) const;
    int shellPid() const { return shell; }

    /** Closes the terminal as closing its window does: the controlling side goes away and the
        kernel hangs up the shell's session. */
    void close();

private:
    void readUntilClosed();

    int controller = -1;
    int shell = -1;
    std::atomic<bool> closing { false };
    mutable std::mutex outputLock;
    std::string text;
    std::thread reader;
};

/** `script 2>&1 | reader` as a shell starts a foreground pipeline (for instance `scripts/run 2>&1 |
    tee`): both in one process group of their own, which a signal can reach as a whole, as Ctrl+C
    in the terminal does. What the reader writes goes to `log`. */
class Pipeline
{
public:
    Pipeline (const std::string& script, const std::map<std::string, const char*>& variables,
              const std::vector<std::string>& reader, const juce::File& log);
    ~Pipeline();

    Pipeline (const Pipeline&) = delete;
    Pipeline& operator= (const Pipeline&) = delete;

    int scriptPid() const { return script; }
    /** Sends the signal to every process of the pipeline's group. */
    void signalGroup (int signalNumber) const;
    /** True while the script runs (it is reaped once it has ended). */
    bool scriptRunning();
    /** The script's wait status, once it has ended. */
    int scriptStatus() const { return status; }

private:
    int script = -1, reader = -1;
    int status = -1;
    bool scriptEnded = false;
};

/** True where ALSA shows a sound card: the program then plays through it when no JACK server
    answers, and scripts/run starts no server of its own (what its server tests check). */
bool machineHasSoundCard();

/** The JACK server that scripts/run says it started for the program; empty if none. */
std::string ownJackServerNamed (const std::string& scriptOutput);
/** The display that scripts/run says it started (":<number>"); empty if none. */
std::string displayNamed (const std::string& scriptOutput);

/** True when the process no longer runs (it is gone, or a zombie not yet reaped). */
bool hasEnded (int pid);
/** The processes whose parent is `pid`. */
std::vector<int> childrenOf (int pid);
/** The process's command name (as /proc shows it, at most 15 characters). */
std::string commandName (int pid);
/** The ports on the named JACK server (jack_lsp), one per line. */
juce::StringArray jackPortsOn (const std::string& server, const juce::File& scratchFolder);

/** A JACK server that exists under a name but does not answer: started, then stopped (SIGSTOP),
    as a hung server looks to a client. At the end it is continued and ended normally, so that it
    gives its entry in JACK's table of servers back. */
class StoppedJackServer
{
public:
    /** Its output goes to "stopped-jackd.log" in `folder`. */
    StoppedJackServer (const std::string& name, const juce::File& folder);
    ~StoppedJackServer();

    StoppedJackServer (const StoppedJackServer&) = delete;
    StoppedJackServer& operator= (const StoppedJackServer&) = delete;

private:
    std::unique_ptr<ChildProcess> server;
};

/** What a test holds while scripts/run starts a JACK server of its own and the program opens its
    JACK clients, until the program's window shows: no test starts a server meanwhile, and no other
    program opens clients of the same names (JackClientLocks.h). */
struct RunScriptStartLocks
{
    std::unique_ptr<MachineWideLock> serverStarts = holdJackServerStarts();
    JackClientLocks programClients { programJackClients() };
};

/** The processes scripts/run started and runs while the program runs: the program, and the
    helpers (its display, its JACK server). Found among the script's children. */
struct RunScriptProcesses
{
    int program = -1;
    std::vector<int> helpers;

    static RunScriptProcesses of (int script);
};

/** How the processes of scripts/run ended, watched from a stop request until the script ended. */
struct RunScriptEnding
{
    bool scriptEnded = false;
    /** No helper ended while the program still ran. */
    bool helpersOutlivedProgram = true;
    /** No helper was left running after the script. */
    bool helpersEnded = false;
};

/** Watches the script (`scriptRunning` says whether it still runs) and its processes every few
    milliseconds until the script has ended, for at most `seconds`. */
RunScriptEnding watchRunScriptEnd (const RunScriptProcesses& processes, const std::function<bool()>& scriptRunning,
                                   double seconds);
} // namespace orvanta::e2e
