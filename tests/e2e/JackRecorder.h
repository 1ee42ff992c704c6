#pragma once

// A JACK client of the test's own that records ports of another client (the program's outputs)
// into memory.
//
// The recording starts when the constructor returns: the recorder is active and connected by then,
// so whatever a test does afterwards is in it. Its client name is unique on the machine (it carries
// the process id), so no other client's socket can collide with it (see JackClientLocks.h) and it
// needs no lock.

#include <juce_audio_basics/juce_audio_basics.h>

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvanta::e2e
{
/** Opens a JACK client of the test's own on the named server (never starting one), under a name
    no other process uses: "orvanta-<purpose>-<process id>-<count>". nullptr when the server does
    not answer. */
jack_client_t* openOwnJackClient (const std::string& purpose, const std::string& server);

class JackRecorder
{
public:
    /** Opens a client on the named server (never starting one), connects each source port to an
        input of its own and records them, `maxSeconds` at most. Throws when the server does not
        answer or a port cannot be connected. */
    JackRecorder (const std::string& server, const std::vector<std::string>& sources, double maxSeconds);
    ~JackRecorder();

    JackRecorder (const JackRecorder&) = delete;
    JackRecorder& operator= (const JackRecorder&) = delete;

    double sampleRate() const noexcept { return rate; }
    /** Frames recorded so far. */
    int64_t framesRecorded() const noexcept { return recorded.load (std::memory_order_acquire); }
    /** Waits until `frames` are recorded (or the room is full); false when `timeoutSeconds` of
        wall-clock time pass first, as when the server has stopped running its cycles. */
    bool waitForFrames (int64_t frames, double timeoutSeconds) const;
    /** Ends the recording and returns its first `frames` (fewer if fewer were recorded). */
    juce::AudioBuffer<float> finish (int64_t frames);

private:
    static int processCallback (jack_nframes_t numFrames, void* self);
    void close();

    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> ports;
    std::vector<std::vector<float>> channels; // sized once, before the client is active
    double rate = 0.0;
    std::atomic<int64_t> recorded { 0 };
    std::atomic<bool> capturing { false };
};

/** Records the source ports on the named server while `action` runs (it starts once the recording
    has begun) and returns the recording: `seconds` long from the action's start, or longer when
    the action took that long, so that it always holds two seconds after the action's end. Throws
    when the server stops running its cycles meanwhile. */
juce::AudioBuffer<float> recordWhile (const std::string& server, const std::vector<std::string>& sources,
                                      double seconds, const std::function<void()>& action);
} // namespace orvanta::e2e
