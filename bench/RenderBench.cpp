// Figures A, B and C: the audio callback's cost as a fraction of its block's real-time budget.
//
//   A  all eight tracks retriggered on every 16th note at 120 BPM, every effect switch and every
//      effect stage on, 44.1 kHz, 512-sample blocks (goal: at most 0.015 of the budget);
//   B  the same with 64-sample blocks (goal: at most 0.03);
//   C  the worst single block: a note-on for track 8 right after its pitch changed, so the block
//      rebuilds the 130000-frame crash, at 64-sample blocks (goal: the whole block within its
//      budget, 1.45 ms, i.e. a fraction below 1);
//   C2 the same note-on block when the message thread has had its turn between the pitch change
//      and the note (the usual case: it rebuilds a changed track within about 10 ms).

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
    explicit PreparedKit (int blockSize)
        : buffer (2, blockSize)
    {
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
    BlockTimes() { seconds.reserve (1 << 20); }

    template <typename Work> void time (benchmark::State& state, Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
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
        state.counters["goal"] = goal;
    }

private:
    std::vector<double> seconds;
};

void retriggeredKit (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));

    PreparedKit kit (blockSize);
    auto& synth = kit.synth;
    auto& buffer = kit.buffer;
    auto& midi = kit.midi;
    orvanta::bench::SixteenthPattern pattern (synth, sampleRate, 120.0);

    // One bar first, so that every voice, filter and reverb is busy when timing starts.
    const auto warmUpBlocks = static_cast<int> (2.0 * sampleRate) / blockSize;
    for (int i = 0; i < warmUpBlocks; ++i)
    {
        pattern.fillNextBlock (midi, blockSize);
        synth.processBlock (buffer, midi);
    }

    BlockTimes times;
    for (auto _ : state)
    {
        pattern.fillNextBlock (midi, blockSize);
        times.time (state, [&] { synth.processBlock (buffer, midi); });
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    times.report (state, budgetSeconds (blockSize, sampleRate), blockSize >= 512 ? 0.015 : 0.03);
}

BENCHMARK (retriggeredKit)->Name ("A_retriggered_kit_512")->Arg (512)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (retriggeredKit)->Name ("B_retriggered_kit_64")->Arg (64)->UseManualTime()->Unit (benchmark::kMicrosecond);

//==================================================================================================
void pitchChangeRebuild (benchmark::State& state)
{
    const auto messageThreadRunsFirst = state.range (0) != 0;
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
        // The knob moves between blocks (message thread); only the next block is timed.
        pitch = pitch == 0 ? 1 : 0;
        orvanta::bench::setParameter (synth, "pitch8", static_cast<float> (pitch));
        if (messageThreadRunsFirst)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);

        times.time (state, [&] { synth.processBlock (buffer, midi); });

        // A 16th note of playing before the next change. The crash keeps ringing, so every timed
        // block also releases the ringing voice and starts the other one.
        midi.clear();
        for (int i = 0; i < 86; ++i)
            synth.processBlock (buffer, midi);
    }

    times.report (state, budgetSeconds (blockSize, sampleRate), 1.0);
}

BENCHMARK (pitchChangeRebuild)
    ->Name ("C_pitch_change_rebuild_64")
    ->Arg (0)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (pitchChangeRebuild)
    ->Name ("C2_pitch_change_prepared_64")
    ->Arg (1)
    ->Iterations (200)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
} // namespace
