// Kit and sample loading: the kit table, the per-track sound rebuild and note changes.

#include "MultiOutSynth.h"

#include <BinaryData.h>

#include <utility>

namespace
{
struct KitTrack
{
    const char* name;
    const char* data;
    int size;
};

// Kit 2 ("TR8 Kit1"), the only kit with content. Track 6 ("OH") plays the closed hat and track 7
// ("CH") the open hat, track 3 ("Tom1") the higher tom: saved states depend on these pairings.
const std::array<KitTrack, MultiOutSynth::numTracks>& kit2Tracks()
{
    static const std::array<KitTrack, MultiOutSynth::numTracks> tracks { {
        { "Kick1", BinaryData::Kick2_wav, BinaryData::Kick2_wavSize },
        { "Snare", BinaryData::Snare1_wav, BinaryData::Snare1_wavSize },
        { "Tom1", BinaryData::Tom4_wav, BinaryData::Tom4_wavSize },
        { "Tom2", BinaryData::Tom3_wav, BinaryData::Tom3_wavSize },
        { "Clap", BinaryData::Clap3_wav, BinaryData::Clap3_wavSize },
        { "OH", BinaryData::ClosedHat2_wav, BinaryData::ClosedHat2_wavSize },
        { "CH", BinaryData::OpenHat1_wav, BinaryData::OpenHat1_wavSize },
        { "Crash", BinaryData::Crash2_wav, BinaryData::Crash2_wavSize },
    } };
    return tracks;
}

constexpr double attackSeconds = 0.01;
constexpr double releaseSeconds = 0.1;
constexpr double maxSampleSeconds = 10.0;
} // namespace

//==================================================================================================
void MultiOutSynth::kits()
{
    if (currentKit != 2)
        return;

    const auto& kit = kit2Tracks();

    for (size_t t = 0; t < numTracks; ++t)
        trackName[t] = kit[t].name;

    kitTitleLabel.setText ("TR8 Kit1", juce::sendNotification);
    machineNameLabel.setText ("TR8", juce::sendNotification);
    kitNameLabel.setText ("Kit-1", juce::sendNotification);

    for (size_t t = 0; t < numTracks; ++t)
    {
        // The audio thread may be rebuilding this track from its sample right now.
        const juce::SpinLock::ScopedLockType lock (trackRebuildLock[t]);
        sampleData[t] = kit[t].data;
        sampleSize[t] = kit[t].size;
    }

    loadKitArray();
}

void MultiOutSynth::loadKitArray()
{
    updateReader1();
    updateReader2();
    updateReader3();
    updateReader4();
    updateReader5();
    updateReader6();
    updateReader7();
    updateReader8();

    for (size_t t = 0; t < numTracks; ++t)
        sampleNameButton[t].setButtonText (trackName[t]);

    filterSampleRate = 44100.0;
}

void MultiOutSynth::updateReader1() { rebuildTrackSound (0, LockWait::wait); }
void MultiOutSynth::updateReader2() { rebuildTrackSound (1, LockWait::wait); }
void MultiOutSynth::updateReader3() { rebuildTrackSound (2, LockWait::wait); }
void MultiOutSynth::updateReader4() { rebuildTrackSound (3, LockWait::wait); }
void MultiOutSynth::updateReader5() { rebuildTrackSound (4, LockWait::wait); }
void MultiOutSynth::updateReader6() { rebuildTrackSound (5, LockWait::wait); }
void MultiOutSynth::updateReader7() { rebuildTrackSound (6, LockWait::wait); }
void MultiOutSynth::updateReader8() { rebuildTrackSound (7, LockWait::wait); }

int MultiOutSynth::pitchOfTrack (int trackIndex) noexcept
{
    return pluginParameters.pitchMirror (static_cast<size_t> (trackIndex)).load (std::memory_order_relaxed);
}

