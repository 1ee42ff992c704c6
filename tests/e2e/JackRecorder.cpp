#include "JackRecorder.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace orvanta::e2e
{
namespace
{
// What a recording keeps after its action has ended, and the longest action it has room for.
constexpr double settleSeconds = 2.0;
constexpr double longestActionSeconds = 60.0;
// Time the server may take on top of the recording's own length before it counts as stopped.
constexpr double graceSeconds = 15.0;
} // namespace

jack_client_t* openOwnJackClient (const std::string& purpose, const std::string& server)
{
    // The process id keeps the name apart from every other process's; the count, from this
    // process's earlier clients, which the server may still be closing.
    static std::atomic<int> count { 0 };
    const auto name = "orvanta-" + purpose + "-" + std::to_string (getpid()) + "-" + std::to_string (++count);
    jack_status_t status {};
    return jack_client_open (name.c_str(),
                             static_cast<jack_options_t> (JackNoStartServer | JackUseExactName | JackServerName),
                             &status, server.c_str());
}

JackRecorder::JackRecorder (const std::string& server, const std::vector<std::string>& sources, double maxSeconds)
{
    if (sources.empty())
        throw std::runtime_error ("the recorder was given nothing to record");

    client = openOwnJackClient ("rec", server);
    if (client == nullptr)
        throw std::runtime_error ("the recorder could not open a client on the JACK server " + server);

    rate = jack_get_sample_rate (client);
    const auto room = static_cast<size_t> (std::max (1.0, maxSeconds * rate));

    // All memory is taken here: the process callback only copies into it.
    for (size_t i = 0; i < sources.size(); ++i)
    {
        auto* port = jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                         JackPortIsInput, 0);
        if (port == nullptr)
        {
            close();
            throw std::runtime_error ("the recorder could not register its ports");
        }
        ports.push_back (port);
        channels.emplace_back (room, 0.0f);
    }

    if (jack_set_process_callback (client, processCallback, this) != 0 || jack_activate (client) != 0)
    {
        close();
        throw std::runtime_error ("the recorder could not start on the JACK server " + server);
    }

    for (size_t i = 0; i < sources.size(); ++i)
    {
        if (jack_connect (client, sources[i].c_str(), jack_port_name (ports[i])) != 0)
        {
            close();
            throw std::runtime_error ("the recorder could not connect " + sources[i] + " on " + server);
        }
    }

    // The connections are in the graph now; the next cycle is the recording's first.
    capturing.store (true, std::memory_order_release);
}

JackRecorder::~JackRecorder() { close(); }

void JackRecorder::close()
{
    if (client != nullptr)
    {
        jack_client_close (client);
        client = nullptr;
    }
}

int JackRecorder::processCallback (jack_nframes_t numFrames, void* self)
{
    auto& recorder = *static_cast<JackRecorder*> (self);
    if (! recorder.capturing.load (std::memory_order_acquire))
        return 0;

    const auto start = recorder.recorded.load (std::memory_order_relaxed);
    const auto room = static_cast<int64_t> (recorder.channels.front().size());
    const auto count = std::min<int64_t> (numFrames, room - start);
    if (count <= 0)
        return 0;

    for (size_t c = 0; c < recorder.ports.size(); ++c)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (recorder.ports[c], numFrames));
        std::memcpy (recorder.channels[c].data() + start, in, static_cast<size_t> (count) * sizeof (float));
    }

    recorder.recorded.store (start + count, std::memory_order_release);
    return 0;
}

bool JackRecorder::waitForFrames (int64_t frames, double timeoutSeconds) const
{
    const auto room = static_cast<int64_t> (channels.front().size());
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;

    while (framesRecorded() < std::min (frames, room))
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return true;
}

juce::AudioBuffer<float> JackRecorder::finish (int64_t frames)
{
    close(); // no callback runs after this
    const auto length = static_cast<int> (std::min (frames, framesRecorded()));

    juce::AudioBuffer<float> recording (static_cast<int> (channels.size()), length);
    for (size_t c = 0; c < channels.size(); ++c)
        recording.copyFrom (static_cast<int> (c), 0, channels[c].data(), length);
    return recording;
}

juce::AudioBuffer<float> recordWhile (const std::string& server, const std::vector<std::string>& sources,
                                      double seconds, const std::function<void()>& action)
{
    // A slow machine makes a longer recording, never one that ends before what the action played.
    JackRecorder recorder (server, sources, seconds + longestActionSeconds);
    action();

    const auto rate = recorder.sampleRate();
    const auto length = std::max (static_cast<int64_t> (seconds * rate),
                                  recorder.framesRecorded() + static_cast<int64_t> (settleSeconds * rate));
    const auto remainingSeconds = static_cast<double> (length - recorder.framesRecorded()) / rate;
    if (! recorder.waitForFrames (length, remainingSeconds + graceSeconds))
        throw std::runtime_error ("the JACK server " + server + " stopped running its cycles while recording");

    return recorder.finish (length);
}
} // namespace orvanta::e2e
