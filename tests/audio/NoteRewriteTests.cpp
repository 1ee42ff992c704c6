// What the track synthesisers receive: note-ons scaled by the volumes of the tracks they address
// (chained when tracks share a note), every other event unchanged at its position, and the
// on-screen keyboard's notes merged into the block.

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <utility>

using namespace orvanta::test;
using Kind = VoiceEvent::Kind;

namespace
{
std::vector<VoiceEvent> startsIn (const std::vector<VoiceEvent>& log)
{
    std::vector<VoiceEvent> starts;
    std::copy_if (log.begin(), log.end(), std::back_inserter (starts),
                  [] (const VoiceEvent& e) { return e.kind == Kind::start; });
    return starts;
}

// The rewrite reads the volume mirrors, which the editor's faders also write directly; the tests
// set them to exact values (the parameters deliver the same values, see the last test).
class NoteRewrite : public ::testing::Test
{
protected:
    NoteRewrite()
    {
        for (int track = 1; track <= 8; ++track)
            setVolume (track, 0.8f);
    }

    void giveTrackThreeTheKickNote()
    {
        synth.keyMapTrack = 3;
        synth.chosenNote = 36;
        synth.changenote();
        ASSERT_EQ (synth.trackNote[2].load(), 36);
    }

    void setVolume (int track, float volume)
    {
        synth.pluginParameters.volumeMirror (static_cast<size_t> (track - 1)).store (volume);
    }

    ScopedTemporaryHome home;
    MultiOutSynth synth;
    // Prepared before any recording voice joins: a change of rate stops every voice.
    OfflineRenderer renderer { synth };
};

struct VelocityCase
{
    const char* name;
    bool trackThreeSharesTheNote;
    float volume1, volume3;
    int velocity;
    int expected; // the velocity every addressed track receives; 0: nothing starts
};

class Velocity : public NoteRewrite, public ::testing::WithParamInterface<VelocityCase>
{
};
} // namespace

TEST_P (Velocity, IsScaledByEveryTrackOnTheNoteInTrackOrderAndTruncated)
{
    const auto& c = GetParam();
    if (c.trackThreeSharesTheNote)
        giveTrackThreeTheKickNote();
    setVolume (1, c.volume1);
    setVolume (3, c.volume3);

    std::vector<VoiceEvent> track1, track2, track3;
    recordTrack (synth, 0, track1);
    recordTrack (synth, 1, track2);
    recordTrack (synth, 2, track3);

    renderer.render (512, { noteOnAt (64, 36, c.velocity) });

    const auto expectStart = [&] (const std::vector<VoiceEvent>& log, const char* track)
    {
        const auto starts = startsIn (log);
        if (c.expected == 0)
        {
            EXPECT_TRUE (starts.empty()) << track;
            return;
        }
        ASSERT_EQ (starts.size(), 1u) << track;
        EXPECT_EQ (starts[0].note, 36) << track;
        EXPECT_EQ (starts[0].value, c.expected) << track;
        EXPECT_EQ (starts[0].position, 64) << track;
    };

    expectStart (track1, "track 1");
    if (c.trackThreeSharesTheNote)
        expectStart (track3, "track 3");
    else
        EXPECT_TRUE (track3.empty());
    EXPECT_TRUE (track2.empty());
}

