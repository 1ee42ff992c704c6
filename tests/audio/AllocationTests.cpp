// The audio callback never allocates, reallocates, frees or waits for a lock, whatever happens
// around it: notes on every track with voices stolen, every effect stage and parameter moving, pitch
// moves, kit reloads, key-map changes and state loads while the tracks sound, blocks of any length,
// a host that hands over a fresh MIDI buffer in every block, and one that hands over more events than
// the processor keeps room for.

#include "AllocationTracker.h"
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <random>
#include <thread>
#include <utility>
#include <vector>

using namespace orvanta::test;

namespace
{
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

// A host block with more MIDI than the processor keeps room for: the first events play, the rest
// are dropped, the pads' notes queued for the block still arrive, and the audio thread neither
// allocates nor reallocates nor frees.
TEST_F (AudioThread, KeepsTheFirstEventsOfAFloodedBlockWithoutAllocating)
{
    constexpr int blockSize = 512;
    constexpr int numHostEvents = 6000;
    synth.prepareToPlay (44100.0, blockSize);

    // Recording voices on track 1 (note 36, direct), track 2 (note 38, effect track) and track 3
    // (note 40), with room for every event they could log, so that logging allocates nothing.
    std::array<std::vector<VoiceEvent>, 3> logs;
    for (size_t t = 0; t < logs.size(); ++t)
    {
        logs[t].reserve (2 * numHostEvents);
        recordTrack (synth, static_cast<int> (t), logs[t]);
    }

    // Note-ons for tracks 1 and 3 first, then controllers whose number and value tell their place
    // in the block, then a note-on for track 1 at the end, which must be among the dropped ones.
    const auto controllerOf = [] (int index) { return std::pair { 1 + (index / 128) % 32, index % 128 }; };
    juce::MidiBuffer hostMidi;
    hostMidi.addEvent (juce::MidiMessage::noteOn (1, 36, static_cast<juce::uint8> (100)), 0);
    hostMidi.addEvent (juce::MidiMessage::noteOn (1, 40, static_cast<juce::uint8> (100)), 0);
    const auto numControllers = numHostEvents - 3;
    for (int i = 0; i < numControllers; ++i)
    {
        const auto [number, value] = controllerOf (i);
        hostMidi.addEvent (juce::MidiMessage::controllerEvent (1, number, value),
                           1 + i * (blockSize - 2) / numControllers);
    }
    hostMidi.addEvent (juce::MidiMessage::noteOn (1, 36, static_cast<juce::uint8> (127)), blockSize - 1);
    ASSERT_EQ (hostMidi.getNumEvents(), numHostEvents);

    // A pad of track 2, queued on the message thread for this block.
    synth.keyboardState.noteOn (1, 38, 0.2f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    {
        ScopedAllocationTracking tracking;
        synth.processBlock (buffer, hostMidi);
    }
    expectNothingDone (AllocationTracker::activity());
    EXPECT_TRUE (allFinite (buffer));

    const auto eventsOf = [] (const std::vector<VoiceEvent>& log, VoiceEvent::Kind kind)
    {
        std::vector<VoiceEvent> found;
        std::copy_if (log.begin(), log.end(), std::back_inserter (found),
                      [kind] (const VoiceEvent& e) { return e.kind == kind; });
        return found;
    };

    // The first note-ons play, the last one is dropped: track 1 starts once, with velocity 80.
    const auto kickStarts = eventsOf (logs[0], VoiceEvent::Kind::start);
    ASSERT_EQ (kickStarts.size(), 1u);
    EXPECT_EQ (kickStarts[0].note, 36);
    EXPECT_EQ (kickStarts[0].value, 80);
    const auto tomStarts = eventsOf (logs[2], VoiceEvent::Kind::start);
    ASSERT_EQ (tomStarts.size(), 1u);
    EXPECT_EQ (tomStarts[0].note, 40);

    // The pad's note arrives after all the host's events: 0.2 is velocity 25, 20 at volume 0.8.
    const auto padStarts = eventsOf (logs[1], VoiceEvent::Kind::start);
    ASSERT_EQ (padStarts.size(), 1u);
    EXPECT_EQ (padStarts[0].note, 38);
    EXPECT_EQ (padStarts[0].value, 20);

    // The controllers that reached the sounding voice are the first ones of the block, in order;
    // most of them get through, the last ones do not.
    const auto controllers = eventsOf (logs[0], VoiceEvent::Kind::controller);
    EXPECT_GT (controllers.size(), static_cast<size_t> (numControllers / 2));
    EXPECT_LT (controllers.size(), static_cast<size_t> (numControllers));
    for (size_t i = 0; i < controllers.size(); ++i)
    {
        const auto [number, value] = controllerOf (static_cast<int> (i));
        ASSERT_EQ (controllers[i].number, number) << "controller " << i;
        ASSERT_EQ (controllers[i].value, value) << "controller " << i;
    }
    EXPECT_EQ (eventsOf (logs[2], VoiceEvent::Kind::controller).size(), controllers.size());
}
