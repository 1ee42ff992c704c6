#include "EffectChain.h"

#include <cstdint>
#include <cstring>

namespace
{
// Both scans look at the bits, so that the compiler can run them over many samples at a time.
std::uint32_t bitsOf (float sample) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &sample, sizeof (bits));
    return bits;
}

/** Every sample is zero (of either sign). */
bool isSilent (const float* samples, int numSamples) noexcept
{
    std::uint32_t any = 0;
    for (int i = 0; i < numSamples; ++i)
        any |= bitsOf (samples[i]) & 0x7fffffffu;
    return any == 0;
}

/** No sample is an infinity or a NaN (all exponent bits set). */
bool allFinite (const float* samples, int numSamples) noexcept
{
    std::uint32_t nonFinite = 0;
    for (int i = 0; i < numSamples; ++i)
        nonFinite |= (bitsOf (samples[i]) & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
    return nonFinite == 0;
}
} // namespace

EffectChain::EffectChain (EffectFilter& highPassLeft, EffectFilter& highPassRight, EffectFilter& lowPassLeft,
                          EffectFilter& lowPassRight, juce::Reverb& reverb)
    : hpfLeft (highPassLeft)
    , hpfRight (highPassRight)
    , lpfLeft (lowPassLeft)
    , lpfRight (lowPassRight)
    , fxReverb (reverb)
{
}

void EffectChain::beginBlock (const Settings& settings) noexcept
{
    block = settings;

    if (! block.trackSwitch)
        return;

    // The cutoffs and the reverb follow the settings in every block in which their stage runs.
    if (block.highPass)
    {
        hpfLeft.setCutoff (block.filterRate, block.highCutoff);
        hpfRight.setCutoff (block.filterRate, block.highCutoff);
    }

    if (block.lowPass)
    {
        lpfLeft.setCutoff (block.filterRate, block.lowCutoff);
        lpfRight.setCutoff (block.filterRate, block.lowCutoff);
    }

    if (block.reverb)
        fxReverb.setParameters (block.reverbParameters);
}

void EffectChain::process (juce::AudioBuffer<float>& work, int numSamples) noexcept
{
    if (! block.trackSwitch || ! (block.highPass || block.lowPass || block.reverb) || numSamples <= 0)
        return;

    auto* left = work.getWritePointer (0);
    auto* right = work.getWritePointer (1);

    if (block.highPass)
    {
        const auto silent = isSilent (left, numSamples) && isSilent (right, numSamples);
        hpfLeft.process (left, numSamples, silent);
        hpfRight.process (right, numSamples, silent);
    }

    if (block.lowPass)
    {
        const auto silent = isSilent (left, numSamples) && isSilent (right, numSamples);
        lpfLeft.process (left, numSamples, silent);
        lpfRight.process (right, numSamples, silent);
    }

    if (block.reverb)
        fxReverb.processStereo (left, right, numSamples);

    const auto filtersFinite =
        hpfLeft.stateIsFinite() && hpfRight.stateIsFinite() && lpfLeft.stateIsFinite() && lpfRight.stateIsFinite();

    if (! filtersFinite || ! allFinite (left, numSamples) || ! allFinite (right, numSamples))
    {
        clearStages();
        work.clear (0, numSamples);
    }
}

void EffectChain::endBlock() noexcept
{
    if (! block.trackSwitch)
        return;

    if (block.highPass)
    {
        hpfLeft.endBlock();
        hpfRight.endBlock();
    }

    if (block.lowPass)
    {
        lpfLeft.endBlock();
        lpfRight.endBlock();
    }
}

void EffectChain::reset() noexcept { clearStages(); }

void EffectChain::clearStages() noexcept
{
    hpfLeft.reset();
    hpfRight.reset();
    lpfLeft.reset();
    lpfRight.reset();
    fxReverb.reset();
}
