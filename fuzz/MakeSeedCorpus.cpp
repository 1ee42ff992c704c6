// Writes the state fuzz target's seed corpus: blocks saved by real processors in typical set-ups.
//   state_fuzz_seeds <folder>

#include "MultiOutSynth.h"

#include <cstdio>

namespace
{
juce::JUCEApplicationBase* noApplicationObject() { return nullptr; }

juce::MemoryBlock stateOf (MultiOutSynth& synth)
{
    juce::MemoryBlock block;
    synth.getStateInformation (block);
    return block;
}

void setValue (MultiOutSynth& synth, const char* id, float value)
{
    auto* parameter = synth.treeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                   static_cast<int> (block.getSize() - 9));
}

/** A block in the written layout around an edited document text. */
juce::MemoryBlock blockOf (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

void write (const juce::File& folder, const char* name, const juce::MemoryBlock& block)
{
    const auto file = folder.getChildFile (name);
    if (! file.replaceWithData (block.getData(), block.getSize()))
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }

    juce::JUCEApplicationBase::createInstance = &noApplicationObject;
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    // A fresh processor.
    MultiOutSynth synth;
    const auto fresh = stateOf (synth);
    write (folder, "fresh", fresh);

    // Mix, effects, pitches and two key-map changes.
    setValue (synth, "level", 1.2f);
    setValue (synth, "pitch2", 3.0f);
    setValue (synth, "pitch8", -6.0f);
    setValue (synth, "high", 480.0f);
    setValue (synth, "notch", 3100.0f);
    setValue (synth, "reverb", 0.27f);
    for (const auto* id : { "ef3", "ef4", "ef5", "ef6", "hpf", "lpf", "rev" })
        setValue (synth, id, 1.0f);
    setValue (synth, "vol5", 0.31f);
    synth.keyMapTrack = 3;
    synth.chosenNote = 50;
    synth.changenote();
    synth.keyMapTrack = 8;
    synth.chosenNote = 83;
    synth.changenote();
    const auto changed = stateOf (synth);
    write (folder, "changed", changed);

    // Another kit id: the restored names and title stay (kits without content load nothing).
    const auto otherKit = blockOf (textOf (changed).replace ("reskit=\"2\"", "reskit=\"35\""));
    synth.setStateInformation (otherKit.getData(), static_cast<int> (otherKit.getSize()));
    write (folder, "kit35", stateOf (synth));

    // A document written after restoring one with extra attributes and children.
    {
        MultiOutSynth other;
        const auto extended =
            blockOf (textOf (fresh)
                         .replace ("<OrvantaTrial ", "<OrvantaTrial mode=\"x\" ")
                         .replace ("</OrvantaTrial>", "<Extra name=\"a\"><Inner/></Extra></OrvantaTrial>"));
        other.setStateInformation (extended.getData(), static_cast<int> (extended.getSize()));
        write (folder, "extras", stateOf (other));
    }

    // Another root tag, and the same tag in other letters.
    write (folder, "other-tag", blockOf (textOf (changed).replace ("OrvantaTrial", "OtherSynth")));
    write (folder, "letter-case", blockOf (textOf (changed).replace ("OrvantaTrial", "ORVANTATRIAL")));
    return 0;
}
