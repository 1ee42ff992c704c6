// Kit loading, the per-track sound rebuild and note changes.

#include "AudioTestSupport.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace orvanta::test;

namespace
{
class KitLoading : public ::testing::Test
{
protected:
    // Returns track trackIndex's installed sound as a SamplerSound; the reference dynamic_cast
    // throws std::bad_cast if that sound is of another type, so a wrong type fails the test
    // instead of yielding null.
    juce::SamplerSound& soundOf (int trackIndex)
    {
        return dynamic_cast<juce::SamplerSound&> (*synth.trackSound[static_cast<size_t> (trackIndex)]);
    }

    // Takes a snapshot of the raw pointers to the eight installed sounds; comparing two snapshots
    // shows whether any sound object was replaced, judged by identity and not by content.
    std::array<const juce::SynthesiserSound*, 8> installedSounds() const
    {
        std::array<const juce::SynthesiserSound*, 8> sounds {};
        for (size_t t = 0; t < 8; ++t)
            sounds[t] = synth.trackSound[t].get();
        return sounds;
    }

    // Declared before synth, so the temporary home exists before the synth is constructed and
    // outlives it when the fixture is destroyed.
    ScopedTemporaryHome home;
    MultiOutSynth synth;
};

// The track names kit 2 gives tracks 1 to 8, in track order; used both as expected texts and as
// trace labels.
const char* const kitTwoNames[] { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" };

// Records each label's text at the moment the label notifies, so the order of entries is the order
// of notification.
struct LabelTextLog : juce::Label::Listener
{
    void labelTextChanged (juce::Label* label) override { texts.add (label->getText()); }
    juce::StringArray texts;
};
} // namespace

//==================================================================================================
class ContentlessKit : public KitLoading, public ::testing::WithParamInterface<int>
{
};

// For each kit id in the instantiation below, kits() must leave every mark set here in place;
// track 2's name "Snare" is still the one the constructor gave it.
TEST_P (ContentlessKit, ChangesNoNameLabelSampleOrSound)
{
    // Marks that a load of kit 2 would overwrite.
    synth.trackName[0] = "Mine";
    synth.kitTitleLabel.setText ("Title", juce::dontSendNotification);
    synth.sampleNameButton[0].setButtonText ("Mine");
    // Kit 2 would put ClosedHat2 on track 6, so Kick2 here marks whether the sample was replaced.
    synth.sampleData[5] = BinaryData::Kick2_wav;
    // Kit 2 sets the filter rate back to 44100, so 48000 shows any reset.
    synth.filterSampleRate = 48000.0;
    const auto sounds = installedSounds();

    synth.currentKit = GetParam();
    synth.kits();

    EXPECT_EQ (synth.trackName[0], "Mine");
    EXPECT_EQ (synth.trackName[1], "Snare");
    EXPECT_EQ (synth.kitTitleLabel.getText(), "Title");
    // The machine label is never set in this test, so "TR8" is the text left by construction.
    EXPECT_EQ (synth.machineNameLabel.getText(), "TR8");
    EXPECT_EQ (synth.sampleNameButton[0].getButtonText(), "Mine");
    EXPECT_EQ (synth.sampleData[5], BinaryData::Kick2_wav);
    EXPECT_EQ (synth.filterSampleRate.load(), 48000.0);
    // Equal snapshots mean no track's sound object was rebuilt.
    EXPECT_EQ (installedSounds(), sounds);
}

INSTANTIATE_TEST_SUITE_P (Ids, ContentlessKit, ::testing::Values (1, 3, 16, 35));

TEST_F (KitLoading, KitTwoPutsNamesLabelsSamplesAndTheFilterRateBackAndRebuildsEverySound)
{
    // Every value kit 2 sets is overwritten with "x", null or zero first, so each expectation
    // below passes only if kits() wrote it.
    for (size_t t = 0; t < 8; ++t)
    {
        synth.trackName[t] = "x";
        synth.sampleNameButton[t].setButtonText ("x");
        synth.sampleData[t] = nullptr;
        synth.sampleSize[t] = 0;
    }
    for (auto* label : { &synth.kitTitleLabel, &synth.machineNameLabel, &synth.kitNameLabel })
        label->setText ("x", juce::dontSendNotification);
    synth.filterSampleRate = 48000.0;

    // The listener is added after the "x" texts were set without notification, so the log holds
    // only what kits() sends.
    LabelTextLog labelLog;
    for (auto* label : { &synth.kitTitleLabel, &synth.machineNameLabel, &synth.kitNameLabel })
        label->addListener (&labelLog);
    const auto sounds = installedSounds();

    synth.currentKit = 2;
    synth.kits();
    runEmptyBlock (synth);

    const char* const resources[] { BinaryData::Kick2_wav,    BinaryData::Snare1_wav, BinaryData::Tom4_wav,
                                    BinaryData::Tom3_wav,     BinaryData::Clap3_wav,  BinaryData::ClosedHat2_wav,
                                    BinaryData::OpenHat1_wav, BinaryData::Crash2_wav };
    // Literal counts that sampleSize must match, one per track, in the same order as resources.
    const int sizes[] { 68716, 84562, 62230, 143398, 182812, 41968, 145954, 780046 };

    for (size_t t = 0; t < 8; ++t)
    {
        SCOPED_TRACE (kitTwoNames[t]);
        EXPECT_EQ (synth.trackName[t], kitTwoNames[t]);
        EXPECT_EQ (synth.sampleNameButton[t].getButtonText(), kitTwoNames[t]);
        EXPECT_EQ (synth.sampleData[t], resources[t]);
        EXPECT_EQ (synth.sampleSize[t], sizes[t]);
        // Every track gets a new sound object, even if its sample is unchanged.
        EXPECT_NE (synth.trackSound[t].get(), sounds[t]);
        EXPECT_EQ (synth.trackSynth[t].getNumSounds(), 1);
    }
    // Title, machine and kit-name labels each notify once, in that order.
    EXPECT_EQ (labelLog.texts, juce::StringArray ({ "TR8 Kit1", "TR8", "Kit-1" })) << "each label notified, in order";
    EXPECT_EQ (synth.filterSampleRate.load(), 44100.0);

    // labelLog is destroyed before synth, so the labels must drop it here or they would keep a
    // dangling listener.
    for (auto* label : { &synth.kitTitleLabel, &synth.machineNameLabel, &synth.kitNameLabel })
        label->removeListener (&labelLog);
}

// currentKit is not set, so this reloads the kit the constructor left selected; the expected texts
// are kit 2's.
TEST_F (KitLoading, LoadingKitTwoAgainRebuildsEverySoundAndKeepsEveryText)
{
    const auto sounds = installedSounds();
    synth.kits();
    runEmptyBlock (synth);

    for (size_t t = 0; t < 8; ++t)
    {
        EXPECT_NE (synth.trackSound[t].get(), sounds[t]);
        EXPECT_EQ (synth.trackSynth[t].getNumSounds(), 1);
        // The synthesiser holds the very object stored in trackSound, not a copy.
        EXPECT_EQ (synth.trackSynth[t].getSound (0).get(), synth.trackSound[t].get());
        EXPECT_EQ (synth.sampleNameButton[t].getButtonText(), kitTwoNames[t]);
    }
    EXPECT_EQ (synth.kitTitleLabel.getText(), "TR8 Kit1");
}

//==================================================================================================
// No block and no prepareToPlay has run: the constructor itself has put each track's sound into
// its synthesiser, on the track's note, decoded from the track's own sample.
TEST_F (KitLoading, TheConstructorInstallsEveryTracksSoundWithoutAnyBlock)
{
    const char* const resources[] { BinaryData::Kick2_wav,    BinaryData::Snare1_wav, BinaryData::Tom4_wav,
                                    BinaryData::Tom3_wav,     BinaryData::Clap3_wav,  BinaryData::ClosedHat2_wav,
                                    BinaryData::OpenHat1_wav, BinaryData::Crash2_wav };
    const int sizes[] { BinaryData::Kick2_wavSize,    BinaryData::Snare1_wavSize, BinaryData::Tom4_wavSize,
                        BinaryData::Tom3_wavSize,     BinaryData::Clap3_wavSize,  BinaryData::ClosedHat2_wavSize,
                        BinaryData::OpenHat1_wavSize, BinaryData::Crash2_wavSize };

    for (size_t t = 0; t < 8; ++t)
    {
        SCOPED_TRACE ("track " + std::to_string (t + 1));
        auto& trackSynth = synth.trackSynth[t];
        ASSERT_EQ (trackSynth.getNumSounds(), 1);

        // The pointer dynamic_cast yields null for any other sound type, which the ASSERT_NE below
        // catches.
        auto* sound = dynamic_cast<TrackSound*> (trackSynth.getSound (0).get());
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound, synth.trackSound[t].get());
        EXPECT_EQ (sound->note, synth.defaultNote[t]);
        // Checks all 128 MIDI notes; the ASSERT stops at the first note that answers wrongly.
        for (int note = 0; note < 128; ++note)
            ASSERT_EQ (sound->appliesToNote (note), note == synth.defaultNote[t]) << "note " << note;

        // The sampler keeps four silent frames beyond the end of the sample.
        const auto sample = decodeSample (resources[t], sizes[t]);
        const auto* data = sound->getAudioData();
        ASSERT_NE (data, nullptr);
        ASSERT_GT (sample.getNumSamples(), 0);
        // The installed buffer is the decoded sample plus four frames.
        ASSERT_EQ (data->getNumSamples(), sample.getNumSamples() + 4);
        ASSERT_EQ (data->getNumChannels(), sample.getNumChannels());
        // Only the decoded frames are compared channel by channel; the four extra frames are not
        // checked here.
        for (int channel = 0; channel < sample.getNumChannels(); ++channel)
            EXPECT_TRUE (std::equal (sample.getReadPointer (channel),
                                     sample.getReadPointer (channel) + sample.getNumSamples(),
                                     data->getReadPointer (channel)))
                << "channel " << channel;
    }
}

