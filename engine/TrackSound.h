#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/*  A track's sound: JUCE's sampler sound answering one note, with the sample's root note moved by
    the track's pitch, remembering the note it was built for. The audio thread compares incoming
    notes with it, so the note it scales and the sound that plays it always belong together.
*/
class TrackSound : public juce::SamplerSound
{
public:
    TrackSound (juce::AudioFormatReader& source, int noteToAnswer, int pitchInSemitones)
        : juce::SamplerSound ("Voice", source, noteSetOf (noteToAnswer), noteToAnswer - pitchInSemitones, attackSeconds,
                              releaseSeconds, maxSampleSeconds)
        , note (noteToAnswer)
    {
    }

    using Ptr = juce::ReferenceCountedObjectPtr<TrackSound>;

    const int note;

    static constexpr double attackSeconds = 0.01;
    static constexpr double releaseSeconds = 0.1;
    static constexpr double maxSampleSeconds = 10.0;

private:
    static juce::BigInteger noteSetOf (int note)
    {
        // Notes are kept within MIDI's 0 to 127 wherever they come from, so the set stays small.
        juce::BigInteger notes;
        notes.setBit (note);
        return notes;
    }
};
