// The processor's state right after construction: notes, names, menus, keyboard, reverb values,
// the loaded kit and the processor's own settings file.

#include "TestSupport.h"

#include <gtest/gtest.h>

using orvanta::test::itemsOf;
using orvanta::test::ScopedTemporaryHome;

namespace
{
using Construction = orvanta::test::FreshProcessor;

const char* const expectedNoteNames[] {
    "C1",  "C#1", "D1",  "D#1", "E1",  "F1",  "F#1", "G1",  "G#1", "A2",  "A#2", "B2",  "C2",  "C#2", "D2",  "D#2",
    "E2",  "F2",  "F#2", "G2",  "G#2", "A3",  "A#3", "B3",  "C3",  "C#3", "D3",  "D#3", "E3",  "F3",  "F#3", "G3",
    "G#3", "A4",  "A#4", "B4",  "C4",  "C#4", "D4",  "D#4", "E4",  "F4",  "F#4", "G4",  "G#4", "A5",  "A#5", "B5",
};
} // namespace

TEST_F (Construction, NoteNameTableNamesNotes36To83WithTheOctaveSteppingAtA)
{
    // The size check is fatal, so the loop below can never index past the end of
    // expectedNoteNames; the message gives the MIDI note number, 36 plus the index.
    ASSERT_EQ (synth.noteNameTable.size(), std::size (expectedNoteNames));
    for (size_t i = 0; i < synth.noteNameTable.size(); ++i)
        EXPECT_EQ (synth.noteNameTable[i], expectedNoteNames[i]) << "note " << 36 + i;
}

// The default notes are the white keys from 36 to 48. Each track must hold its default in all
// three note fields, and its name must agree with the table above: track 6 has note 45, which is
// index 9 there, "A2".
TEST_F (Construction, TracksStartOnTheirDefaultNotes)
{
    const int notes[] { 36, 38, 40, 41, 43, 45, 47, 48 };
    const char* const names[] { "C1", "D1", "E1", "F1", "G1", "A2", "B2", "C2" };

    for (size_t t = 0; t < 8; ++t)
    {
        EXPECT_EQ (synth.defaultNote[t], notes[t]) << "track " << t + 1;
        // assignedNote and trackNote are atomics, so load() reads them; defaultNote and noteName
        // are compared directly.
        EXPECT_EQ (synth.assignedNote[t].load(), notes[t]) << "track " << t + 1;
        EXPECT_EQ (synth.trackNote[t].load(), notes[t]) << "track " << t + 1;
        EXPECT_EQ (synth.noteName[t], names[t]) << "track " << t + 1;
    }
}

// Kit 2 is both the current and the saved kit after construction, and the three labels and eight
// track names come from it.
TEST_F (Construction, LoadsKitTwo)
{
    const char* const names[] { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" };

    EXPECT_EQ (synth.currentKit, 2);
    EXPECT_EQ (synth.savedKit, 2);
    EXPECT_EQ (synth.kitTitleLabel.getText(), "TR8 Kit1");
    EXPECT_EQ (synth.machineNameLabel.getText(), "TR8");
    EXPECT_EQ (synth.kitNameLabel.getText(), "Kit-1");
    EXPECT_EQ (synth.filterSampleRate.load(), 44100.0);

    for (size_t t = 0; t < 8; ++t)
    {
        EXPECT_EQ (synth.trackName[t], names[t]);
        EXPECT_EQ (synth.sampleNameButton[t].getButtonText(), names[t]);
        // Pad and key-map buttons carry no text; only the sample-name buttons show the track
        // names.
        EXPECT_TRUE (synth.padButton[t].getButtonText().isEmpty());
        EXPECT_TRUE (synth.keyMapButton[t].getButtonText().isEmpty());

        auto& trackSynth = synth.trackSynth[t];
        // These are fatal so that getSound (0) below is never called on a synthesiser without
        // sounds.
        ASSERT_EQ (trackSynth.getNumVoices(), 2);
        ASSERT_EQ (trackSynth.getNumSounds(), 1);
        EXPECT_EQ (trackSynth.getSound (0).get(), synth.trackSound[t].get());

        // The cast is checked against nullptr before any SamplerSound member is used.
        auto* sound = dynamic_cast<juce::SamplerSound*> (synth.trackSound[t].get());
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->getName(), "Voice");
        // Each sound answers for exactly one of the 128 MIDI notes, its track's default: track 1
        // applies only to note 36, track 8 only to note 48.
        for (int note = 0; note < 128; ++note)
            EXPECT_EQ (sound->appliesToNote (note), note == synth.defaultNote[t])
                << "track " << t + 1 << " note " << note;
    }
}

