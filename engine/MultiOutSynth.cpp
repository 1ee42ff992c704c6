// Processor core: construction, the simple overrides, bus rules and the plug-in entry point.

#include "MultiOutSynth.h"
#include "PluginEditor.h"
#include "SettingsFileScreening.h"

const juce::Identifier MultiOutSynth::treeStateType { "OrvantaTrial" };

namespace
{
std::array<const juce::String*, MultiOutSynth::numTracks> pitchParameterIds()
{
    return { &PluginParameters::pit1_Id, &PluginParameters::pit2_Id, &PluginParameters::pit3_Id,
             &PluginParameters::pit4_Id, &PluginParameters::pit5_Id, &PluginParameters::pit6_Id,
             &PluginParameters::pit7_Id, &PluginParameters::pit8_Id };
}

std::array<juce::String, MultiOutSynth::numTableNotes> makeNoteNameTable()
{
    std::array<juce::String, MultiOutSynth::numTableNotes> table;

    for (int i = 0; i < MultiOutSynth::numTableNotes; ++i)
        table[static_cast<size_t> (i)] = MultiOutSynth::nameOfTableNote (MultiOutSynth::lowestTableNote + i);

    return table;
}
} // namespace

juce::String MultiOutSynth::nameOfTableNote (int note)
{
    static const char* const pitchClasses[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    const auto pitchClass = ((note % 12) + 12) % 12;
    // The octave digit counts from the lowest C of the table and steps up at A, not at C.
    auto digit = (note - lowestTableNote) / 12 + 1;
    if (pitchClass >= 9)
        ++digit;

    return juce::String (pitchClasses[pitchClass]) + juce::String (digit);
}

const char* MultiOutSynth::settingsApplicationName()
{
#if JUCE_WINDOWS
    return "OrvantaTrialW";
#else
    return "OrvantaTrial";
#endif
}

//==================================================================================================
MultiOutSynth::MultiOutSynth()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output #1", juce::AudioChannelSet::stereo(), true))
    , noteNameTable (makeNoteNameTable())
    , treeState (*this, &undoManager)
    , undoManager (30000, 30)
    , pluginParameters (treeState)
    , undoTransactions (*this, treeState, undoManager)
    , keyboardComponent (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
    , effectChain { {
          { hpfLeft[0], hpfRight[0], lpfLeft[0], lpfRight[0], fxReverb[0] },
          { hpfLeft[1], hpfRight[1], lpfLeft[1], lpfRight[1], fxReverb[1] },
          { hpfLeft[2], hpfRight[2], lpfLeft[2], lpfRight[2], fxReverb[2] },
          { hpfLeft[3], hpfRight[3], lpfLeft[3], lpfRight[3], fxReverb[3] },
      } }
{
    for (auto& pitch : builtPitch)
        pitch = 0;
    for (auto& note : trackNote)
        note = 0;
    for (auto& note : assignedNote)
        note = 0;
    // No sound is installed yet: the kit load at the end installs the first ones.
    playingNote.fill (-1);

    // Track 4's filters use JUCE's default Q (1/sqrt 2); tracks 2, 3 and 5 use Q 1.
    for (size_t e = 0; e < numEffectTracks; ++e)
    {
        const auto defaultQ = e == 2;
        hpfLeft[e].configure (EffectFilter::Kind::highPass, defaultQ);
        hpfRight[e].configure (EffectFilter::Kind::highPass, defaultQ);
        lpfLeft[e].configure (EffectFilter::Kind::lowPass, defaultQ);
        lpfRight[e].configure (EffectFilter::Kind::lowPass, defaultQ);
    }

    // The processor's own component only hosts the keyboard until an editor adopts it.
    addAndMakeVisible (keyboardComponent);
    keyboardComponent.setAvailableRange (24, 83);
    keyboardComponent.setOctaveForMiddleC (3);
    setSize (560, 70);

    pluginParameters.createAllParameters();
    treeState.state = juce::ValueTree (treeStateType);

    for (const auto* id : pitchParameterIds())
        treeState.addParameterListener (*id, &pitchListener);

    formatManager.registerBasicFormats();
    keyboardState.addListener (this);

    reverbParams.dryLevel = 0.7f;
    reverbParams.roomSize = 0.8f;
    reverbParams.damping = 1.0f;

    noteMenu.addColouredItem (1, "Default", juce::Colours::orange);
    for (int i = 0; i < numTableNotes; ++i)
        noteMenu.addItem (i + 2, noteNameTable[static_cast<size_t> (i)]);

    static const char* const kitNames[] {
        "TR Kit1",     "TR Kit2",      "TR 2Toms", "TR wRim",   "TR AddClap",  "TR Basic", "TR AddRide",
        "TR CowConga", "TR RideConga", "TR 3Toms", "TR Snares", "TR OpenHats", "TR BMix",  "TR KickMix",
        "AL KitBasic", "AL Kit2",      "AL wRim",  "AL Tamb",   "AL Bell",     "AL Mix1",  "AL Mix2",
        "AL Congas",   "DB Basic",     "DB Toms",  "DB Toms2",  "DB wClap",    "DB Kicks", "DB Overall",
        "NordKit1",    "Nord Zapp",    "Metallic", "Nord Perc", "Nord Mix",    "FX Drums",
    };
    kitsMenu.addColouredItem (1, "Drum Kits:", juce::Colours::orange);
    for (int i = 0; i < static_cast<int> (std::size (kitNames)); ++i)
        kitsMenu.addItem (i + 2, kitNames[i]);

    machinesMenu.addColouredItem (29, "Machines:", juce::Colours::orange);
    machinesMenu.addItem (2, "Roland TR8");
    machinesMenu.addItem (3, "Alesis H16-B");
    machinesMenu.addItem (4, "Drumbrute");
    machinesMenu.addItem (5, "Nord Drum");

    // A settings file of the processor's own, created empty and never read or written afterwards.
    {
        juce::PropertiesFile::Options options;
        options.applicationName = settingsApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                 .getChildFile (options.applicationName)
                                 .getFullPathName();
        options.storageFormat = juce::PropertiesFile::storeAsXML;

        appProperties.setStorageParameters (options);

        // JUCE reads the file as soon as it is opened; one it could not read safely is set aside
        // first, and one that cannot be set aside is not opened at all.
        const auto isUsable =
            orvanta::settingsfile::screen (options.getDefaultFile()) != orvanta::settingsfile::Outcome::unusable;

        if (auto* settings = isUsable ? appProperties.getUserSettings() : nullptr)
        {
            const auto file = settings->getFile();
            if (! file.existsAsFile())
                (void) file.create();
        }
    }

    for (size_t t = 0; t < numTracks; ++t)
    {
        assignedNote[t] = defaultNote[t];
        noteName[t] = noteNameTable[static_cast<size_t> (defaultNote[t] - lowestTableNote)];
    }

    for (auto& synth : trackSynth)
    {
        synth.addVoice (new juce::SamplerVoice());
        synth.addVoice (new juce::SamplerVoice());
    }

    // Tracks 2 to 5 render through their effect chains.
    for (size_t e = 0; e < numEffectTracks; ++e)
        trackSynth[trackOfEffect (e)].renderThrough (&effectChain[e], &workBuffer);

    savedKit = 2;
    currentKit = 2;
    restoreSavedKit();

    // No block can run before the constructor returns, so the kit's sounds go straight into the
    // synthesisers; later rebuilds are taken over by the audio thread at its next block.
    installOfferedSounds();
}

// The keyboard state is declared before the keyboard component, which unregisters itself from it
// when destroyed; the editor has already detached the processor-owned widgets in its destructor.
MultiOutSynth::~MultiOutSynth()
{
    for (const auto* id : pitchParameterIds())
        treeState.removeParameterListener (*id, &pitchListener);
}

void MultiOutSynth::restoreSavedKit()
{
    currentKit = savedKit;
    kits();
}

//==================================================================================================
const juce::String MultiOutSynth::getName() const { return "Multi Out Synth PlugIn"; }

bool MultiOutSynth::canAddBus (bool isInput) const { return ! isInput && getBusCount (false) < 16; }

bool MultiOutSynth::canRemoveBus (bool isInput) const { return ! isInput && getBusCount (false) > 1; }

bool MultiOutSynth::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const
{
    for (const auto& bus : layouts.outputBuses)
        if (bus != juce::AudioChannelSet::stereo())
            return false;

    return layouts.inputBuses.isEmpty() && ! layouts.outputBuses.isEmpty();
}

double MultiOutSynth::getTailLengthSeconds() const { return 0.0; }
bool MultiOutSynth::acceptsMidi() const { return false; }
bool MultiOutSynth::producesMidi() const { return false; }
bool MultiOutSynth::isMidiEffect() const { return false; }

bool MultiOutSynth::hasEditor() const { return true; }

int MultiOutSynth::getNumPrograms() { return 1; }
int MultiOutSynth::getCurrentProgram() { return 0; }
void MultiOutSynth::setCurrentProgram (int) {}
const juce::String MultiOutSynth::getProgramName (int) { return {}; }
void MultiOutSynth::changeProgramName (int, const juce::String&) {}

void MultiOutSynth::updateTrackProperties (const juce::AudioProcessor::TrackProperties&) {}

void MultiOutSynth::handleNoteOn (juce::MidiKeyboardState*, int, int, float) {}
void MultiOutSynth::handleNoteOff (juce::MidiKeyboardState*, int, int, float) {}

//==================================================================================================
// The plug-in shell's factory function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new MultiOutSynth(); }

juce::AudioProcessorEditor* MultiOutSynth::createEditor() { return new Corvane2AudioProcessorEditor (*this); }
