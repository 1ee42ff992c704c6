#pragma once

#include "TrackSound.h"

#include <atomic>
#include <vector>

/*  Moving track sounds between the threads without the audio thread ever waiting, allocating or
    freeing.

    The message thread builds a sound (decoding its sample) and offers it through the track's
    SoundHandover; the audio thread takes it at the start of its next block and installs it in the
    track's synthesiser. A sound offered but not yet taken when a newer one is offered goes back to
    the message thread.

    The message thread keeps every replaced sound among its RetiredSounds until nothing on the audio
    side holds it any more: not the synthesiser, not a voice still playing it to its end, not the
    handover. Only then is it released, on the message thread. The audio side drops references to
    sounds (a voice ending, a sound replaced in the synthesiser) but never the last one.
*/
class SoundHandover
{
public:
    SoundHandover() = default;
    ~SoundHandover();

    /** Message thread: offers a sound to the audio thread (the handover holds a reference of its
        own until the sound is taken). */
    void offer (TrackSound* sound) noexcept;

    /** Audio thread (or the message thread while no block runs): the sound offered since the last
        call, or null. The caller receives the handover's reference. */
    TrackSound* take() noexcept;

private:
    std::atomic<TrackSound*> pending { nullptr };

    JUCE_DECLARE_NON_COPYABLE (SoundHandover)
};

/** Replaced sounds, kept by the message thread until no voice plays them. Message thread only. */
class RetiredSounds
{
public:
    void add (juce::SynthesiserSound::Ptr sound);

    /** Releases every sound that nothing but this list holds. */
    void releaseUnplayed();

    bool isEmpty() const noexcept { return sounds.empty(); }
    size_t size() const noexcept { return sounds.size(); }

private:
    std::vector<juce::SynthesiserSound::Ptr> sounds;
};