TEST_F (KitLoading, ATrackSoundAnswersOnlyItsNoteAndHoldsTheWholeSampleInStereo)
{
    const int frames[] { 11445, 14086, 10364, 23892, 30461, 6987, 24318, 130000 };

    for (int t = 0; t < 8; ++t)
    {
        auto& sound = soundOf (t);
        EXPECT_EQ (sound.getName(), "Voice");
        for (int note = 0; note < 128; ++note)
            EXPECT_EQ (sound.appliesToNote (note), note == synth.trackNote[static_cast<size_t> (t)].load()) << note;

        // The sampler keeps four frames beyond the end for its interpolation.
        ASSERT_NE (sound.getAudioData(), nullptr);
        EXPECT_EQ (sound.getAudioData()->getNumChannels(), 2);
        // Each frame count here is the sample's length; the buffer adds four frames.
        EXPECT_EQ (sound.getAudioData()->getNumSamples(), frames[t] + 4);
    }
}

TEST_F (KitLoading, ASampleLongerThanTenSecondsIsCutToTenSeconds)
{
    // 44100 * 10 + 4410 frames is 10.1 s at 44100 Hz; the cut keeps 441000 frames plus the four of
    // padding.
    juce::AudioBuffer<float> longSample (2, 44100 * 10 + 4410);
    longSample.clear();
    const auto wav = makeWav (longSample);

    installSample (synth, 2, wav);
    EXPECT_EQ (soundOf (2).getAudioData()->getNumSamples(), 441000 + 4);
    // Reloading the current kit puts kit samples back on every track, as the kit-two tests show.
    synth.kits();
}

