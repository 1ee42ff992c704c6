// A block that does not rebuild a sound allocates nothing on the audio thread.

#include "AllocationTracker.h"
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace orvanta::test;

namespace
{
class AllocationFreeBlocks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! AllocationTracker::isAvailable())
            GTEST_SKIP() << "allocation counting is not available in sanitizer builds";

        switchAllEffectsOn (synth);
        synth.prepareToPlay (44100.0, blockSize);
        midi.ensureSize (4096);
    }

    /** Runs one block with the tracker armed only around processBlock; returns its count. */
    std::size_t allocationsOfOneBlock()
    {
        ScopedAllocationTracking tracking;
        synth.processBlock (buffer, midi);
        return AllocationTracker::allocationCount();
    }

    /** Note-ons and note-offs on every track at random places, some tracks retriggered in every
        block (so voices are stolen), and now and then a controller and the keyboard's notes. */
    void fillRandomBlock()
    {
        midi.clear();
        for (size_t t = 0; t < 8; ++t)
        {
            const auto note = synth.trackNote[t].load();
            if (t >= 5 || pick (0, 3) == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (pick (1, 127))),
                               pick (0, blockSize - 1));
            if (pick (0, 4) == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), pick (0, blockSize - 1));
        }
        if (pick (0, 9) == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, pick (0, 127)), pick (0, blockSize - 1));
    }

    int pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }

    static constexpr int blockSize = 256;
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    std::mt19937 random { 7 };
};
} // namespace

TEST_F (AllocationFreeBlocks, WithNotesEveryEffectStageAndParameterMoves)
{
    for (int block = 0; block < 40; ++block)
    {
        fillRandomBlock();
        synth.processBlock (buffer, midi);
    }

    std::size_t allocations = 0;
    for (int block = 0; block < 600; ++block)
    {
        // Between blocks the message thread moves everything but the pitches.
        switch (block % 6)
        {
            case 0:
                setParameter (synth, "vol" + juce::String (pick (1, 8)), static_cast<float> (pick (0, 100)) / 100.0f);
                break;
            case 1: setParameter (synth, "high", static_cast<float> (pick (50, 20000))); break;
            case 2: setParameter (synth, "notch", static_cast<float> (pick (10, 10000))); break;
            case 3: setParameter (synth, "reverb", static_cast<float> (pick (0, 30)) / 100.0f); break;
            case 4: setParameter (synth, "level", static_cast<float> (pick (0, 150)) / 100.0f); break;
            default:
                setParameter (synth, juce::StringArray { "ef3", "ef4", "ef5", "ef6", "hpf", "lpf", "rev" }[pick (0, 6)],
                              static_cast<float> (pick (0, 1)));
                break;
        }
        if (block % 50 == 0)
            synth.keyboardState.noteOn (1, 40, 0.2f);
        if (block % 50 == 25)
            synth.keyboardState.noteOff (1, 40, 0.0f);

        fillRandomBlock();
        allocations += allocationsOfOneBlock();
    }

    EXPECT_EQ (allocations, 0u);
}

// The message thread rebuilds a moved track soon after the move; the block with the note then
// has nothing left to allocate. When the note comes first, that block does the rebuild itself.
TEST_F (AllocationFreeBlocks, ANoteAfterAPitchMoveTheMessageThreadHasBuiltAllocatesNothing)
{
    for (int block = 0; block < 20; ++block)
    {
        fillRandomBlock();
        synth.processBlock (buffer, midi);
    }
    const auto crash = synth.trackNote[7].load();

    setParameter (synth, "pitch8", 2.0f);
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, crash, static_cast<juce::uint8> (100)), 10);
    EXPECT_GT (allocationsOfOneBlock(), 0u) << "the block rebuilt the crash";
    ASSERT_EQ (synth.builtPitch[7].load(), 2);

    setParameter (synth, "pitch8", -2.0f);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return synth.builtPitch[7].load() == -2; }));

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, crash, static_cast<juce::uint8> (100)), 10);
    EXPECT_EQ (allocationsOfOneBlock(), 0u);
}
