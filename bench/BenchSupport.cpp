// Helpers shared by the benchmarks: parameter changes, the drum pattern and memory probes.

#include "BenchSupport.h"

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace orvanta::bench
{
std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::size_t residentBytes()
{
    // Free pages the allocator still holds count as resident until it hands them back.
    malloc_trim (0);

    long pages = 0, resident = 0;
    if (auto* file = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (file);
    }
    return static_cast<std::size_t> (resident) * static_cast<std::size_t> (sysconf (_SC_PAGESIZE));
}

//==================================================================================================
SixteenthPattern::SixteenthPattern (const MultiOutSynth& synth, double sampleRate, double beatsPerMinute)
    : samplesPerStep (sampleRate * 60.0 / beatsPerMinute / 4.0)
{
    for (size_t t = 0; t < notes.size(); ++t)
        notes[t] = synth.trackNote[t].load();
}

juce::int64 SixteenthPattern::onTime (juce::int64 step) const
{
    return static_cast<juce::int64> (std::floor (static_cast<double> (step) * samplesPerStep));
}

juce::int64 SixteenthPattern::offTime (juce::int64 step) const
{
    return static_cast<juce::int64> (std::floor ((static_cast<double> (step) + 0.5) * samplesPerStep));
}

void SixteenthPattern::fillNextBlock (juce::MidiBuffer& midi, int numSamples)
{
    midi.clear();
    const auto blockEnd = blockStart + numSamples;

    // Note-offs first: at a shared position the previous step's note-off precedes the next note-on.
    for (; offTime (nextOffStep) < blockEnd; ++nextOffStep)
        for (auto note : notes)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), static_cast<int> (offTime (nextOffStep) - blockStart));

    for (; onTime (nextOnStep) < blockEnd; ++nextOnStep)
        for (auto note : notes)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)),
                           static_cast<int> (onTime (nextOnStep) - blockStart));

    blockStart = blockEnd;
}
} // namespace orvanta::bench