INSTANTIATE_TEST_SUITE_P (
    Table, Velocity,
    ::testing::Values (VelocityCase { "v127_at_0_8_is_101", false, 0.8f, 0.8f, 127, 101 },
                       VelocityCase { "v100_at_0_8_is_80", false, 0.8f, 0.8f, 100, 80 },
                       VelocityCase { "v1_at_0_8_is_0", false, 0.8f, 0.8f, 1, 0 },
                       VelocityCase { "v127_at_1_stays_127", false, 1.0f, 0.8f, 127, 127 },
                       VelocityCase { "shared_100_halved_twice_is_25", true, 0.5f, 0.5f, 100, 25 },
                       VelocityCase { "shared_first_volume_0_silences_both", true, 0.0f, 1.0f, 100, 0 },
                       VelocityCase { "shared_second_volume_0_silences_both", true, 1.0f, 0.0f, 100, 0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (NoteRewrite, ANoteOnScaledToVelocityZeroReleasesTheSoundingNote)
{
    std::vector<VoiceEvent> track1;
    recordTrack (synth, 0, track1);

    renderer.render (512, { noteOnAt (64, 36, 100), noteOnAt (300, 36, 1) });

    ASSERT_EQ (track1.size(), 2u);
    EXPECT_EQ (track1[0].kind, Kind::start);
    EXPECT_EQ (track1[1].kind, Kind::stop);
    EXPECT_EQ (track1[1].note, 36);
    EXPECT_EQ (track1[1].number, 1) << "released with its tail";
    EXPECT_EQ (track1[1].position, 300);
}

// The controller and the pitch wheel reach a voice only on the channel it plays, so they also show
// that the rewritten note-ons kept their channel.
TEST_F (NoteRewrite, EveryOtherEventReachesEverySynthesiserUnchangedAtItsPosition)
{
    std::array<std::vector<VoiceEvent>, 8> logs;
    for (int t = 0; t < 8; ++t)
        recordTrack (synth, t, logs[static_cast<size_t> (t)]);

    std::vector<TimedMessage> events;
    for (auto note : synth.defaultNote)
        events.push_back (noteOnAt (40, note, 100, 2));
    events.push_back ({ juce::MidiMessage::controllerEvent (2, 7, 99), 120 });
    events.push_back ({ juce::MidiMessage::pitchWheel (2, 12345), 200 });
    for (auto note : synth.defaultNote)
        events.push_back (noteOffAt (300, note, 2));

    renderer.render (512, events);

    for (size_t t = 0; t < 8; ++t)
    {
        SCOPED_TRACE ("track " + std::to_string (t + 1));
        const auto note = synth.defaultNote[t];
        const auto& log = logs[t];
        ASSERT_EQ (log.size(), 4u);

        EXPECT_EQ (log[0].kind, Kind::start);
        EXPECT_EQ (log[0].note, note);
        EXPECT_EQ (log[0].value, 80);
        EXPECT_EQ (log[0].position, 40);

        EXPECT_EQ (log[1].kind, Kind::controller);
        EXPECT_EQ (log[1].number, 7);
        EXPECT_EQ (log[1].value, 99);
        EXPECT_EQ (log[1].position, 120);

        EXPECT_EQ (log[2].kind, Kind::pitchWheel);
        EXPECT_EQ (log[2].value, 12345);
        EXPECT_EQ (log[2].position, 200);

        EXPECT_EQ (log[3].kind, Kind::stop);
        EXPECT_EQ (log[3].note, note);
        EXPECT_EQ (log[3].position, 300);
    }
}

TEST_F (NoteRewrite, NotesAddressingNoTrackAndOnOtherNotesReachNoTrack)
{
    std::array<std::vector<VoiceEvent>, 8> logs;
    for (int t = 0; t < 8; ++t)
        recordTrack (synth, t, logs[static_cast<size_t> (t)]);

    renderer.render (512, { noteOnAt (10, 37, 100), noteOnAt (20, 60, 100), noteOnAt (30, 38, 100) });

    for (size_t t = 0; t < 8; ++t)
    {
        const auto starts = startsIn (logs[t]);
        if (t == 1)
        {
            ASSERT_EQ (starts.size(), 1u);
            EXPECT_EQ (starts[0].note, 38);
        }
        else
        {
            EXPECT_TRUE (starts.empty()) << "track " << t + 1;
        }
    }
}

// Pads and the on-screen keyboard queue notes in the keyboard state on the message thread; the
// next block merges them, and MIDI from a device updates the keyboard's key state.
TEST_F (NoteRewrite, TheKeyboardStatesNotesJoinTheBlockAndDeviceNotesReachTheKeyboard)
{
    std::vector<VoiceEvent> track2;
    recordTrack (synth, 1, track2);

    synth.keyboardState.noteOn (1, 38, 0.2f);
    renderer.render (512);

    const auto starts = startsIn (track2);
    ASSERT_EQ (starts.size(), 1u);
    EXPECT_EQ (starts[0].note, 38);
    EXPECT_EQ (starts[0].value, 20) << "0.2 is velocity 25, times volume 0.8";

    synth.keyboardState.noteOff (1, 38, 0.0f);
    renderer.render (512);
    ASSERT_EQ (track2.size(), 2u);
    EXPECT_EQ (track2[1].kind, Kind::stop);

    EXPECT_FALSE (synth.keyboardState.isNoteOn (3, 45));
    renderer.render (512, { noteOnAt (100, 45, 90, 3) });
    EXPECT_TRUE (synth.keyboardState.isNoteOn (3, 45));
}

// Through the parameters a volume of 0.8 is the float 0.8 too: a velocity of 100 becomes 80 and a
// pad's 0.2 (MIDI 25) becomes 20, not 79 and 19.
TEST_F (NoteRewrite, VolumesSetThroughTheParametersScaleLikeExactValues)
{
    for (const auto* id : { "vol1", "vol2" })
    {
        auto* volume = synth.treeState.getParameter (id);
        volume->setValueNotifyingHost (volume->convertTo0to1 (0.5f));
        volume->setValueNotifyingHost (volume->convertTo0to1 (0.8f));
    }

    std::vector<VoiceEvent> track1, track2;
    recordTrack (synth, 0, track1);
    recordTrack (synth, 1, track2);

    synth.keyboardState.noteOn (1, 38, 0.2f);
    renderer.render (512, { noteOnAt (64, 36, 100) });

    const auto kick = startsIn (track1);
    const auto snare = startsIn (track2);
    ASSERT_EQ (kick.size(), 1u);
    ASSERT_EQ (snare.size(), 1u);
    EXPECT_EQ (kick[0].value, 80);
    EXPECT_EQ (snare[0].value, 20);
}

//==================================================================================================
// Malformed messages from a host: only whole messages of one to three bytes reach the keyboard and
// the synthesisers, so no reader looks at a byte that was never set; system-exclusive data, which
// nothing here uses, is left out. A message with bytes to spare is taken for its first ones.
TEST_F (NoteRewrite, MalformedAndSystemExclusiveMessagesNeverReachASynthesiser)
{
    std::vector<VoiceEvent> track1;
    recordTrack (synth, 0, track1);

    const juce::uint8 shortNoteOn[] { 0x90, 36 };
    const juce::uint8 shortController[] { 0xb0, 64 }; // a sustain pedal without its value
    const juce::uint8 sysex[] { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf7 };
    const juce::uint8 longNoteOn[] { 0x90, 36, 100, 0x55 };

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (shortNoteOn, 2, 10);
    midi.addEvent (shortController, 2, 20);
    midi.addEvent (sysex, static_cast<int> (sizeof (sysex)), 30);
    synth.processBlock (block, midi);

    EXPECT_TRUE (track1.empty());
    EXPECT_TRUE (midi.isEmpty());

    midi.addEvent (longNoteOn, 4, 40);
    synth.processBlock (block, midi);

    ASSERT_EQ (track1.size(), 1u);
    EXPECT_EQ (track1[0].kind, Kind::start);
    EXPECT_EQ (track1[0].note, 36);
    EXPECT_EQ (track1[0].value, 80);
}