// Attack 0.01 s and release 0.1 s: the note reaches full level after 441 samples and fades to
// silence within 4410 samples of its note-off.
TEST_F (KitLoading, ASoundRisesOverTenMillisecondsAndFadesOverATenthOfASecond)
{
    // A constant 0.5 signal, so the output traces the envelope directly.
    juce::AudioBuffer<float> dc (2, 44100);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (dc.getWritePointer (channel), 0.5f, dc.getNumSamples());
    const auto wav = makeWav (dc);
    installSample (synth, 0, wav);
    // Track volume and master level at 1 leave the level unscaled, so full is 0.5.
    setParameter (synth, "vol1", 1.0f);
    setParameter (synth, "level", 1.0f);

    OfflineRenderer renderer (synth);
    const auto output = renderer.render (30000, { noteOnAt (0, 36, 127), noteOffAt (20000, 36) });
    const auto full = dc.getSample (0, 0);

    // Sample 219 is the 220th of a 441-sample linear rise: 0.5 * 220 / 441, about 0.249.
    EXPECT_NEAR (output.getSample (0, 219), full * 220.0f / 441.0f, 1e-3f);
    EXPECT_LT (output.getSample (0, 430), full);
    // Sample 445 lies past the 441-sample attack, so it is exactly at full level.
    EXPECT_FLOAT_EQ (output.getSample (0, 445), full);
    EXPECT_FLOAT_EQ (output.getSample (0, 19999), full);
    // 2205 samples is half of the 4410-sample release, so a linear fade stands at half level,
    // 0.25.
    EXPECT_NEAR (output.getSample (0, 20000 + 2205), full * 0.5f, 1e-3f);
    EXPECT_GT (output.getSample (0, 20000 + 4400), 0.0f);
    // The sound ends about 4410 samples after the note-off at 20000, allowing 2 samples either
    // way.
    EXPECT_NEAR (soundingLength (output), 20000 + 4410, 2);
}

