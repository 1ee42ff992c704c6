#include "EffectResting.h"

#include <algorithm>
#include <cmath>

namespace
{
// The longest path through JUCE's reverb at 44.1 kHz is its longest comb and the four all-passes,
// with the right channel's spread: about 3300 samples, 75 ms. A tenth of a second covers it.
constexpr double restAfterSeconds = 0.1;
// JUCE's reverb glides its gains and damping over 10 ms.
constexpr double glideSeconds = 0.01;

bool sameParameters (const juce::Reverb::Parameters& a, const juce::Reverb::Parameters& b) noexcept
{
    return a.roomSize == b.roomSize && a.damping == b.damping && a.wetLevel == b.wetLevel && a.dryLevel == b.dryLevel &&
           a.width == b.width && a.freezeMode == b.freezeMode;
}

// With silent input each output channel of JUCE's reverb is its own channel's tail times one wet
// gain plus the other channel's tail times a second one: the wet level times 3, shared out by the
// width. So neither tail exceeds the louder output channel divided by the difference of the two
// gains (the first gain alone at width 1, where the second is 0). 0 when no output shows the tail.
float visibleTailGain (const juce::Reverb::Parameters& parameters) noexcept
{
    const auto wet = parameters.wetLevel * 3.0f;
    const auto own = 0.5f * wet * (1.0f + parameters.width);
    const auto other = 0.5f * wet * (1.0f - parameters.width);
    const auto visible = own - std::abs (other);
    return std::isfinite (visible) && visible > 0.0f ? visible : 0.0f;
}
} // namespace

void ReverbRest::prepare (double sampleRate) noexcept
{
    const auto rate = std::max (sampleRate, 44100.0);
    restAfterSamples = static_cast<int> (std::ceil (restAfterSeconds * rate));
    glideSamples = static_cast<int> (std::ceil (glideSeconds * rate)) + 1;
}

void ReverbRest::parametersGiven (const juce::Reverb::Parameters& parameters) noexcept
{
    if (hasParameters && sameParameters (parameters, lastParameters))
        return;

    hasParameters = true;
    lastParameters = parameters;
    glideLeft = glideSamples;
    // Used only once the glide is over, when the gains stand at these parameters' values.
    outputLimit = tailLevel * visibleTailGain (parameters);
}

bool ReverbRest::canSkip (bool inputIsSilent) const noexcept { return resting && inputIsSilent && glideLeft == 0; }

void ReverbRest::skipped (int numSamples) noexcept { quietSamples += numSamples; }

void ReverbRest::beforeRunning (int numSamples, int trailingSilentInput) noexcept
{
    // Sound wakes a resting reverb; it starts from its cleared state. Run over silence only (while
    // a glide runs), a cleared reverb stays cleared.
    resting = resting && trailingSilentInput >= numSamples;
    pendingInputSilence = trailingSilentInput;
}

void ReverbRest::afterRunning (int numSamples, int trailingQuietOutput) noexcept
{
    // A sample is quiet when its input is zero, no glide runs and its output shows a tail below
    // tailLevel.
    const auto afterGlide = numSamples - std::min (glideLeft, numSamples);
    glideLeft = std::max (0, glideLeft - numSamples);

    const auto trailingQuiet = std::min ({ pendingInputSilence, trailingQuietOutput, afterGlide });
    quietSamples = trailingQuiet == numSamples ? quietSamples + numSamples : trailingQuiet;
}

bool ReverbRest::shouldRestAfterBlock (int numSamples) noexcept
{
    if (resting || glideLeft > 0 || quietSamples < std::max (restAfterSamples, numSamples))
        return false;

    resting = true;
    return true;
}

void ReverbRest::reset() noexcept
{
    resting = true;
    quietSamples = 0;
    pendingInputSilence = 0;
}
