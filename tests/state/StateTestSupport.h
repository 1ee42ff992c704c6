#pragma once

// Helpers for the state-document tests: building blocks from text or raw bytes, reading a
// processor's document, recording everything a refused block must leave alone, and rendering.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace orvanta::test
{
/** The block the processor writes. */
inline juce::MemoryBlock stateOf (MultiOutSynth& synth)
{
    juce::MemoryBlock block;
    synth.getStateInformation (block);
    return block;
}

inline void restore (MultiOutSynth& synth, const juce::MemoryBlock& block)
{
    synth.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline juce::MemoryBlock blockWithText (const juce::String& text) { return blockWithBytes (text.toStdString()); }

/** The XML text of a block: everything between the header and the final zero byte. */
inline juce::String textOf (const juce::MemoryBlock& block)
{
    if (block.getSize() < 9)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                   static_cast<int> (block.getSize() - 9));
}

/** One-line text with the XML declaration, as the writer formats a document. */
inline juce::String singleLineText (const juce::XmlElement& xml)
{
    return xml.toString (juce::XmlElement::TextFormat().singleLine());
}

/** The processor's current document, parsed. */
inline std::unique_ptr<juce::XmlElement> documentOf (MultiOutSynth& synth)
{
    return juce::parseXML (textOf (stateOf (synth)));
}

/** Names of an element's attributes, in order. */
inline std::vector<juce::String> attributeNames (const juce::XmlElement& xml)
{
    std::vector<juce::String> names;
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        names.push_back (xml.getAttributeName (i));
    return names;
}

/** The 26 track and kit attributes in the order the writer sets them. */
inline std::vector<juce::String> trackAndKitAttributeNames()
{
    std::vector<juce::String> names;
    for (int i = 0; i < 8; ++i)
        for (const char* prefix : { "inst", "note", "tec" })
            names.push_back (prefix + juce::String (i));
    names.push_back ("disKit");
    names.push_back ("reskit");
    return names;
}

/** Everything a refused block must leave exactly as it was, including the sounds that `kits`
    would rebuild (a reload replaces every sound object). */
struct Snapshot
{
    explicit Snapshot (MultiOutSynth& synth)
        : block (stateOf (synth))
        , currentKit (synth.currentKit)
        , savedKit (synth.savedKit)
        , kitTitle (synth.kitTitleLabel.getText())
        , machineName (synth.machineNameLabel.getText())
        , kitName (synth.kitNameLabel.getText())
    {
        for (size_t t = 0; t < 8; ++t)
        {
            sounds[t] = synth.trackSound[t].get();
            trackNotes[t] = synth.trackNote[t].load();
            trackNames[t] = synth.trackName[t];
            noteNames[t] = synth.noteName[t];
        }
    }

    void expectSame (MultiOutSynth& synth) const
    {
        EXPECT_EQ (stateOf (synth), block) << "the written document changed";
        EXPECT_EQ (synth.currentKit, currentKit);
        EXPECT_EQ (synth.savedKit, savedKit);
        EXPECT_EQ (synth.kitTitleLabel.getText(), kitTitle);
        EXPECT_EQ (synth.machineNameLabel.getText(), machineName);
        EXPECT_EQ (synth.kitNameLabel.getText(), kitName);

        for (size_t t = 0; t < 8; ++t)
        {
            EXPECT_EQ (synth.trackSound[t].get(), sounds[t]) << "track " << t + 1 << " was rebuilt";
            EXPECT_EQ (synth.trackNote[t].load(), trackNotes[t]) << "track " << t + 1;
            EXPECT_EQ (synth.trackName[t], trackNames[t]) << "track " << t + 1;
            EXPECT_EQ (synth.noteName[t], noteNames[t]) << "track " << t + 1;
        }
    }

    juce::MemoryBlock block;
    int currentKit, savedKit;
    juce::String kitTitle, machineName, kitName;
    std::array<const void*, 8> sounds {};
    std::array<int, 8> trackNotes {};
    std::array<juce::String, 8> trackNames, noteNames;
};

/** Does the sound installed on a track answer to exactly this note? */
inline bool trackPlaysOnlyNote (MultiOutSynth& synth, size_t track, int note)
{
    auto* sound = synth.trackSound[track].get();
    if (sound == nullptr)
        return false;
    for (int n = 0; n < 128; ++n)
        if (sound->appliesToNote (n) != (n == note))
            return false;
    return true;
}

struct RenderedBlock
{
    bool finite = true;   // every sample is a finite number
    bool audible = false; // some sample is not zero
};

/** Renders one block of 64 samples with a note-on for every track's note. */
inline RenderedBlock renderBlock (MultiOutSynth& synth)
{
    synth.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (size_t t = 0; t < 8; ++t)
        midi.addEvent (juce::MidiMessage::noteOn (1, synth.trackNote[t].load(), static_cast<juce::uint8> (100)), 0);
    synth.processBlock (buffer, midi);

    RenderedBlock result;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto sample = buffer.getSample (ch, i);
            result.finite = result.finite && std::isfinite (sample);
            result.audible = result.audible || sample != 0.0f;
        }
    return result;
}

/** Finite and audible. */
inline bool rendersFiniteSound (MultiOutSynth& synth)
{
    const auto block = renderBlock (synth);
    return block.finite && block.audible;
}
} // namespace orvanta::test