//==================================================================================================
class ChangeNote : public KitLoading, public ::testing::WithParamInterface<int>
{
};

TEST_P (ChangeNote, GivesOnlyItsTrackTheNoteTheNameAndTheKeyMapText)
{
    const auto track = GetParam();
    // track is 1-based as changenote() takes it; t is the 0-based array index.
    const auto t = static_cast<size_t> (track - 1);
    // Distinct button texts show that only the chosen track's key-map text changes.
    for (size_t i = 0; i < 8; ++i)
        synth.keyMapButton[i].setButtonText ("key " + juce::String (i + 1));

    synth.keyMapTrack = track;
    // Note 60 is shown as "C3" in the note-name table.
    synth.chosenNote = 60;
    synth.changenote();

    for (size_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE ("track " + std::to_string (i + 1));
        // Every other track keeps its default note in both trackNote and assignedNote.
        const auto expectedNote = i == t ? 60 : synth.defaultNote[i];
        EXPECT_EQ (synth.trackNote[i].load(), expectedNote);
        EXPECT_EQ (synth.assignedNote[i].load(), expectedNote);
        EXPECT_EQ (synth.keyMapButton[i].getButtonText(), i == t ? juce::String ("C3") : "key " + juce::String (i + 1));
        EXPECT_TRUE (soundOf (static_cast<int> (i)).appliesToNote (expectedNote));
    }
    EXPECT_EQ (synth.noteName[t], "C3");
    // After the change, the track's sound no longer answers its old default note.
    EXPECT_FALSE (soundOf (track - 1).appliesToNote (synth.defaultNote[t]));
}

// Range's end is exclusive, so tracks 1 to 8 are tested.
INSTANTIATE_TEST_SUITE_P (Tracks, ChangeNote, ::testing::Range (1, 9));

// A track and note pair that changenote() must refuse.
struct IgnoredChange
{
    int track;
    int note;
};

class IgnoredNoteChange : public KitLoading, public ::testing::WithParamInterface<IgnoredChange>
{
};

TEST_P (IgnoredNoteChange, ChangesNothing)
{
    const auto sounds = installedSounds();
    synth.keyMapTrack = GetParam().track;
    synth.chosenNote = GetParam().note;
    synth.changenote();

    for (size_t t = 0; t < 8; ++t)
    {
        EXPECT_EQ (synth.trackNote[t].load(), synth.defaultNote[t]);
        EXPECT_EQ (synth.assignedNote[t].load(), synth.defaultNote[t]);
        // Key-map buttons start empty on a fresh synth and stay empty.
        EXPECT_TRUE (synth.keyMapButton[t].getButtonText().isEmpty());
    }
    EXPECT_EQ (installedSounds(), sounds);
}

