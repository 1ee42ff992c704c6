#include "PrivateJackServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace orvanta::e2e
{
namespace
{
const char* const startLockName = "jack-start.lock";
constexpr double checkSeconds = 5.0;
constexpr double startSeconds = 20.0;
// A test waits this long for the start of another test's server, or for a free name: far longer
// than any test holds them, far shorter than ctest's timeout of an end-to-end entry.
constexpr double lockSeconds = 300.0;
constexpr double registrySeconds = 120.0;

double now() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

} // namespace

std::string privateJackServerLockName (const std::string& name) { return "jack-" + name + ".lock"; }

JackServerState jackServerState (const std::string& name)
{
    // jack_wait waits for ever on a server that exists but does not run (stopped or hung).
    const auto answer = juce::String (outputOf ({ "jack_wait", "--check", "--server", name, "--name", name + "-check" },
                                                {}, checkSeconds))
                            .trim();

    if (answer == "running")
        return JackServerState::answers;
    if (answer == "not running")
        return JackServerState::absent;
    return JackServerState::notAnswering;
}

std::unique_ptr<MachineWideLock> holdJackServerStarts() { return MachineWideLock::take (startLockName, lockSeconds); }

std::unique_ptr<ChildProcess> startJackServer (const std::string& name, const juce::File& log)
{
    const auto registryDeadline = now() + registrySeconds;

    for (;;)
    {
        const auto logged = log.getSize();
        {
            // Servers that start at the same moment can fail in JACK's shared registry; one start
            // at a time costs a fraction of a second.
            const auto startLock = MachineWideLock::take (startLockName, lockSeconds);

            auto server = std::make_unique<ChildProcess> (
                std::vector<std::string> { "jackd", "--no-realtime", "--name", name, "-d", "dummy", "-r", "44100", "-p",
                                           "512" },
                std::map<std::string, const char*> { { "JACK_NO_AUDIO_RESERVATION", "1" } }, log);

            const auto deadline = now() + startSeconds;
            while (server->isRunning() && now() < deadline)
            {
                // The answer must come from this server: it is checked to run still afterwards.
                if (jackServerState (name) == JackServerState::answers && server->isRunning())
                    return server;
                juce::Thread::sleep (50);
            }

            server->stop();
        }

        // Programs and other tests on this machine may hold all eight entries of the registry
        // for a while; as they end, entries come free.
        const auto output = log.loadFileAsString().substring (static_cast<int> (logged));
        const auto registryFull = output.contains ("Too many servers already active");
        if (! registryFull || now() > registryDeadline)
            throw std::runtime_error ("the JACK server " + name + " did not start" +
                                      (registryFull ? " (JACK's registry of eight servers stayed full for " +
                                                          std::to_string (static_cast<int> (registrySeconds)) +
                                                          " s: servers of other programs or tests, or entries "
                                                          "that killed servers left behind)"
                                                    : std::string()) +
                                      ":\n" + output.toStdString());
        juce::Thread::sleep (1000);
    }
}

//==================================================================================================
PrivateJackServer::PrivateJackServer (const juce::File& folder)
{
    const auto deadline = now() + lockSeconds;

    for (;;)
    {
        // The lowest free name first: the fewer names in use, the fewer registry entries a killed
        // server can hold.
        for (int n = 1; n <= privateJackServerCount; ++n)
        {
            const auto name = "orvanta-e2e-" + std::to_string (n);
            auto lock = MachineWideLock::tryToTake (privateJackServerLockName (name));
            if (lock == nullptr)
                continue;

            // A server that runs under a free name was not started by a test that still runs (it
            // outlived a test program that was killed, or someone started it by hand): it is left
            // alone, and so is its name.
            if (jackServerState (name) != JackServerState::absent)
                continue;

            server = startJackServer (name, folder.getChildFile ("jack.log"));
            serverName = name;
            nameLock = std::move (lock);
            return;
        }

        if (now() > deadline)
            throw std::runtime_error ("no JACK server name of the end-to-end tests came free within " +
                                      std::to_string (static_cast<int> (lockSeconds)) + " s");
        juce::Thread::sleep (100);
    }
}

PrivateJackServer::~PrivateJackServer()
{
    server.reset();
    nameLock.reset();
}
} // namespace orvanta::e2e
