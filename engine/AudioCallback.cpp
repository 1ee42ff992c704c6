// The audio side: prepareToPlay and processBlock.

#include "MultiOutSynth.h"

#include <algorithm>
#include <cmath>

namespace
{
// Tracks 2 to 5 run through the effect chains; these render straight out.
constexpr std::array<size_t, 4> directTracks { 0, 5, 6, 7 };

// A MidiBuffer stores each event as its sample position (4 bytes), its length (2 bytes) and its
// bytes, one after the other.
constexpr size_t storedEventBytes (int messageLength) noexcept
{
    return static_cast<size_t> (messageLength) + sizeof (juce::int32) + sizeof (juce::uint16);
}

// The host's events of one block may fill this much of the block's MIDI buffer: 3640 three-byte
// events. Events past it are dropped, the first ones kept, rather than grow the buffer on the
// audio thread.
constexpr size_t hostMidiBytes = 32 * 1024;

// Room kept on top of the host's events for the notes of the on-screen keyboard and the pads,
// which the keyboard state merges in after them. What bounds them: they come from clicks, drags
// and key presses on the message thread, and juce::MidiKeyboardState keeps only the notes queued
// within the last 500 ms before its newest one (the rest are dropped as each note is queued). This
// is room for 1820 three-byte notes, far more than any hand or mouse makes in half a second.
constexpr size_t keyboardMidiBytes = 16 * 1024;
} // namespace

//==================================================================================================
void MultiOutSynth::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    for (auto& synth : trackSynth)
        synth.setCurrentPlaybackSampleRate (sampleRate);

    // Only track 2's reverb follows the device rate; the other three stay tuned for 44100 Hz.
    fxReverb[0].setSampleRate (sampleRate);

    // Blocks longer than this are rendered through the work buffer a piece at a time.
    workBuffer.setSize (2, std::max (samplesPerBlock, 1), false, false, true);
    blockMidi.ensureSize (hostMidiBytes + keyboardMidiBytes);

    // A new start begins from silence: whatever the effects held belongs to the last run.
    for (auto& effects : effectChain)
        effects.reset (sampleRate);

    // No block runs now, so the offered sounds can go in from here.
    installOfferedSounds();
}

void MultiOutSynth::releaseResources() {}

//==================================================================================================
void MultiOutSynth::installOfferedSounds() noexcept
{
    for (size_t t = 0; t < numTracks; ++t)
    {
        if (auto* sound = soundHandover[t].take())
        {
            // The synthesiser takes a reference of its own; the handover's is dropped without ever
            // being the last one. The sound it replaces is still held by the message thread.
            trackSynth[t].replaceSound (sound);
            sound->decReferenceCountWithoutDeleting();
            playingNote[t] = sound->note;
        }
    }
}

// The host's events go into the processor's own buffer, so that the keyboard's notes and the
// rewritten velocities never make a host's buffer grow. Only whole messages of one to three bytes
// get through: a message shorter than its status byte calls for would have the keyboard and the
// synthesisers read bytes that were never set, and system-exclusive data, which nothing here uses,
// would be copied to the heap by every reader.
void MultiOutSynth::collectBlockMidi (const juce::MidiBuffer& hostMidi, int numSamples) noexcept
{
    blockMidi.clear();
    size_t hostBytes = 0;

    for (const auto metadata : hostMidi)
    {
        if (metadata.numBytes <= 0 || metadata.data[0] < 0x80 || metadata.data[0] == 0xf0 || metadata.data[0] == 0xf7)
            continue;

        const auto length = juce::MidiMessage::getMessageLengthFromFirstByte (metadata.data[0]);
        if (metadata.numBytes < length)
            continue;

        // The host's events come in sample order: once the room is full, the rest of the block's
        // events are dropped.
        hostBytes += storedEventBytes (length);
        if (hostBytes > hostMidiBytes)
            break;

        blockMidi.addEvent (metadata.data, length, metadata.samplePosition);
    }

    // Notes of the on-screen keyboard and the pads join the block here. A block without samples
    // leaves them queued for the next one.
    if (numSamples > 0)
        keyboardState.processNextMidiBuffer (blockMidi, 0, numSamples, true);
}

// Every note-on that addresses a track gets the track's volume applied to its velocity; when
// several tracks share the note, each later track scales the already scaled velocity and all of
// them receive the one resulting message. A track answers to the note of the sound it has
// installed. Every other event passes unchanged.
void MultiOutSynth::rewriteNoteOns (juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        if (metadata.numBytes != 3 || (metadata.data[0] & 0xf0) != 0x90 || metadata.data[2] == 0)
            continue;

        const int note = metadata.data[1];
        int velocity = metadata.data[2];

        for (size_t t = 0; t < numTracks; ++t)
        {
            if (playingNote[t] != note)
                continue;

            // Single precision, truncated toward zero: 127 x 0.8 gives 101.
            const auto volume = pluginParameters.volumeMirror (t).load (std::memory_order_relaxed);
            velocity = juce::jlimit (0, 127, PluginParameters::truncateToInt (static_cast<float> (velocity) * volume));
        }

        // The event lives in the processor's own buffer: the velocity byte is rewritten in place.
        const_cast<juce::uint8*> (metadata.data)[2] = static_cast<juce::uint8> (velocity);
    }
}

EffectChain::Settings MultiOutSynth::sharedEffectSettings() noexcept
{
    auto& params = pluginParameters;
    EffectChain::Settings settings;

    settings.highPass = params.isHi.load (std::memory_order_relaxed);
    settings.lowPass = params.isNo.load (std::memory_order_relaxed);
    settings.reverb = params.isRev.load (std::memory_order_relaxed);
    settings.filterRate = filterSampleRate.load (std::memory_order_relaxed);
    settings.highCutoff = params.high.load (std::memory_order_relaxed);
    settings.lowCutoff = params.notch.load (std::memory_order_relaxed);

    reverbParams.wetLevel = params.rev.load (std::memory_order_relaxed);
    settings.reverbParameters = reverbParams;
    return settings;
}

void MultiOutSynth::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    installOfferedSounds();
    buffer.clear();

    // Not prepared yet, or no room for the stereo pair: nothing to play into.
    if (workBuffer.getNumSamples() == 0 || buffer.getNumChannels() < 2)
    {
        midiMessages.clear();
        return;
    }

    collectBlockMidi (midiMessages, numSamples);
    rewriteNoteOns (blockMidi);

    // Effect tracks first: each synthesiser renders through its chain into channels 0 and 1. The
    // four chains share one reading of the mirrors; only the track's own switch differs.
    auto settings = sharedEffectSettings();

    for (size_t e = 0; e < numEffectTracks; ++e)
    {
        settings.trackSwitch = pluginParameters.effectSwitchMirror (e).load (std::memory_order_relaxed);
        effectChain[e].beginBlock (settings);
        trackSynth[trackOfEffect (e)].renderNextBlock (buffer, blockMidi, 0, numSamples);
        effectChain[e].endBlock (numSamples);
    }

    for (auto t : directTracks)
        trackSynth[t].renderNextBlock (buffer, blockMidi, 0, numSamples);

    buffer.applyGain (pluginParameters.level.load (std::memory_order_relaxed));

    // The processor passes no MIDI on.
    midiMessages.clear();
}
