// The audio thread plays notes on every track while the message thread loads kits, changes notes,
// moves parameters, saves and loads the state, queues pad notes and runs its timers. Under
// ThreadSanitizer this must report nothing; in every build the processor must end consistent.

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>

using namespace orvanta::test;

TEST (ThreadSafety, AudioAndMessageThreadsShareTheProcessor)
{
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    switchAllEffectsOn (synth);

    constexpr int blockSize = 128;
    constexpr int minimumBlocks = 3000;
    constexpr int minimumKitLoads = 15;
    constexpr int minimumOperations = 400;
    synth.prepareToPlay (44100.0, blockSize);

    std::atomic<bool> messageThreadDone { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> outputFinite { true };

    std::thread audioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            std::mt19937 random (1);
            const auto pick = [&] (int low, int high)
            { return std::uniform_int_distribution<int> (low, high) (random); };

            while (blocks < minimumBlocks || ! messageThreadDone)
            {
                midi.clear();
                for (auto& note : synth.trackNote)
                {
                    const auto n = note.load();
                    midi.addEvent (juce::MidiMessage::noteOn (1, n, static_cast<juce::uint8> (pick (1, 127))),
                                   pick (0, blockSize - 1));
                    if (pick (0, 2) == 0)
                        midi.addEvent (juce::MidiMessage::noteOff (1, n), pick (0, blockSize - 1));
                }
                synth.processBlock (buffer, midi);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (buffer.getSample (channel, i)))
                            outputFinite = false;
                ++blocks;
            }
        });

    MessageThreadActions actions (synth, 2, MessageThreadActions::Pads::yes);
    int operations = 0;

    while (actions.kitLoads() < minimumKitLoads || operations < minimumOperations || blocks < minimumBlocks)
    {
        ++operations;
        actions.doOne();

        // Whatever the audio thread is doing, each track's note and sound belong together.
        for (size_t t = 0; t < 8; ++t)
            ASSERT_TRUE (synth.trackSound[t]->appliesToNote (synth.trackNote[t].load())) << "track " << t + 1;
    }

    messageThreadDone = true;
    audioThread.join();

    EXPECT_TRUE (outputFinite.load());

    // Every track holds one sound, answering the track's note, built at the track's pitch (the
    // message thread catches up with the last pitch moves).
    const std::array<const std::atomic<int>*, 8> pitches {
        &synth.pluginParameters.pit1, &synth.pluginParameters.pit2, &synth.pluginParameters.pit3,
        &synth.pluginParameters.pit4, &synth.pluginParameters.pit5, &synth.pluginParameters.pit6,
        &synth.pluginParameters.pit7, &synth.pluginParameters.pit8,
    };
    EXPECT_TRUE (runMessageLoopUntil (
        [&]
        {
            for (size_t t = 0; t < 8; ++t)
                if (synth.builtPitch[t].load() != pitches[t]->load())
                    return false;
            return true;
        }));
    // The next block installs the last sounds built.
    runEmptyBlock (synth);

    for (size_t t = 0; t < 8; ++t)
    {
        SCOPED_TRACE ("track " + std::to_string (t + 1));
        ASSERT_EQ (synth.trackSynth[t].getNumSounds(), 1);
        EXPECT_EQ (synth.trackSynth[t].getSound (0).get(), synth.trackSound[t].get());
        EXPECT_TRUE (synth.trackSound[t]->appliesToNote (synth.trackNote[t].load()));
        EXPECT_EQ (synth.trackNote[t].load(), synth.assignedNote[t].load());
        EXPECT_EQ (synth.builtPitch[t].load(), pitches[t]->load());
    }
}
