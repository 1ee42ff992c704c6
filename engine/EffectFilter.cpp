#include "EffectFilter.h"

#include <cmath>

namespace
{
// The state-variable filter's coefficients at a warped cutoff g and damping k = 1/Q.
struct StateVariableGains
{
    double a1, a2, a3;

    StateVariableGains (double g, double k) noexcept
        : a1 (1.0 / (1.0 + g * (g + k)))
        , a2 (g * a1)
        , a3 (g * a2)
    {
    }
};

// The state-variable filter's output weights: y = c1 * s1 + c2 * s2 + d * x.
struct OutputWeights
{
    double c1, c2;
};

OutputWeights outputWeights (EffectFilter::Kind kind, const StateVariableGains& v, double k) noexcept
{
    if (kind == EffectFilter::Kind::lowPass)
        return { v.a2, 1.0 - v.a3 };

    return { -(k * v.a1 + v.a2), k * v.a2 - 1.0 + v.a3 };
}

// The first two outputs of the state-variable filter fed silence: [y0 y1] = O * [s1 s2].
struct Observation
{
    double o11, o12, o21, o22;
};

Observation observationOf (EffectFilter::Kind kind, double g, double k) noexcept
{
    const StateVariableGains v (g, k);
    const auto c = outputWeights (kind, v, k);

    // One step of silence: s' = A s with A = [[2 a1 - 1, -2 a2], [2 a2, 1 - 2 a3]].
    const auto a11 = 2.0 * v.a1 - 1.0, a12 = -2.0 * v.a2;
    const auto a21 = 2.0 * v.a2, a22 = 1.0 - 2.0 * v.a3;

    return { c.c1, c.c2, c.c1 * a11 + c.c2 * a21, c.c1 * a12 + c.c2 * a22 };
}

double warpedCutoff (double sampleRate, double cutoffHz) noexcept
{
    return std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
}
} // namespace

//==================================================================================================
void EffectFilter::configure (Kind kindToUse, bool usesDefaultQ) noexcept
{
    kind = kindToUse;
    defaultQ = usesDefaultQ;
    q = usesDefaultQ ? 1.0 / juce::MathConstants<double>::sqrt2 : 1.0;
}

juce::IIRCoefficients EffectFilter::makeCoefficients (double sampleRate, double cutoffHz) const noexcept
{
    // JUCE's helpers without a Q argument use 1/sqrt 2; they are called as such so that the
    // coefficients are the very numbers they always were.
    if (kind == Kind::highPass)
        return defaultQ ? juce::IIRCoefficients::makeHighPass (sampleRate, cutoffHz)
                        : juce::IIRCoefficients::makeHighPass (sampleRate, cutoffHz, q);

    return defaultQ ? juce::IIRCoefficients::makeLowPass (sampleRate, cutoffHz)
                    : juce::IIRCoefficients::makeLowPass (sampleRate, cutoffHz, q);
}

void EffectFilter::setCutoff (double sampleRate, double cutoffHz) noexcept
{
    if (! hasCutoff)
    {
        // The first setting: a filter at rest takes it at once.
        coefficients = makeCoefficients (sampleRate, cutoffHz);
        cutoff = cutoffHz;
        rate = sampleRate;
        hasCutoff = true;
        return;
    }

    if (cutoffHz == cutoff && sampleRate == rate)
        return;

    startGlide (sampleRate, cutoffHz);
}

void EffectFilter::startGlide (double sampleRate, double cutoffHz) noexcept
{
    if (! gliding)
    {
        g = warpedCutoff (rate, cutoff);
        biquadToStateVariable();
        gliding = true;
    }

    // From wherever the glide is now to the new setting, evenly on a logarithmic scale.
    cutoff = cutoffHz;
    rate = sampleRate;
    glideEnd = warpedCutoff (sampleRate, cutoffHz);
    glideRatio = std::pow (glideEnd / g, 1.0 / glideSamples);
    glideLeft = glideSamples;
}

