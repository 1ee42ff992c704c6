#pragma once

#include "MultiOutSynth.h"
#include "ParameterDriving.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

namespace orvanta::bench
{
using orvanta::test::setParameter;
using orvanta::test::switchAllEffectsOn;

/** One block length's real-time budget in seconds. */
inline double budgetSeconds (int blockSize, double sampleRate) { return blockSize / sampleRate; }

/** Bytes the C allocator has handed out and not taken back (small blocks and mapped ones). */
std::size_t heapInUse();

/** Resident set size of the process in bytes, once the allocator has returned its free pages. */
std::size_t residentBytes();

/** A drum-machine pattern: every track's note on each 16th note (velocity 100) and its note-off a
    32nd later, at a given tempo, cut into blocks. */
class SixteenthPattern
{
public:
    SixteenthPattern (const MultiOutSynth& synth, double sampleRate, double beatsPerMinute);

    /** Writes the events that fall into the next block of `numSamples` into `midi` (cleared
        first) and advances the pattern's clock. */
    void fillNextBlock (juce::MidiBuffer& midi, int numSamples);

private:
    juce::int64 onTime (juce::int64 step) const;
    juce::int64 offTime (juce::int64 step) const;

    std::array<int, MultiOutSynth::numTracks> notes {};
    double samplesPerStep;
    juce::int64 nextOnStep = 0, nextOffStep = 0;
    juce::int64 blockStart = 0;
};
} // namespace orvanta::bench
