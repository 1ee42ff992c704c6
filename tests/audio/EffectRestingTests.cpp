// Effect stages rest on silence without changing what is heard: a resting filter's output is the
// always-running filter's, bit for bit; a resting reverb's stays within -120 dBFS of an
// always-running reverb's; a stage switched off mid-tail and on again continues its tail.

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace orvanta::test;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

/** Plays a sine burst on track 3 (effect chain 2, reverb at 44.1 kHz) at the given sample
    positions, with the given stages on, level and volume 1. `switchReverb` is asked before each
    block whether the reverb stage is on. */
struct TrackThree
{
    TrackThree (std::initializer_list<const char*> stages)
    {
        setParameter (synth, "ef4", 1.0f);
        for (const auto* id : stages)
            setParameter (synth, id, 1.0f);
        setParameter (synth, "level", 1.0f);
        setParameter (synth, "vol3", 1.0f);
        setParameter (synth, "reverb", 0.3f);
        installSample (synth, 2, burst);
        synth.prepareToPlay (rate, blockSize);
    }

    juce::AudioBuffer<float> render (int numSamples, const std::vector<int>& hits,
                                     const std::function<bool (int)>& reverbOnAt = nullptr)
    {
        juce::AudioBuffer<float> output (2, numSamples), block (2, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto n = std::min (blockSize, numSamples - start);
            block.setSize (2, n, false, false, true);
            if (reverbOnAt)
                setParameter (synth, "rev", reverbOnAt (start) ? 1.0f : 0.0f);

            midi.clear();
            for (auto hit : hits)
                if (hit >= start && hit < start + n)
                    midi.addEvent (
                        juce::MidiMessage::noteOn (1, synth.trackNote[2].load(), static_cast<juce::uint8> (127)),
                        hit - start);
            synth.processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, start, block, channel, 0, n);
            restedAtSomePoint = restedAtSomePoint || synth.effectChainOf (1).reverbIsResting();
        }
        return output;
    }

    const juce::MemoryBlock burst = makeWav (sines ({ 300.0, 2500.0 }, 0.4f, 3000));
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    bool restedAtSomePoint = false;
};

/** The reverb as the processor sets it up, never resting, over `dry` in blocks of blockSize (with
    denormals flushed, as in the audio callback); `onAt` says for each block whether it runs. */
juce::AudioBuffer<float> alwaysRunningReverb (const juce::AudioBuffer<float>& dry,
                                              const std::function<bool (int)>& onAt = nullptr)
{
    const juce::ScopedNoDenormals flushDenormals;
    EffectReverb reverb;
    juce::Reverb::Parameters parameters;
    parameters.dryLevel = 0.7f;
    parameters.roomSize = 0.8f;
    parameters.damping = 1.0f;
    parameters.wetLevel = 0.3f;

    auto wet = dry;
    for (int start = 0; start < wet.getNumSamples(); start += blockSize)
    {
        if (onAt && ! onAt (start))
            continue;
        const auto n = std::min (blockSize, wet.getNumSamples() - start);
        reverb.setParameters (parameters);
        reverb.processStereo (wet.getWritePointer (0, start), wet.getWritePointer (1, start), n);
    }
    return wet;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}
} // namespace

// Bursts, silences long enough to rest, cutoff moves and stretches with the stage switched off:
// the filter that skips silence matches, bit for bit, the same filter told nothing is silent.
TEST (EffectResting, ARestingFilterPlaysExactlyAsAnAlwaysRunningOne)
{
    for (const auto kind : { EffectFilter::Kind::lowPass, EffectFilter::Kind::highPass })
    {
        EffectFilter resting, running;
        for (auto* f : { &resting, &running })
            f->configure (kind, false);

        std::mt19937 random (9);
        std::normal_distribution<float> noise (0.0f, 0.3f);
        int skipped = 0;

        for (int block = 0; block < 2000; ++block)
        {
            const auto phase = block % 100;
            if (phase >= 80 && phase < 85)
                continue; // stage switched off: neither filter runs

            const auto cutoff = phase == 50 ? 300.0 : (phase == 60 ? 5000.0 : -1.0);
            if (cutoff > 0.0)
                for (auto* f : { &resting, &running })
                    f->setCutoff (rate, cutoff);
            else
                for (auto* f : { &resting, &running })
                    f->setCutoff (rate, phase < 50 || phase > 60 ? 1000.0 : (phase < 60 ? 300.0 : 5000.0));

            std::vector<float> input (256, 0.0f);
            if (phase < 2 || phase == 55)
                for (auto& x : input)
                    x = noise (random);
            const auto silent = std::all_of (input.begin(), input.end(), [] (float x) { return x == 0.0f; });

            auto a = input, b = input;
            skipped += silent && resting.isAtRest() ? 1 : 0;
            resting.process (a.data(), 256, silent);
            running.process (b.data(), 256, false);
            resting.endBlock();
            running.endBlock();

            ASSERT_EQ (a, b) << "block " << block;
        }

        EXPECT_GT (skipped, 500) << "the filter rested";
    }
}

// Hits far enough apart for the tail to fall below -120 dBFS: the reverb rests in between, and its
// output never differs from JUCE's reverb running all along by more than that.
TEST (EffectResting, ARestingReverbStaysWithin120dBOfAnAlwaysRunningOne)
{
    const auto length = static_cast<int> (30 * rate);
    const std::vector<int> hits { 1000, static_cast<int> (14 * rate), static_cast<int> (14 * rate) + 20000 };

    TrackThree dryRun ({});
    const auto dry = dryRun.render (length, hits);
    TrackThree withReverb ({ "rev" });
    const auto wet = withReverb.render (length, hits);

    ASSERT_GT (wet.getMagnitude (0, length), 0.1f);
    EXPECT_TRUE (withReverb.restedAtSomePoint);
    EXPECT_LT (largestDifference (wet, alwaysRunningReverb (dry)), 1.0e-6f);
}

// The reverb stage is switched off in the middle of a tail and on again a second later: the tail
// goes on from where it stopped, as a reverb paused for that second would play it.
TEST (EffectResting, AReverbSwitchedOffMidTailContinuesItsTailWhenSwitchedOn)
{
    const auto length = static_cast<int> (4 * rate);
    const auto offFrom = static_cast<int> (0.5 * rate), onFrom = static_cast<int> (1.5 * rate);
    const auto reverbOn = [&] (int start) { return start < offFrom || start >= onFrom; };

    TrackThree dryRun ({});
    const auto dry = dryRun.render (length, { 0 });
    TrackThree paused ({ "rev" });
    const auto played = paused.render (length, { 0 }, reverbOn);

    const auto firstBlockOn = (onFrom + blockSize - 1) / blockSize * blockSize;
    EXPECT_GT (played.getMagnitude (firstBlockOn, blockSize), 1.0e-3f) << "the tail came back";
    EXPECT_LT (largestDifference (played, alwaysRunningReverb (dry, reverbOn)), 1.0e-6f);
}
