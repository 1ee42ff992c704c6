// Offline rendering: each track plays its own sample at the right gain, pitch and speed; pitch
// changes reach the next note; every block leaves the MIDI buffer empty and extra channels silent.

#include "AudioTestSupport.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace orvanta::test;

namespace
{
// Pairs a kit name with its embedded WAV data and byte size; the name only labels failures through
// SCOPED_TRACE.
struct KitSample
{
    const char* name;
    const char* data;
    int size;
};

// Entry t is the sample that track t is expected to play when it gets its default note, so the
// order here must follow the synth's track order. The eight entries match Range (0, 8).
const KitSample kitSamples[] {
    { "Kick2", BinaryData::Kick2_wav, BinaryData::Kick2_wavSize },
    { "Snare1", BinaryData::Snare1_wav, BinaryData::Snare1_wavSize },
    { "Tom4", BinaryData::Tom4_wav, BinaryData::Tom4_wavSize },
    { "Tom3", BinaryData::Tom3_wav, BinaryData::Tom3_wavSize },
    { "Clap3", BinaryData::Clap3_wav, BinaryData::Clap3_wavSize },
    { "ClosedHat2", BinaryData::ClosedHat2_wav, BinaryData::ClosedHat2_wavSize },
    { "OpenHat1", BinaryData::OpenHat1_wav, BinaryData::OpenHat1_wavSize },
    { "Crash2", BinaryData::Crash2_wav, BinaryData::Crash2_wavSize },
};

// The voices' attack ramp (0.01 s at the sample's 44100 Hz) is over after 441 samples.
constexpr int afterAttack = 450;

/** Expects `output` to hold `sample` from the note's start, scaled by the synthesiser's velocity
    gain and the master level, after the attack ramp; within the ramp never louder; then silence. */
void expectSamplePlayedAtUnityPitch (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& sample,
                                     int velocity, float level)
{
    // Velocity 101 gives a gain of 101/127, about 0.795; with the master level 0.75 each sample is
    // scaled by about 0.597.
    const auto gain = static_cast<float> (velocity) * (1.0f / 127.0f);
    const auto frames = sample.getNumSamples();
    // The output must run past the sample's end, so the frames after it are checked for silence.
    ASSERT_GT (output.getNumSamples(), frames);

    // Only the first two channels are compared, which is why the callers require a stereo sample.
    for (int channel = 0; channel < 2; ++channel)
    {
        int mismatches = 0;
        // Each channel stops at five mismatches, so a wholly wrong render reports a few lines, not
        // thousands.
        for (int i = 0; i < output.getNumSamples() && mismatches < 5; ++i)
        {
            const auto expected = i < frames ? sample.getSample (channel, i) * gain * level : 0.0f;
            const auto actual = output.getSample (channel, i);
            // Before frame 450 the attack ramp may make the voice quieter than the scaled sample,
            // but never louder. From frame 450 on, each value must match within 1e-6, and past the
            // sample's end that means silence.
            const bool ok = i < afterAttack ? std::abs (actual) <= std::abs (expected) + 1e-6f
                                            : std::abs (actual - expected) <= 1e-6f;
            if (! ok)
            {
                ++mismatches;
                ADD_FAILURE() << "channel " << channel << " sample " << i << ": " << actual << ", expected "
                              << expected;
            }
        }
    }
}

/** A 1000 Hz sine, half a second at 44100 Hz: its pitch and length are easy to measure. */
const juce::MemoryBlock& sineSample()
{
    // The static local is built once, on first use, and is shared by every test that calls this.
    static const auto wav = makeWav (sines ({ 1000.0 }, 0.5f, 22050));
    return wav;
}
// This must equal the frame count passed to sines above, because the pitch tests derive the
// expected lengths from it.
constexpr int sineFrames = 22050;
} // namespace

//==================================================================================================
class EachTrack : public ::testing::TestWithParam<int>
{
protected:
    // Members are built in declaration order, so the synth's whole life falls inside the temporary
    // home's scope.
    ScopedTemporaryHome home;
    MultiOutSynth synth;
};

