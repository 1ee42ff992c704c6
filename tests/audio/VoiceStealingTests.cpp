// The tracks' synthesisers steal voices exactly as JUCE's own synthesiser does.

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace
{
struct AnyNoteSound : juce::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// Plays any sound silently; a note released with a tail keeps its voice for two more blocks, so
// that voices in their release are candidates too.
struct TailingVoice : juce::SynthesiserVoice
{
    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int, float, juce::SynthesiserSound*, int) override { tailBlocks = -1; }
    void stopNote (float, bool allowTailOff) override
    {
        if (allowTailOff)
            tailBlocks = 2;
        else
            clearCurrentNote();
    }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override
    {
        if (tailBlocks > 0 && --tailBlocks == 0)
            clearCurrentNote();
    }

    int tailBlocks = -1;
};

void giveVoices (juce::Synthesiser& synth, int numVoices)
{
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new TailingVoice());
    synth.addSound (new AnyNoteSound());
    synth.setCurrentPlaybackSampleRate (44100.0);
}

using VoiceState = std::tuple<int, bool, bool>; // note, key down, held by the sustain pedal

std::vector<VoiceState> voiceStates (const juce::Synthesiser& synth)
{
    std::vector<VoiceState> states;
    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        const auto* voice = synth.getVoice (i);
        states.emplace_back (voice->getCurrentlyPlayingNote(), voice->isKeyDown(), voice->isSustainPedalDown());
    }
    return states;
}

bool allVoicesBusy (const juce::Synthesiser& synth)
{
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (! synth.getVoice (i)->isVoiceActive())
            return false;
    return true;
}
} // namespace

class VoiceStealing : public ::testing::TestWithParam<int>
{
};

TEST_P (VoiceStealing, ChoosesTheVoiceJucesSynthesiserChooses)
{
    const auto numVoices = GetParam();
    juce::Synthesiser reference;
    MultiOutSynth::TrackSynthesiser ours;
    giveVoices (reference, numVoices);
    giveVoices (ours, numVoices);

    std::mt19937 random (static_cast<unsigned> (numVoices));
    const auto pick = [&] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };

    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    int steals = 0;

    for (int step = 0; step < 4000; ++step)
    {
        midi.clear();
        const auto kind = pick (0, 19);
        const auto note = pick (60, 67);

        if (kind < 11)
        {
            steals += allVoicesBusy (reference) ? 1 : 0;
            midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (pick (1, 127))), 0);
        }
        else if (kind < 18)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        else
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, pick (0, 1) * 127), 0);

        reference.renderNextBlock (buffer, midi, 0, 16);
        ours.renderNextBlock (buffer, midi, 0, 16);

        ASSERT_EQ (voiceStates (ours), voiceStates (reference)) << "step " << step;
    }

    EXPECT_GT (steals, 200) << "the sequence must make the synthesisers steal";
}

// A single voice is the one case in which the lowest held note is taken: a second voice would be
// released, or hold a note of its own, and go first.
INSTANTIATE_TEST_SUITE_P (VoiceCounts, VoiceStealing, ::testing::Values (1, 2, 3, 5));
