#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace orvanta::e2e
{
namespace
{
std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back (s.data());
    pointers.push_back (nullptr);
    return pointers;
}

/** The program's path: `name` itself when it holds a slash, else the first match in PATH. */
std::string executablePath (const std::string& name)
{
    if (name.find ('/') != std::string::npos)
        return name;

    const char* path = std::getenv ("PATH");
    const auto folders = juce::StringArray::fromTokens (path != nullptr ? path : "/usr/bin:/bin", ":", "");

    for (const auto& folder : folders)
    {
        const auto candidate = (folder.isEmpty() ? juce::String (".") : folder).toStdString() + "/" + name;
        if (::access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }

    throw std::runtime_error ("cannot start " + name + ": not found in PATH");
}

/** In the child: `from` becomes `to`, open across exec. Async-signal-safe. */
bool moveDescriptor (int from, int to)
{
    if (from == to)
        return ::fcntl (to, F_SETFD, 0) == 0;
    return ::dup2 (from, to) == to;
}

bool waitUntilEnded (ChildProcess& process, double seconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (process.isRunning())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        juce::Thread::sleep (20);
    }

    return true;
}
} // namespace

std::vector<std::string> environmentWith (const std::map<std::string, const char*>& changes)
{
    auto all = changes;
    all.emplace ("JACK_NO_START_SERVER", "1"); // unless `changes` says otherwise

    std::vector<std::string> result;

    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        if (all.count (text.substr (0, text.find ('='))) == 0)
            result.push_back (text);
    }

    for (const auto& [name, value] : all)
        if (value != nullptr)
            result.push_back (name + "=" + value);

    return result;
}

int startProcess (const std::vector<std::string>& args, const std::map<std::string, const char*>& environment,
                  int stdoutFd, int stderrFd, int descriptorForFd3)
{
    ProcessSetup setup;
    setup.stdoutFd = stdoutFd;
    setup.stderrFd = stderrFd;
    setup.descriptorForFd3 = descriptorForFd3;
    return startProcess (args, environment, setup);
}

int startProcess (const std::vector<std::string>& args, const std::map<std::string, const char*>& environment,
                  const ProcessSetup& setup)
{
    // Everything the child needs is prepared before fork: between fork and exec the child may
    // only make async-signal-safe calls (another thread may hold the allocator's lock).
    const auto path = executablePath (args.at (0));
    auto argStrings = args;
    auto envStrings = environmentWith (environment);
    auto argv = pointersTo (argStrings);
    auto envp = pointersTo (envStrings);

    const auto devNull = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
    int execError[2];
    if (devNull < 0 || ::pipe2 (execError, O_CLOEXEC) != 0)
    {
        if (devNull >= 0)
            ::close (devNull);
        throw std::runtime_error ("cannot start " + args[0] + ": " + std::strerror (errno));
    }

    const auto parent = ::getpid();
    const auto pid = ::fork();

    if (pid == 0)
    {
        // The kernel sends SIGTERM when the thread that started this process ends, however it
        // ends; a parent that is already gone would never send it, so the child gives up.
        if (::prctl (PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
            ::_exit (127);

        // Every child starts with the quit signals at their default actions, whatever this process
        // was started with: a program that finds one ignored at start keeps ignoring it.
        for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
            ::signal (signalNumber, SIG_DFL);

        bool ready = true;
        if (setup.terminal != nullptr)
        {
            // The first terminal that a session leader opens becomes its controlling terminal.
            const auto terminal = ::setsid() < 0 ? -1 : ::open (setup.terminal, O_RDWR);
            ready = terminal >= 0 && moveDescriptor (terminal, 0) && moveDescriptor (terminal, 1) &&
                    moveDescriptor (terminal, 2) && (terminal <= 2 || ::close (terminal) == 0);
        }
        else
        {
            ready = (setup.processGroup < 0 || ::setpgid (0, setup.processGroup) == 0) &&
                    moveDescriptor (setup.stdinFd >= 0 ? setup.stdinFd : devNull, 0) &&
                    moveDescriptor (setup.stdoutFd, 1) && moveDescriptor (setup.stderrFd, 2);
        }

        if (ready && (setup.descriptorForFd3 == -1 || moveDescriptor (setup.descriptorForFd3, 3)))
            ::execve (path.c_str(), argv.data(), envp.data());

        // Only reached when exec failed: the parent learns why through the pipe, which exec
        // would have closed.
        const int error = errno;
        [[maybe_unused]] const auto written = ::write (execError[1], &error, sizeof (error));
        ::_exit (127);
    }

    const auto forkError = errno;
    ::close (devNull);
    ::close (execError[1]);

    if (pid < 0)
    {
        ::close (execError[0]);
        throw std::runtime_error ("cannot start " + args[0] + ": " + std::strerror (forkError));
    }

    int error = 0;
    ssize_t got = 0;
    while ((got = ::read (execError[0], &error, sizeof (error))) < 0 && errno == EINTR)
    {
    }
    ::close (execError[0]);

    if (got > 0)
    {
        ::waitpid (pid, nullptr, 0);
        throw std::runtime_error ("cannot start " + args[0] + ": " + std::strerror (error));
    }

    return pid;
}

std::string readWithin (int fd, double seconds)
{
    std::string text;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    for (;;)
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
        pollfd p { fd, POLLIN, 0 };
        if (left <= 0 || ::poll (&p, 1, static_cast<int> (left) + 1) <= 0)
            break;

        char buffer[4096];
        const auto n = ::read (fd, buffer, sizeof (buffer));
        if (n <= 0)
            break;
        text.append (buffer, static_cast<size_t> (n));
    }

    return text;
}

std::string outputOf (const std::vector<std::string>& args, const std::map<std::string, const char*>& environment,
                      double seconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    int output[2];
    if (::pipe2 (output, O_CLOEXEC) != 0)
        throw std::runtime_error ("pipe");
    const auto devNull = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);

    int pid = -1;
    try
    {
        pid = startProcess (args, environment, output[1], devNull);
    }
    catch (...)
    {
        ::close (output[0]);
        ::close (output[1]);
        ::close (devNull);
        throw;
    }
    ::close (output[1]);
    ::close (devNull);

    auto text = readWithin (output[0], seconds);
    ::close (output[0]);

    // Its output ended: it is ending too, given what is left of the time. Killing one that has
    // ended already does nothing, as it is not reaped yet.
    while (::waitpid (pid, nullptr, WNOHANG) == 0)
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
            break;
        }
        juce::Thread::sleep (5);
    }

    return text;
}

//==================================================================================================
ChildProcess::ChildProcess (const std::vector<std::string>& args, const std::map<std::string, const char*>& environment,
                            const juce::File& log, int descriptorForFd3)
{
    const auto logFd = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0)
        throw std::runtime_error ("cannot open " + log.getFullPathName().toStdString());

    try
    {
        pid = startProcess (args, environment, logFd, logFd, descriptorForFd3);
    }
    catch (...)
    {
        ::close (logFd);
        throw;
    }

    ::close (logFd);
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::isRunning()
{
    if (finished)
        return false;

    if (::waitpid (pid, &status, WNOHANG) == pid)
        finished = true;

    return ! finished;
}

void ChildProcess::signal (int signalNumber)
{
    if (isRunning())
        ::kill (pid, signalNumber);
}

bool ChildProcess::waitForExit (double seconds) { return waitUntilEnded (*this, seconds); }

void ChildProcess::stop()
{
    if (! isRunning())
        return;

    ::kill (pid, SIGTERM);

    if (! waitForExit (5.0))
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
        finished = true;
    }
}
} // namespace orvanta::e2e
