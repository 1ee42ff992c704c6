// Kit changes with their display and mix reset, the pads and sample-name buttons, and the key map.

#include "EditorTestSupport.h"

using namespace orvanta::test;

// Helpers shared by the kit-change, pad and key-map checks.
class EditorKitActions : public EditorFixture
{
protected:
    // Moves every volume fader synchronously, so the mix differs from its reset value before a kit
    // change.
    void setAllFaders (double value)
    {
        for (auto* fader : ed().volumeFaders())
            fader->setValue (value, juce::sendNotificationSync);
    }

    // After a kit change, every fader and its vol1 to vol8 parameter must be back at 0.8, and so
    // must the processor's own vol1 and vol8 atomics.
    void expectMixReset()
    {
        pumpMessages(); // the faders notify asynchronously
        const auto faders = ed().volumeFaders();
        for (size_t i = 0; i < faders.size(); ++i)
        {
            // Parameter IDs are "vol1" to "vol8", numbered from one.
            const auto id = "vol" + std::to_string (i + 1);
            EXPECT_DOUBLE_EQ (faders[i]->getValue(), 0.8) << id;
            // A small tolerance allows for rounding as the value passes through the parameter's
            // normalised range.
            EXPECT_NEAR (valueOf (synth, id), 0.8f, 1e-6f) << id;
        }
        // The first and last atomics stand in for all eight.
        EXPECT_FLOAT_EQ (synth.pluginParameters.vol1.load(), 0.8f);
        EXPECT_FLOAT_EQ (synth.pluginParameters.vol8.load(), 0.8f);
    }

    /** The note-on messages queued in the keyboard state since the last call. */
    std::vector<juce::MidiMessage> queuedMidi()
    {
        // processNextMidiBuffer with injectIndirectEvents true drains the events queued by noteOn
        // calls into buffer over a 512-sample block, so the next call returns only newer events.
        juce::MidiBuffer buffer;
        synth.keyboardState.processNextMidiBuffer (buffer, 0, 512, true);
        std::vector<juce::MidiMessage> messages;
        for (const auto metadata : buffer)
            messages.push_back (metadata.getMessage());
        return messages;
    }

    // Drains the queue and expects exactly one note-on, on channel 1, with the given note.
    void expectOneNoteOn (int note)
    {
        const auto messages = queuedMidi();
        ASSERT_EQ (messages.size(), 1u);
        EXPECT_TRUE (messages[0].isNoteOn());
        EXPECT_EQ (messages[0].getChannel(), 1);
        EXPECT_EQ (messages[0].getNoteNumber(), note);
        // A float velocity of 0.2 becomes 0.2 × 127 = 25.4, which rounds to the MIDI value 25.
        EXPECT_EQ (messages[0].getVelocity(), 25) << "velocity 0.2";
    }
};

