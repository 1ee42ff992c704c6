// The audio callback never allocates, reallocates, frees or waits for a lock, whatever happens
// around it: notes on every track with voices stolen, every effect stage and parameter moving, pitch
// moves, kit reloads, key-map changes and state loads while the tracks sound, blocks of any length,
// and a host that hands over a fresh MIDI buffer in every block.

#include "AllocationTracker.h"
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

using namespace orvanta::test;

namespace
{
// Sanitizer builds run the sessions for what their checks find, without counting.
void expectNothingDone (const ThreadActivity& a)
{
    if (! AllocationTracker::isAvailable())
        return;

    EXPECT_EQ (a.allocations, 0u);
    EXPECT_EQ (a.reallocations, 0u);
    EXPECT_EQ (a.frees, 0u);
    EXPECT_EQ (a.lockWaits, 0u);
}

/** Random notes for one block: note-ons on every track at random places (the last three tracks in
    every block, so their voices are stolen), note-offs now and then, and a controller. */
class RandomNotes
{
public:
    explicit RandomNotes (unsigned seed)
        : random (seed)
    {
    }

    void fill (juce::MidiBuffer& midi, const MultiOutSynth& synth, int numSamples)
    {
        if (numSamples <= 0)
            return;

        for (size_t t = 0; t < 8; ++t)
        {
            const auto note = synth.trackNote[t].load();
            if (t >= 5 || pick (0, 3) == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (pick (1, 127))),
                               pick (0, numSamples - 1));
            if (pick (0, 4) == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), pick (0, numSamples - 1));
        }
        if (pick (0, 9) == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, pick (0, 127)), pick (0, numSamples - 1));
    }

    int pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }

private:
    std::mt19937 random;
};

class AudioThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        switchAllEffectsOn (synth);
        setParameter (synth, "reverb", 0.3f);
        synth.prepareToPlay (44100.0, preparedBlockSize);
    }

    static constexpr int preparedBlockSize = 256;
    ScopedTemporaryHome home;
    MultiOutSynth synth;
};
} // namespace

// Blocks of many lengths, each with a MIDI buffer the host made for it, and the message thread
// acting between the blocks: every interleaving of a sound change with the notes that follow it.
TEST_F (AudioThread, NeitherAllocatesNorFreesNorWaitsInALongSessionBesideTheMessageThread)
{
    RandomNotes notes (7);
    MessageThreadActions actions (synth, 11, MessageThreadActions::Pads::no);
    static constexpr int lengths[] { 256, 256, 64, 1, 0, 255, 257, 513, 1024, 4096, 100 };
    juce::AudioBuffer<float> buffer (2, 4096);

    AllocationTracker::start();
    AllocationTracker::stop();

    for (int block = 0; block < 3000; ++block)
    {
        const auto length = lengths[static_cast<size_t> (notes.pick (0, std::size (lengths) - 1))];
        buffer.setSize (2, length, false, false, true);

        juce::MidiBuffer hostMidi; // fresh, no storage reserved: as a host that builds one per block
        notes.fill (hostMidi, synth, length);

        {
            ScopedTrackingResumed tracking;
            synth.processBlock (buffer, hostMidi);
        }

        if (block % 3 == 0)
            actions.doOne();
    }

    expectNothingDone (AllocationTracker::activity());
}

// The same on two threads at once: the audio thread renders without pause while the message thread
// builds, replaces and releases sounds and loads states.
TEST_F (AudioThread, NeitherAllocatesNorFreesNorWaitsWhileTheMessageThreadWorks)
{
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    ThreadActivity audioActivity;

    std::thread audio (
        [&]
        {
            RandomNotes notes (3);
            juce::AudioBuffer<float> buffer (2, 1024);
            juce::MidiBuffer hostMidi;
            hostMidi.ensureSize (4096);

            AllocationTracker::start();
            AllocationTracker::stop();

            while (! stop || blocks < 2000)
            {
                const auto length = notes.pick (0, 3) == 0 ? 1024 : 128;
                buffer.setSize (2, length, false, false, true);
                hostMidi.clear();
                notes.fill (hostMidi, synth, length);
                {
                    ScopedTrackingResumed tracking;
                    synth.processBlock (buffer, hostMidi);
                }
                ++blocks;
            }

            audioActivity = AllocationTracker::activity();
        });

    MessageThreadActions actions (synth, 5, MessageThreadActions::Pads::no);
    for (int i = 0; i < 400 || blocks < 2000; ++i)
        actions.doOne();

    stop = true;
    audio.join();

    expectNothingDone (audioActivity);
}

// The replaced sounds are let go on the message thread once their voices have ended.
TEST_F (AudioThread, ReplacedSoundsAreReleasedOnTheMessageThreadOnceTheirVoicesEnd)
{
    juce::AudioBuffer<float> buffer (2, preparedBlockSize);
    juce::MidiBuffer midi;

    // The crash rings for three seconds; its sound is replaced while it plays.
    midi.addEvent (juce::MidiMessage::noteOn (1, synth.trackNote[7].load(), static_cast<juce::uint8> (100)), 0);
    synth.processBlock (buffer, midi);
    const void* replaced = synth.trackSound[7].get();
    setParameter (synth, "pitch8", 3.0f);
    ASSERT_NE (synth.trackSound[7].get(), replaced);

    AllocationTracker::start();
    AllocationTracker::stop();

    // The next block installs the new sound; the voice goes on with the old one to its end
    // (130000 frames and the release: 3.5 s in all), and the audio thread frees nothing.
    for (int block = 0; block < 3 * 44100 * 7 / 6 / preparedBlockSize; ++block)
    {
        midi.clear();
        ScopedTrackingResumed tracking;
        synth.processBlock (buffer, midi);
    }
    expectNothingDone (AllocationTracker::activity());

    if (! AllocationTracker::isAvailable())
        return;

    // The message thread's upkeep then frees it.
    const auto released = [&]
    {
        const auto addresses = AllocationTracker::releasedAddresses();
        return std::find (addresses.begin(), addresses.end(), replaced) != addresses.end();
    };
    AllocationTracker::start();
    EXPECT_TRUE (runMessageLoopUntil (released));
    AllocationTracker::stop();
}
