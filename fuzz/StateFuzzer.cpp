// libFuzzer target for the state document: any bytes go to setStateInformation, then the
// processor writes its state and renders one block.
//
// Besides the sanitizers' findings, the target stops on a broken promise of the reader:
//   - the written block has the written layout, and reading it back and writing again gives
//     the very same block (what the program writes, it restores identically);
//   - every parameter mirror is finite and inside its parameter's range, every note is a MIDI note;
//   - the rendered block holds only finite samples.
//
// One processor serves every input (constructing one costs more than most inputs): before each
// input it is brought back to the state of a fresh processor, so each input meets the same state.

#include "MultiOutSynth.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state_fuzzer: %s\n", what);
    std::abort();
}

void check (bool condition, const char* what)
{
    if (! condition)
        fail (what);
}

juce::JUCEApplicationBase* noApplicationObject() { return nullptr; }

juce::MemoryBlock stateOf (MultiOutSynth& synth)
{
    juce::MemoryBlock block;
    synth.getStateInformation (block);
    return block;
}

void restore (MultiOutSynth& synth, const juce::MemoryBlock& block)
{
    synth.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

bool within (float value, float low, float high) { return std::isfinite (value) && value >= low && value <= high; }

class Harness
{
public:
    Harness()
    {
        synth.prepareToPlay (sampleRate, blockSize);
        freshState = stateOf (synth);
        restore (synth, freshState);
        check (stateOf (synth) == freshState, "a fresh block does not restore identically");
    }

    void run (const std::uint8_t* data, size_t size)
    {
        synth.setStateInformation (data, static_cast<int> (size));

        const auto written = stateOf (synth);
        checkLayout (written);
        checkMirrorsAndNotes();
        render();

        // The document holds every field a block can change; when it is the fresh one, so is the
        // processor (a reload of kit 2 rebuilds the same sounds), and the fresh block is known to
        // restore identically.
        if (written != freshState)
        {
            restore (synth, written);
            check (stateOf (synth) == written, "a written block does not restore identically");
            restore (synth, freshState);
        }

        silence();
    }

private:
    static void checkLayout (const juce::MemoryBlock& block)
    {
        const auto* bytes = static_cast<const char*> (block.getData());
        check (block.getSize() > 9, "written block too short");
        check (juce::ByteOrder::littleEndianInt (bytes) == 0x21324356, "written magic number");
        check (juce::ByteOrder::littleEndianInt (bytes + 4) == block.getSize() - 9, "written length field");
        check (bytes[block.getSize() - 1] == 0, "written block does not end with a zero byte");
    }

    void checkMirrorsAndNotes() const
    {
        const auto& p = synth.pluginParameters;
        check (within (p.level, 0.0f, 1.5f), "level mirror");
        check (within (p.high, 50.0f, 22000.0f), "high-pass cutoff mirror");
        check (within (p.notch, 10.0f, 10000.0f), "low-pass cutoff mirror");
        check (within (p.rev, 0.0f, 0.3f), "reverb amount mirror");

        for (const auto* volume : { &p.vol1, &p.vol2, &p.vol3, &p.vol4, &p.vol5, &p.vol6, &p.vol7, &p.vol8 })
            check (within (*volume, 0.0f, 1.0f), "volume mirror");

        for (const auto* pitch : { &p.pit1, &p.pit2, &p.pit3, &p.pit4, &p.pit5, &p.pit6, &p.pit7, &p.pit8 })
            check (*pitch >= -6 && *pitch <= 6, "pitch mirror");

        for (size_t t = 0; t < MultiOutSynth::numTracks; ++t)
        {
            check (synth.assignedNote[t] >= 0 && synth.assignedNote[t] <= 127, "assigned note");
            check (synth.trackNote[t] >= 0 && synth.trackNote[t] <= 127, "track note");
        }
    }

    // One block with a note-on for every track's note, so that every track and every switched-on
    // effect stage runs.
    void render()
    {
        buffer.clear();
        midi.clear();

        for (size_t t = 0; t < MultiOutSynth::numTracks; ++t)
            midi.addEvent (juce::MidiMessage::noteOn (1, synth.trackNote[t].load(), static_cast<juce::uint8> (100)), 0);

        synth.processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                check (std::isfinite (buffer.getSample (ch, i)), "rendered sample not finite");
    }

    void silence()
    {
        for (auto& trackSynth : synth.trackSynth)
            trackSynth.allNotesOff (0, false);

        for (size_t e = 0; e < MultiOutSynth::numEffectTracks; ++e)
        {
            synth.hpfLeft[e].reset();
            synth.hpfRight[e].reset();
            synth.lpfLeft[e].reset();
            synth.lpfRight[e].reset();
            synth.fxReverb[e].reset();
        }
    }

    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 64;

    MultiOutSynth synth;
    juce::MemoryBlock freshState;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

juce::ScopedJuceInitialiser_GUI* juceInitialiser = nullptr;
Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // A JUCE application context as in the real program; the processor's settings file goes to
    // the HOME that the test run provides. Both live until the process ends: destroyed as
    // statics they would outlive JUCE's own shutdown list.
    juce::JUCEApplicationBase::createInstance = &noApplicationObject;
    juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    harness = new Harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return -1;

    harness->run (data, size);
    return 0;
}
