#include "RunScriptLaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <regex>
#include <stdexcept>

namespace orvanta::e2e
{
namespace
{
// A shell with job control, as a terminal runs it, with nothing from the user's own start files.
const std::vector<std::string> interactiveShell { "bash", "--norc", "--noprofile", "-i" };
constexpr double shellEndSeconds = 10.0;
constexpr double scriptEndSeconds = 30.0;

/** Waits for a child of the test to end, for at most `seconds`; true when it did. */
bool reap (int pid, int& status, double seconds)
{
    return ShellSession::waitUntil (seconds, [&] { return ::waitpid (pid, &status, WNOHANG) == pid; });
}

/** The fields of /proc/<pid>/stat after the command name: state, parent, ... */
std::vector<std::string> statFields (int pid)
{
    const auto stat = juce::File ("/proc/" + std::to_string (pid) + "/stat").loadFileAsString();
    const auto afterName = stat.fromLastOccurrenceOf (")", false, false).trim();
    juce::StringArray fields;
    fields.addTokens (afterName, " ", "");
    std::vector<std::string> result;
    for (const auto& f : fields)
        result.push_back (f.toStdString());
    return result;
}
} // namespace

//==================================================================================================
TerminalShell::TerminalShell (const std::map<std::string, const char*>& variables)
{
    controller = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controller < 0 || ::grantpt (controller) != 0 || ::unlockpt (controller) != 0)
        throw std::runtime_error ("no pseudo-terminal");

    std::array<char, 128> terminalName {};
    if (::ptsname_r (controller, terminalName.data(), terminalName.size()) != 0)
        throw std::runtime_error ("no pseudo-terminal name");

    // The shell leads a session of its own whose controlling terminal this is, as in a terminal
    // window.
    ProcessSetup setup;
    setup.terminal = terminalName.data();

    auto all = variables;
    all["PS1"] = "$ ";
    all["TERM"] = "dumb";
    shell = startProcess (interactiveShell, all, setup);

    reader = std::thread ([this] { readUntilClosed(); });
}

TerminalShell::~TerminalShell()
{
    close();

    int status = 0;
    if (! reap (shell, status, shellEndSeconds))
    {
        ::kill (shell, SIGKILL);
        ::waitpid (shell, &status, 0);
    }
}

void TerminalShell::type (const std::string& line)
{
    const auto typed = line + "\n";
    if (::write (controller, typed.data(), typed.size()) != static_cast<ssize_t> (typed.size()))
        throw std::runtime_error ("cannot type into the terminal");
}

std::string TerminalShell::output() const
{
    const std::lock_guard<std::mutex> lock (outputLock);
    return text;
}

bool TerminalShell::waitForOutput (const std::string& wanted, double seconds) const
{
    return ShellSession::waitUntil (seconds, [&] { return output().find (wanted) != std::string::npos; });
}

void TerminalShell::close()
{
    if (controller < 0)
        return;

    closing = true;
    reader.join();
    ::close (controller);
    controller = -1;
}

void TerminalShell::readUntilClosed()
{
    // The terminal is read all the time, so that a full buffer never holds up what writes to it.
    while (! closing)
    {
        pollfd p { controller, POLLIN, 0 };
        if (::poll (&p, 1, 50) <= 0)
            continue;

        char buffer[4096];
        const auto n = ::read (controller, buffer, sizeof (buffer));
        if (n <= 0)
        {
            // Nothing has the terminal open any more (EIO): wait for close().
            if (n < 0 && errno == EINTR)
                continue;
            while (! closing)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            break;
        }

        const std::lock_guard<std::mutex> lock (outputLock);
        text.append (buffer, static_cast<size_t> (n));
    }
}

//==================================================================================================
Pipeline::Pipeline (const std::string& scriptPath, const std::map<std::string, const char*>& variables,
                    const std::vector<std::string>& readerArgs, const juce::File& log)
{
    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC) != 0)
        throw std::runtime_error ("pipe");

    const auto logFd = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0)
    {
        ::close (ends[0]);
        ::close (ends[1]);
        throw std::runtime_error ("cannot open " + log.getFullPathName().toStdString());
    }

    const juce::ScopeGuard closeEnds { [&]
                                       {
                                           ::close (ends[0]);
                                           ::close (ends[1]);
                                           ::close (logFd);
                                       } };

    ProcessSetup scriptSetup;
    scriptSetup.stdoutFd = ends[1];
    scriptSetup.stderrFd = ends[1];
    scriptSetup.processGroup = 0;
    script = startProcess ({ scriptPath }, variables, scriptSetup);

    ProcessSetup readerSetup;
    readerSetup.stdinFd = ends[0];
    readerSetup.stdoutFd = logFd;
    readerSetup.stderrFd = logFd;
    readerSetup.processGroup = script;
    reader = startProcess (readerArgs, {}, readerSetup);
}

