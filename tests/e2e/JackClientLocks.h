#pragma once

// JACK 2 names the socket on which a client hears from its server after the client's name and the
// user alone, not after the server: "/dev/shm/jack_<client>_<uid>_0". Two clients of one name that
// open at the same moment, each on a server of its own, take each other's socket, and one of them
// fails to open (or, when one closes, it removes the other's socket before that one's server has
// connected to it). The programs under test all open clients named "Orvanta Trial" and
// "JuceJackDummy", and JACK's tools have fixed names too ("lsp", "jack_bufsize").
//
// So a test opens and closes a client of a fixed name only while it holds that name's machine-wide
// lock; clients that can be named (jack_wait -n, the tests' own recorder and sources) get names
// that no other test uses instead.

#include "MachineWideLock.h"

#include <memory>
#include <string>
#include <vector>

namespace orvanta::e2e
{
/** The JACK clients that the program opens: its device scan and its device. */
const std::vector<std::string>& programJackClients();

/** The client name under which one of JACK's tools (jack_lsp, jack_bufsize, jack_wait)
    opens; throws for any other program. */
std::string jackClientOfTool (const std::string& tool);

/** Holds the locks of the given client names (taken in one fixed order, so that two tests that
    want several never wait for each other), waiting for them as long as `seconds`. */
class JackClientLocks
{
public:
    explicit JackClientLocks (std::vector<std::string> clients, double seconds = 300.0);

private:
    std::vector<std::unique_ptr<MachineWideLock>> locks;
};
} // namespace orvanta::e2e
