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

void MultiOutSynth::updateReader1() { rebuildTrackSound (0, pitchOfTrack (0)); }
void MultiOutSynth::updateReader2() { rebuildTrackSound (1, pitchOfTrack (1)); }
void MultiOutSynth::updateReader3() { rebuildTrackSound (2, pitchOfTrack (2)); }
void MultiOutSynth::updateReader4() { rebuildTrackSound (3, pitchOfTrack (3)); }
void MultiOutSynth::updateReader5() { rebuildTrackSound (4, pitchOfTrack (4)); }
void MultiOutSynth::updateReader6() { rebuildTrackSound (5, pitchOfTrack (5)); }
void MultiOutSynth::updateReader7() { rebuildTrackSound (6, pitchOfTrack (6)); }
void MultiOutSynth::updateReader8() { rebuildTrackSound (7, pitchOfTrack (7)); }

int MultiOutSynth::pitchOfTrack (int trackIndex) noexcept
{
    return pluginParameters.pitchMirror (static_cast<size_t> (trackIndex)).load (std::memory_order_relaxed);
}

TrackSound::Ptr MultiOutSynth::buildTrackSound (const void* data, int size, int note, int pitch)
{
    // The embedded samples live for the whole program, so the stream reads them in place.
    auto stream = std::make_unique<juce::MemoryInputStream> (data, static_cast<size_t> (size), false);
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        return nullptr;

    return new TrackSound (*reader, note, pitch);
}

void MultiOutSynth::rebuildTrackSound (int trackIndex, int pitch)
{
    const auto t = static_cast<size_t> (trackIndex);
    const auto note = assignedNote[t].load();
    trackNote[t] = note;

    // An unreadable sample keeps the previous sound, which still answers to its old note.
    const auto sound = buildTrackSound (sampleData[t], sampleSize[t], note, pitch);
    if (sound == nullptr)
        return;

    // Only this thread writes the track's sound, note and pitch, so they always belong together.
    // The audio thread picks the sound up at its next block; the one it replaces stays with the
    // retired sounds until no voice plays it. Those already let go by their voices go now, so that
    // a burst of rebuilds (a state load, automation) holds no more than the voices still play.
    retiredSounds.releaseUnplayed();
    retiredSounds.add (std::exchange (trackSound[t], sound));
    builtPitch[t] = pitch;
    soundHandover[t].offer (sound.get());
    soundUpkeep.lookSoon();
}

void MultiOutSynth::rebuildTracksWithChangedPitch()
{
    for (int t = 0; t < numTracks; ++t)
    {
        const auto pitch = pitchOfTrack (t);
        if (pitch != builtPitch[static_cast<size_t> (t)].load())
            rebuildTrackSound (t, pitch);
    }
}

void MultiOutSynth::PitchListener::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Moves made on other threads (a host's automation) are caught by the upkeep's next look.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    const auto track = parameterID.getTrailingIntValue() - 1;
    if (track < 0 || track >= numTracks)
        return;

    const auto pitch = PluginParameters::truncateToInt (newValue);
    if (pitch != synth.builtPitch[static_cast<size_t> (track)].load())
        synth.rebuildTrackSound (track, pitch);
}

//==================================================================================================
namespace
{
// While replaced sounds wait for their voices to end, the upkeep looks often; otherwise rarely, for
// pitch moves made on other threads.
constexpr int busyLookMilliseconds = 40;
constexpr int idleLookMilliseconds = 250;
} // namespace

MultiOutSynth::SoundUpkeep::SoundUpkeep (MultiOutSynth& owner)
    : synth (owner)
{
    startTimer (idleLookMilliseconds);
}

void MultiOutSynth::SoundUpkeep::lookSoon()
{
    if (getTimerInterval() != busyLookMilliseconds)
        startTimer (busyLookMilliseconds);
}

void MultiOutSynth::SoundUpkeep::timerCallback()
{
    synth.rebuildTracksWithChangedPitch();
    synth.retiredSounds.releaseUnplayed();

    const auto interval = synth.retiredSounds.isEmpty() ? idleLookMilliseconds : busyLookMilliseconds;
    if (getTimerInterval() != interval)
        startTimer (interval);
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

    rebuildTrackSound (track - 1, pitchOfTrack (track - 1));
}
