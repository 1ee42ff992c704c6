// The effect tracks' filters under moving cutoffs: whatever the speed of a move (a knob turned, a
// state loaded, automation jumping block after block), the output stays finite and never rings
// louder than the louder of the two settings held; held settings sound exactly as JUCE's biquad;
// damaged state is cleared at once, and a new start begins from silence.

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

using namespace orvanta::test;

namespace
{
constexpr double rate = 44100.0;
constexpr int sixteenth = 5512; // 120 BPM
constexpr int moveStart = 44100;

/** Tracks 2 to 5 play their kit samples on every 16th note at full velocity, through the given
    filter stage; `beforeBlock` moves parameters before each block (it gets the block's first
    sample). Returns channels 0 and 1. */
juce::AudioBuffer<float> renderPattern (const char* stage, int blockSize, int numSamples,
                                        const std::function<void (MultiOutSynth&, int)>& beforeBlock)
{
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    for (const auto* id : { "ef3", "ef4", "ef5", "ef6" })
        setParameter (synth, id, 1.0f);
    setParameter (synth, stage, 1.0f);
    setParameter (synth, "level", 1.0f);
    for (int track = 2; track <= 5; ++track)
        setParameter (synth, "vol" + juce::String (track), 1.0f);

    synth.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> output (2, numSamples), block (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto n = std::min (blockSize, numSamples - start);
        block.setSize (2, n, false, false, true);
        beforeBlock (synth, start);

        midi.clear();
        for (int hit = (start + sixteenth - 1) / sixteenth * sixteenth; hit < start + n; hit += sixteenth)
            for (size_t t = 1; t <= 4; ++t)
                midi.addEvent (juce::MidiMessage::noteOn (1, synth.trackNote[t].load(), static_cast<juce::uint8> (127)),
                               hit - start);

        synth.processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, n);
    }

    return output;
}

float peakOf (const juce::AudioBuffer<float>& audio, int start, int numSamples)
{
    float peak = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = start; i < start + numSamples; ++i)
            peak = std::max (peak, std::abs (audio.getSample (channel, i)));
    return peak;
}

struct MoveCase
{
    const char* name;
    const char* stage;     // "lpf" or "hpf"
    const char* parameter; // "notch" or "high"
    float from, to;
    double seconds; // 0: a jump; otherwise a sweep, set block by block
    int blockSize;
    // How the sweep goes: evenly on a logarithmic scale, or as the editor's filter knob turned at an
    // even speed (its travel puts 1000 Hz at the middle, so the low end goes by fast).
    bool alongTheKnob = false;
};

/** The cutoff of a move at sample `position`. */
float cutoffAt (const MoveCase& c, int position)
{
    if (position < moveStart)
        return c.from;
    const auto progress = c.seconds <= 0.0 ? 1.0 : (position - moveStart) / (c.seconds * rate);
    if (progress >= 1.0)
        return c.to;

    if (c.alongTheKnob)
    {
        juce::NormalisableRange<double> knob (std::min (c.from, c.to), std::max (c.from, c.to));
        knob.setSkewForCentre (1000.0);
        const auto from = knob.convertTo0to1 (c.from), to = knob.convertTo0to1 (c.to);
        return static_cast<float> (knob.convertFrom0to1 (from + (to - from) * progress));
    }

    return static_cast<float> (c.from * std::pow (static_cast<double> (c.to) / c.from, progress));
}

class CutoffMove : public ::testing::TestWithParam<MoveCase>
{
};
} // namespace

TEST_P (CutoffMove, StaysFiniteAndWithin3dBOfTheLouderHeldSetting)
{
    const auto& c = GetParam();
    const auto length = moveStart + static_cast<int> ((c.seconds + 1.0) * rate);
    const auto held = [&] (float cutoff)
    {
        return renderPattern (c.stage, c.blockSize, length,
                              [&] (MultiOutSynth& s, int) { setParameter (s, c.parameter, cutoff); });
    };

    const auto moving =
        renderPattern (c.stage, c.blockSize, length,
                       [&] (MultiOutSynth& s, int start) { setParameter (s, c.parameter, cutoffAt (c, start)); });

    ASSERT_TRUE (allFinite (moving));
    const auto window = length - moveStart;
    const auto louderHeld =
        std::max (peakOf (held (c.from), moveStart, window), peakOf (held (c.to), moveStart, window));
    const auto peak = peakOf (moving, moveStart, window);
    ASSERT_GT (louderHeld, 0.01f);
    EXPECT_LE (20.0 * std::log10 (peak / louderHeld), 3.0) << "peak " << peak << ", louder held " << louderHeld;
}

