#pragma once

#include "EffectFilter.h"
#include "EffectResting.h"

#include <juce_audio_basics/juce_audio_basics.h>

/*  The effect chain of one effect track (tracks 2 to 5): high-pass, low-pass, reverb, in that
    order, each stage running only while the track's effect switch and the stage's global switch are
    on. A stage that does not run is left untouched, so switched on again it continues from the
    state it had.

    The processor fixes the block's settings (beginBlock), the track's synthesiser has the chain
    process its voices a piece at a time (process), and the block ends with endBlock. The filters and
    the reverb are the processor's own members; the chain only refers to them.

    Whatever reaches it, the chain's output stays finite: a stage whose state holds an infinity or a
    NaN is cleared at once and the piece it spoiled is silenced.

    Silence costs next to nothing: stages at rest are skipped (see EffectResting), and a work buffer
    still flagged as cleared is not even looked at.
*/
class EffectChain
{
public:
    EffectChain (EffectFilter& highPassLeft, EffectFilter& highPassRight, EffectFilter& lowPassLeft,
                 EffectFilter& lowPassRight, juce::Reverb& reverb);

    struct Settings
    {
        bool trackSwitch = false, highPass = false, lowPass = false, reverb = false;
        double filterRate = 44100.0;
        double highCutoff = 50.0, lowCutoff = 2000.0;
        juce::Reverb::Parameters reverbParameters;
    };

    /** Audio thread, before the block's samples: which stages run and with what settings. */
    void beginBlock (const Settings& settings) noexcept;

    /** Audio thread: runs the stages over the first `numSamples` samples of channels 0 and 1. */
    void process (juce::AudioBuffer<float>& work, int numSamples) noexcept;

    /** Audio thread, after the block's `numSamples` samples. */
    void endBlock (int numSamples) noexcept;

    /** Clears every stage (prepareToPlay; not while a block runs); `sampleRate` is the device's. */
    void reset (double sampleRate) noexcept;

    /** True while the reverb rests: cleared, and skipped while its input is silent (for tests and
        benchmarks). */
    bool reverbIsResting() const noexcept { return reverbRest.isResting(); }

private:
    bool filtersAtRest() const noexcept;
    void runReverb (float* left, float* right, int numSamples, bool inputIsSilent) noexcept;
    void clearStages() noexcept;

    EffectFilter &hpfLeft, &hpfRight, &lpfLeft, &lpfRight;
    juce::Reverb& fxReverb;
    ReverbRest reverbRest;
    Settings block;
};
