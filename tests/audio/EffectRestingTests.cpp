// Effect stages rest on silence without changing what is heard: a resting filter's output is the
// always-running filter's, bit for bit; a resting reverb's differs from JUCE's reverb running all
// along only below -96 dBFS, whatever the amount does before or after the rest; a stage switched
// off mid-tail and on again continues its tail.

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace orvanta::test;

namespace
{
constexpr double rate = 44100.0;

// Below this a resting reverb's output may differ from JUCE's reverb running all along.
const float restLevel = juce::Decibels::decibelsToGain (-96.0f);

int samplesOf (double seconds) { return static_cast<int> (std::lround (seconds * rate)); }

/** What track 3's chain is told before a block: the reverb stage's switch, the track's effect
    switch and the reverb amount. */
struct Moment
{
    bool reverbOn = true;
    bool trackOn = true;
    float amount = 0.3f;
};

struct Span
{
    double from, to; // seconds
};

/** Hits of a burst on track 3 and what the reverb is told meanwhile, with where it must rest. */
struct RestCase
{
    const char* name;
    double seconds;
    std::vector<double> hits;
    std::function<Moment (double)> at; // for the block that starts at this time
    std::vector<Span> rests;           // the reverb rests at the end of some block within each span
    std::vector<Span> runs;            // ... and at the end of no block within these
    double tailFrom = -1.0;            // the output from here on peaks at least at tailAtLeast
    float tailAtLeast = 0.0f;
};

/** One block as rendered: where it starts, how long, whether the reverb stage ran with what amount,
    and whether the reverb rested after it. */
struct Block
{
    int start, length;
    bool reverbRan;
    float amount;
    bool restingAfter;
};

struct Rendering
{
    juce::AudioBuffer<float> output;
    std::vector<Block> blocks;
    ThreadActivity audioThread; // what the blocks did with the heap and locks
};

/** Track 3 (effect chain 2, reverb tuned for 44.1 kHz) with level and volume 1, playing a
    300 Hz + 2.5 kHz burst; with `reverbStage` false its reverb never runs (the dry track). */
class TrackThree
{
public:
    TrackThree (bool withReverbStage, int preparedBlockSize)
        : reverbStage (withReverbStage)
    {
        setParameter (synth, "level", 1.0f);
        setParameter (synth, "vol3", 1.0f);
        installSample (synth, 2, burst);
        synth.prepareToPlay (rate, preparedBlockSize);
    }