INSTANTIATE_TEST_SUITE_P (
    Moves, CutoffMove,
    ::testing::Values (MoveCase { "lowpass_10k_to_10_in_200ms", "lpf", "notch", 10000.0f, 10.0f, 0.2, 512 },
                       MoveCase { "lowpass_knob_10k_to_10_in_200ms", "lpf", "notch", 10000.0f, 10.0f, 0.2, 512, true },
                       MoveCase { "lowpass_knob_10k_to_10_in_200ms_64", "lpf", "notch", 10000.0f, 10.0f, 0.2, 64,
                                  true },
                       MoveCase { "highpass_knob_50_to_22k_in_200ms", "hpf", "high", 50.0f, 22000.0f, 0.2, 512, true },
                       MoveCase { "lowpass_10k_to_10_in_20ms", "lpf", "notch", 10000.0f, 10.0f, 0.02, 512 },
                       MoveCase { "lowpass_10k_to_100_at_once", "lpf", "notch", 10000.0f, 100.0f, 0.0, 512 },
                       MoveCase { "lowpass_10k_to_10_at_once", "lpf", "notch", 10000.0f, 10.0f, 0.0, 512 },
                       MoveCase { "lowpass_10_to_10k_at_once", "lpf", "notch", 10.0f, 10000.0f, 0.0, 512 },
                       MoveCase { "lowpass_10k_to_10_in_200ms_64", "lpf", "notch", 10000.0f, 10.0f, 0.2, 64 },
                       MoveCase { "highpass_50_to_22k_at_once", "hpf", "high", 50.0f, 22000.0f, 0.0, 512 },
                       MoveCase { "highpass_22k_to_50_at_once", "hpf", "high", 22000.0f, 50.0f, 0.0, 512 },
                       MoveCase { "highpass_50_to_22k_in_200ms", "hpf", "high", 50.0f, 22000.0f, 0.2, 512 },
                       MoveCase { "highpass_22k_to_50_in_20ms_64", "hpf", "high", 22000.0f, 50.0f, 0.02, 64 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Automation that jumps between two cutoffs in every block: the landed biquad alone ran away to
// infinity here and stayed broken.
TEST (CutoffMoves, JumpingBetweenTwoCutoffsEveryBlockStaysWithin3dB)
{
    struct Jump
    {
        const char* stage;
        const char* parameter;
        float a, b;
        int blockSize;
    };

    for (const auto& j : { Jump { "lpf", "notch", 10000.0f, 10.0f, 512 }, Jump { "lpf", "notch", 10000.0f, 100.0f, 64 },
                           Jump { "hpf", "high", 50.0f, 22000.0f, 512 }, Jump { "hpf", "high", 22000.0f, 50.0f, 64 } })
    {
        SCOPED_TRACE (juce::String (j.parameter) + " " + juce::String (j.a) + "/" + juce::String (j.b) + " blocks of " +
                      juce::String (j.blockSize));
        const auto length = static_cast<int> (3 * rate);
        const auto jumping =
            renderPattern (j.stage, j.blockSize, length,
                           [&] (MultiOutSynth& s, int start)
                           { setParameter (s, j.parameter, (start / j.blockSize) % 2 == 0 ? j.a : j.b); });
        const auto held = [&] (float cutoff)
        {
            return renderPattern (j.stage, j.blockSize, length,
                                  [&] (MultiOutSynth& s, int) { setParameter (s, j.parameter, cutoff); });
        };

        ASSERT_TRUE (allFinite (jumping));
        const auto louderHeld = std::max (peakOf (held (j.a), 0, length), peakOf (held (j.b), 0, length));
        EXPECT_LE (20.0 * std::log10 (peakOf (jumping, 0, length) / louderHeld), 3.0);
    }
}

//==================================================================================================
// A held setting is JUCE's biquad, operation for operation, whatever pieces the block is cut into;
// tiny state values are flushed to zero at the end of each block, as JUCE's filter does after each
// call.
TEST (EffectFilterHeld, IsBitIdenticalToJucesFilterInAnyPieces)
{
    struct Setting
    {
        EffectFilter::Kind kind;
        bool defaultQ;
        double cutoff;
    };

    std::mt19937 random (5);
    std::normal_distribution<float> noise (0.0f, 0.3f);

    for (const auto& s :
         { Setting { EffectFilter::Kind::lowPass, false, 2000.0 }, Setting { EffectFilter::Kind::lowPass, true, 10.0 },
           Setting { EffectFilter::Kind::highPass, false, 50.0 },
           Setting { EffectFilter::Kind::highPass, true, 22000.0 } })
    {
        SCOPED_TRACE (s.cutoff);
        const auto highPass = s.kind == EffectFilter::Kind::highPass;
        juce::IIRFilter reference;
        reference.setCoefficients (highPass
                                       ? (s.defaultQ ? juce::IIRCoefficients::makeHighPass (44100.0, s.cutoff)
                                                     : juce::IIRCoefficients::makeHighPass (44100.0, s.cutoff, 1.0))
                                       : (s.defaultQ ? juce::IIRCoefficients::makeLowPass (44100.0, s.cutoff)
                                                     : juce::IIRCoefficients::makeLowPass (44100.0, s.cutoff, 1.0)));
        EffectFilter filter;
        filter.configure (s.kind, s.defaultQ);

        // Bursts of noise and long silences, so that the state decays to the flushing threshold.
        for (int block = 0; block < 400; ++block)
        {
            std::vector<float> samples (512);
            if (block % 40 < 3)
                for (auto& x : samples)
                    x = noise (random);

            auto expected = samples;
            reference.processSamples (expected.data(), 512);

            filter.setCutoff (44100.0, s.cutoff);
            for (int done = 0; done < 512;)
            {
                const auto piece = std::min (512 - done, std::uniform_int_distribution<int> (1, 200) (random));
                const auto silent = std::all_of (samples.begin() + done, samples.begin() + done + piece,
                                                 [] (float x) { return x == 0.0f; });
                filter.process (samples.data() + done, piece, silent);
                done += piece;
            }
            filter.endBlock();

            ASSERT_EQ (samples, expected) << "block " << block;
        }
    }
}

//==================================================================================================
TEST (EffectState, ANonFiniteFilterStateIsClearedWithinTheBlock)
{
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    for (const auto* id : { "ef3", "hpf", "lpf", "rev" })
        setParameter (synth, id, 1.0f);
    OfflineRenderer renderer (synth, rate, 256);
    renderer.render (256, { noteOnAt (0, synth.trackNote[1].load(), 100) });

    synth.hpfLeft[0].setStateForTesting (std::numeric_limits<float>::quiet_NaN(), 0.0f);
    synth.lpfRight[0].setStateForTesting (std::numeric_limits<float>::infinity(), 1.0f);

    const auto block = renderer.render (256);
    EXPECT_TRUE (allFinite (block));
    EXPECT_TRUE (synth.hpfLeft[0].stateIsFinite());
    EXPECT_TRUE (synth.lpfRight[0].stateIsFinite());

    // The track plays on normally from the next block.
    const auto later = renderer.render (4096, { noteOnAt (0, synth.trackNote[1].load(), 100) });
    EXPECT_TRUE (allFinite (later));
    EXPECT_GT (peakOf (later, 0, 4096), 0.01f);
}

TEST (EffectState, PrepareToPlayStartsFromSilence)
{
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    for (const auto* id : { "ef3", "hpf", "lpf", "rev" })
        setParameter (synth, id, 1.0f);
    setParameter (synth, "reverb", 0.3f);
    OfflineRenderer renderer (synth, rate, 512);

    // A short note rings on in the reverb and the filters.
    const auto ringing = renderer.render (
        20000, { noteOnAt (0, synth.trackNote[1].load(), 127), noteOffAt (500, synth.trackNote[1].load()) });
    ASSERT_GT (peakOf (ringing, 19000, 1000), 1.0e-4f);

    synth.prepareToPlay (rate, 512);
    EXPECT_EQ (soundingLength (renderer.render (20000)), 0);
}
