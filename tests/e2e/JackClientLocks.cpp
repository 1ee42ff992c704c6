#include "JackClientLocks.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace orvanta::e2e
{
const std::vector<std::string>& programJackClients()
{
    // JUCE's JACK back-end: a client that lists the ports while it looks for devices, and the
    // device's own client, named after the plug-in.
    static const std::vector<std::string> clients { "JuceJackDummy", "Orvanta Trial" };
    return clients;
}

std::string jackClientOfTool (const std::string& tool)
{
    static const std::map<std::string, std::string> clients { { "jack_lsp", "lsp" },
                                                              { "jack_bufsize", "jack_bufsize" },
                                                              { "jack_wait", "wait" } };

    const auto found = clients.find (tool);
    if (found == clients.end())
        throw std::runtime_error ("no JACK client name known for " + tool);
    return found->second;
}

JackClientLocks::JackClientLocks (std::vector<std::string> clients, double seconds)
{
    std::sort (clients.begin(), clients.end());
    clients.erase (std::unique (clients.begin(), clients.end()), clients.end());

    for (const auto& client : clients)
        locks.push_back (MachineWideLock::take ("jack-client-" + client + ".lock", seconds));
}
} // namespace orvanta::e2e