// Tracks outside 1 to 8; notes outside the note-name table (36 to 83) have no name to show.
INSTANTIATE_TEST_SUITE_P (Cases, IgnoredNoteChange,
                          ::testing::Values (IgnoredChange { 0, 60 }, IgnoredChange { 9, 60 }, IgnoredChange { -1, 60 },
                                             IgnoredChange { 1, 35 }, IgnoredChange { 1, 84 }));

//==================================================================================================
TEST_F (KitLoading, AnUnreadableSampleKeepsThePreviousSoundWhileTheTrackTakesTheNewNote)
{
    const auto kick = decodeSample (BinaryData::Kick2_wav, BinaryData::Kick2_wavSize);
    const auto* previous = synth.trackSound[0].get();
    // 4096 zero bytes that the test treats as an unreadable sample.
    const juce::MemoryBlock garbage (4096, true);
    synth.sampleData[0] = garbage.getData();
    synth.sampleSize[0] = static_cast<int> (garbage.getSize());

    synth.keyMapTrack = 1;
    synth.chosenNote = 50;
    // The note fields and the key-map text take note 50 ("D2"), but the track's sound is not
    // replaced.
    synth.changenote();

    EXPECT_EQ (synth.trackNote[0].load(), 50);
    EXPECT_EQ (synth.assignedNote[0].load(), 50);
    EXPECT_EQ (synth.keyMapButton[0].getButtonText(), "D2");
    EXPECT_EQ (synth.trackSound[0].get(), previous);
    EXPECT_EQ (synth.builtPitch[0].load(), 0);
    runEmptyBlock (synth);
    EXPECT_EQ (synth.trackSynth[0].getNumSounds(), 1);
    EXPECT_EQ (synth.trackSynth[0].getSound (0).get(), previous);

    // The old sound still sounds on its old note, at the track's volume: the audio thread goes by
    // the note of the sound it plays. Note 50 finds no sound.
    OfflineRenderer renderer (synth);
    const auto onOldNote = renderer.render (kick.getNumSamples() + 500, { noteOnAt (0, 36, 127) });
    // Velocity 127 reaches the track as 101 after the volume scaling, so the expected sample is
    // the kick scaled by 101/127 and then by 0.75.
    EXPECT_NEAR (onOldNote.getSample (0, 1000), kick.getSample (0, 1000) * (101.0f / 127.0f) * 0.75f, 1e-6f);
    // Note 50 matches no installed sound, so the render stays silent.
    EXPECT_EQ (soundingLength (renderer.render (kick.getNumSamples() + 500, { noteOnAt (0, 50, 127) })), 0);

    synth.kits();
}

TEST_F (KitLoading, TwoTracksOnOneNoteBothSound)
{
    const auto kick = decodeSample (BinaryData::Kick2_wav, BinaryData::Kick2_wavSize);
    const auto tom = decodeSample (BinaryData::Tom4_wav, BinaryData::Tom4_wavSize);
    // Both volumes at 1 keep velocity 127 on both tracks, so the output is the sum of the two
    // samples times 0.75.
    setParameter (synth, "vol1", 1.0f);
    setParameter (synth, "vol3", 1.0f);
    synth.keyMapTrack = 3;
    synth.chosenNote = 36;
    synth.changenote();

    OfflineRenderer renderer (synth);
    const auto output = renderer.render (kick.getNumSamples(), { noteOnAt (0, 36, 127) });

    // Four sample positions on both channels check that track 1 and track 3 sound together.
    for (const auto i : { 500, 2000, 5000, 9000 })
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (output.getSample (channel, i),
                         (kick.getSample (channel, i) + tom.getSample (channel, i)) * 0.75f, 1e-6f)
                << "sample " << i;
}