    /** Renders the case in blocks whose lengths repeat `lengths`. */
    Rendering render (const RestCase& c, const std::vector<int>& lengths)
    {
        const auto total = samplesOf (c.seconds);
        Rendering r { juce::AudioBuffer<float> (2, total), {}, {} };
        juce::AudioBuffer<float> block (2, *std::max_element (lengths.begin(), lengths.end()));
        juce::MidiBuffer midi;
        Moment last;
        AllocationTracker::start();
        AllocationTracker::stop();

        for (int start = 0, i = 0; start < total; ++i)
        {
            const auto n = std::min (lengths[static_cast<size_t> (i) % lengths.size()], total - start);
            const auto moment = c.at (start / rate);
            if (start == 0 || moment.reverbOn != last.reverbOn || moment.trackOn != last.trackOn ||
                moment.amount != last.amount)
            {
                setParameter (synth, "rev", reverbStage && moment.reverbOn ? 1.0f : 0.0f);
                setParameter (synth, "ef4", moment.trackOn ? 1.0f : 0.0f);
                setParameter (synth, "reverb", moment.amount);
                last = moment;
            }

            midi.clear();
            for (auto hit : c.hits)
                if (const auto at = samplesOf (hit); at >= start && at < start + n)
                    midi.addEvent (
                        juce::MidiMessage::noteOn (1, synth.trackNote[2].load(), static_cast<juce::uint8> (127)),
                        at - start);

            block.setSize (2, n, false, false, true);
            {
                ScopedTrackingResumed tracking;
                synth.processBlock (block, midi);
            }

            for (int channel = 0; channel < 2; ++channel)
                r.output.copyFrom (channel, start, block, channel, 0, n);

            const auto ran = synth.pluginParameters.isRev.load() && synth.pluginParameters.eff4.load();
            r.blocks.push_back (
                { start, n, ran, synth.pluginParameters.rev.load(), synth.effectChainOf (1).reverbIsResting() });
            start += n;
        }
        r.audioThread = AllocationTracker::activity();
        return r;
    }

private:
    const juce::MemoryBlock burst = makeWav (sines ({ 300.0, 2500.0 }, 0.4f, 3000));
    const bool reverbStage;
    ScopedTemporaryHome home;

public:
    MultiOutSynth synth;
};

/** JUCE's reverb set up as the processor sets up track 3's, never resting, run over the dry track
    in the blocks in which the processor ran its reverb stage, with the same amounts (denormals
    flushed, as in the audio callback). */
juce::AudioBuffer<float> alwaysRunningReverb (const juce::AudioBuffer<float>& dry, const std::vector<Block>& blocks)
{
    const juce::ScopedNoDenormals flushDenormals;
    juce::Reverb reverb;
    juce::Reverb::Parameters parameters;
    parameters.dryLevel = 0.7f;
    parameters.roomSize = 0.8f;
    parameters.damping = 1.0f;

    auto wet = dry;
    for (const auto& block : blocks)
    {
        if (! block.reverbRan)
            continue;
        parameters.wetLevel = block.amount;
        reverb.setParameters (parameters);
        reverb.processStereo (wet.getWritePointer (0, block.start), wet.getWritePointer (1, block.start), block.length);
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

float peakFrom (const juce::AudioBuffer<float>& audio, double seconds)
{
    const auto start = samplesOf (seconds);
    return std::max (audio.getMagnitude (0, start, audio.getNumSamples() - start),
                     audio.getMagnitude (1, start, audio.getNumSamples() - start));
}

/** Whether the reverb rested after some block ending within the span. */
bool restedWithin (const std::vector<Block>& blocks, Span span)
{
    for (const auto& block : blocks)
    {
        const auto end = block.start + block.length;
        if (end > samplesOf (span.from) && end <= samplesOf (span.to) && block.restingAfter)
            return true;
    }
    return false;
}

/** Renders the case with and without the reverb stage and checks the reverb against JUCE's
    running all along, the tail and where it rested; returns the rendering with the reverb. */
Rendering checkCase (const RestCase& c, const std::vector<int>& lengths, int preparedBlockSize)
{
    TrackThree dryTrack (false, preparedBlockSize), wetTrack (true, preparedBlockSize);
    const auto dry = dryTrack.render (c, lengths);
    const auto wet = wetTrack.render (c, lengths);
    const auto reference = alwaysRunningReverb (dry.output, wet.blocks);

    EXPECT_GT (dry.output.getMagnitude (0, dry.output.getNumSamples()), 0.1f) << "the burst plays";
    EXPECT_LT (largestDifference (wet.output, reference), restLevel);

    if (c.tailFrom >= 0.0)
    {
        EXPECT_GE (peakFrom (reference, c.tailFrom), c.tailAtLeast) << "JUCE's reverb plays the tail";
        EXPECT_GE (peakFrom (wet.output, c.tailFrom), c.tailAtLeast) << "the tail came back";
    }

    for (const auto& span : c.rests)
        EXPECT_TRUE (restedWithin (wet.blocks, span)) << "rests between " << span.from << " s and " << span.to << " s";
    for (const auto& span : c.runs)
        EXPECT_FALSE (restedWithin (wet.blocks, span)) << "runs between " << span.from << " s and " << span.to << " s";

    // Resting, waking and skipping happen on the audio thread: no heap, no lock.
    expectNothingDone (wet.audioThread);
    return wet;
}

Moment constantAmount (float amount) { return { true, true, amount }; }

/** Every case: bursts and silences at several amounts, amounts raised after the tail has had time
    to fall silent, the reverb or the track switched off mid-tail, the amount moving. */
std::vector<RestCase> restCases()
{
    const auto raised = [] (float from, double when)
    { return [=] (double t) { return constantAmount (t < when ? from : 0.3f); }; };

    std::vector<RestCase> cases;
    for (const auto amount : { 0.3f, 0.15f, 0.001f })
        cases.push_back ({ "bursts and silences",
                           13.0,
                           { 0.03, 7.0, 7.45 },
                           [=] (double) { return constantAmount (amount); },
                           { { 5.5, 7.0 }, { 12.5, 13.0 } },
                           { { 0.05, 1.5 }, { 7.0, 8.5 } } });

    // With the amount at 0 nothing of the tail shows: the reverb must not rest after a hit.
    cases.push_back ({ "bursts at amount 0",
                       16.0,
                       { 0.03, 8.0 },
                       [] (double) { return constantAmount (0.0f); },
                       { { 0.0, 0.02 } },
                       { { 0.1, 16.0 } } });

    // The tail a running reverb holds when the amount goes up shows at once.
    cases.push_back ({ "amount raised from 0 at 0.5 s",
                       8.0,
                       { 0.0 },
                       raised (0.0f, 0.5),
                       { { 6.5, 8.0 } },
                       { { 0.05, 2.0 } },
                       0.5,
                       0.15f });
    cases.push_back ({ "amount raised from 0 at 3 s",
                       9.0,
                       { 0.0 },
                       raised (0.0f, 3.0),
                       { { 7.5, 9.0 } },
                       { { 0.05, 4.0 } },
                       3.0,
                       1.0e-4f });
    cases.push_back ({ "amount raised from 0.001 at 4 s",
                       9.0,
                       { 0.0 },
                       raised (0.001f, 4.0),
                       { { 7.5, 9.0 } },
                       { { 0.05, 4.0 } },
                       4.0,
                       2.0e-5f });
    // Raised once the tail has fallen below the rest level: nothing audible is lost.
    cases.push_back ({ "amount raised from 0.001 at 8 s",
                       10.0,
                       { 0.0 },
                       raised (0.001f, 8.0),
                       { { 6.5, 8.0 } },
                       { { 0.05, 1.5 } } });

    // Lowered to 0 mid-tail, raised again two seconds later: the tail goes on.
    cases.push_back ({ "amount at 0 for two seconds mid-tail",
                       9.0,
                       { 0.0 },
                       [] (double t) { return constantAmount (t >= 0.5 && t < 2.5 ? 0.0f : 0.3f); },
                       { { 7.5, 9.0 } },
                       { { 0.05, 3.0 } },
                       2.5,
                       1.0e-3f });

    // The amount moves in every block for eight seconds: the gains glide all the while; the reverb
    // rests once they stand still.
    cases.push_back ({ "amount moving in every block",
                       10.0,
                       { 0.0 },
                       [] (double t)
                       {
                           const auto moving = t < 8.0 ? static_cast<float> (0.1 * std::sin (t * 7.0)) : 0.0f;
                           return constantAmount (0.15f + moving);
                       },
                       { { 8.0, 8.5 } },
                       { { 0.05, 8.0 } } });

    // The reverb stage off mid-tail, for a second and for ten: the tail goes on where it stopped, as
    // a reverb paused meanwhile would play it; nothing is counted while the stage is off.
    for (const auto seconds : { 1.0, 10.0 })
        cases.push_back ({ "reverb switched off mid-tail",
                           18.0,
                           { 0.0 },
                           [=] (double t) {
                               return Moment { t < 0.5 || t >= 0.5 + seconds, true, 0.3f };
                           },
                           { { 6.5 + seconds, 18.0 } },
                           { { 0.05, 2.0 + seconds } },
                           0.5 + seconds,
                           1.0e-2f });

    // The same with the track's effect switch.
    cases.push_back ({ "track switched off mid-tail",
                       9.0,
                       { 0.0 },
                       [] (double t) {
                           return Moment { true, t < 0.5 || t >= 1.5, 0.3f };
                       },
                       { { 7.5, 9.0 } },
                       { { 0.05, 3.0 } },
                       1.5,
                       1.0e-2f });
    return cases;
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

// Every case in 512-sample blocks: the whole output within -96 dBFS of JUCE's reverb running all
// along, the tail there when the amount goes up, rests where the tail is gone and none before.
TEST (EffectResting, ARestingReverbPlaysAsJucesReverbRunningAllAlong)
{
    for (const auto& c : restCases())
    {
        SCOPED_TRACE (c.name);
        checkCase (c, { 512 }, 512);
    }
}

// The burst on track 3 with the reverb on at amount 0, the amount raised
// to 0.3 at 0.5 s. JUCE's reverb plays a tail peaking at about 0.2 (-14 dBFS); a reverb that rested
// while the amount hid its tail would play silence.
TEST (EffectResting, TheTailHiddenByAmountZeroSoundsWhenTheAmountIsRaised)
{
    RestCase raisedAtHalfASecond { "amount raised from 0 at 0.5 s",
                                   2.0,
                                   { 0.0 },
                                   [] (double t) { return constantAmount (t < 0.5 ? 0.0f : 0.3f); },
                                   {},
                                   {} };
    TrackThree dryTrack (false, 512), wetTrack (true, 512);
    const auto dry = dryTrack.render (raisedAtHalfASecond, { 512 });
    const auto wet = wetTrack.render (raisedAtHalfASecond, { 512 });
    const auto reference = alwaysRunningReverb (dry.output, wet.blocks);

    const auto expected = peakFrom (reference, 0.5);
    EXPECT_NEAR (expected, 0.207f, 0.01f);
    EXPECT_NEAR (peakFrom (wet.output, 0.5), expected, restLevel);
}

// Blocks of other lengths, regular and irregular, and blocks longer than prepared (the chain then
// runs a piece at a time): each rendering keeps within -96 dBFS of JUCE's reverb and rests where it
// should, and a processor prepared for 64 samples renders and rests exactly as one prepared for
// the blocks' own length.
TEST (EffectResting, RestingDoesNotDependOnHowBlocksAreCut)
{
    const auto cases = restCases();
    const std::vector<std::vector<int>> cuts { { 64 }, { 4096 }, { 1000, 17, 4096, 1, 333 } };

    for (const auto* name : { "bursts and silences", "amount raised from 0 at 0.5 s", "amount moving in every block" })
    {
        const auto& c = *std::find_if (cases.begin(), cases.end(),
                                       [&] (const RestCase& x) { return std::string (x.name) == name; });

        for (const auto& lengths : cuts)
        {
            SCOPED_TRACE (std::string (name) + ", blocks of " + std::to_string (lengths.front()) +
                          (lengths.size() > 1 ? " and others" : ""));
            const auto longest = *std::max_element (lengths.begin(), lengths.end());
            const auto blocks = checkCase (c, lengths, longest);
            if (longest == 64)
                continue;

            TrackThree inPieces (true, 64);
            const auto pieces = inPieces.render (c, lengths);
            EXPECT_TRUE (identical (pieces.output, blocks.output));

            auto restingAfter = [] (const Rendering& r)
            {
                std::vector<bool> resting;
                for (const auto& block : r.blocks)
                    resting.push_back (block.restingAfter);
                return resting;
            };
            EXPECT_EQ (restingAfter (pieces), restingAfter (blocks));
        }
    }
}
