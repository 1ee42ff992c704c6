// The end-to-end harness keeps tests that run at the same time apart: folders created atomically,
// locks that other processes see and children do not inherit, child processes that end with the
// test program, and sessions with a folder, display and JACK server each.

#include "ChildProcess.h"
#include "JackRecorder.h"
#include "MachineWideLock.h"
#include "PrivateJackServer.h"
#include "ShellSession.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <set>
#include <thread>

using namespace orvanta::e2e;

namespace
{
/** Waits up to `seconds` for the child to end; its wait status, or -1 if it still runs. */
int statusWithin (int pid, double seconds)
{
    int status = 0;
    const auto ended = ShellSession::waitUntil (seconds, [&] { return ::waitpid (pid, &status, WNOHANG) == pid; });
    return ended ? status : -1;
}

/** Exit status of `flock -n <path> true`: 0 when another process could take the lock. */
int lockTakenByAnotherProcess (const std::string& path)
{
    const auto devNull = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
    const auto pid = startProcess ({ "flock", "-n", path, "true" }, {}, devNull, devNull);
    ::close (devNull);
    const auto status = statusWithin (pid, 10.0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

// Folders created by many threads at once under one prefix are all new and all different.
TEST (Harness, TemporaryFoldersCreatedAtOnceAreAllDifferent)
{
    constexpr int threads = 8, perThread = 40;
    std::vector<std::vector<juce::File>> made (threads);
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back (
            [&made, t]
            {
                for (int i = 0; i < perThread; ++i)
                    made[static_cast<size_t> (t)].push_back (orvanta::test::createTemporaryFolder ("orvanta-harness"));
            });
    for (auto& w : workers)
        w.join();

    std::set<juce::String> paths;
    for (const auto& folders : made)
        for (const auto& folder : folders)
        {
            EXPECT_TRUE (folder.isDirectory());
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
            paths.insert (folder.getFullPathName());
        }

    EXPECT_EQ (paths.size(), static_cast<size_t> (threads * perThread));

    for (const auto& path : paths)
        juce::File (path).deleteRecursively();
}

// A lock held here is seen as taken by a second open file in this process and by other
// processes, and a child started meanwhile does not keep it once it is released.
TEST (Harness, MachineWideLockExcludesOthersAndIsNotInherited)
{
    const auto name = "harness-" + std::to_string (::getpid()) + ".lock";
    const auto path = MachineWideLock::pathOf (name);
    const juce::ScopeGuard removeFile { [&] { juce::File (path).deleteFile(); } };

    auto lock = MachineWideLock::tryToTake (name);
    ASSERT_NE (lock, nullptr);
    EXPECT_EQ (MachineWideLock::tryToTake (name), nullptr);
    EXPECT_EQ (lockTakenByAnotherProcess (path), 1) << "flock -n fails while the lock is held";

    const auto folder = orvanta::test::createTemporaryFolder ("orvanta-harness");
    const juce::ScopeGuard removeFolder { [&] { folder.deleteRecursively(); } };
    ChildProcess child ({ "sleep", "60" }, {}, folder.getChildFile ("sleep.log"));

    lock.reset();
    EXPECT_NE (MachineWideLock::tryToTake (name), nullptr) << "the running child does not hold the lock";
    EXPECT_EQ (lockTakenByAnotherProcess (path), 0);
    EXPECT_TRUE (child.isRunning());
}

// A child outlives nothing: when the thread that started it ends (as the test program's thread
// does when ctest kills the program), the kernel sends it SIGTERM.
TEST (Harness, ChildProcessesEndWithTheThreadThatStartedThem)
{
    int pid = -1;
    std::thread starter (
        [&pid]
        {
            const auto devNull = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
            pid = startProcess ({ "sleep", "60" }, {}, devNull, devNull);
            ::close (devNull);
        });
    starter.join();
    ASSERT_GT (pid, 0);

    const auto status = statusWithin (pid, 10.0);
    if (status == -1)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        FAIL() << "the child still ran after its thread had ended";
    }
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM);
}

// Two sessions at once have different folders, displays and JACK servers, the servers named from
// the fixed set; when the sessions end, their folders are gone and their servers have ended.
TEST (Harness, SessionsAtTheSameTimeShareNothingAndLeaveNothing)
{
    juce::File folders[2];
    std::string servers[2];
    {
        ShellSession first, second;
        folders[0] = first.folder();
        folders[1] = second.folder();
        servers[0] = first.jackServerName();
        servers[1] = second.jackServerName();

        EXPECT_NE (folders[0], folders[1]);
        EXPECT_NE (first.displayName(), second.displayName());
        EXPECT_NE (servers[0], servers[1]);
        EXPECT_NE (first.processorSettingsFile(), second.processorSettingsFile());

        static const std::regex fixedSet ("orvanta-e2e-[1-" + std::to_string (privateJackServerCount) + "]");
        for (const auto& server : servers)
        {
            EXPECT_TRUE (std::regex_match (server, fixedSet)) << server;
            EXPECT_EQ (jackServerState (server), JackServerState::answers) << server;
        }
        for (const auto& folder : folders)
            EXPECT_TRUE (folder.isDirectory());
    }

    for (const auto& folder : folders)
        EXPECT_FALSE (folder.exists()) << folder.getFullPathName();
    // Another test may take a name as soon as it is free; holding its lock, nobody runs a server
    // under it but the one that may have outlived its session.
    for (const auto& server : servers)
    {
        const auto nameLock = MachineWideLock::take (privateJackServerLockName (server), 300.0);
        EXPECT_EQ (jackServerState (server), JackServerState::absent) << server;
    }
}

namespace
{
/** A JACK client of the test's own with one output that plays silence, then a constant level once
    told to. */
class LevelSource
{
public:
    static constexpr float level = 0.25f;

