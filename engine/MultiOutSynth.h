#pragma once

#include "EffectChain.h"
#include "EffectFilter.h"
#include "PluginParameters.h"
#include "SoundHandover.h"
#include "TrackSynthesiser.h"
#include "UndoTransactions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>

/*  The drum sampler's audio processor.

    Eight tracks, each a Synthesiser with two sampler voices and one sound built from an embedded
    sample. Tracks 2 to 5 render through a two-channel work buffer and their high-pass, low-pass and
    reverb stages; tracks 1, 6, 7 and 8 render straight into the output.

    Threads: everything runs on the message thread except processBlock (audio thread). Sounds are
    built only on the message thread (kit load, note change, pitch move) and handed to the audio
    thread, which installs them at the start of its next block (SoundHandover); replaced sounds are
    released on the message thread once no voice plays them. The audio callback neither allocates,
    frees, decodes nor waits for the message thread, and renders blocks of any length.

    The processor also owns the widgets, menus and keyboard state that the editor shows, so they
    keep their state while editors come and go.
*/
class MultiOutSynth : public juce::AudioProcessor,
                      public juce::SamplerVoice,
                      public juce::Component,
                      public juce::MidiKeyboardState::Listener
{
public:
    static constexpr int numTracks = 8;
    static constexpr int numEffectTracks = 4; // tracks 2 to 5
    /** Track index (0 to 7) of effect track `effectIndex` (0 to 3). */
    static constexpr size_t trackOfEffect (size_t effectIndex) noexcept { return effectIndex + 1; }
    static constexpr int lowestTableNote = 36;
    static constexpr int numTableNotes = 48;
    /** Kit ids of the kits menu: 2 to 35; 35 ("FX Drums") is also the effect kit of the DRFX switch. */
    static constexpr int firstKit = 2;
    static constexpr int lastKit = 35;

    /** The root tag of the state document and the type of the tree state's root. */
    static const juce::Identifier treeStateType;

    MultiOutSynth();
    ~MultiOutSynth() override;

    //==============================================================================================
    // juce::AudioProcessor
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool canAddBus (bool isInput) const override;
    bool canRemoveBus (bool isInput) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void updateTrackProperties (const juce::AudioProcessor::TrackProperties& properties) override;
    bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const override;

    // juce::MidiKeyboardState::Listener (the processor does nothing with them)
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    //==============================================================================================
    // Kits and notes (message thread).

    /** Loads the kit `currentKit`; only kit 2 has content, every other id changes nothing. */
    void kits();
    /** Rebuilds all eight track sounds, shows the names on the sample-name buttons. */
    void loadKitArray();
    /** Rebuild one track's sound from its sample, on its assigned note, at its current pitch. */
    void updateReader1();
    void updateReader2();
    void updateReader3();
    void updateReader4();
    void updateReader5();
    void updateReader6();
    void updateReader7();
    void updateReader8();
    /** Gives track `keyMapTrack` the note `chosenNote`. */
    void changenote();
    /** `currentKit` := `savedKit`, then `kits`. */
    void restoreSavedKit();

    // Menu and kit-step operations used by the editor (they show the processor's menus).
    void chooseMachine();
    void chooseKit();
    void previousKit();
    void nextKit();
    void chooseTrackNote (int track);
    void showNoteMenu();

    //==============================================================================================
    using TrackSynthesiser = ::TrackSynthesiser;

    //==============================================================================================
    // Members, in declaration order. Per-track tables hold track N at index N - 1.

    /** The pitch with which each track's sound (`trackSound`) was built. Message thread: a track
        whose pitch mirror differs is rebuilt. */
    std::array<std::atomic<int>, numTracks> builtPitch;
    /** Sample rate of every filter coefficient; the kit load sets it to 44100. */
    std::atomic<double> filterSampleRate { 44100.0 };
    /** The note each track's sound (`trackSound`) answers to. Written only on the message thread,
        together with the sound; the audio thread goes by the note of the sound it has installed. */
    std::array<std::atomic<int>, numTracks> trackNote;
    int chosenNote = 0;
    const std::array<int, numTracks> defaultNote { 36, 38, 40, 41, 43, 45, 47, 48 };
    const std::array<juce::String, numTableNotes> noteNameTable;
    std::array<juce::String, numTracks> noteName;
    juce::Label kitTitleLabel, machineNameLabel, kitNameLabel;
    int keyMapTrack = 0;
    int currentKit = 2;
    int savedKit = 2;
    std::array<const void*, numTracks> sampleData {};
    std::array<int, numTracks> sampleSize {};
    std::array<juce::String, numTracks> trackName;
    /** The note assigned to each track. */
    std::array<std::atomic<int>, numTracks> assignedNote;
    std::array<juce::TextButton, numTracks> sampleNameButton;
    std::array<juce::TextButton, numTracks> padButton;
    std::array<juce::TextButton, numTracks> keyMapButton;
    juce::PopupMenu noteMenu, kitsMenu, machinesMenu;
    juce::AudioProcessorValueTreeState treeState;
    juce::UndoManager undoManager;
    PluginParameters pluginParameters;
    /** Begins the undo manager's transactions (at gestures, and at most a second apart). */
    UndoTransactions undoTransactions;
    juce::AudioBuffer<float> workBuffer;
    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboardComponent;
    std::array<EffectFilter, numEffectTracks> hpfLeft, lpfLeft, hpfRight, lpfRight;
    std::array<juce::Reverb, numEffectTracks> fxReverb;
    juce::Reverb::Parameters reverbParams;
    juce::ApplicationProperties appProperties;
    juce::AudioFormatManager formatManager;
    std::array<TrackSynthesiser, numTracks> trackSynth;
    /** Each track's newest sound, built on the message thread; the audio thread installs it in the
        track's synthesiser at the start of its next block. */
    std::array<juce::SynthesiserSound::Ptr, numTracks> trackSound;

    /** The effect chain of effect track `effectIndex` (0 to 3: tracks 2 to 5), for tests and
        benchmarks that look at its resting stages. */
    const EffectChain& effectChainOf (int effectIndex) const noexcept
    {
        return effectChain[static_cast<size_t> (effectIndex)];
    }

    //==============================================================================================
    /** The settings file's application name: one per platform build. */
    static const char* settingsApplicationName();

    /** Names notes 36 to 83: "C1" ... "G#1", "A2" ... (the octave digit steps up at A). */
    static juce::String nameOfTableNote (int note);

private:
    /** The one rebuild routine behind updateReader1 ... updateReader8, note changes and pitch moves
        (track index 0 to 7). Message thread only. */
    void rebuildTrackSound (int trackIndex, int pitch);

    /** Decodes a sample into a track sound answering `note` at `pitch` semitones; null when no
        registered format can read the sample. */
    TrackSound::Ptr buildTrackSound (const void* data, int size, int note, int pitch);

    /** Message thread: rebuilds every track whose pitch mirror differs from the pitch its sound was
        built with. */
    void rebuildTracksWithChangedPitch();

    /** The pitch mirror of a track (index 0 to 7). */
    int pitchOfTrack (int trackIndex) noexcept;

    /** Audio thread (or the constructor and prepareToPlay, while no block runs): installs the sounds
        the message thread has offered. */
    void installOfferedSounds() noexcept;

    /** Audio thread: the block's MIDI, screened, in storage of the processor's own. */
    void collectBlockMidi (const juce::MidiBuffer& hostMidi, int numSamples) noexcept;
    void rewriteNoteOns (juce::MidiBuffer& midi) noexcept;
    /** The settings the four effect chains share in this block, read once from the mirrors. */
    EffectChain::Settings sharedEffectSettings() noexcept;

    //==============================================================================================
    // Audio-thread side of the tracks.

    // The effect chains of tracks 2 to 5, over the filters and reverbs above.
    std::array<EffectChain, numEffectTracks> effectChain;

    // Sounds on their way from the message thread to the audio thread, one slot per track, and the
    // replaced sounds the message thread holds until no voice plays them.
    std::array<SoundHandover, numTracks> soundHandover;
    RetiredSounds retiredSounds;

    // The note of the sound installed in each track's synthesiser (audio thread only).
    std::array<int, numTracks> playingNote;

    // The block's MIDI: the host's events, the keyboard's notes, rewritten velocities. The storage
    // is reserved in prepareToPlay and never changes hands, whatever buffer the host passes; host
    // events past its room are dropped rather than let it grow (collectBlockMidi).
    juce::MidiBuffer blockMidi;

    //==============================================================================================
    // Pitch moves made on the message thread are rebuilt at once; the mirror may still hold the old
    // value when this listener runs, so it rebuilds with the parameter's new value.
    struct PitchListener : public juce::AudioProcessorValueTreeState::Listener
    {
        explicit PitchListener (MultiOutSynth& owner)
            : synth (owner)
        {
        }
        void parameterChanged (const juce::String& parameterID, float newValue) override;

        MultiOutSynth& synth;
    };
    PitchListener pitchListener { *this };

    // Message-thread upkeep of the sounds: releases retired sounds once no voice plays them, and
    // catches pitch moves made on other threads. It looks often only while there is something to do.
    // Declared last: it stops before anything it touches is destroyed.
    struct SoundUpkeep : private juce::Timer
    {
        explicit SoundUpkeep (MultiOutSynth& owner);
        ~SoundUpkeep() override { stopTimer(); }

        /** Message thread: look again soon (something was retired or is waiting). */
        void lookSoon();
        void timerCallback() override;

        MultiOutSynth& synth;
    };
    SoundUpkeep soundUpkeep { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiOutSynth)
};
