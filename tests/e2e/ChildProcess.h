#pragma once

// Processes that the end-to-end tests start: the virtual display, the JACK server, the program and
// the command-line tools that drive and watch them.
//
// Every process started here ends with the test program: should the test program die without
// cleaning up (a crash, ctest's timeout), its children get SIGTERM from the kernel, so that no
// display, JACK server or program is left holding a display number, a JACK server name or an entry
// of JACK's machine-wide server registry.

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

namespace orvanta::e2e
{
/** The test's environment with `changes` made (a value of nullptr removes a variable), as
    "NAME=value" strings. JACK_NO_START_SERVER is always set: a JACK client that finds no server
    would otherwise start one under the name it asked for, outside the locks that keep the tests'
    JACK servers apart. */
std::vector<std::string> environmentWith (const std::map<std::string, const char*>& changes);

/** Starts `args` (the program is looked up in PATH) with environmentWith (`environment`):
    stdin reads /dev/null, stdout and stderr go to the given descriptors, and
    `descriptorForFd3`, when not -1, becomes the child's fd 3. Returns the process id; throws when
    the program cannot be started. The child gets SIGTERM when the calling thread ends, so call
    this from the test's own thread. */
int startProcess (const std::vector<std::string>& args, const std::map<std::string, const char*>& environment,
                  int stdoutFd, int stderrFd, int descriptorForFd3 = -1);

/** Where a child started by startProcess reads and writes, and the process group or session it
    starts in, for processes that a test starts the way a shell or a terminal would. */
struct ProcessSetup
{
    int stdinFd = -1; // -1: /dev/null
    int stdoutFd = -1;
    int stderrFd = -1;
    int descriptorForFd3 = -1;
    /** -1: the test's own process group; 0: a group of its own (as a shell starts a job); else the
        group of that id. */
    int processGroup = -1;
    /** A terminal device: the child leads a session of its own whose controlling terminal this is,
        and reads and writes it (the stream descriptors above are then ignored). */
    const char* terminal = nullptr;
};

/** startProcess, with the child's streams, group and session as `setup` gives them. */
int startProcess (const std::vector<std::string>& args, const std::map<std::string, const char*>& environment,
                  const ProcessSetup& setup);

/** Reads `fd` until its end, for at most `seconds`. */
std::string readWithin (int fd, double seconds);

/** Runs `args` as startProcess does (stderr to /dev/null) and returns what it wrote on stdout
    within `seconds`; a command that has not ended by then is killed. */
std::string outputOf (const std::vector<std::string>& args, const std::map<std::string, const char*>& environment,
                      double seconds);

/** A child process; its output goes to a log file. */
class ChildProcess
{
public:
    /** Starts `args` as startProcess does, with stdout and stderr appended to `log`. */
    ChildProcess (const std::vector<std::string>& args, const std::map<std::string, const char*>& environment,
                  const juce::File& log, int descriptorForFd3 = -1);
    ~ChildProcess();

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    int processId() const { return pid; }
    bool isRunning();
    /** Sends the signal, if the process is still running. */
    void signal (int signalNumber);
    /** Waits for the process to end; false on timeout. */
    bool waitForExit (double seconds);
    int exitStatus() const { return status; }
    /** SIGTERM, then SIGKILL if it does not end within a few seconds. */
    void stop();

private:
    int pid = -1;
    int status = -1;
    bool finished = false;
};
} // namespace orvanta::e2e