Pipeline::~Pipeline()
{
    // A test that failed half-way: the script is asked to stop as `kill` would, then killed.
    if (scriptRunning())
    {
        ::kill (script, SIGTERM);
        if (! reap (script, status, scriptEndSeconds))
        {
            ::kill (-script, SIGKILL);
            ::waitpid (script, &status, 0);
        }
    }

    if (reader > 0)
    {
        int readerStatus = 0;
        ::kill (reader, SIGTERM);
        ::waitpid (reader, &readerStatus, 0);
    }
}

void Pipeline::signalGroup (int signalNumber) const { ::kill (-script, signalNumber); }

bool Pipeline::scriptRunning()
{
    if (! scriptEnded && ::waitpid (script, &status, WNOHANG) == script)
        scriptEnded = true;
    return ! scriptEnded;
}

//==================================================================================================
bool machineHasSoundCard() { return juce::File ("/dev/snd").exists(); }

std::string ownJackServerNamed (const std::string& scriptOutput)
{
    std::smatch match;
    static const std::regex line ("uses a JACK server of its own, \"([^\"]+)\"");
    return std::regex_search (scriptOutput, match, line) ? match[1].str() : std::string();
}

std::string displayNamed (const std::string& scriptOutput)
{
    std::smatch match;
    static const std::regex line ("started a virtual display \\(Xvfb\\) on (:[0-9]+)");
    return std::regex_search (scriptOutput, match, line) ? match[1].str() : std::string();
}

bool hasEnded (int pid)
{
    const auto fields = statFields (pid);
    return fields.empty() || fields[0] == "Z" || fields[0] == "X";
}

std::vector<int> childrenOf (int pid)
{
    std::vector<int> children;
    const auto parent = std::to_string (pid);

    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();
        if (! name.containsOnly ("0123456789"))
            continue;

        const auto fields = statFields (name.getIntValue());
        if (fields.size() > 1 && fields[1] == parent)
            children.push_back (name.getIntValue());
    }

    return children;
}

std::string commandName (int pid)
{
    return juce::File ("/proc/" + std::to_string (pid) + "/comm").loadFileAsString().trim().toStdString();
}

juce::StringArray jackPortsOn (const std::string& server, const juce::File& scratchFolder)
{
    const auto log = scratchFolder.getChildFile ("jack_lsp.log");
    log.deleteFile();

    // jack_lsp opens a client of a fixed name: only under that name's lock.
    const JackClientLocks client ({ jackClientOfTool ("jack_lsp") });
    ChildProcess list ({ "timeout", "-k", "1", "3", "jack_lsp", "--server", server }, {}, log);
    list.waitForExit (shellEndSeconds);
    return juce::StringArray::fromLines (log.loadFileAsString());
}

StoppedJackServer::StoppedJackServer (const std::string& name, const juce::File& folder)
    : server (startJackServer (name, folder.getChildFile ("stopped-jackd.log")))
{
    server->signal (SIGSTOP);
}

StoppedJackServer::~StoppedJackServer()
{
    // A client still waiting for it (a check without a time limit) can hold its end up for a
    // while; killed, it would keep its entry in JACK's registry of servers.
    server->signal (SIGCONT);
    server->signal (SIGTERM);
    server->waitForExit (scriptEndSeconds);
    server->stop();
}

//==================================================================================================
RunScriptProcesses RunScriptProcesses::of (int script)
{
    // The program keeps the name of its file; the script's other children are its helpers.
    RunScriptProcesses processes;
    for (const auto child : childrenOf (script))
    {
        if (commandName (child) == "Orvanta Trial")
            processes.program = child;
        else
            processes.helpers.push_back (child);
    }
    return processes;
}

RunScriptEnding watchRunScriptEnd (const RunScriptProcesses& processes, const std::function<bool()>& scriptRunning,
                                   double seconds)
{
    RunScriptEnding ending;

    const auto anyHelperEnded = [&]
    {
        for (const auto helper : processes.helpers)
            if (hasEnded (helper))
                return true;
        return false;
    };

    // Looked at every few milliseconds: a program whose display goes away ends a moment later.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        // The helpers first: a helper found ended while the program is found running afterwards
        // ended before the program.
        if (anyHelperEnded() && ! hasEnded (processes.program))
            ending.helpersOutlivedProgram = false;

        if (! scriptRunning())
        {
            ending.scriptEnded = true;
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    ending.helpersEnded = true;
    for (const auto helper : processes.helpers)
        if (! hasEnded (helper))
            ending.helpersEnded = false;

    return ending;
}
} // namespace orvanta::e2e