    explicit LevelSource (const std::string& server)
    {
        client = openOwnJackClient ("source", server);
        if (client == nullptr)
            throw std::runtime_error ("no source client on " + server);
        port = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }
    ~LevelSource() { jack_client_close (client); }

    std::string portName() const { return jack_port_name (port); }
    void play() { playing = true; }
    void silence() { playing = false; }

private:
    static int process (jack_nframes_t frames, void* self)
    {
        auto& source = *static_cast<LevelSource*> (self);
        auto* out = static_cast<float*> (jack_port_get_buffer (source.port, frames));
        std::fill (out, out + frames, source.playing ? level : 0.0f);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::atomic<bool> playing { false };
};

/** Seconds from the recording's start to its first sample at the source's level; -1 if none. */
double secondsUntilLevel (const juce::AudioBuffer<float>& recording, double rate)
{
    for (int i = 0; i < recording.getNumSamples(); ++i)
        if (recording.getSample (0, i) == LevelSource::level)
            return i / rate;
    return -1.0;
}
} // namespace

// A recording holds what was played after its action, however long the action took: a machine
// slow to carry out the clicks makes a longer recording, not one that ends before the sound.
TEST (Harness, RecordingsHoldWhatPlaysAfterTheirAction)
{
    const auto folder = orvanta::test::createTemporaryFolder ("orvanta-e2e-recording");
    {
        PrivateJackServer server (folder);
        LevelSource source (server.name());
        constexpr double rate = 44100.0, seconds = 3.0;

        // The recording lasts `seconds`, or two seconds past the action's end when that is later.
        for (const auto actionSeconds : { 0.5, 4.0 })
        {
            SCOPED_TRACE (actionSeconds);
            source.silence();
            const auto recording =
                recordWhile (server.name(), { source.portName() }, seconds,
                             [&]
                             {
                                 std::this_thread::sleep_for (std::chrono::duration<double> (actionSeconds));
                                 source.play();
                             });

            // Silence until the action's end, the level from there to the end of the recording.
            const auto soundAt = secondsUntilLevel (recording, rate);
            ASSERT_GT (soundAt, 0.0) << "the recording began before the action's end";
            const auto start = static_cast<int> (soundAt * rate);
            const auto range = juce::FloatVectorOperations::findMinAndMax (recording.getReadPointer (0, start),
                                                                           recording.getNumSamples() - start);
            EXPECT_EQ (range, juce::Range<float> (LevelSource::level, LevelSource::level));

            // At least `seconds`, and at least two seconds past the action's end, which the level
            // shows to a period (512 frames); no longer than the later of the two needs (with room
            // for the test's thread being late to note the action's end). The recording's own clock
            // is the server's, so the lengths are measured in it.
            const auto length = recording.getNumSamples() / rate;
            EXPECT_GE (recording.getNumSamples(), static_cast<int> (seconds * rate));
            EXPECT_GE (length - soundAt, 2.0 - 0.02);
            EXPECT_LE (length, std::max (seconds, soundAt + 2.5));
        }
    }
    folder.deleteRecursively();
}
