/*
 * Test helpers for the audio tests: a renderer that cuts a rendering into blocks and drops each
 * timed MIDI message into its block, and a random driver of message-thread work against the synth.
 * Sample helpers build WAVs from sines, install them on a track and decode them back. Signal
 * measures check tone, pitch, length, energy, finiteness and equality. A recording voice,
 * installed with recordTrack, logs every call the track's synthesiser makes on it, stamped with
 * how many samples it had rendered.
 */
#include "AudioTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvanta::test
{
OfflineRenderer::OfflineRenderer (MultiOutSynth& synthToDrive, double rate, int size)
    : sampleRate (rate)
    , blockSize (size)
    , synth (synthToDrive)
{
    // The synth is prepared exactly once, for the renderer's block size; render never re-prepares
    // it.
    synth.prepareToPlay (sampleRate, blockSize);
    block.setSize (2, blockSize);
    // Reserves event space up front, so filling the buffer inside render need not grow it.
    midi.ensureSize (4096);
}

juce::AudioBuffer<float> OfflineRenderer::render (int numSamples, const std::vector<TimedMessage>& events)
{
    juce::AudioBuffer<float> output (2, numSamples);
    output.clear();

    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The last block is shorter: for numSamples 1200 and blockSize 512 the blocks are 512, 512
        // and 176.
        const auto n = std::min (blockSize, numSamples - start);
        // Asks to keep the existing storage when the size shrinks, so the short last block reuses
        // the allocation.
        block.setSize (2, n, false, false, true);
        midi.clear();

        // Every event is checked against every block; positions below 0 or at or past numSamples
        // land in no block and are dropped.
        for (const auto& event : events)
            if (event.position >= start && event.position < start + n)
                midi.addEvent (event.message, event.position - start);

        synth.processBlock (block, midi);

        // Only output channels 0 and 1 are kept, whatever else processBlock writes.
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, n);
    }

    return output;
}

//==================================================================================================
MessageThreadActions::MessageThreadActions (MultiOutSynth& synthToDrive, unsigned seed, Pads pads)
    : synth (synthToDrive)
    , random (seed)
    , withPads (pads == Pads::yes)
{
    // Capturing the state now gives case 4 something to load on its very first pick.
    synth.getStateInformation (savedState);
}

// Both ends are inclusive, so pick (1, 8) yields any of eight values.
int MessageThreadActions::pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }

void MessageThreadActions::doOne()
{
    // Without pads the range is 0 to 9, so case 10 is never chosen and 9 falls to the default;
    // cases 0 and 1 make pitch moves twice as likely as any other action.
    switch (pick (0, withPads ? 10 : 9))
    {
        case 0:
        case 1: setParameter (synth, "pitch" + juce::String (pick (1, 8)), static_cast<float> (pick (-6, 6))); break;
        case 2:
            synth.currentKit = 2;
            synth.kits();
            ++kitLoadCount;
            break;
        case 3:
            synth.keyMapTrack = pick (1, 8);
            // Track 1 to 8 and note 36 to 83 are set before changenote, which reads both.
            synth.chosenNote = pick (36, 83);
            synth.changenote();
            break;
        case 4:
            // A state saved a while ago comes back (its pitches and notes rebuild tracks), and the
            // present one is saved for a later load.
            synth.setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize()));
            synth.getStateInformation (savedState);
            break;
        case 5: setParameter (synth, "high", static_cast<float> (pick (50, 20000))); break;
        case 6: setParameter (synth, "notch", static_cast<float> (pick (10, 10000))); break;
        case 7:
            setParameter (synth, "vol" + juce::String (pick (1, 8)), static_cast<float> (pick (0, 100)) / 100.0f);
            break;
        case 8:
            // One of seven switches, set to 0 or 1.
            setParameter (synth, juce::StringArray { "ef3", "ef4", "ef5", "ef6", "hpf", "lpf", "rev" }[pick (0, 6)],
                          static_cast<float> (pick (0, 1)));
            break;
        case 10:
            if (pick (0, 1) == 0)
                synth.keyboardState.noteOn (1, pick (36, 83), 0.2f);
            else
                synth.keyboardState.noteOff (1, pick (36, 83), 0.0f);
            break;
        default:
            // Timers: releasing retired sounds, the tree state, the keyboard's repaint check.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            break;
    }
}

//==================================================================================================
bool runMessageLoopUntil (const std::function<bool()>& condition)
{
    // At most 1000 rounds of a 5 ms dispatch loop, about five seconds, then one last check after
    // the final round.
    for (int i = 0; i < 1000; ++i)
    {
        if (condition())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return condition();
}

void updateReader (MultiOutSynth& synth, int trackIndex)
{
    // Index 0 to 7 maps to updateReader1 to updateReader8; trackIndex must lie in that range.
    static constexpr std::array<void (MultiOutSynth::*)(), MultiOutSynth::numTracks> readers {
        &MultiOutSynth::updateReader1, &MultiOutSynth::updateReader2, &MultiOutSynth::updateReader3,
        &MultiOutSynth::updateReader4, &MultiOutSynth::updateReader5, &MultiOutSynth::updateReader6,
        &MultiOutSynth::updateReader7, &MultiOutSynth::updateReader8,
    };
    (synth.*readers[static_cast<size_t> (trackIndex)])();
}

void installSample (MultiOutSynth& synth, int trackIndex, const juce::MemoryBlock& wav)
{
    const auto t = static_cast<size_t> (trackIndex);
    // Only the pointer and the size are stored, not the bytes.
    synth.sampleData[t] = wav.getData();
    synth.sampleSize[t] = static_cast<int> (wav.getSize());
    updateReader (synth, trackIndex);
}

juce::AudioBuffer<float> decodeSample (const void* data, int size)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // With the stream's copy flag false it reads the caller's bytes in place.
    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, static_cast<size_t> (size), false)));

    // Data no registered format accepts gives an empty buffer, with no channels and no samples.
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> frames (static_cast<int> (reader->numChannels),
                                     static_cast<int> (reader->lengthInSamples));
    reader->read (&frames, 0, frames.getNumSamples(), 0, true, true);
    return frames;
}

