#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*  When an effect track's reverb may rest.

    A reverb keeps ringing long after its input fell silent, and runs its eight combs and four
    all-passes for every sample even once its tail is far below hearing. So a reverb whose input
    has been silent, and whose output has stayed below -126 dBFS, for a whole block and at least as
    long as its longest path through the delays, is cleared and rests: it is not run while the
    silence lasts. Its output then differs from a reverb that never rests only in what it would
    have played below -120 dBFS. A cleared reverb sounds exactly like one that processed silence
    all along (every delay line holds zeros, wherever its read position stands), so the first
    sound after the rest wakes it without a trace.

    JUCE's reverb glides its gains for 10 ms after a parameter change, one step per processed sample;
    a reverb does not rest while such a glide is under way, so its gains are where a running reverb's
    would be when it wakes.

    (A held filter rests by itself: silent input and a zero state give exact silence, see
    EffectFilter.)

    Audio thread only, except prepare. Everything is counted in samples, never in calls, so the
    decisions do not depend on how a block is cut into pieces.
*/
class ReverbRest
{
public:
    /** The highest rate at which the reverb may run; sets the lengths counted here. */
    void prepare (double sampleRate) noexcept;

    /** The reverb is given these parameters for the coming block. */
    void parametersGiven (const juce::Reverb::Parameters& parameters) noexcept;

    /** True when the reverb need not run over the next samples: it rests, they are silent and no
        gain is gliding. The caller then leaves the (silent) samples as they are and calls
        skipped. */
    bool canSkip (bool inputIsSilent) const noexcept;
    void skipped (int numSamples) noexcept;

    /** The reverb is about to run over samples whose input ends with `trailingSilentInput` zeros
        (all of them when the input is silent). */
    void beforeRunning (int trailingSilentInput) noexcept;
    /** ... and has run over them; `trailingQuietOutput` samples at the end are below -120 dBFS. */
    void afterRunning (int numSamples, int trailingQuietOutput) noexcept;

    /** End of an audio block of `numSamples` in which the reverb stage ran: true when the reverb
        is to be cleared now and rest from the next block on. */
    bool shouldRestAfterBlock (int numSamples) noexcept;

    void reset() noexcept;

    bool isResting() const noexcept { return resting; }

    /** Half of -120 dBFS: a tail's peaks wander a little while it decays, and what the reverb would
        have played after it rests must stay below -120 dBFS. */
    static constexpr float quietLevel = 0.5e-6f;

private:
    bool resting = false;
    juce::int64 quietSamples = 0; // samples since the input last sounded or the output was above quietLevel
    int pendingInputSilence = 0;
    int glideLeft = 0;
    int restAfterSamples = 4410;
    int glideSamples = 442;
    bool hasParameters = false;
    juce::Reverb::Parameters lastParameters;
};
