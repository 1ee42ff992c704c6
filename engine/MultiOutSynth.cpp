// Processor core: construction, the simple overrides, bus rules and the plug-in entry point.

#include "MultiOutSynth.h"
#include "PluginEditor.h"
#include "SettingsFileScreening.h"

const juce::Identifier MultiOutSynth::treeStateType { "OrvantaTrial" };

namespace
{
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
    , keyboardComponent (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    for (auto& pitch : builtPitch)
        pitch = 0;
    for (auto& note : trackNote)
        note = 0;
    for (auto& note : assignedNote)
        note = 0;

    // The processor's own component only hosts the keyboard until an editor adopts it.
    addAndMakeVisible (keyboardComponent);
    keyboardComponent.setAvailableRange (24, 83);
    keyboardComponent.setOctaveForMiddleC (3);
    setSize (560, 70);

    pluginParameters.createAllParameters();
    treeState.state = juce::ValueTree (treeStateType);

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

    savedKit = 2;
    currentKit = 2;
    restoreSavedKit();
}

// The keyboard state is declared before the keyboard component, which unregisters itself from it
// when destroyed; the editor has already detached the processor-owned widgets in its destructor.
MultiOutSynth::~MultiOutSynth() = default;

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
