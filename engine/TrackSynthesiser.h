#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class EffectChain;
class TrackSound;

/*  A track's synthesiser: JUCE's, holding one sound and two sampler voices, with three changes.

    - Its sound is replaced in place (replaceSound), which neither allocates nor frees: the audio
      thread installs sounds the message thread has built.
    - An effect track's voices render through the track's effect chain (renderThrough): the voices
      render into the work buffer a piece of at most its size at a time, the chain processes the
      piece, and the piece is added to the output. JUCE still decides where in the block each MIDI
      event acts, over the whole block, so a block of any length sounds the same however long the
      work buffer is.
    - Voice stealing picks the same voice as JUCE's, in one pass without a list of candidates.
      JUCE 7 frees and regrows a heap list on every steal, and the audio thread steals whenever a
      track is retriggered while both its voices play (a sampler voice stays busy until its sample
      ends, even after its release).
*/
class TrackSynthesiser : public juce::Synthesiser
{
public:
    TrackSynthesiser();

    /** Installs `sound` as the synthesiser's one sound. The previous sound loses the synthesiser's
        reference; the caller sees to it that this is never the last one. */
    void replaceSound (TrackSound* sound) noexcept;

    /** The installed sound, or null. */
    TrackSound* installedSound() const noexcept;

    /** Voices render through `effects`, a piece of at most `work`'s length at a time; null renders
        straight into the output. */
    void renderThrough (EffectChain* effects, juce::AudioBuffer<float>* work) noexcept;

protected:
    void renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples) override;

    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;

private:
    EffectChain* effectChain = nullptr;
    juce::AudioBuffer<float>* workBuffer = nullptr;
};
