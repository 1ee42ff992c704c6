// The audio callback's cost as a fraction of its block's real-time budget.
//
//   A  all eight tracks retriggered on every 16th note at 120 BPM, every effect switch and every
//      effect stage on, 44.1 kHz, 512-sample blocks (goal: at most 0.015 of the budget);
//   A0 the same pattern with every effect off;
//   B  the same as A with 64-sample blocks (goal: at most 0.03);
//   C  the block with a note for track 8 right after its pitch moved on the message thread (which
//      rebuilds the 130000-frame crash at once), 64-sample blocks: the block installs the new
//      sound, releases the ringing voice and starts the other (goal: below 0.2 in every run);
//   C2 the same when the pitch moved elsewhere (a host's thread) and the message thread has not
//      looked yet: the block plays the installed sound (goal: below 0.2);
//   D  every effect on and nothing playing, 512-sample blocks: D1 for a processor that has never
//      played, D2 once a played pattern has stopped and its tails have died away (goal: at most
//      0.5 ms of CPU per second of audio, i.e. 0.0005 of the budget);
//   E  the pattern of A played one bar in four (sparse playback), against A.
//
// Each timed block also counts what the callback did with the heap and locks (allocations,
// reallocations, frees, lock waits), summed over all timed blocks.

#include "AllocationTracker.h"
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

namespace
{
using orvanta::bench::budgetSeconds;

constexpr double sampleRate = 44100.0;

/** A processor with every effect switch and stage on, prepared for one block size, and the
    buffers of one block. */
struct PreparedKit
{
    explicit PreparedKit (int blockSize, bool effects = true)
        : buffer (2, blockSize)
    {
        if (effects)
            orvanta::bench::switchAllEffectsOn (synth);
        synth.prepareToPlay (sampleRate, blockSize);
        midi.ensureSize (4096);
    }

    MultiOutSynth synth;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** Wall-clock time of each timed block, reported as fractions of the block's real-time budget:
    the mean (rt_fraction), the median, the 99th percentile, the worst and the very first block. */
class BlockTimes
{
public:
    BlockTimes()
    {
        seconds.reserve (1 << 20);
        orvanta::test::AllocationTracker::start();
        orvanta::test::AllocationTracker::stop();
    }

    template <typename Work> void time (benchmark::State& state, Work&& work)
    {
        orvanta::test::AllocationTracker::resume();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        orvanta::test::AllocationTracker::stop();
        state.SetIterationTime (elapsed);
        seconds.push_back (elapsed);
    }

