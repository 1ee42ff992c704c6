#pragma once

#include "PluginParameters.h"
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

    Threads: everything runs on the message thread except processBlock (audio thread). A track's
    sound is rebuilt on the message thread (kit load, note change, and a pitch change soon after it
    happens) and on the audio thread (a note-on that finds the pitch changed and the sound not yet
    rebuilt). The two never meet inside one track: every swap of a sound holds the track's rebuild
    lock. The message thread decodes without it and takes it only for the swap; the audio thread
    only tries it and, if the message thread is swapping that track's sound at that moment, plays
    the installed sound and retries at the next note-on.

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
    /** A track's synthesiser: JUCE's, with a voice-stealing search that keeps its candidates on
        the stack. JUCE 7's frees and regrows a heap list on every steal, and the audio thread
        steals whenever a track is retriggered while both its voices play (a sampler voice stays
        busy until its sample ends, even after its release). */
    class TrackSynthesiser : public juce::Synthesiser
    {
    protected:
        juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                                  int midiNoteNumber) const override;
    };

    //==============================================================================================
    // Members, in declaration order. Per-track tables hold track N at index N - 1.

    /** The pitch with which each track's installed sound was built (audio thread compares it with
        the pitch mirror before a note-on and rebuilds when they differ). */
    std::array<std::atomic<int>, numTracks> builtPitch;
    /** Sample rate of every filter coefficient; the kit load sets it to 44100. */
    std::atomic<double> filterSampleRate { 44100.0 };
    /** The note each track's installed sound answers to (read by the audio thread). */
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
    /** The note assigned to each track (read by a rebuild on the audio thread). */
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
    std::array<juce::IIRFilter, numEffectTracks> hpfLeft, lpfLeft, hpfRight, lpfRight;
    std::array<juce::Reverb, numEffectTracks> fxReverb;
    juce::Reverb::Parameters reverbParams;
    juce::ApplicationProperties appProperties;
    juce::AudioFormatManager formatManager;
    std::array<TrackSynthesiser, numTracks> trackSynth;
    std::array<juce::SynthesiserSound::Ptr, numTracks> trackSound;

    //==============================================================================================
    /** The settings file's application name: one per platform build. */
    static const char* settingsApplicationName();

    /** Names notes 36 to 83: "C1" ... "G#1", "A2" ... (the octave digit steps up at A). */
    static juce::String nameOfTableNote (int note);

private:
    enum class LockWait
    {
        wait,
        tryOnly
    };

    /** The one rebuild routine behind updateReader1 ... updateReader8 and the audio thread's pitch
        rebuild (track index 0 to 7). Returns false when the audio thread could not take the track's
        lock. */
    bool rebuildTrackSound (int trackIndex, LockWait);

    /** Decodes a sample into a track sound answering `note` at `pitch` semitones; null when no
        registered format can read the sample. Touches no member but the format manager. */
    juce::SynthesiserSound::Ptr buildTrackSound (const void* data, int size, int note, int pitch);

    /** Swaps a built sound into a track's synthesiser and hands back the previous one, so that the
        caller can let it go after the lock. The caller holds the track's rebuild lock. */
    juce::SynthesiserSound::Ptr installTrackSound (size_t trackIndex, const juce::SynthesiserSound::Ptr& sound,
                                                   int pitch);

    /** Message thread: rebuilds every track whose pitch moved since its sound was built, so that
        a pitch change rarely leaves the decoding to the audio thread's next note-on. */
    void rebuildTracksWithChangedPitch();

    /** Message thread: lets go of the sounds that the audio thread's rebuilds replaced. */
    void releaseRetiredSounds();

    /** The pitch mirror of a track (index 0 to 7). */
    int pitchOfTrack (int trackIndex) noexcept;

    void rewriteNoteOns (juce::MidiBuffer& midiMessages);
    void renderEffectTrack (int effectIndex, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                            int numSamples);

    // Guards one track's sound, sample pointer and size between the message thread's rebuilds
    // and the audio thread's pitch rebuilds.
    std::array<juce::SpinLock, numTracks> trackRebuildLock;

    // Sounds replaced by a rebuild on the audio thread, left for the message thread to release
    // (guarded by the track's rebuild lock).
    std::array<juce::SynthesiserSound::Ptr, numTracks> retiredSound;

    // Scratch buffer for the rewritten MIDI: storage is reserved once and swapped with the
    // block's buffer, so a block allocates nothing for it.
    juce::MidiBuffer rewrittenMidi;

    // Polls the pitch mirrors on the message thread (every writer of a mirror is seen, whichever
    // path it took) and releases retired sounds. Declared last: it stops before anything it
    // touches is destroyed.
    struct PitchFollower : private juce::Timer
    {
        explicit PitchFollower (MultiOutSynth& owner)
            : synth (owner)
        {
            startTimer (10);
        }
        ~PitchFollower() override { stopTimer(); }
        void timerCallback() override
        {
            synth.releaseRetiredSounds();
            synth.rebuildTracksWithChangedPitch();
        }

        MultiOutSynth& synth;
    };
    PitchFollower pitchFollower { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiOutSynth)
};
