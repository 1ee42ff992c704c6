#pragma once

// Offline rendering, test samples, signal measurements and a recording voice for the audio tests.

#include "AllocationTracker.h"
#include "TestSupport.h"

#include <functional>
#include <random>
#include <vector>

namespace orvanta::test
{
/** Checks that the counted audio-thread work allocated, reallocated, freed and waited for a lock
    not once. Sanitizer builds run the same work for what their checks find, without counting. */
inline void expectNothingDone (const ThreadActivity& a)
{
    if (! AllocationTracker::isAvailable())
        return;

    EXPECT_EQ (a.allocations, 0u);
    EXPECT_EQ (a.reallocations, 0u);
    EXPECT_EQ (a.frees, 0u);
    EXPECT_EQ (a.lockWaits, 0u);
}

/** A MIDI message and its sample position, counted from the start of a rendering. */
struct TimedMessage
{
    juce::MidiMessage message;
    int position;
};

inline TimedMessage noteOnAt (int position, int note, int velocity, int channel = 1)
{
    return { juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (velocity)), position };
}

inline TimedMessage noteOffAt (int position, int note, int channel = 1)
{
    return { juce::MidiMessage::noteOff (channel, note), position };
}

/** Drives a processor without an audio device: prepareToPlay once, then processBlock over buffers
    and MIDI of the test's making. */
class OfflineRenderer
{
public:
    explicit OfflineRenderer (MultiOutSynth& synthToDrive, double sampleRate = 44100.0, int blockSize = 512);

    /** Renders `numSamples` samples in blocks of the prepared size (the last one shorter) and
        returns output channels 0 and 1. Each event goes into the block it falls in. */
    juce::AudioBuffer<float> render (int numSamples, const std::vector<TimedMessage>& events = {});

    const double sampleRate;
    const int blockSize;

private:
    MultiOutSynth& synth;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
};

//==================================================================================================

/** What the message thread does beside the audio thread: everything that rebuilds or replaces a
    track's sound (pitch moves, kit loads, note changes, state loads), parameter moves, its timers,
    and with Pads::yes the pads' notes (queued in the keyboard state, whose lock JUCE shares with
    the audio callback for the moment of queueing). */
class MessageThreadActions
{
public:
    enum class Pads
    {
        no,
        yes
    };

    MessageThreadActions (MultiOutSynth& synthToDrive, unsigned seed, Pads pads);

    /** One action, picked at random. */
    void doOne();

    int kitLoads() const { return kitLoadCount; }

private:
    int pick (int low, int high);

    MultiOutSynth& synth;
    std::mt19937 random;
    const bool withPads;
    juce::MemoryBlock savedState;
    int kitLoadCount = 0;
};

/** Runs the message loop until `condition` holds (true) or a generous time has passed (false). */
bool runMessageLoopUntil (const std::function<bool()>& condition);

/** Calls updateReader1 ... updateReader8 for track index 0 to 7. */
void updateReader (MultiOutSynth& synth, int trackIndex);

/** Points a track at a sample of the test's own (which must outlive every rebuild of the track)
    and rebuilds the track's sound from it. */
void installSample (MultiOutSynth& synth, int trackIndex, const juce::MemoryBlock& wav);

/** The frames of an embedded (or any) WAV sample, decoded as the engine's reader decodes them. */
juce::AudioBuffer<float> decodeSample (const void* data, int size);

/** A stereo 24-bit WAV file at 44100 Hz holding `audio`. */
juce::MemoryBlock makeWav (const juce::AudioBuffer<float>& audio, double sampleRate = 44100.0);

/** A stereo sum of sines (the same on both channels), `frames` long at 44100 Hz. */
juce::AudioBuffer<float> sines (const std::vector<double>& frequencies, float amplitudeEach, int frames);

//==================================================================================================
/** Amplitude of the component at `frequency` in `numSamples` samples (Hann-windowed projection). */
double toneAmplitude (const float* samples, int numSamples, double frequency, double sampleRate);

/** Frequency of a sine from its rising zero crossings. */
double zeroCrossingFrequency (const float* samples, int numSamples, double sampleRate);

/** One past the last sample that is not exactly zero on either channel (0 for silence). */
int soundingLength (const juce::AudioBuffer<float>& audio);

/** Sum of squares of channels 0 and 1 over a range. */
double energy (const juce::AudioBuffer<float>& audio, int start, int numSamples);

/** True when no sample of any channel is an infinity or a NaN. */
bool allFinite (const juce::AudioBuffer<float>& audio);

/** True when every channel of both buffers is bit-identical. */
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

//==================================================================================================
/** What a recording voice was told by its synthesiser. Velocities are MIDI values (0 to 127);
    positions are the number of samples the voice had rendered since it was made. */
struct VoiceEvent
{
    enum class Kind
    {
        start,
        stop,
        controller,
        pitchWheel
    };

    Kind kind;
    int note;   // start, stop
    int value;  // start: velocity; controller: value; pitch wheel: position
    int number; // controller number; stop: 1 when tailing off
    int position;
};

/** A voice that plays any sound silently and records what it is asked to do. */
class RecordingVoice : public juce::SynthesiserVoice
{
public:
    explicit RecordingVoice (std::vector<VoiceEvent>& logToUse)
        : log (logToUse)
    {
    }

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int note, float velocity, juce::SynthesiserSound*, int) override;
    void stopNote (float, bool allowTailOff) override;
    void pitchWheelMoved (int newValue) override;
    void controllerMoved (int number, int newValue) override;
    void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override;

private:
    std::vector<VoiceEvent>& log;
    int renderedTo = 0;
};

/** Replaces a track's sampler voices with one recording voice. */
void recordTrack (MultiOutSynth& synth, int trackIndex, std::vector<VoiceEvent>& log);
} // namespace orvanta::test