juce::SynthesiserSound::Ptr MultiOutSynth::buildTrackSound (const void* data, int size, int note, int pitch)
{
    // The embedded samples live for the whole program, so the stream reads them in place.
    auto stream = std::make_unique<juce::MemoryInputStream> (data, static_cast<size_t> (size), false);
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        return nullptr;

    juce::BigInteger noteSet;
    // Notes are kept within MIDI's 0 to 127 wherever they come from, so the set stays small.
    noteSet.setBit (note);

    return new juce::SamplerSound ("Voice", *reader, noteSet, note - pitch, attackSeconds, releaseSeconds,
                                   maxSampleSeconds);
}

juce::SynthesiserSound::Ptr MultiOutSynth::installTrackSound (size_t trackIndex,
                                                              const juce::SynthesiserSound::Ptr& sound, int pitch)
{
    // Voices still playing the previous sound keep their own reference and play it to its end.
    auto& synth = trackSynth[trackIndex];
    synth.removeSound (0);
    auto previous = std::exchange (trackSound[trackIndex], sound);
    synth.addSound (sound);
    builtPitch[trackIndex] = pitch;
    return previous;
}

bool MultiOutSynth::rebuildTrackSound (int trackIndex, LockWait lockWait)
{
    const auto t = static_cast<size_t> (trackIndex);
    auto& lock = trackRebuildLock[t];
    const auto onAudioThread = lockWait == LockWait::tryOnly;

    // The audio thread holds the track for its whole rebuild, since it reads the sample table that
    // a kit load writes; if a message-thread swap of the track is under way, the installed sound
    // plays. The message thread, the table's only writer, decodes without the lock.
    const juce::SpinLock::ScopedTryLockType audioThreadHold (lock, onAudioThread);
    if (onAudioThread && ! audioThreadHold.isLocked())
        return false;

    const auto note = assignedNote[t].load();
    trackNote[t] = note;
    const auto pitch = pitchOfTrack (trackIndex);

    // An unreadable sample keeps the previous sound, which still answers to its old note.
    const auto sound = buildTrackSound (sampleData[t], sampleSize[t], note, pitch);
    if (sound == nullptr)
        return true;

    if (onAudioThread)
    {
        // Releasing a replaced sound frees its whole decoded sample, which has no place in the
        // audio callback: the message thread lets it go (releaseRetiredSounds).
        retiredSound[t] = installTrackSound (t, sound, pitch);
        return true;
    }

    juce::SynthesiserSound::Ptr previous;
    {
        const juce::SpinLock::ScopedLockType swapLock (lock);
        previous = installTrackSound (t, sound, pitch);
    }
    // The previous sound, unless a voice still plays it, is freed here, after the swap has let the
    // audio thread back in.
    return true;
}

void MultiOutSynth::releaseRetiredSounds()
{
    for (size_t t = 0; t < numTracks; ++t)
    {
        juce::SynthesiserSound::Ptr retired;
        {
            const juce::SpinLock::ScopedLockType lock (trackRebuildLock[t]);
            retired = std::move (retiredSound[t]);
        }
    }
}

void MultiOutSynth::rebuildTracksWithChangedPitch()
{
    for (int t = 0; t < numTracks; ++t)
        if (pitchOfTrack (t) != builtPitch[static_cast<size_t> (t)].load())
            rebuildTrackSound (t, LockWait::wait);
}

void MultiOutSynth::changenote()
{
    const auto track = keyMapTrack;
    if (track < 1 || track > numTracks)
        return;
    // Only notes of the note-name table can be chosen.
    if (chosenNote < lowestTableNote || chosenNote >= lowestTableNote + numTableNotes)
        return;

    const auto t = static_cast<size_t> (track - 1);
    trackNote[t] = chosenNote;
    assignedNote[t] = chosenNote;
    noteName[t] = noteNameTable[static_cast<size_t> (chosenNote - lowestTableNote)];
    keyMapButton[t].setButtonText (noteName[t]);

    rebuildTrackSound (track - 1, LockWait::wait);
}
