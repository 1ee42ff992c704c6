#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/*  The effect tracks' reverb: JUCE's juce::Reverb (the FreeVerb design and tunings: eight combs and
    four all-passes per channel, gains and damping gliding over 10 ms), with the same parameters,
    the same interface and the same sound, except for one thing.

    JUCE's reverb guards against denormal numbers by adding and taking away 0.1 at every step. That
    rounds its state to steps of about 7.5e-9 and leaves its tail circling for ever at about
    -112 dBFS, so a reverb that has once sounded never falls silent. This one relies on the audio
    callback's flush-to-zero mode instead (juce::ScopedNoDenormals in processBlock): its tail decays
    all the way to silence, which lets it rest (see EffectResting). The two differ by that rounding,
    some 100 dB below the signal.

    The buffers are allocated in setSampleRate (message thread); processing and reset allocate
    nothing.
*/
class EffectReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    EffectReverb();

    const Parameters& getParameters() const noexcept { return parameters; }
    void setParameters (const Parameters& newParameters) noexcept;

    /** Sizes the delay lines for the rate and clears them. Allocates: not on the audio thread. */
    void setSampleRate (double sampleRate);

    /** Clears every delay line. */
    void reset() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;

private:
    class DelayLine
    {
    public:
        void setSize (int size);
        void clear() noexcept;

        std::vector<float> buffer;
        int index = 0;
        float last = 0.0f; // the comb's damping filter
    };

    static float comb (DelayLine& line, float input, float damp, float feedbackLevel) noexcept;
    static float allPass (DelayLine& line, float input) noexcept;

    void updateDamping() noexcept;

    static constexpr int numCombs = 8, numAllPasses = 4, numChannels = 2;

    Parameters parameters;
    float gain = 0.015f;
    std::array<std::array<DelayLine, numCombs>, numChannels> combs;
    std::array<std::array<DelayLine, numAllPasses>, numChannels> allPasses;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
