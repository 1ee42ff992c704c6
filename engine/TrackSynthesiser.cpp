#include "TrackSynthesiser.h"

#include "EffectChain.h"
#include "TrackSound.h"

#include <algorithm>
#include <array>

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
// JUCE's own choice of voice (the oldest one first, sparing the lowest and highest held notes
// unless nothing else is left), with the candidates in a fixed array instead of a heap list.
juce::SynthesiserVoice* TrackSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                                            int midiNoteNumber) const
{
    constexpr int maxCandidates = 16;
    if (voices.size() > maxCandidates)
        return juce::Synthesiser::findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);

    std::array<juce::SynthesiserVoice*, maxCandidates> candidates {};
    size_t numCandidates = 0;
    juce::SynthesiserVoice* low = nullptr; // lowest note still held (not released)
    juce::SynthesiserVoice* top = nullptr; // highest note still held

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        candidates[numCandidates++] = voice;

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    const auto first = candidates.begin();
    const auto last = first + static_cast<std::ptrdiff_t> (numCandidates);
    std::sort (first, last,
               [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b)
               { return a->wasStartedBefore (*b); });

    // Only one held note: the lowest takes precedence.
    if (top == low)
        top = nullptr;

    const auto oldestWhere = [&] (auto&& isSuitable) -> juce::SynthesiserVoice*
    {
        const auto found = std::find_if (first, last, isSuitable);
        return found != last ? *found : nullptr;
    };
    const auto unprotected = [&] (const juce::SynthesiserVoice* v) { return v != low && v != top; };

    if (auto* v = oldestWhere ([&] (auto* c) { return c->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;
    if (auto* v = oldestWhere ([&] (auto* c) { return unprotected (c) && c->isPlayingButReleased(); }))
        return v;
    if (auto* v = oldestWhere ([&] (auto* c) { return unprotected (c) && ! c->isKeyDown(); }))
        return v;
    if (auto* v = oldestWhere (unprotected))
        return v;

    return top != nullptr ? top : low;
}