    void report (benchmark::State& state, double budget, double goal)
    {
        if (seconds.empty())
            return;

        const auto first = seconds.front();
        const auto mean = std::accumulate (seconds.begin(), seconds.end(), 0.0) / static_cast<double> (seconds.size());
        std::sort (seconds.begin(), seconds.end());
        const auto percentile = [&] (double p)
        { return seconds[static_cast<size_t> (p * static_cast<double> (seconds.size() - 1))]; };

        state.counters["rt_fraction"] = mean / budget;
        state.counters["p50_rt_fraction"] = percentile (0.5) / budget;
        state.counters["p99_rt_fraction"] = percentile (0.99) / budget;
        state.counters["worst_rt_fraction"] = seconds.back() / budget;
        state.counters["first_rt_fraction"] = first / budget;
        state.counters["cpu_ms_per_s"] = 1000.0 * mean / budget;
        state.counters["goal"] = goal;

        const auto activity = orvanta::test::AllocationTracker::activity();
        state.counters["allocations"] = static_cast<double> (activity.allocations + activity.reallocations);
        state.counters["frees"] = static_cast<double> (activity.frees);
        state.counters["lock_waits"] = static_cast<double> (activity.lockWaits);
    }

private:
    std::vector<double> seconds;
};

void retriggeredKit (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto effects = state.range (1) != 0;
    // Bars of 16 sixteenths; the pattern plays the first of every `barsPerRound` bars.
    const auto barsPerRound = static_cast<int> (state.range (2));

    PreparedKit kit (blockSize, effects);
    auto& synth = kit.synth;
    auto& buffer = kit.buffer;
    auto& midi = kit.midi;
    orvanta::bench::SixteenthPattern pattern (synth, sampleRate, 120.0);
    const auto samplesPerBar = static_cast<juce::int64> (sampleRate * 2.0);
    juce::int64 position = 0;

    const auto nextBlock = [&]
    {
        pattern.fillNextBlock (midi, blockSize);
        if ((position / samplesPerBar) % barsPerRound != 0)
            midi.clear();
        position += blockSize;
    };

    // Two seconds first, so that every voice, filter and reverb is busy when timing starts.
    const auto warmUpBlocks = static_cast<int> (2.0 * sampleRate) / blockSize;
    for (int i = 0; i < warmUpBlocks; ++i)
    {
        nextBlock();
        synth.processBlock (buffer, midi);
    }

    BlockTimes times;
    for (auto _ : state)
    {
        nextBlock();
        times.time (state, [&] { synth.processBlock (buffer, midi); });
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    times.report (state, budgetSeconds (blockSize, sampleRate), blockSize >= 512 ? 0.015 : 0.03);
}

// Arguments: block size, effects on, bars per round (1: every bar plays).
BENCHMARK (retriggeredKit)
    ->Name ("A_retriggered_kit_512")
    ->Args ({ 512, 1, 1 })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (retriggeredKit)
    ->Name ("A0_retriggered_kit_512_no_effects")
    ->Args ({ 512, 0, 1 })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (retriggeredKit)
    ->Name ("B_retriggered_kit_64")
    ->Args ({ 64, 1, 1 })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
// Eight bars (16 s of audio) per iteration count, so the timed span covers whole rounds.
BENCHMARK (retriggeredKit)
    ->Name ("E_sparse_one_bar_in_four_512")
    ->Args ({ 512, 1, 4 })
    ->Iterations (static_cast<int> (32 * 44100 / 512))
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (retriggeredKit)
    ->Name ("E_full_pattern_same_span_512")
    ->Args ({ 512, 1, 1 })
    ->Iterations (static_cast<int> (32 * 44100 / 512))
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

//==================================================================================================
// Every effect on, nothing playing. D2 first plays the pattern for four seconds and then lets
// twenty seconds of silence go by, time enough for every tail to die away.
void idleWithEffects (benchmark::State& state)
{
    constexpr int blockSize = 512;
    const auto playedBefore = state.range (0) != 0;

    PreparedKit kit (blockSize);
    auto& synth = kit.synth;
    orvanta::bench::SixteenthPattern pattern (synth, sampleRate, 120.0);

    if (playedBefore)
    {
        for (int i = 0; i < static_cast<int> (4.0 * sampleRate) / blockSize; ++i)
        {
            pattern.fillNextBlock (kit.midi, blockSize);
            synth.processBlock (kit.buffer, kit.midi);
        }
        for (int i = 0; i < static_cast<int> (20.0 * sampleRate) / blockSize; ++i)
        {
            kit.midi.clear();
            synth.processBlock (kit.buffer, kit.midi);
        }
    }

    BlockTimes times;
    for (auto _ : state)
    {
        kit.midi.clear();
        times.time (state, [&] { synth.processBlock (kit.buffer, kit.midi); });
        benchmark::DoNotOptimize (kit.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    times.report (state, budgetSeconds (blockSize, sampleRate), 0.0005);
}

BENCHMARK (idleWithEffects)
    ->Name ("D1_idle_all_effects_never_played_512")
    ->Arg (0)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (idleWithEffects)
    ->Name ("D2_idle_all_effects_after_playing_512")
    ->Arg (1)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

//==================================================================================================
void noteAfterPitchMove (benchmark::State& state)
{
    const auto movedOnMessageThread = state.range (0) != 0;
    constexpr int blockSize = 64;
    constexpr int crashTrack = 7;

    PreparedKit kit (blockSize);
    auto& synth = kit.synth;
    auto& buffer = kit.buffer;
    auto& midi = kit.midi;
    const auto note = synth.trackNote[crashTrack].load();

    BlockTimes times;
    int pitch = 0;

    for (auto _ : state)
    {
        // The pitch moves between blocks; only the next block is timed.
        pitch = pitch == 0 ? 1 : 0;
        if (movedOnMessageThread)
            orvanta::bench::setParameter (synth, "pitch8", static_cast<float> (pitch));
        else
            synth.pluginParameters.pit8.store (pitch);

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);

        times.time (state, [&] { synth.processBlock (buffer, midi); });

        // A 16th note of playing before the next change, the message thread looking in between.
        // The crash keeps ringing, so every timed block also releases the ringing voice and starts
        // the other one.
        midi.clear();
        for (int i = 0; i < 86; ++i)
            synth.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    times.report (state, budgetSeconds (blockSize, sampleRate), 0.2);
}

BENCHMARK (noteAfterPitchMove)
    ->Name ("C_note_after_pitch_move_64")
    ->Arg (1)
    ->Iterations (400)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (noteAfterPitchMove)
    ->Name ("C2_note_after_pitch_moved_elsewhere_64")
    ->Arg (0)
    ->Iterations (400)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
} // namespace
