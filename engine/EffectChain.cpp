/*
 * Runs one effect track's high-pass, low-pass and reverb stages over a work buffer, with the
 * stages and their settings fixed once per block. beginBlock stores the settings and pushes
 * cutoffs and reverb parameters to the stages that will run. process may be called several times
 * within the block; it runs the stages in order and tracks whether each stage's output is silent,
 * so that filters at rest and a resting reverb are skipped. endBlock flushes the filter state and
 * lets a quiet reverb rest. Any non-finite state or sample clears every stage and silences that
 * piece.
 */
#include "EffectChain.h"

#include "SignalScan.h"

#include <algorithm>

using namespace orvanta::signal;

// Only references are held, so the processor's filters and reverb must outlive the chain.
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
    // process and endBlock read these same settings for the rest of the block.
    block = settings;

    // With the track switch off, no stage is touched, so each keeps its cutoff and state for when
    // the switch is turned on again.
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
    {
        fxReverb.setParameters (block.reverbParameters);
        reverbRest.parametersGiven (block.reverbParameters);
    }
}

bool EffectChain::filtersAtRest() const noexcept
{
    // A stage that is switched off counts as at rest, since process will not run it.
    return (! block.highPass || (hpfLeft.isAtRest() && hpfRight.isAtRest())) &&
           (! block.lowPass || (lpfLeft.isAtRest() && lpfRight.isAtRest()));
}

void EffectChain::process (juce::AudioBuffer<float>& work, int numSamples) noexcept
{
    if (! block.trackSwitch || ! (block.highPass || block.lowPass || block.reverb) || numSamples <= 0)
        return;

    // Silence through stages at rest stays silence: nothing to run, nothing to write.
    auto silent = work.hasBeenCleared() ||
                  (isSilent (work.getReadPointer (0), numSamples) && isSilent (work.getReadPointer (1), numSamples));

    // The stages would turn this silence into silence, so nothing runs; the reverb is still told
    // how many samples it sat out.
    if (silent && filtersAtRest() && (! block.reverb || reverbRest.canSkip (true)))
    {
        if (block.reverb)
            reverbRest.skipped (numSamples);
        return;
    }

    auto* left = work.getWritePointer (0);
    auto* right = work.getWritePointer (1);

    if (block.highPass)
    {
        hpfLeft.process (left, numSamples, silent);
        hpfRight.process (right, numSamples, silent);
        // This is checked again after each stage, because a filter's state can make sound from
        // silent input and the next stage's skip depends on its own input.
        silent = isSilent (left, numSamples) && isSilent (right, numSamples);
    }

    if (block.lowPass)
    {
        lpfLeft.process (left, numSamples, silent);
        lpfRight.process (right, numSamples, silent);
        silent = isSilent (left, numSamples) && isSilent (right, numSamples);
    }

    if (block.reverb)
        runReverb (left, right, numSamples, silent);

    // The state is checked after every piece: a non-finite state spoils all later output even
    // while this piece's samples are finite.
    const auto filtersFinite =
        hpfLeft.stateIsFinite() && hpfRight.stateIsFinite() && lpfLeft.stateIsFinite() && lpfRight.stateIsFinite();

    if (! filtersFinite || ! allFinite (left, numSamples) || ! allFinite (right, numSamples))
    {
        clearStages();
        work.clear (0, numSamples);
    }
}

void EffectChain::runReverb (float* left, float* right, int numSamples, bool inputIsSilent) noexcept
{
    if (reverbRest.canSkip (inputIsSilent))
    {
        reverbRest.skipped (numSamples);
        return;
    }

    // This is the count of silent samples at the end of the reverb's input, or the whole piece
    // when the input is known to be silent.
    const auto trailingSilentInput =
        inputIsSilent ? numSamples : std::min (trailingZeros (left, numSamples), trailingZeros (right, numSamples));
    reverbRest.beforeRunning (numSamples, trailingSilentInput);
    fxReverb.processStereo (left, right, numSamples);

    // What the output shows of the tail, whatever the wet gain.
    const auto quiet = reverbRest.quietOutputLimit();
    // The output's trailing run below the quiet limit tells reverbRest how long the tail has been
    // quiet.
    reverbRest.afterRunning (
        numSamples, std::min (trailingBelow (left, numSamples, quiet), trailingBelow (right, numSamples, quiet)));
}

void EffectChain::endBlock (int numSamples) noexcept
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

    // The tail is below the rest level and nothing new came in: clear the reverb and let it rest.
    if (block.reverb && reverbRest.shouldRestAfterBlock (numSamples))
        fxReverb.reset();
}

void EffectChain::reset (double sampleRate) noexcept
{
    reverbRest.prepare (sampleRate);
    clearStages();
}

void EffectChain::clearStages() noexcept
{
    hpfLeft.reset();
    hpfRight.reset();
    lpfLeft.reset();
    lpfRight.reset();
    fxReverb.reset();
    reverbRest.reset();
}