TEST_F (Construction, FillsTheThreeMenus)
{
    // 49 items: a "Default" heading with id 1, then the 48 note names with ids 2 to 49. Item i
    // therefore shows expectedNoteNames[i - 1], for example item 13 (id 14) is note 48, "C2".
    const auto notes = itemsOf (synth.noteMenu);
    ASSERT_EQ (notes.size(), 49u);
    EXPECT_EQ (notes[0].id, 1);
    EXPECT_EQ (notes[0].text, "Default");
    for (size_t i = 1; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].id, static_cast<int> (i) + 1);
        EXPECT_EQ (notes[i].text, expectedNoteNames[i - 1]);
    }
    // Spot checks around the octave step: item 12 is note 47 "B2" and item 13 is note 48 "C2".
    EXPECT_EQ (notes[1].text, "C1");
    EXPECT_EQ (notes[12].text, "B2");
    EXPECT_EQ (notes[13].text, "C2");
    EXPECT_EQ (notes[48].text, "B5");

    // A heading followed by 34 kits; the ids run 1 to 35 in this order.
    const char* const kitNames[] {
        "Drum Kits:", "TR Kit1",     "TR Kit2",      "TR 2Toms", "TR wRim",   "TR AddClap",  "TR Basic",
        "TR AddRide", "TR CowConga", "TR RideConga", "TR 3Toms", "TR Snares", "TR OpenHats", "TR BMix",
        "TR KickMix", "AL KitBasic", "AL Kit2",      "AL wRim",  "AL Tamb",   "AL Bell",     "AL Mix1",
        "AL Mix2",    "AL Congas",   "DB Basic",     "DB Toms",  "DB Toms2",  "DB wClap",    "DB Kicks",
        "DB Overall", "NordKit1",    "Nord Zapp",    "Metallic", "Nord Perc", "Nord Mix",    "FX Drums",
    };
    const auto kits = itemsOf (synth.kitsMenu);
    ASSERT_EQ (kits.size(), std::size (kitNames));
    for (size_t i = 0; i < kits.size(); ++i)
    {
        EXPECT_EQ (kits[i].id, static_cast<int> (i) + 1);
        EXPECT_EQ (kits[i].text, kitNames[i]);
    }

    const auto machines = itemsOf (synth.machinesMenu);
    // The machine ids are not consecutive: the heading has id 29 and the four machines have ids 2
    // to 5.
    const std::pair<int, const char*> expectedMachines[] {
        { 29, "Machines:" }, { 2, "Roland TR8" }, { 3, "Alesis H16-B" }, { 4, "Drumbrute" }, { 5, "Nord Drum" },
    };
    ASSERT_EQ (machines.size(), std::size (expectedMachines));
    for (size_t i = 0; i < machines.size(); ++i)
    {
        EXPECT_EQ (machines[i].id, expectedMachines[i].first);
        EXPECT_EQ (machines[i].text, expectedMachines[i].second);
    }

    // The headings are ordinary orange items; everything is enabled and unticked.
    for (const auto* menu : { &notes, &kits, &machines })
    {
        for (size_t i = 0; i < menu->size(); ++i)
        {
            const auto& item = (*menu)[i];
            EXPECT_TRUE (item.isEnabled) << item.text;
            EXPECT_FALSE (item.isTicked) << item.text;
            // In each menu only item 0, the heading, carries a colour, and that colour must be
            // orange.
            EXPECT_EQ (item.hasColour, i == 0) << item.text;
            if (i == 0)
            {
                EXPECT_EQ (item.colour, juce::Colours::orange) << item.text;
            }
        }
    }
}

// Before an editor exists the keyboard is shown inside the processor itself, as its only child, in
// a 560 by 70 area.
TEST_F (Construction, HostsTheOnScreenKeyboardUntilAnEditorAdoptsIt)
{
    auto& keyboard = synth.keyboardComponent;
    // The keyboard spans notes 24 to 83, which is 60 keys.
    EXPECT_EQ (keyboard.getRangeStart(), 24);
    EXPECT_EQ (keyboard.getRangeEnd(), 83);
    EXPECT_EQ (keyboard.getOctaveForMiddleC(), 3);
    EXPECT_EQ (keyboard.getOrientation(), juce::MidiKeyboardComponent::horizontalKeyboard);
    EXPECT_EQ (keyboard.getParentComponent(), static_cast<juce::Component*> (&synth));
    EXPECT_TRUE (keyboard.isVisible());
    // The call is qualified with juce::Component so that it reaches the Component base's child
    // count.
    EXPECT_EQ (synth.juce::Component::getNumChildComponents(), 1);
    EXPECT_EQ (synth.getWidth(), 560);
    EXPECT_EQ (synth.getHeight(), 70);

    // Middle C (note 60) is labelled in octave 3.
    EXPECT_EQ (juce::MidiMessage::getMidiNoteName (60, true, true, keyboard.getOctaveForMiddleC()), "C3");
}