void EffectFilter::process (float* samples, int numSamples, bool inputIsSilent) noexcept
{
    if (! hasCutoff || numSamples <= 0)
        return;

    if (inputIsSilent && isAtRest())
        return; // silence in, silence out

    auto done = 0;

    if (gliding)
        done = processGliding (samples, numSamples);

    if (done < numSamples)
        processHeld (samples + done, numSamples - done);
}

int EffectFilter::processGliding (float* samples, int numSamples) noexcept
{
    const auto k = 1.0 / q;
    int i = 0;

    while (i < numSamples && gliding)
    {
        if (--glideLeft > 0)
            g *= glideRatio;
        else
            g = glideEnd;

        const StateVariableGains v (g, k);
        const auto x = static_cast<double> (samples[i]);
        const auto v3 = x - s2;
        const auto bandPass = v.a1 * s1 + v.a2 * v3;
        const auto lowPass = s2 + v.a2 * s1 + v.a3 * v3;
        s1 = 2.0 * bandPass - s1;
        s2 = 2.0 * lowPass - s2;

        const auto y = kind == Kind::lowPass ? lowPass : x - k * bandPass - lowPass;
        samples[i++] = static_cast<float> (y);

        if (glideLeft == 0)
            stateVariableToBiquad();
    }

    return i;
}

void EffectFilter::processHeld (float* samples, int numSamples) noexcept
{
    // Transposed direct form II in single precision. Each sum is formed in the same order as in
    // juce::IIRFilter (feed-forward term first, then the fed-back output, then the delayed state),
    // so a held filter's output matches it to the bit.
    const auto& c = coefficients.coefficients;
    const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    float z1 = v1, z2 = v2;

    for (auto* const end = samples + numSamples; samples != end; ++samples)
    {
        const float x = *samples;
        const float y = b0 * x + z1;

        z1 = (b1 * x - a1 * y) + z2;
        z2 = b2 * x - a2 * y;
        *samples = y;
    }

    v1 = z1;
    v2 = z2;
}

void EffectFilter::endBlock() noexcept
{
    if (gliding)
        return;

    JUCE_SNAP_TO_ZERO (v1);
    JUCE_SNAP_TO_ZERO (v2);
}

void EffectFilter::reset() noexcept
{
    if (gliding)
        coefficients = makeCoefficients (rate, cutoff);

    gliding = false;
    glideLeft = 0;
    v1 = v2 = 0.0f;
    s1 = s2 = 0.0;
}

bool EffectFilter::stateIsFinite() const noexcept
{
    if (gliding)
        return std::isfinite (s1) && std::isfinite (s2);

    return std::isfinite (v1) && std::isfinite (v2);
}

void EffectFilter::setStateForTesting (float newV1, float newV2) noexcept
{
    gliding = false;
    v1 = newV1;
    v2 = newV2;
}

//==================================================================================================
// The biquad's response to silence from state (v1, v2) starts v1, v2 - a1 v1; the state-variable
// filter's is O (s1, s2). Equal responses make the two states the same filter state.

void EffectFilter::biquadToStateVariable() noexcept
{
    const auto y0 = static_cast<double> (v1);
    const auto y1 = static_cast<double> (v2) - static_cast<double> (coefficients.coefficients[3]) * y0;
    const auto o = observationOf (kind, g, 1.0 / q);
    const auto det = o.o11 * o.o22 - o.o12 * o.o21;

    s1 = (o.o22 * y0 - o.o12 * y1) / det;
    s2 = (o.o11 * y1 - o.o21 * y0) / det;
}

void EffectFilter::stateVariableToBiquad() noexcept
{
    coefficients = makeCoefficients (rate, cutoff);

    const auto o = observationOf (kind, g, 1.0 / q);
    const auto y0 = o.o11 * s1 + o.o12 * s2;
    const auto y1 = o.o21 * s1 + o.o22 * s2;

    v1 = static_cast<float> (y0);
    v2 = static_cast<float> (y1 + static_cast<double> (coefficients.coefficients[3]) * y0);
    gliding = false;
}
