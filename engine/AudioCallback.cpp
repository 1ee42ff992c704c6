// The audio side: prepareToPlay and processBlock.

#include "MultiOutSynth.h"

#include <algorithm>
#include <cmath>

namespace
{
// Track 4's filters use JUCE's default Q (1/sqrt 2); tracks 2, 3 and 5 use Q 1.
constexpr std::array<bool, MultiOutSynth::numEffectTracks> usesDefaultFilterQ { false, false, true, false };
constexpr double effectFilterQ = 1.0;

// Track index (0 to 7) of effect track e (0 to 3): tracks 2 to 5.
constexpr int trackOfEffect (int effectIndex) noexcept { return effectIndex + 1; }

constexpr std::array<int, 4> directTracks { 0, 5, 6, 7 };

enum class FilterKind
{
    highPass,
    lowPass
};

// Coefficients of one effect track's high-pass or low-pass stage.
juce::IIRCoefficients effectFilterCoefficients (FilterKind kind, int effectIndex, double sampleRate, double cutoff)
{
    const auto defaultQ = usesDefaultFilterQ[static_cast<size_t> (effectIndex)];

    if (kind == FilterKind::highPass)
        return defaultQ ? juce::IIRCoefficients::makeHighPass (sampleRate, cutoff)
                        : juce::IIRCoefficients::makeHighPass (sampleRate, cutoff, effectFilterQ);

    return defaultQ ? juce::IIRCoefficients::makeLowPass (sampleRate, cutoff)
                    : juce::IIRCoefficients::makeLowPass (sampleRate, cutoff, effectFilterQ);
}

void filterStereo (juce::IIRFilter& leftFilter, juce::IIRFilter& rightFilter, const juce::IIRCoefficients& coefficients,
                   float* left, float* right, int numSamples)
{
    leftFilter.setCoefficients (coefficients);
    rightFilter.setCoefficients (coefficients);
    leftFilter.processSamples (left, numSamples);
    rightFilter.processSamples (right, numSamples);
}
} // namespace

//==================================================================================================
void MultiOutSynth::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    for (auto& synth : trackSynth)
        synth.setCurrentPlaybackSampleRate (sampleRate);

    // Only track 2's reverb follows the device rate; the other three stay tuned for 44100 Hz.
    fxReverb[0].setSampleRate (sampleRate);

    workBuffer.setSize (2, samplesPerBlock, false, false, true);
    rewrittenMidi.ensureSize (8192);
}

void MultiOutSynth::releaseResources() {}

//==================================================================================================
// JUCE's own choice of voice (the oldest one first, sparing the lowest and highest held notes
// unless nothing else is left), with the candidates in a fixed array instead of a heap list.
juce::SynthesiserVoice* MultiOutSynth::TrackSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                                           int midiChannel, int midiNoteNumber) const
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

//==================================================================================================
// Every note-on that addresses a track gets the track's volume applied to its velocity; when
// several tracks share the note, each later track scales the already scaled velocity and all of
// them receive the one resulting message. A track whose pitch changed is rebuilt first, so the
// note already plays at the new pitch. Every other event passes unchanged.
void MultiOutSynth::rewriteNoteOns (juce::MidiBuffer& midiMessages)
{
    // rewrittenMidi is empty here: every call clears it after the swap.
    for (const auto metadata : midiMessages)
    {
        const auto* bytes = metadata.data;
        const auto isNoteOn = metadata.numBytes >= 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0;

        if (! isNoteOn)
        {
            rewrittenMidi.addEvent (bytes, metadata.numBytes, metadata.samplePosition);
            continue;
        }

        const int note = bytes[1];
        int velocity = bytes[2];
        bool addressesATrack = false;

        for (int t = 0; t < numTracks; ++t)
        {
            if (trackNote[static_cast<size_t> (t)].load (std::memory_order_relaxed) != note)
                continue;

            addressesATrack = true;

            if (pitchOfTrack (t) != builtPitch[static_cast<size_t> (t)].load (std::memory_order_relaxed))
                rebuildTrackSound (t, LockWait::tryOnly);

            // Single precision, truncated toward zero: 127 x 0.8 gives 101.
            const auto volume = pluginParameters.volumeMirror (static_cast<size_t> (t)).load (std::memory_order_relaxed);
            const auto scaled = static_cast<float> (velocity) * volume;
            velocity = juce::jlimit (0, 127, PluginParameters::truncateToInt (scaled));
        }

        if (! addressesATrack)
        {
            rewrittenMidi.addEvent (bytes, metadata.numBytes, metadata.samplePosition);
            continue;
        }

        const juce::uint8 rewritten[] { bytes[0], static_cast<juce::uint8> (note),
                                        static_cast<juce::uint8> (velocity) };
        rewrittenMidi.addEvent (rewritten, 3, metadata.samplePosition);
    }

    midiMessages.swapWith (rewrittenMidi);
    rewrittenMidi.clear();
}

void MultiOutSynth::renderEffectTrack (int effectIndex, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                       int numSamples)
{
    const auto e = static_cast<size_t> (effectIndex);

    // The synthesiser renders (and follows its notes) whether or not the effects are switched on.
    trackSynth[static_cast<size_t> (trackOfEffect (effectIndex))].renderNextBlock (workBuffer, midi, 0, numSamples);

    if (pluginParameters.effectSwitchMirror (e).load (std::memory_order_relaxed))
    {
        auto& params = pluginParameters;
        const auto rate = filterSampleRate.load (std::memory_order_relaxed);
        auto* left = workBuffer.getWritePointer (0);
        auto* right = workBuffer.getWritePointer (1);

        // Coefficients follow the current cutoffs in every block in which the stage runs; a stage
        // that does not run keeps its filter state untouched.
        if (params.isHi.load (std::memory_order_relaxed))
            filterStereo (hpfLeft[e], hpfRight[e],
                          effectFilterCoefficients (FilterKind::highPass, effectIndex, rate,
                                                    params.high.load (std::memory_order_relaxed)),
                          left, right, numSamples);

        if (params.isNo.load (std::memory_order_relaxed))
            filterStereo (lpfLeft[e], lpfRight[e],
                          effectFilterCoefficients (FilterKind::lowPass, effectIndex, rate,
                                                    params.notch.load (std::memory_order_relaxed)),
                          left, right, numSamples);

        if (params.isRev.load (std::memory_order_relaxed))
        {
            reverbParams.wetLevel = params.rev.load (std::memory_order_relaxed);
            fxReverb[e].setParameters (reverbParams);
            fxReverb[e].processStereo (left, right, numSamples);
        }
    }

    buffer.addFrom (0, 0, workBuffer, 0, 0, numSamples, 1.0f);
    buffer.addFrom (1, 0, workBuffer, 1, 0, numSamples, 1.0f);
    workBuffer.clear();
}

void MultiOutSynth::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    workBuffer.clear();
    buffer.clear();

    // Notes of the on-screen keyboard and the pads join the block here.
    keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);

    rewriteNoteOns (midiMessages);

    for (int e = 0; e < numEffectTracks; ++e)
        renderEffectTrack (e, buffer, midiMessages, numSamples);

    for (auto t : directTracks)
        trackSynth[static_cast<size_t> (t)].renderNextBlock (buffer, midiMessages, 0, numSamples);

    buffer.applyGain (pluginParameters.level.load (std::memory_order_relaxed));

    midiMessages.clear();
}
