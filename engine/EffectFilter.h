#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*  One channel of an effect track's high-pass or low-pass stage.

    While its cutoff is held, the stage is JUCE's biquad (transposed direct form II, the
    coefficients of juce::IIRCoefficients::makeHighPass / makeLowPass), computed with exactly the
    arithmetic of juce::IIRFilter, so a held setting sounds as it always has.

    That form keeps its state in terms of the coefficients: swapping coefficients under a running
    signal leaves a state that no longer fits them, and a low cutoff reached abruptly, or cutoffs
    changed block after block, make the output ring far louder than either setting, up to infinity.
    So a cutoff move runs the same filter as a state-variable filter (trapezoidal integrators),
    whose state is two integrator values that stay meaningful at any cutoff, with the cutoff gliding
    over a few milliseconds. When the glide ends, its state is handed back to the biquad, which
    continues exactly where the state-variable filter was (both are the same filter at a held
    cutoff). Both hand-overs go through the filter's response to silence, which both forms share.

    Audio thread only, except construction and configuration. Processing is split freely: the
    output depends on the samples, never on how they are cut into calls; tiny state values are
    flushed to zero once per audio block (endBlock), as JUCE's filter does after each call.
*/
class EffectFilter
{
public:
    enum class Kind
    {
        highPass,
        lowPass
    };

    /** Q 1/sqrt 2 is JUCE's default Q (its coefficient helpers without a Q argument). */
    void configure (Kind kind, bool usesDefaultQ) noexcept;

    /** Called before the samples of a block in which the stage runs: the cutoff it must have. A
        held cutoff changes nothing; a new one starts a glide from where the filter is. */
    void setCutoff (double sampleRate, double cutoffHz) noexcept;

    /** Filters in place. `inputIsSilent` tells that every sample is 0.0f: a held filter whose state
        is zero then produces exactly zero and is skipped. */
    void process (float* samples, int numSamples, bool inputIsSilent) noexcept;

    /** End of an audio block in which the stage ran: state values within 1e-8 of zero become zero,
        so that silence brings a held filter to rest. */
    void endBlock() noexcept;

    /** Silence, the glide dropped; the cutoff stays. */
    void reset() noexcept;

    /** False once the state holds an infinity or a NaN (the owner then resets the filter). */
    bool stateIsFinite() const noexcept;

    /** Held at its cutoff with a zero state: silence in gives exact silence out. */
    bool isAtRest() const noexcept { return ! gliding && v1 == 0.0f && v2 == 0.0f; }

    /** Overwrites the state, for tests that need a damaged one. */
    void setStateForTesting (float v1, float v2) noexcept;

    /** Length of a cutoff glide, in samples at the filter's rate. */
    static constexpr int glideSamples = 64;

private:
    juce::IIRCoefficients makeCoefficients (double sampleRate, double cutoffHz) const noexcept;

    void startGlide (double sampleRate, double cutoffHz) noexcept;
    int processGliding (float* samples, int numSamples) noexcept;
    void processHeld (float* samples, int numSamples) noexcept;

    // Hand-overs between the two forms (see the class comment).
    void biquadToStateVariable() noexcept;
    void stateVariableToBiquad() noexcept;

    Kind kind = Kind::lowPass;
    bool defaultQ = false;
    double q = 1.0;

    // The biquad: JUCE's normalised coefficients (b0, b1, b2, a1, a2) and state.
    juce::IIRCoefficients coefficients;
    float v1 = 0.0f, v2 = 0.0f;
    bool hasCutoff = false;
    double cutoff = 0.0, rate = 0.0; // the setting the filter has, or glides to

    // The state-variable form: integrator states and the warped cutoff g = tan (pi f / rate).
    bool gliding = false;
    double s1 = 0.0, s2 = 0.0;
    double g = 0.0, glideEnd = 0.0, glideRatio = 1.0;
    int glideLeft = 0;
};