TEST_F (Construction, SetsTheSharedReverbParameters)
{
    // freezeMode 0 keeps the reverb unfrozen; JUCE treats values of 0.5 and above as frozen.
    EXPECT_FLOAT_EQ (synth.reverbParams.roomSize, 0.8f);
    EXPECT_FLOAT_EQ (synth.reverbParams.damping, 1.0f);
    EXPECT_FLOAT_EQ (synth.reverbParams.wetLevel, 0.33f);
    EXPECT_FLOAT_EQ (synth.reverbParams.dryLevel, 0.7f);
    EXPECT_FLOAT_EQ (synth.reverbParams.width, 1.0f);
    EXPECT_FLOAT_EQ (synth.reverbParams.freezeMode, 0.0f);
}

TEST_F (Construction, TypesTheTreeStateRootWithAWellFormedName)
{
    EXPECT_EQ (synth.treeState.state.getType(), MultiOutSynth::treeStateType);
    // The tree state fills the new root with one PARAM child per parameter.
    EXPECT_EQ (synth.treeState.state.getNumChildren(), 27);
    for (const auto& child : synth.treeState.state)
        EXPECT_TRUE (child.hasType ("PARAM"));

    // The type name must start with a letter and use only letters, digits, underscores, hyphens
    // and dots, so that it can serve as an XML element name when the state is saved.
    const auto name = MultiOutSynth::treeStateType.toString();
    ASSERT_TRUE (name.isNotEmpty());
    EXPECT_TRUE (juce::CharacterFunctions::isLetter (name[0]));
    EXPECT_TRUE (name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-."));
}

//==================================================================================================
namespace
{
// Where the processor's settings file lies under a given home folder.
juce::File processorSettingsFile (const juce::File& home)
{
    return home.getChildFile (".config/OrvantaTrial/OrvantaTrial.settings");
}
} // namespace

// The temporary home starts without the file, so the file seen afterwards was made by
// construction; after the processor is destroyed it must still exist and be 0 bytes long.
TEST (ProcessorSettingsFile, IsCreatedEmptyAtTheFirstStart)
{
    ScopedTemporaryHome home;
    const auto file = processorSettingsFile (home.path());
    ASSERT_FALSE (file.exists());

    {
        MultiOutSynth synth;
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (synth.appProperties.getUserSettings()->getFile(), file);
    }

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0) << "nothing is ever written into it";
}

TEST (ProcessorSettingsFile, IsLeftUnchangedByLaterStarts)
{
    ScopedTemporaryHome home;
    const auto file = processorSettingsFile (home.path());

    // A file left by an earlier start (here with content, to see that nothing rewrites it).
    ASSERT_TRUE (file.create().wasOk());
    // A valid properties file with one value; its exact text is compared after the two starts.
    const juce::String content = "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"x\" val=\"1\"/></PROPERTIES>\n";
    ASSERT_TRUE (file.replaceWithText (content));
    const auto written = file.loadFileAsString();
    // An old modification time lets the test notice a rewrite even if the same bytes were written
    // back.
    const auto modified = juce::Time (2001, 1, 1, 0, 0);
    ASSERT_TRUE (file.setLastModificationTime (modified));

    // Two constructions in a row, each destroyed at the end of its loop pass.
    for (int start = 0; start < 2; ++start)
    {
        MultiOutSynth synth;
        juce::ignoreUnused (synth);
    }

    EXPECT_EQ (file.loadFileAsString(), written);
    EXPECT_EQ (file.getLastModificationTime(), modified);
}

TEST (ProcessorSettingsFile, ConstructionGoesOnWhenTheFolderCannotBeWritten)
{
    ScopedTemporaryHome home;
    // A plain file where the settings folder should be makes the folder impossible to create.
    ASSERT_TRUE (home.path().getChildFile (".config/OrvantaTrial").create().wasOk());

    MultiOutSynth synth;
    EXPECT_FALSE (processorSettingsFile (home.path()).exists());
    // Construction still finishes and loads the kit: track 1 is named "Kick1".
    EXPECT_EQ (synth.trackName[0], "Kick1");
}
