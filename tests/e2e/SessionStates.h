#pragma once

// Processor states for the end-to-end tests: blocks as the processor writes them after a user
// changed the master level, a pitch and a track's note, and the check that a block holds them.

#include "ShellSession.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace orvanta::e2e
{
struct Setup
{
    float level;
    int pitchTrack;
    float pitch;
    int noteTrack;
    int note;
    const char* noteName;
};

inline const Setup changedSetup { 1.2f, 2, 3.0f, 3, 50, "D2" };
inline const Setup otherSetup { 0.3f, 5, -2.0f, 1, 60, "C3" };

/** The block a processor writes after the user changed master volume, a pitch and a note. */
inline juce::MemoryBlock stateWith (const Setup& setup)
{
    MultiOutSynth synth;
    auto& level = test::parameter (synth, "level");
    level.setValueNotifyingHost (level.convertTo0to1 (setup.level));
    auto& pitch = test::parameter (synth, "pitch" + juce::String (setup.pitchTrack));
    pitch.setValueNotifyingHost (pitch.convertTo0to1 (setup.pitch));
    synth.keyMapTrack = setup.noteTrack;
    synth.chosenNote = setup.note;
    synth.changenote();

    juce::MemoryBlock block;
    synth.getStateInformation (block);
    return block;
}

/** The block a freshly constructed processor writes. */
inline juce::MemoryBlock freshState()
{
    MultiOutSynth synth;
    juce::MemoryBlock block;
    synth.getStateInformation (block);
    return block;
}

/** Reads a block into a fresh processor and checks what the setup changed. */
inline void expectSetup (const juce::MemoryBlock& block, const Setup& setup)
{
    MultiOutSynth synth;
    synth.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_FLOAT_EQ (test::valueOf (synth, "level"), setup.level);
    EXPECT_EQ (test::valueOf (synth, "pitch" + juce::String (setup.pitchTrack)), setup.pitch);
    const auto t = static_cast<size_t> (setup.noteTrack - 1);
    EXPECT_EQ (synth.assignedNote[t].load(), setup.note);
    EXPECT_EQ (synth.noteName[t], setup.noteName);
    EXPECT_EQ (synth.currentKit, 2);
}

/** Writes a block to a file, as "Save current state..." would. */
inline juce::File writeStateFile (const juce::File& file, const juce::MemoryBlock& block)
{
    if (! file.replaceWithData (block.getData(), block.getSize()))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    return file;
}

struct ChangedSetUp
{
    juce::MemoryBlock state;
    juce::File stateFile;
};

/** Before a start: the shell's settings hold a fresh processor's state, and a state file in the
    session's folder holds the changed set-up, for the test to load as a user would. */
inline ChangedSetUp prepareChangedSetUp (const ShellSession& session)
{
    session.writeSettingsWithState (freshState());
    const auto changed = stateWith (changedSetup);
    return { changed, writeStateFile (session.folder().getChildFile ("changed.state"), changed) };
}
} // namespace orvanta::e2e