// Steps the kit up or down once from many starting kits, including out-of-range ones, then checks
// the display, the titles and the mix.
TEST_F (EditorKitActions, KitStepsStayWithinTheMenuAndResetDisplayAndMix)
{
    struct Row
    {
        bool up;
        int from, to;
        bool kitsTitleWhite;
    };
    // Each row holds a direction, a starting currentKit, the kit expected after one click, and
    // whether KITS turns white. Down from 1, 0 or -7 gives 2, up from 35 stays at 35, and up from
    // 50 gives 35. Only down from 50 to 49 leaves KITS unlit.
    const Row rows[] {
        { false, 2, 1, true },  { false, 1, 2, true },  { false, 3, 2, true },    { false, 35, 34, true },
        { false, 0, 2, true },  { false, -7, 2, true }, { false, 50, 49, false }, { true, 35, 35, true },
        { true, 34, 35, true }, { true, 1, 2, true },   { true, 50, 35, true },   { true, 2, 3, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ((row.up ? "up from " : "down from ") + std::to_string (row.from));
        // Every row starts on the pitch page with its title white and the faders at 0.3, so the
        // kit change has to undo both.
        click (ed().pitchPageButton);
        ed().pitchPageTitle.setColour (juce::Label::textColourId, juce::Colours::white);
        setAllFaders (0.3);
        synth.currentKit = row.from;
        // savedKit is set to a value no step yields, so the check below proves the click wrote it.
        synth.savedKit = -100;

        click (row.up ? ed().kitUpButton : ed().kitDownButton);

        EXPECT_EQ (synth.currentKit, row.to);
        EXPECT_EQ (synth.savedKit, row.to);
        EXPECT_EQ (visibleDisplayChildren(), kitDisplay());
        const std::set<std::string> expectedTitles =
            row.kitsTitleWhite ? std::set<std::string> { "DISPLAY", "KITS" } : std::set<std::string> { "DISPLAY" };
        // The pitch title that was set white before the click must no longer be white.
        EXPECT_EQ (whiteTitles(), expectedTitles);
        EXPECT_EQ (synth.kitTitleLabel.getText(), "TR8 Kit1") << "only kit 2 has content";
        expectMixReset();
    }
}

// Opens the kits menu or the machines menu, picks an item by a count of down-key presses, and
// checks which kit is chosen.
TEST_F (EditorKitActions, MenuChoicesSelectTheirKit)
{
    struct Row
    {
        std::string name;
        juce::Button* button;
        int downPresses; // 0: dismissed
        int from, to;
        std::set<std::string> titles;
    };
    const std::set<std::string> displayAndKits { "DISPLAY", "KITS" }, display { "DISPLAY" };
    // In the kits menu the kit equals the number of presses (1 gives 1, 3 gives 3), and dismissing
    // gives kit 2. In the machines menu, dismissing or taking the heading leaves kit 7, while 2,
    // 3, 4 and 5 presses give kits 2, 16, 24 and 30. Only kits-menu picks turn KITS white.
    const Row rows[] {
        { "kits menu dismissed", &ed().kitsMenuButton, 0, 7, 2, displayAndKits },
        { "kits menu heading", &ed().kitsMenuButton, 1, 7, 1, displayAndKits },
        { "kits menu TR Kit2", &ed().kitsMenuButton, 3, 2, 3, displayAndKits },
        { "kits menu FX Drums", &ed().kitsMenuButton, 35, 2, 35, displayAndKits },
        { "machines menu dismissed", &ed().machinesMenuButton, 0, 7, 7, display },
        { "machines menu heading", &ed().machinesMenuButton, 1, 7, 7, display },
        { "Roland TR8", &ed().machinesMenuButton, 2, 7, 2, display },
        { "Alesis H16-B", &ed().machinesMenuButton, 3, 2, 16, display },
        { "Drumbrute", &ed().machinesMenuButton, 4, 2, 24, display },
        { "Nord Drum", &ed().machinesMenuButton, 5, 2, 30, display },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // KEYMAP is switched on first so the row can show that a kit change leaves it on.
        click (ed().keymapLedOff);
        setAllFaders (0.5);
        synth.currentKit = row.from;
        synth.savedKit = -100;

        // The answer is armed before the click that opens the menu; answered() afterwards shows
        // that a menu was really shown.
        const MenuAnswer answer (row.downPresses);
        click (*row.button);
        ASSERT_TRUE (answer.answered()) << "a menu opened";

        EXPECT_EQ (synth.currentKit, row.to);
        EXPECT_EQ (synth.savedKit, row.to);
        EXPECT_EQ (visibleDisplayChildren(), kitDisplay());
        EXPECT_EQ (whiteTitles(), row.titles);
        const std::set<std::string> keymapOnly { "KEYMAP" };
        EXPECT_EQ (switchesOn(), keymapOnly) << "a kit change leaves the KEYMAP switch";
        EXPECT_EQ (synth.kitTitleLabel.getText(), "TR8 Kit1");
        expectMixReset();
    }
}

// Sets the filter and reverb stages and the four effect toggles, steps the kit up from 2, and
// checks which switches survive.
TEST_F (EditorKitActions, AKitChangeSwitchesTheEffectsOffOnlyWhenAFilterOrTheReverbIsOn)
{
    struct Row
    {
        std::string name;
        bool hpf, lpf, rev;
        std::array<bool, 4> fxBefore, fxAfter;
        std::set<std::string> content;
        std::set<std::string> titles;
    };
    // When any stage is on, all four effect toggles end off. The display then shows the filter
    // page if either filter was on, and the reverb page otherwise. With no stage on, the toggles
    // keep their pattern and the kit display returns.
    const Row rows[] {
        { "no stage on",
          false,
          false,
          false,
          { true, false, true, false },
          { true, false, true, false },
          kitDisplay(),
          { "DISPLAY", "KITS" } },
        { "high-pass on", true, false, false, { false, true, true, false }, {}, filterContent(), { "FILTER" } },
        { "low-pass on", false, true, false, { true, true, true, true }, {}, filterContent(), { "FILTER" } },
        { "reverb only", false, false, true, { false, false, false, true }, {}, reverbContent(), { "REVERB" } },
        { "all three", true, true, true, { true, false, false, false }, {}, filterContent(), { "FILTER" } },
    };
    const std::pair<juce::Button*, const char*> stages[] { { &ed().hpfToggle, "hpf" },
                                                           { &ed().lpfToggle, "lpf" },
                                                           { &ed().reverbToggle, "rev" } };
    const char* const fxIds[] { "ef3", "ef4", "ef5", "ef6" };
    const auto toggles = ed().fxToggles();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // sendNotification lets each toggle's attachment write its parameter, so editor and
        // processor agree before the click.
        ed().hpfToggle.setToggleState (row.hpf, juce::sendNotification);
        ed().lpfToggle.setToggleState (row.lpf, juce::sendNotification);
        ed().reverbToggle.setToggleState (row.rev, juce::sendNotification);
        for (size_t i = 0; i < 4; ++i)
            toggles[i]->setToggleState (row.fxBefore[i], juce::sendNotification);
        setAllFaders (0.2);
        // Starting from kit 2, so the up click must land on 3.
        synth.currentKit = 2;

        click (ed().kitUpButton);

        EXPECT_EQ (synth.currentKit, 3);
        // All three stages end off, both in the toggle and in its parameter.
        for (const auto& [toggle, id] : stages)
        {
            EXPECT_FALSE (toggle->getToggleState()) << id;
            EXPECT_EQ (valueOf (synth, id), 0.0f) << id;
        }
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (toggles[i]->getToggleState(), row.fxAfter[i]) << fxIds[i];
            EXPECT_EQ (valueOf (synth, fxIds[i]), row.fxAfter[i] ? 1.0f : 0.0f) << fxIds[i];
        }
        // The processor's eff3 and eff6 atomics follow the first and last effect toggles, and isHi
        // and isRev must end false.
        EXPECT_EQ (synth.pluginParameters.eff3.load(), row.fxAfter[0]);
        EXPECT_EQ (synth.pluginParameters.eff6.load(), row.fxAfter[3]);
        EXPECT_FALSE (synth.pluginParameters.isHi.load());
        EXPECT_FALSE (synth.pluginParameters.isRev.load());
        EXPECT_EQ (visibleDisplayChildren(), row.content);
        EXPECT_EQ (whiteTitles(), row.titles);
        expectMixReset();
    }
}