juce::MemoryBlock makeWav (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::MemoryBlock wav;
    {
        // The outer block ends before the return so that the writer, and with it the stream, is
        // destroyed first and finishes writing into wav.
        auto stream = std::make_unique<juce::MemoryOutputStream> (wav, false);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 24, {}, 0));
        // If no writer is made, the stream is still held here and is freed on return.
        if (writer == nullptr)
            return {};
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return wav;
}

juce::AudioBuffer<float> sines (const std::vector<double>& frequencies, float amplitudeEach, int frames)
{
    juce::AudioBuffer<float> audio (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        double value = 0.0;
        for (auto f : frequencies)
            value += amplitudeEach * std::sin (juce::MathConstants<double>::twoPi * f * i / 44100.0);
        audio.setSample (0, i, static_cast<float> (value));
        audio.setSample (1, i, static_cast<float> (value));
    }
    return audio;
}

//==================================================================================================
double toneAmplitude (const float* samples, int numSamples, double frequency, double sampleRate)
{
    // Hann-windowed correlation with a complex tone at `frequency`. A sine of amplitude A yields a
    // magnitude of about A times windowSum over 2, so the scaling at the end returns about A.
    // numSamples must exceed 1.
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (numSamples - 1));
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        re += window * samples[i] * std::cos (phase);
        im -= window * samples[i] * std::sin (phase);
        windowSum += window;
    }
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

double zeroCrossingFrequency (const float* samples, int numSamples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = 1; i < numSamples; ++i)
    {
        // Only rising crossings count, from below zero to zero or above.
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            const auto before = static_cast<double> (samples[i - 1]), after = static_cast<double> (samples[i]);
            // Linear interpolation inside the step: before -0.2 and after 0.6 puts the crossing a
            // quarter of a sample past i - 1.
            const auto at = (i - 1) + before / (before - after);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    // Counts whole cycles between the first and last crossings: 3 crossings at 10.0 and 110.0 are
    // 2 cycles in 100 samples, 882 Hz at 44100. Fewer than two crossings give 0.
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

int soundingLength (const juce::AudioBuffer<float>& audio)
{
    // Scans back from the end and reads channels 0 and 1, so the buffer needs at least two
    // channels.
    for (int i = audio.getNumSamples(); --i >= 0;)
        if (audio.getSample (0, i) != 0.0f || audio.getSample (1, i) != 0.0f)
            return i + 1;
    return 0;
}

double energy (const juce::AudioBuffer<float>& audio, int start, int numSamples)
{
    double sum = 0.0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = start; i < start + numSamples; ++i)
            sum += static_cast<double> (audio.getSample (channel, i)) * audio.getSample (channel, i);
    return sum;
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (channel, i)))
                return false;
    return true;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (! std::equal (a.getReadPointer (channel), a.getReadPointer (channel) + a.getNumSamples(),
                          b.getReadPointer (channel)))
            return false;
    return true;
}

//==================================================================================================
void RecordingVoice::startNote (int note, float velocity, juce::SynthesiserSound*, int)
{
    // Velocity is scaled from 0 to 1 onto 0 to 127 and rounded; the position is the rendered count
    // at the moment of the call.
    log.push_back ({ VoiceEvent::Kind::start, note, juce::roundToInt (velocity * 127.0f), 0, renderedTo });
}

void RecordingVoice::stopNote (float, bool allowTailOff)
{
    // The note is read before clearCurrentNote frees the voice. The tail-off flag goes in the
    // number field.
    log.push_back ({ VoiceEvent::Kind::stop, getCurrentlyPlayingNote(), 0, allowTailOff ? 1 : 0, renderedTo });
    clearCurrentNote();
}

void RecordingVoice::pitchWheelMoved (int newValue)
{
    log.push_back ({ VoiceEvent::Kind::pitchWheel, getCurrentlyPlayingNote(), newValue, 0, renderedTo });
}

void RecordingVoice::controllerMoved (int number, int newValue)
{
    log.push_back ({ VoiceEvent::Kind::controller, getCurrentlyPlayingNote(), newValue, number, renderedTo });
}

void RecordingVoice::renderNextBlock (juce::AudioBuffer<float>&, int, int numSamples)
{
    // Counted, not taken from the start sample: an effect track's voices render into the work
    // buffer a piece at a time, always from its start.
    renderedTo += numSamples;
}

void recordTrack (MultiOutSynth& synth, int trackIndex, std::vector<VoiceEvent>& log)
{
    auto& trackSynth = synth.trackSynth[static_cast<size_t> (trackIndex)];
    // With one voice left, that voice takes every note the track plays. The synthesiser owns it,
    // and the log must outlive the track's synthesiser.
    trackSynth.clearVoices();
    trackSynth.addVoice (new RecordingVoice (log));
}
} // namespace orvanta::test
