// A host may hand over blocks of any length, longer than it announced in prepareToPlay too: JUCE 7's
// JACK back-end passes each period on as it comes, so a server whose period changes while it runs
// does. Every block renders exactly as if the processor had been prepared for its length.

#include "AllocationTracker.h"
#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvanta::test;

namespace
{
constexpr double rate = 44100.0;

/** A processor with every effect stage on and every track playing, fed the given block lengths
    after being prepared for `preparedLength`. The same notes land at the same places whatever the
    lengths. Returns the concatenated output. */
class LengthRun
{
public:
    explicit LengthRun (int preparedLength)
    {
        switchAllEffectsOn (synth);
        setParameter (synth, "reverb", 0.3f);
        setParameter (synth, "high", 120.0f);
        setParameter (synth, "notch", 3000.0f);
        synth.prepareToPlay (rate, preparedLength);
    }

    juce::AudioBuffer<float> render (const std::vector<int>& lengths, ThreadActivity* activity = nullptr)
    {
        int total = 0;
        for (auto n : lengths)
            total += n;

        juce::AudioBuffer<float> output (2, total), block (2, 4096);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        int start = 0;

        AllocationTracker::start();
        AllocationTracker::stop();

        for (auto n : lengths)
        {
            block.setSize (2, n, false, false, true);
            midi.clear();

            // Every track every 1500 samples, a note-off for each 700 samples later.
            for (int position = start; position < start + n; ++position)
                for (size_t t = 0; t < 8; ++t)
                {
                    const auto phase = (position + 97 * static_cast<int> (t)) % 1500;
                    const auto note = synth.trackNote[t].load();
                    if (phase == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (110)),
                                       position - start);
                    else if (phase == 700)
                        midi.addEvent (juce::MidiMessage::noteOff (1, note), position - start);
                }

            {
                ScopedTrackingResumed tracking;
                synth.processBlock (block, midi);
            }

            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, start, block, channel, 0, n);
            start += n;
        }

        if (activity != nullptr)
            *activity = AllocationTracker::activity();
        return output;
    }

private:
    ScopedTemporaryHome home;

public:
    MultiOutSynth synth;
};
} // namespace

// Prepared for 64 samples, the processor gets blocks of 1, 65, 513 and 4096 samples (and empty
// ones in between): each block equals, sample for sample, that of a processor prepared for the
// block's own length, and nothing is allocated.
TEST (BlockLength, LongerAndShorterBlocksThanPreparedSoundAsIfPreparedForThem)
{
    for (const auto length : { 1, 65, 513, 4096 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (length));
        const std::vector<int> lengths (static_cast<size_t> (16384 / length + 3), length);
        std::vector<int> withEmptyBlocks;
        for (auto n : lengths)
        {
            withEmptyBlocks.push_back (n);
            withEmptyBlocks.push_back (0);
        }

        LengthRun small (64), matching (length);
        ThreadActivity activity;
        const auto fromSmall = small.render (withEmptyBlocks, &activity);
        const auto fromMatching = matching.render (lengths);

        EXPECT_TRUE (identical (fromSmall, fromMatching));
        EXPECT_GT (energy (fromSmall, 0, fromSmall.getNumSamples()), 1.0) << "it played";

        if (AllocationTracker::isAvailable())
        {
            EXPECT_EQ (activity.total(), 0u);
        }
    }
}

//==================================================================================================
namespace
{
/** An audio device as JUCE's processor player sees one: stereo out, no inputs. */
class StereoOutDevice : public juce::AudioIODevice
{
public:
    StereoOutDevice (int announcedBlock)
        : juce::AudioIODevice ("Test device", "Test")
        , blockSize (announcedBlock)
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "left", "right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    int blockSize;
};

/** The pads' notes, rendered through JUCE's processor player as the standalone program drives the
    processor, with the device's block length changing from callback to callback. */
juce::AudioBuffer<float> playThroughPlayer (const std::vector<int>& lengths, ThreadActivity& activity)
{
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    switchAllEffectsOn (synth);

    juce::AudioProcessorPlayer player;
    player.setProcessor (&synth);
    StereoOutDevice device (256);
    player.audioDeviceAboutToStart (&device);

    int total = 0;
    for (auto n : lengths)
        total += n;
    juce::AudioBuffer<float> output (2, total);
    std::vector<float> left (8192), right (8192);
    float* outputs[] { left.data(), right.data() };

    AllocationTracker::start();
    AllocationTracker::stop();

    int start = 0, pads = 0;
    for (auto n : lengths)
    {
        // A pad every tenth of a second, as the user's clicks arrive on the message thread.
        for (; pads * 4410 <= start; ++pads)
            synth.keyboardState.noteOn (1, synth.trackNote[static_cast<size_t> (pads % 8)].load(), 0.8f);

        {
            ScopedTrackingResumed tracking;
            player.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, n, {});
        }
        output.copyFrom (0, start, left.data(), n);
        output.copyFrom (1, start, right.data(), n);
        start += n;
    }

    activity = AllocationTracker::activity();
    player.audioDeviceStopped();
    player.setProcessor (nullptr);
    return output;
}
} // namespace

// A server whose period grows and shrinks between callbacks without a new prepare: the processor
// plays on at the same levels as with a steady period, and allocates nothing.
TEST (BlockLength, APeriodThatChangesUnderJucesPlayerPlaysOnUnchanged)
{
    std::vector<int> changing, steady;
    const int pattern[] { 256, 1024, 64, 3000, 1, 512, 256, 4096, 17 };
    for (int i = 0; i < 200; ++i)
        changing.push_back (pattern[i % 9]);

    int total = 0;
    for (auto n : changing)
        total += n;
    for (int done = 0; done < total; done += 256)
        steady.push_back (std::min (256, total - done));

    ThreadActivity changingActivity, steadyActivity;
    const auto fromChanging = playThroughPlayer (changing, changingActivity);
    const auto fromSteady = playThroughPlayer (steady, steadyActivity);

    // The pads' notes fall at other moments under the two schedules, so compare levels: the loudest
    // sample and the energy of the whole run.
    const auto energyChanging = energy (fromChanging, 0, total), energySteady = energy (fromSteady, 0, total);
    ASSERT_GT (energySteady, 1.0);
    EXPECT_NEAR (energyChanging / energySteady, 1.0, 0.25);
    EXPECT_NEAR (fromChanging.getMagnitude (0, total) / fromSteady.getMagnitude (0, total), 1.0, 0.25);

    EXPECT_TRUE (allFinite (fromChanging));

    if (AllocationTracker::isAvailable())
    {
        EXPECT_EQ (changingActivity.total(), 0u);
    }
}