TEST_P (EachTrack, PlaysItsOwnSampleAtUnityPitchWithVelocityAndMasterGain)
{
    const auto t = GetParam();
    const auto& kit = kitSamples[t];
    SCOPED_TRACE (kit.name);

    const auto sample = decodeSample (kit.data, kit.size);
    // A mono decode fails here, before the comparison reads channel 1.
    ASSERT_EQ (sample.getNumChannels(), 2);

    OfflineRenderer renderer (synth);
    // The note starts at frame 0 with velocity 127. The extra 2000 frames hold the silent tail
    // that the check expects.
    const auto output = renderer.render (sample.getNumSamples() + 2000,
                                         { noteOnAt (0, synth.defaultNote[static_cast<size_t> (t)], 127) });

    // Volume 0.8 turns velocity 127 into 101; the master level is 0.75.
    expectSamplePlayedAtUnityPitch (output, sample, 101, 0.75f);
}

INSTANTIATE_TEST_SUITE_P (Kit, EachTrack, ::testing::Range (0, 8));

TEST (MasterLevel, ScalesTheWholeMix)
{
    ScopedTemporaryHome home;
    const auto kick = decodeSample (BinaryData::Kick2_wav, BinaryData::Kick2_wavSize);

    // Level 1.5 is above unity. Level 0 expects zero everywhere, so even the attack frames may
    // differ from zero by at most 1e-6.
    for (const auto level : { 1.5f, 0.3f, 0.0f })
    {
        SCOPED_TRACE (level);
        // Each level gets a fresh synth, so no voice or parameter state carries over from the
        // previous iteration.
        MultiOutSynth synth;
        setParameter (synth, "level", level);
        // The expected gain uses the level the processor stored, and that value must first agree
        // with the requested level.
        const auto mirror = synth.pluginParameters.level.load();
        ASSERT_NEAR (mirror, level, 1e-6f);

        OfflineRenderer renderer (synth);
        expectSamplePlayedAtUnityPitch (renderer.render (kick.getNumSamples() + 1000, { noteOnAt (0, 36, 127) }), kick,
                                        101, mirror);
    }
}

//==================================================================================================
struct PitchCase
{
    // This is the zero-based index into the tracks. Parameter ids use the index plus one.
    int track; // index 0 to 7
    int pitch;
    // This is the rate the renderer runs at. The sine itself is always 44100 Hz.
    double deviceRate;
};

class PitchAndRate : public ::testing::TestWithParam<PitchCase>
{
protected:
    ScopedTemporaryHome home;
    MultiOutSynth synth;
};

// The pitch moves just before the block that plays the note: that block rebuilds the sound.
TEST_P (PitchAndRate, ShiftFrequencyAndLengthByTheSemitoneRatioAtAnyDeviceRate)
{
    const auto [t, pitch, rate] = GetParam();
    // Track index 0 maps to the parameter "pitch1".
    const auto trackId = juce::String (t + 1);

    installSample (synth, t, sineSample());
    OfflineRenderer renderer (synth, rate, 256);
    // The pitch is set after the renderer is built and before render, so the block holding the
    // note performs the rebuild.
    setParameter (synth, "pitch" + trackId, static_cast<float> (pitch));

    const auto ratio = std::pow (2.0, pitch / 12.0);
    // For track 1 at pitch 3, the ratio is 2^(3/12) ≈ 1.189, so 22050 / 1.189 ≈ 18542 frames. At
    // 48000 Hz the same pitch gives 24000 / 1.189 ≈ 20181 frames, and pitch -6 at 44100 Hz gives
    // about 31183 frames.
    const auto expectedLength = sineFrames * (rate / 44100.0) / ratio;
    // The note starts at frame 100. The extra 3000 frames leave room for that offset and for
    // trailing silence.
    const auto output = renderer.render (static_cast<int> (expectedLength) + 3000,
                                         { noteOnAt (100, synth.trackNote[static_cast<size_t> (t)].load(), 127) });

    // The rebuild must record the pitch it was built at.
    EXPECT_EQ (synth.builtPitch[static_cast<size_t> (t)].load(), pitch);
    // The 100 frames before the note are subtracted, and the length must be within 3 frames.
    EXPECT_NEAR (soundingLength (output) - 100, expectedLength, 3.0);

    // The window starts at frame 1000, past the onset and the attack, and stops about 1100 frames
    // before the note's expected end.
    const auto measured =
        zeroCrossingFrequency (output.getReadPointer (0, 1000), static_cast<int> (expectedLength) - 2000, rate);
    // The frequency must be within 0.2%; pitch 3, for example, expects about 1189.2 Hz.
    EXPECT_NEAR (measured / (1000.0 * ratio), 1.0, 0.002) << "measured " << measured << " Hz";
}