// Checks each track's pad, sample-name and key-map button texts and colours, and that the pad and
// sample name both play the track's default note.
TEST_F (EditorKitActions, PadsAndSampleNamesPlayTheirTracksCurrentNote)
{
    for (size_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        auto& pad = synth.padButton[i];
        auto& sampleName = synth.sampleNameButton[i];
        // Pads are labelled 1 to 8 by track.
        EXPECT_EQ (pad.getButtonText(), juce::String (static_cast<int> (i) + 1));
        EXPECT_EQ (sampleName.getButtonText(), synth.trackName[i]);
        EXPECT_EQ (synth.keyMapButton[i].getButtonText(), synth.noteName[i]);
        for (auto* button : { &pad, &sampleName, &synth.keyMapButton[i] })
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
        EXPECT_EQ (pad.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff000000));
        EXPECT_EQ (sampleName.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff000000));
        // Pads and sample names fire on mouse-down, while key-map buttons wait for the release.
        EXPECT_TRUE (pad.getTriggeredOnMouseDown());
        EXPECT_TRUE (sampleName.getTriggeredOnMouseDown());
        EXPECT_FALSE (synth.keyMapButton[i].getTriggeredOnMouseDown());
        EXPECT_FALSE (pad.getClickingTogglesState());

        // Each click must queue exactly one note-on, carrying that track's defaultNote.
        click (pad);
        expectOneNoteOn (synth.defaultNote[i]);
        click (sampleName);
        expectOneNoteOn (synth.defaultNote[i]);
    }

    // Pressing again sends another note-on and still no note-off; the key stays held.
    click (synth.padButton[2]);
    // This second press on pad 3 queues the second note-on, and no note-off is queued between the
    // two.
    click (synth.padButton[2]);
    const auto messages = queuedMidi();
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_TRUE (messages[0].isNoteOn() && messages[1].isNoteOn());
    EXPECT_TRUE (synth.keyboardState.isNoteOn (1, 40));
    EXPECT_EQ (visibleDisplayChildren(), kitDisplay()) << "playing changes nothing on the display";
}

