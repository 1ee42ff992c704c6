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
}

bool ReverbRest::canSkip (bool inputIsSilent) const noexcept { return resting && inputIsSilent && glideLeft == 0; }

void ReverbRest::skipped (int numSamples) noexcept { quietSamples += numSamples; }

void ReverbRest::beforeRunning (int trailingSilentInput) noexcept
{
    // Sound (or a glide) wakes a resting reverb; it starts from its cleared state.
    resting = false;
    pendingInputSilence = trailingSilentInput;
}

void ReverbRest::afterRunning (int numSamples, int trailingQuietOutput) noexcept
{
    glideLeft = std::max (0, glideLeft - numSamples);

    // A sample is quiet when its input is zero and its output below quietLevel.
    const auto trailingQuiet = std::min (pendingInputSilence, trailingQuietOutput);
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
    resting = false;
    quietSamples = 0;
    pendingInputSilence = 0;
}
