#include "SoundHandover.h"

#include <algorithm>

SoundHandover::~SoundHandover()
{
    if (auto* sound = pending.exchange (nullptr))
        sound->decReferenceCount();
}

void SoundHandover::offer (TrackSound* sound) noexcept
{
    if (sound != nullptr)
        sound->incReferenceCount();

    // The exchange decides who owns a sound offered earlier: if it is still here, the audio thread
    // never took it and never will, and the message thread drops the handover's reference. The
    // sound itself is still held as the track's sound or among the retired ones.
    if (auto* withdrawn = pending.exchange (sound, std::memory_order_acq_rel))
        withdrawn->decReferenceCount();
}

TrackSound* SoundHandover::take() noexcept { return pending.exchange (nullptr, std::memory_order_acq_rel); }

//==================================================================================================
void RetiredSounds::add (juce::SynthesiserSound::Ptr sound)
{
    if (sound != nullptr)
        sounds.push_back (std::move (sound));
}

void RetiredSounds::releaseUnplayed()
{
    // A retired sound is no longer offered or installed, so once its only holder is this list no
    // voice can pick it up again: the count cannot rise from 1.
    sounds.erase (std::remove_if (sounds.begin(), sounds.end(),
                                  [] (const juce::SynthesiserSound::Ptr& sound)
                                  { return sound->getReferenceCount() == 1; }),
                  sounds.end());
}
