#pragma once

// JACK servers of the end-to-end tests.
//
// JACK 2 keeps one registry of eight server entries for the whole machine. A server that ends
// cleanly frees its entry; one that is killed holds it until a server of the same name starts
// again. Names that are new for every run would therefore use up the registry, one killed server
// at a time, until no server can start at all. The tests' servers take their names from a small
// fixed set instead, "orvanta-e2e-1" to "orvanta-e2e-4": each name is held by a lock while its
// server runs, so that no two tests anywhere on the machine use one name at the same time, at most
// four of these servers run at once, and a name left by a killed server is reclaimed by the next
// test that uses it. Servers start one at a time across the machine (another lock).
//
// scripts/run names its servers "orvanta-run-<n>", which these never are; together they stay
// within the registry's eight entries.

#include "ChildProcess.h"
#include "MachineWideLock.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace orvanta::e2e
{
/** How many of the tests' own JACK servers run on the machine at most. */
constexpr int privateJackServerCount = 4;

enum class JackServerState
{
    answers,
    absent,
    notAnswering // a server of that name exists but did not answer within a few seconds
};

/** The lock that a test holds while its server runs under `name` (one of the fixed set). */
std::string privateJackServerLockName (const std::string& name);

/** Asks the named JACK server whether it answers (jack_wait --check), within a few seconds; none is
    started to answer. The asking client is named after the server ("<name>-check"), so that it
    never meets the client of a test that asks another server (JackClientLocks.h). */
JackServerState jackServerState (const std::string& name);

/** Starts a JACK server (dummy driver, 44100 Hz, periods of 512 frames, no real-time scheduling)
    under `name`, its output going to `log`, and waits until it answers. No other test on the
    machine starts a server meanwhile. Throws, with the server's output, when it does not answer
    within 20 seconds. */
std::unique_ptr<ChildProcess> startJackServer (const std::string& name, const juce::File& log);

/** While the returned lock is held, no test on the machine starts a JACK server through
    startJackServer: for a test whose server another program starts (scripts/run). */
std::unique_ptr<MachineWideLock> holdJackServerStarts();

/** A JACK server for one test: the first free name of the set (waiting while all of them are
    taken), its server started and answering. The destructor ends the server, then frees the name. */
class PrivateJackServer
{
public:
    /** The server's output goes to "jack.log" in `folder`. */
    explicit PrivateJackServer (const juce::File& folder);
    ~PrivateJackServer();

    const std::string& name() const { return serverName; }

private:
    // Destroyed in reverse order: the server ends before its name is free for another test.
    std::unique_ptr<MachineWideLock> nameLock;
    std::string serverName;
    std::unique_ptr<ChildProcess> server;
};
} // namespace orvanta::e2e
