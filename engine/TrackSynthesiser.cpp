#include "TrackSynthesiser.h"

#include "EffectChain.h"
#include "TrackSound.h"

#include <algorithm>
#include <limits>

TrackSynthesiser::TrackSynthesiser()
{
    // Room for the one sound, so that installing it on the audio thread never allocates.
    sounds.ensureStorageAllocated (1);
}

void TrackSynthesiser::replaceSound (TrackSound* sound) noexcept
{
    const juce::ScopedLock sl (lock);
    sounds.set (0, sound);
}

TrackSound* TrackSynthesiser::installedSound() const noexcept
{
    return sounds.isEmpty() ? nullptr : static_cast<TrackSound*> (sounds.getObjectPointerUnchecked (0));
}

void TrackSynthesiser::renderThrough (EffectChain* effects, juce::AudioBuffer<float>* work) noexcept
{
    effectChain = effects;
    workBuffer = work;
}

void TrackSynthesiser::renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples)
{
    if (effectChain == nullptr || workBuffer == nullptr || workBuffer->getNumSamples() == 0)
    {
        juce::Synthesiser::renderVoices (outputAudio, startSample, numSamples);
        return;
    }

    auto& work = *workBuffer;

    while (numSamples > 0)
    {
        const auto length = std::min (numSamples, work.getNumSamples());

        work.clear();
        for (auto* voice : voices)
            voice->renderNextBlock (work, 0, length);

        effectChain->process (work, length);

        outputAudio.addFrom (0, startSample, work, 0, 0, length);
        outputAudio.addFrom (1, startSample, work, 1, 0, length);

        startSample += length;
        numSamples -= length;
    }
}

//==================================================================================================
namespace
{
// How willingly a voice gives way to a new note; the lowest rank goes first, the oldest voice first
// within a rank. A voice already playing the new note is the ideal choice. Otherwise the voices
// with the lowest and the highest held note are protected (a note in its release never is): an
// unprotected voice goes first when its note is released, then when no key holds it, then at all;
// of the two protected ones the highest goes before the lowest.
enum class StealRank
{
    sameNote,
    released,
    keyUp,
    unprotected,
    highestHeld,
    lowestHeld,
};
} // namespace

// The order is JUCE's own, so that retriggered tracks cut off the voices they always did; worked
// out in one pass over the voices, with no list of candidates to keep.
juce::SynthesiserVoice* TrackSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int,
                                                            int midiNoteNumber) const
{
    // The held (not released) voices with the lowest and the highest note; the first one found
    // wins a tie. With a single held note, only the lowest counts as protected.
    juce::SynthesiserVoice* lowestHeld = nullptr;
    juce::SynthesiserVoice* highestHeld = nullptr;
    auto lowestNote = std::numeric_limits<int>::max();
    auto highestNote = std::numeric_limits<int>::min();

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay) || voice->isPlayingButReleased())
            continue;

        const auto held = voice->getCurrentlyPlayingNote();

        if (held < lowestNote)
        {
            lowestNote = held;
            lowestHeld = voice;
        }

        if (held > highestNote)
        {
            highestNote = held;
            highestHeld = voice;
        }
    }

    if (highestHeld == lowestHeld)
        highestHeld = nullptr;

    const auto rankOf = [&] (const juce::SynthesiserVoice& voice)
    {
        if (voice.getCurrentlyPlayingNote() == midiNoteNumber)
            return StealRank::sameNote;
        if (&voice == lowestHeld)
            return StealRank::lowestHeld;
        if (&voice == highestHeld)
            return StealRank::highestHeld;
        if (voice.isPlayingButReleased())
            return StealRank::released;
        return voice.isKeyDown() ? StealRank::unprotected : StealRank::keyUp;
    };

    juce::SynthesiserVoice* chosen = nullptr;
    auto chosenRank = StealRank::lowestHeld;

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        const auto rank = rankOf (*voice);

        // Strictly better only: of two voices started at the same moment the first one stays.
        if (chosen == nullptr || rank < chosenRank || (rank == chosenRank && voice->wasStartedBefore (*chosen)))
        {
            chosen = voice;
            chosenRank = rank;
        }
    }

    return chosen;
}