// Picks notes from a track's key-map menu and checks that the track then plays them.
TEST_F (EditorKitActions, TheKeyMapGivesATrackANewNoteThatItsPadThenPlays)
{
    struct Row
    {
        std::string name;
        int track;
        int downPresses; // 0: dismissed
        int note;
        juce::String noteName;
    };
    // With n presses, where n is 2 or more, the note is 34 + n: 2 gives 36, 16 gives 50, 49 gives
    // 83 and 27 gives 61. One press (Default) gives 41 on track 4. Dismissing keeps the note the
    // row before set on track 7, so the last two rows must stay in this order.
    const Row rows[] {
        { "C1", 1, 2, 36 + 0, "C1" },  { "D2 (note 50)", 1, 16, 50, "D2" },    { "B5", 4, 49, 83, "B5" },
        { "Default", 4, 1, 41, "F1" }, { "C#3 on track 7", 7, 27, 61, "C#3" }, { "dismissed", 7, 0, 61, "C#3" },
    };

    // The key-map page is opened once for all rows.
    click (ed().keymapLedOff);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto t = static_cast<size_t> (row.track - 1);
        // -1 marks that no note was chosen; the dismissed row expects it to stay unchanged.
        synth.chosenNote = -1;

        const MenuAnswer answer (row.downPresses);
        click (synth.keyMapButton[t]);
        ASSERT_TRUE (answer.answered()) << "a menu opened";

        EXPECT_EQ (synth.keyMapTrack, row.track);
        EXPECT_EQ (synth.chosenNote, row.downPresses == 0 ? -1 : row.note);
        EXPECT_EQ (synth.trackNote[t].load(), row.note);
        EXPECT_EQ (synth.noteName[t], row.noteName);
        EXPECT_EQ (synth.keyMapButton[t].getButtonText(), row.noteName);
        EXPECT_EQ (visibleDisplayChildren(), keyMapContent());

        // Drains anything queued earlier, so the pad click's note-on is the only message.
        queuedMidi();
        click (synth.padButton[t]);
        expectOneNoteOn (row.note);
        click (synth.sampleNameButton[t]);
        expectOneNoteOn (row.note);
    }
}

// Changes a processor widget's text and colour, replaces the editor, and expects the new editor to
// restore both and rewire the pads.
TEST_F (EditorKitActions, ASecondEditorRestylesTheProcessorWidgetsAndTakesOverTheirHandlers)
{
    synth.keyMapButton[0].setButtonText ("stale");
    synth.kitTitleLabel.setColour (juce::Label::textColourId, juce::Colours::red);
    editor.reset();
    editor = std::make_unique<Corvane2AudioProcessorEditor> (synth);

    // The new editor puts back track 1's note name.
    EXPECT_EQ (synth.keyMapButton[0].getButtonText(), "C1");
    EXPECT_EQ (synth.kitTitleLabel.findColour (juce::Label::textColourId), juce::Colours::black);
    click (synth.padButton[7]);
    // Pad 8 plays note 48 through the new editor's handlers.
    expectOneNoteOn (48);
}