INSTANTIATE_TEST_SUITE_P (Cases, PitchAndRate,
                          ::testing::Values (PitchCase { 0, 3, 44100.0 }, PitchCase { 1, 2, 44100.0 },
                                             PitchCase { 7, -6, 44100.0 }, PitchCase { 5, 6, 44100.0 },
                                             PitchCase { 4, 0, 48000.0 }, PitchCase { 2, 3, 48000.0 }),
                          [] (const auto& testInfo)
                          {
                              // For example, { 7, -6, 44100.0 } becomes "track8_minus6_at_44100".
                              // Test names must not hold sign characters, so the sign is spelled
                              // out as a word.
                              const auto& c = testInfo.param;
                              return "track" + std::to_string (c.track + 1) + (c.pitch < 0 ? "_minus" : "_plus") +
                                     std::to_string (std::abs (c.pitch)) + "_at_" +
                                     std::to_string (static_cast<int> (c.deviceRate));
                          });

//==================================================================================================
// A kit load rebuilds the sound at the pitch of its moment; when the pitch then returns to the
// value of the audio thread's last rebuild, the next note must still follow the knob.
TEST (BuiltPitch, FollowsTheSoundAKitLoadBuilt)
{
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    const auto kick = decodeSample (BinaryData::Kick2_wav, BinaryData::Kick2_wavSize);
    OfflineRenderer renderer (synth);

    // This first note leaves the audio thread's last rebuild at pitch 0.
    renderer.render (kick.getNumSamples() + 1000, { noteOnAt (0, 36, 127) });
    ASSERT_EQ (synth.builtPitch[0].load(), 0);

    setParameter (synth, "pitch1", 3.0f);
    // After this call the sound is built at pitch 3, so the built pitch no longer matches the
    // audio thread's last rebuild.
    synth.kits();
    EXPECT_EQ (synth.builtPitch[0].load(), 3);

    // The knob returns to 0, which is the value of the audio thread's last rebuild. The next note
    // must still play unshifted.
    setParameter (synth, "pitch1", 0.0f);
    const auto output = renderer.render (kick.getNumSamples() + 1000, { noteOnAt (0, 36, 127) });

    EXPECT_EQ (synth.builtPitch[0].load(), 0);
    expectSamplePlayedAtUnityPitch (output, kick, 101, 0.75f);
}

// A pitch moved on the message thread is rebuilt there at once, so the note's block finds the
// sound ready.
TEST (BuiltPitch, AMovedPitchIsRebuiltOnTheMessageThreadBeforeTheNote)
{
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    installSample (synth, 3, sineSample());
    OfflineRenderer renderer (synth, 44100.0, 256);

    // This pointer is kept only to compare identities; it is never dereferenced.
    const auto* before = synth.trackSound[3].get();
    setParameter (synth, "pitch4", -3.0f);
    EXPECT_EQ (synth.builtPitch[3].load(), -3);
    const auto* prepared = synth.trackSound[3].get();
    // A new sound object shows the rebuild happened inside setParameter, before any block ran.
    EXPECT_NE (prepared, before);

    const auto output = renderer.render (sineFrames * 2, { noteOnAt (0, synth.trackNote[3].load(), 127) });

    // The render must install the prepared sound rather than build another one.
    EXPECT_EQ (synth.trackSound[3].get(), prepared);
    const auto measured = zeroCrossingFrequency (output.getReadPointer (0, 1000), sineFrames, 44100.0);
    // Minus 3 semitones expects 1000 × 2^(-0.25) ≈ 840.9 Hz. The shifted note lasts about 26222
    // frames, so the window fits inside it.
    EXPECT_NEAR (measured / (1000.0 * std::pow (2.0, -3.0 / 12.0)), 1.0, 0.002);
}

