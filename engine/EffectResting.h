#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*  When an effect track's reverb (a juce::Reverb) may rest.

    A reverb keeps ringing long after its input fell silent, and runs its eight combs and four
    all-passes for every sample even once its tail is far below hearing. So a reverb whose input has
    been silent, and whose tail has stayed below tailLevel, for a whole block and at least as long as
    its longest path through the delays, is cleared and rests: it is not run while the silence
    lasts. A cleared juce::Reverb fed silence gives exact zeros (every delay line holds zeros,
    wherever its read position stands), so the first sound after the rest wakes it without a trace.

    The decision looks at the tail itself, not at what the wet gain lets through: with silent input
    the reverb's output is its comb and all-pass tail times the wet gains, so the output divided by
    the wet gain is the tail whatever the amount. A tail hidden by a small amount is still there when
    the amount is raised later, and with the wet gain at 0 nothing of the tail can be seen, so the
    reverb does not rest then (a cleared one stays at rest).

    The level stands above the tail JUCE's reverb never loses: its denormal guard (adding and taking
    away 0.1 at every step) rounds the comb states to steps of about 7.5e-9, and from then on the
    tail circles for ever at up to about 3.5e-6 (-109 dB), whatever played before and at any rate.
    A decaying tail's later peaks rose at most 1.6 times (+4 dB) above the loudest value of the tenth
    of a second before them near this level, 1.85 times anywhere in the decay, so what a rest takes
    away stays below twice tailLevel as a tail: below -96.8 dBFS at the highest amount, 0.3 (wet
    gain 0.9), and -102.8 dBFS at the default 0.15 (bench/ReverbTailLevels.cpp measures these
    figures).

    JUCE's reverb glides its gains and damping for 10 ms after a parameter change, one step per
    processed sample. A reverb does not rest or skip while such a glide is under way, so its gains
    are where a running reverb's would be, and the samples of a glide do not count as quiet.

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

    /** The reverb is about to run over `numSamples` samples whose input ends with
        `trailingSilentInput` zeros (all of them when the input is silent). */
    void beforeRunning (int numSamples, int trailingSilentInput) noexcept;

    /** Output samples below this in magnitude (on both channels, with silent input) carry a tail
        below tailLevel; 0 while the wet gain is 0 (no output shows the tail then). */
    float quietOutputLimit() const noexcept { return outputLimit; }

    /** ... and has run over them; `trailingQuietOutput` samples at the end are below
        quietOutputLimit. */
    void afterRunning (int numSamples, int trailingQuietOutput) noexcept;

    /** End of an audio block of `numSamples` in which the reverb stage ran: true when the reverb
        is to be cleared now and rest from the next block on. */
    bool shouldRestAfterBlock (int numSamples) noexcept;

    /** The reverb has just been cleared: it rests. */
    void reset() noexcept;

    /** True while the reverb holds nothing: cleared, and fed only silence since. */
    bool isResting() const noexcept { return resting; }

    /** The tail below which the reverb may rest, as the comb and all-pass output before the wet
        gain: about -102 dB, 7 dB above the level at which JUCE's reverb circles. */
    static constexpr float tailLevel = 8.0e-6f;

private:
    bool resting = true;
    juce::int64 quietSamples = 0; // samples since the input last sounded or the tail was above tailLevel
    int pendingInputSilence = 0;
    int glideLeft = 0;
    int restAfterSamples = 4410;
    int glideSamples = 442;
    float outputLimit = 0.0f;
    bool hasParameters = false;
    juce::Reverb::Parameters lastParameters;
};
