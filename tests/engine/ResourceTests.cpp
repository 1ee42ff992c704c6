// The kit's embedded samples: exact WAV layout, sizes and decodability.

#include "TestSupport.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One embedded sample: its resource name, its BinaryData pointer and size, the byte length it must
// have, and its frame count.
struct SampleFact
{
    const char* resource;
    const char* data;
    int size;
    int expectedBytes;
    int frames;
};

// Each expected length is 46 + frames * 6. For Kick2, 46 + 11445 * 6 = 68716.
const SampleFact samples[] {
    { "Kick2_wav", BinaryData::Kick2_wav, BinaryData::Kick2_wavSize, 68716, 11445 },
    { "Snare1_wav", BinaryData::Snare1_wav, BinaryData::Snare1_wavSize, 84562, 14086 },
    { "Tom4_wav", BinaryData::Tom4_wav, BinaryData::Tom4_wavSize, 62230, 10364 },
    { "Tom3_wav", BinaryData::Tom3_wav, BinaryData::Tom3_wavSize, 143398, 23892 },
    { "Clap3_wav", BinaryData::Clap3_wav, BinaryData::Clap3_wavSize, 182812, 30461 },
    { "ClosedHat2_wav", BinaryData::ClosedHat2_wav, BinaryData::ClosedHat2_wavSize, 41968, 6987 },
    { "OpenHat1_wav", BinaryData::OpenHat1_wav, BinaryData::OpenHat1_wavSize, 145954, 24318 },
    { "Crash2_wav", BinaryData::Crash2_wav, BinaryData::Crash2_wavSize, 780046, 130000 },
};

// Reads little-endian fields, the byte order WAV headers use, at any offset.
juce::uint32 u32 (const char* p) { return juce::ByteOrder::littleEndianInt (p); }
juce::uint16 u16 (const char* p) { return juce::ByteOrder::littleEndianShort (p); }
} // namespace

// The fmt chunk is 18 bytes: 16 bytes plus a 2-byte extension size that must be 0. Block align is
// 2 channels * 3 bytes = 6, and bytes per second is 44100 * 6 = 264600. The data chunk tag sits at
// 38 and its length at 42, so samples start at 46.
TEST (KitSamples, HaveTheExactWaveLayout)
{
    for (const auto& s : samples)
    {
        SCOPED_TRACE (s.resource);
        // Asserted first, so the header reads below never pass the end of a shorter buffer.
        ASSERT_EQ (s.size, s.expectedBytes);

        const auto* p = s.data;
        EXPECT_EQ (juce::String (p, 4), "RIFF");
        // The RIFF size counts everything after its own 8-byte tag and length field.
        EXPECT_EQ (u32 (p + 4), static_cast<juce::uint32> (s.size - 8));
        EXPECT_EQ (juce::String (p + 8, 4), "WAVE");
        EXPECT_EQ (juce::String (p + 12, 4), "fmt ");
        EXPECT_EQ (u32 (p + 16), 18u);
        EXPECT_EQ (u16 (p + 20), 1) << "integer PCM";
        EXPECT_EQ (u16 (p + 22), 2) << "channels";
        EXPECT_EQ (u32 (p + 24), 44100u);
        EXPECT_EQ (u32 (p + 28), 264600u) << "bytes per second";
        EXPECT_EQ (u16 (p + 32), 6) << "block align";
        EXPECT_EQ (u16 (p + 34), 24) << "bits per sample";
        EXPECT_EQ (u16 (p + 36), 0) << "extension size";
        EXPECT_EQ (juce::String (p + 38, 4), "data");
        EXPECT_EQ (u32 (p + 42), static_cast<juce::uint32> (s.frames * 6));
        // Any extra chunk would make the file longer than header plus samples.
        EXPECT_EQ (46 + s.frames * 6, s.size) << "no other chunk";
    }
}

TEST (KitSamples, DecodeWithJucesBasicFormatsAtAUsefulLevel)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& s : samples)
    {
        SCOPED_TRACE (s.resource);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (
            std::make_unique<juce::MemoryInputStream> (s.data, static_cast<size_t> (s.size), false)));
        ASSERT_NE (reader, nullptr);

        EXPECT_EQ (reader->getFormatName(), "WAV file");
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->lengthInSamples, s.frames);

        juce::AudioBuffer<float> audio (2, s.frames);
        // Reads every frame from position 0 into the start of the buffer, taking the reader's left
        // and right channels.
        ASSERT_TRUE (reader->read (&audio, 0, s.frames, 0, true, true));

        // Peaks between -3 and -0.3 dBFS, no clipping, and no click at either end.
        const auto peak = std::max (audio.getMagnitude (0, 0, s.frames), audio.getMagnitude (1, 0, s.frames));
        // The louder channel's peak, in dB. A peak gain of 0.9 gives about -0.92 dB, which falls
        // inside the range.
        const auto peakDb = juce::Decibels::gainToDecibels (peak);
        EXPECT_GE (peakDb, -3.0f);
        EXPECT_LE (peakDb, -0.3f);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_LT (std::abs (audio.getSample (ch, 0)), 1.0e-3f) << "first sample, channel " << ch;
            // The end sample must be ten times quieter than the first.
            EXPECT_LT (std::abs (audio.getSample (ch, s.frames - 1)), 1.0e-4f) << "last sample, channel " << ch;
        }
    }
}