//==================================================================================================
TEST (Blocks, LeaveTheMidiBufferEmptyAndEveryChannelBeyondTheFirstTwoSilent)
{
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    // With every effect on, the effect paths are covered by the checks on the extra channels as
    // well.
    switchAllEffectsOn (synth);

    constexpr int blockSize = 256;
    synth.prepareToPlay (44100.0, blockSize);
    // The two channels beyond the main pair must come out of each block zeroed.
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 40; ++block)
    {
        SCOPED_TRACE (block);

        // Whatever the buffer held (input audio, another bus) must not survive.
        for (int channel = 0; channel < 4; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, blockSize);

        midi.clear();
        // Notes fall on blocks 3, 6, 9 and so on, at offsets 0, 7, …, 49, one per track. Blocks 0
        // and 1 carry none, so they can be checked for silence.
        if (block >= 2 && block % 3 == 0)
            for (size_t t = 0; t < 8; ++t)
                midi.addEvent (juce::MidiMessage::noteOn (1, synth.defaultNote[t], static_cast<juce::uint8> (100)),
                               7 * static_cast<int> (t));
        // Every block carries a controller event, so the MIDI buffer is never empty going in, and
        // an empty buffer afterwards shows processBlock cleared it.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 5);

        synth.processBlock (buffer, midi);

        EXPECT_TRUE (midi.isEmpty());
        for (int channel = 2; channel < 4; ++channel)
            EXPECT_EQ (buffer.findMinMax (channel, 0, blockSize), juce::Range<float> (0.0f, 0.0f))
                << "channel " << channel;

        // These blocks start filled with 0.5 and play no note, so any magnitude above zero is
        // leaked input.
        if (block < 2)
        {
            EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f) << "no note yet, no input";
        }
        // Block 3 is the first block with notes, because block 2 fails the modulo test.
        if (block == 3)
        {
            EXPECT_GT (buffer.getMagnitude (0, blockSize), 0.0f) << "the notes sound";
        }
    }
}

TEST (PrepareToPlay, SetsEveryVoiceRateSizesTheWorkBufferAndTunesOnlyTrackTwosReverb)
{
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    // The odd block size 333 shows the work buffer follows the requested size.
    synth.prepareToPlay (48000.0, 333);

    for (auto& trackSynth : synth.trackSynth)
        EXPECT_EQ (trackSynth.getSampleRate(), 48000.0);
    EXPECT_EQ (synth.workBuffer.getNumChannels(), 2);
    EXPECT_EQ (synth.workBuffer.getNumSamples(), 333);
    // Although the voices run at 48000 Hz, the filters' rate is expected to stay at 44100 Hz.
    EXPECT_EQ (synth.filterSampleRate.load(), 44100.0);

    // Each effect reverb against a fresh one tuned for the rate it should have.
    for (size_t e = 0; e < 4; ++e)
    {
        juce::Reverb reference;
        // Only effect 0 is expected at the device rate. The other three stay at 44100 Hz.
        reference.setSampleRate (e == 0 ? 48000.0 : 44100.0);
        // Copying the parameters leaves the sample rate as the only difference between the two
        // reverbs.
        reference.setParameters (synth.fxReverb[e].getParameters());

        juce::AudioBuffer<float> ours (2, 6000), theirs (2, 6000);
        ours.clear();
        // A unit impulse on both channels; its 6000-frame response differs between reverbs set to
        // different rates.
        ours.setSample (0, 0, 1.0f);
        ours.setSample (1, 0, 1.0f);
        theirs.makeCopyOf (ours);

        synth.fxReverb[e].processStereo (ours.getWritePointer (0), ours.getWritePointer (1), 6000);
        reference.processStereo (theirs.getWritePointer (0), theirs.getWritePointer (1), 6000);
        // Effect e belongs to track e + 2.
        EXPECT_TRUE (identical (ours, theirs)) << "reverb of track " << e + 2;
    }
}
