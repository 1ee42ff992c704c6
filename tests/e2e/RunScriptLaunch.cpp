#include "RunScriptLaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back (s.data());
    pointers.push_back (nullptr);
    return pointers;
}

/** Spawn attributes: the signals a shell gives their default actions back before it starts a job
    (nothing the test process ignores or handles is passed on), plus `flags`. */
class SpawnAttributes
{
public:
    explicit SpawnAttributes (short flags, int processGroup = 0)
    {
        posix_spawnattr_init (&attributes);
        sigset_t defaults;
        sigemptyset (&defaults);
        for (const auto s : { SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD })
            sigaddset (&defaults, s);
        posix_spawnattr_setsigdefault (&attributes, &defaults);
        sigset_t none;
        sigemptyset (&none);
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setpgroup (&attributes, processGroup);
        posix_spawnattr_setflags (&attributes,
                                  static_cast<short> (flags | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    }

    ~SpawnAttributes() { posix_spawnattr_destroy (&attributes); }

    posix_spawnattr_t attributes;
};

class FileActions
{
public:
    FileActions() { posix_spawn_file_actions_init (&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy (&actions); }

    posix_spawn_file_actions_t actions;
};

int spawnWith (const std::vector<std::string>& args, const std::map<std::string, const char*>& variables,
               const FileActions& files, const SpawnAttributes& attributes)
{
    auto argStrings = args;
    auto envStrings = environmentWith (variables);
    auto argv = pointersTo (argStrings);
    auto envp = pointersTo (envStrings);

    pid_t pid = -1;
    if (posix_spawnp (&pid, argv[0], &files.actions, &attributes.attributes, argv.data(), envp.data()) != 0)
        throw std::runtime_error ("cannot start " + args[0]);
    return pid;
}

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

    // A session of its own whose first terminal, opened after setsid, becomes its controlling
    // terminal: the shell is the session leader, as in a terminal window.
    FileActions files;
    posix_spawn_file_actions_addopen (&files.actions, 0, terminalName.data(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2 (&files.actions, 0, 1);
    posix_spawn_file_actions_adddup2 (&files.actions, 0, 2);
    const SpawnAttributes attributes (POSIX_SPAWN_SETSID);

    auto all = variables;
    all["PS1"] = "$ ";
    all["TERM"] = "dumb";
    shell = spawnWith (interactiveShell, all, files, attributes);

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

    try
    {
        FileActions scriptFiles;
        posix_spawn_file_actions_addopen (&scriptFiles.actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2 (&scriptFiles.actions, ends[1], 1);
        posix_spawn_file_actions_adddup2 (&scriptFiles.actions, ends[1], 2);
        script = spawnWith ({ scriptPath }, variables, scriptFiles, SpawnAttributes (POSIX_SPAWN_SETPGROUP));

        FileActions readerFiles;
        posix_spawn_file_actions_adddup2 (&readerFiles.actions, ends[0], 0);
        posix_spawn_file_actions_addopen (&readerFiles.actions, 1, log.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_APPEND, 0644);
        reader = spawnWith (readerArgs, {}, readerFiles, SpawnAttributes (POSIX_SPAWN_SETPGROUP, script));
    }
    catch (...)
    {
        ::close (ends[0]);
        ::close (ends[1]);
        throw;
    }

    ::close (ends[0]);
    ::close (ends[1]);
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

bool jackAnswersWithin (const std::string& server, const juce::File& scratchFolder)
{
    const auto log = scratchFolder.getChildFile ("jack_check.log");
    log.deleteFile();

    // jack_wait alone would wait for ever on a server that is stopped.
    ChildProcess check ({ "timeout", "-k", "1", "3", "jack_wait", "--check", "--server", server },
                        { { "JACK_NO_START_SERVER", "1" } }, log);
    if (! check.waitForExit (shellEndSeconds))
        return false;

    return juce::StringArray::fromLines (log.loadFileAsString()).contains ("running");
}

juce::StringArray jackPortsOn (const std::string& server, const juce::File& scratchFolder)
{
    const auto log = scratchFolder.getChildFile ("jack_lsp.log");
    log.deleteFile();

    ChildProcess list ({ "timeout", "-k", "1", "3", "jack_lsp", "--server", server },
                       { { "JACK_NO_START_SERVER", "1" } }, log);
    list.waitForExit (shellEndSeconds);
    return juce::StringArray::fromLines (log.loadFileAsString());
}

StoppedJackServer::StoppedJackServer (const std::string& name, const juce::File& folder)
    : server ({ "jackd", "--no-realtime", "--name", name, "-d", "dummy", "-r", "44100", "-p", "512" },
              { { "JACK_NO_AUDIO_RESERVATION", "1" } }, folder.getChildFile ("stopped-jackd.log"))
{
    ChildProcess waitForIt ({ "jack_wait", "--wait", "--timeout", "20", "--server", name }, {},
                            folder.getChildFile ("stopped-jack_wait.log"));
    if (! waitForIt.waitForExit (scriptEndSeconds) || waitForIt.exitStatus() != 0)
        throw std::runtime_error ("the JACK server " + name + " did not start");
    server.signal (SIGSTOP);
}

StoppedJackServer::~StoppedJackServer()
{
    // A client still waiting for it (a check without a time limit) can hold its end up for a
    // while; killed, it would keep its entry in JACK's table of servers.
    server.signal (SIGCONT);
    server.signal (SIGTERM);
    server.waitForExit (scriptEndSeconds);
    server.stop();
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
