// The display pages, the page buttons and titles, the LED switches and the effect toggles' pages.

#include "EditorTestSupport.h"

using namespace orvanta::test;

// Fixture that adds two helpers: one sets an LED switch's pictures without clicking, and one
// checks the whole visible editor state in a single call.
class EditorPages : public EditorFixture
{
protected:
    // Each switch is a pair of buttons, one per state, and only one of the pair is visible. This
    // shows the pair as on or off by visibility alone, so no click handler runs and only the
    // pictures change.
    void forceSwitch (juce::Button& off, juce::Button& on, bool isOn)
    {
        off.setVisible (! isOn);
        on.setVisible (isOn);
    }

    // Height defaults to 159, so steps that leave the keyboard strip alone can give just three
    // sets. A brace list such as { kitDisplay(), none, none } keeps 159, while a fourth value like
    // 230 overrides it.
    struct Expectation
    {
        std::set<std::string> content, whiteTitles, switchesOn;
        int height = 159;
    };

    // Sets are compared, so the order in which names are collected does not matter. The width is
    // 997 in every state tested, whatever the page or switches.
    void expectState (const Expectation& e)
    {
        EXPECT_EQ (visibleDisplayChildren(), e.content);
        EXPECT_EQ (whiteTitles(), e.whiteTitles);
        EXPECT_EQ (switchesOn(), e.switchesOn);
        EXPECT_EQ (ed().getHeight(), e.height);
        EXPECT_EQ (ed().getWidth(), 997);
    }
};

TEST_F (EditorPages, PageButtonsOpenTheirContentAndShowPadsAndKeymapOff)
{
    struct Row
    {
        std::string name;
        juce::Button* button;
        std::set<std::string> content;
        std::string title;
    };
    // DISPLAY and KITS open the same content and differ only in their title and in whether the kit
    // is reselected.
    const Row rows[] {
        { "kitsPageButton", &ed().kitsPageButton, kitDisplay(), "KITS" },
        { "pitchPageButton", &ed().pitchPageButton, pitchContent(), "PITCH" },
        { "filterPageButton", &ed().filterPageButton, filterContent(), "FILTER" },
        { "reverbPageButton", &ed().reverbPageButton, reverbContent(), "REVERB" },
        { "mixerPageButton", &ed().mixerPageButton, mixerContent(), "MIXER" },
        { "displayPageButton", &ed().displayPageButton, kitDisplay(), "DISPLAY" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Start from a state no single page leaves: every switch but the keyboard shown on.
        ed().clearDisplay();
        forceSwitch (ed().padsLedOff, ed().padsLedOn, true);
        forceSwitch (ed().keymapLedOff, ed().keymapLedOn, true);
        forceSwitch (ed().drfxLedOff, ed().drfxLedOn, true);
        synth.savedKit = 2;
        synth.currentKit = 7;

        click (*row.button);

        // After any page button, PADS and KEYMAP are shown off while DRFX stays on, and only that
        // page's title is white.
        expectState ({ row.content, { row.title }, { "DRFX" } });
        EXPECT_EQ (synth.currentKit, row.button == &ed().kitsPageButton ? 2 : 7) << "only KITS reselects the kit";
        EXPECT_EQ (synth.savedKit, 2);
    }
}

TEST_F (EditorPages, EffectTogglesOpenTheirPageWhicheverStateTheyLeave)
{
    const std::tuple<std::string, juce::Button*, std::set<std::string>, std::string> rows[] {
        { "hpfToggle", &ed().hpfToggle, filterContent(), "FILTER" },
        { "lpfToggle", &ed().lpfToggle, filterContent(), "FILTER" },
        { "reverbToggle", &ed().reverbToggle, reverbContent(), "REVERB" },
    };
    forceSwitch (ed().keymapLedOff, ed().keymapLedOn, true);

    for (const auto& [name, toggle, content, title] : rows)
    {
        // The first pass turns the toggle on and the second turns it off, because each toggle
        // starts off and is clicked once per pass.
        for (const bool switchesOnNow : { true, false })
        {
            SCOPED_TRACE (name + (switchesOnNow ? " on" : " off"));
            // Returning to the display page between clicks makes each toggle's page change
            // observable rather than already in place.
            click (ed().displayPageButton);
            forceSwitch (ed().keymapLedOff, ed().keymapLedOn, true);

            click (*toggle);
            EXPECT_EQ (toggle->getToggleState(), switchesOnNow);
            // Unlike the page buttons, an effect toggle leaves KEYMAP shown on.
            expectState ({ content, { title }, { "KEYMAP" } });
        }
    }
}

TEST_F (EditorPages, APageOpensWhenAnEffectSwitchChangesOutsideTheEditor)
{
    // The change comes from the host side, not from a click, and pumpMessages lets the editor's
    // message-thread updates run before the checks.
    parameter (synth, "rev").setValueNotifyingHost (1.0f);
    pumpMessages();
    EXPECT_TRUE (ed().reverbToggle.getToggleState());
    expectState ({ reverbContent(), { "REVERB" }, {} });

    parameter (synth, "lpf").setValueNotifyingHost (1.0f);
    pumpMessages();
    expectState ({ filterContent(), { "FILTER" }, {} });
}

TEST_F (EditorPages, TheKeymapPadsAndKeyboardSwitches)
{
    struct Step
    {
        std::string click;
        Expectation after;
    };
    const auto none = std::set<std::string> {};
    // State carries over from step to step, so order matters. For example, step 7 raises the
    // height to 230, steps 8 and 9 keep it, and step 10 (keyboardLedOn) brings it back to 159.
    const std::vector<Step> steps {
        { "keymapLedOff", { keyMapContent(), none, { "KEYMAP" } } },
        { "padsLedOff", { padsContent(), none, { "PADS" } } },
        { "keymapLedOff", { keyMapContent(), none, { "KEYMAP" } } },
        { "keymapLedOn", { kitDisplay(), none, none } },
        { "padsLedOff", { padsContent(), none, { "PADS" } } },
        { "padsLedOn", { kitDisplay(), none, none } },
        { "keyboardLedOff", { kitDisplay(), none, { "KEYBOARD" }, 230 } },
        { "mixerPageButton", { mixerContent(), { "MIXER" }, { "KEYBOARD" }, 230 } },
        { "keymapLedOff", { keyMapContent(), none, { "KEYBOARD", "KEYMAP" }, 230 } },
        { "keyboardLedOn", { keyMapContent(), none, { "KEYMAP" }, 159 } },
        { "hpfToggle", { filterContent(), { "FILTER" }, { "KEYMAP" } } },
        { "keymapLedOn", { kitDisplay(), none, none } },
    };

    // at() throws if a step names a button missing from this map.
    const std::map<std::string, juce::Button*> buttons {
        { "keymapLedOff", &ed().keymapLedOff },       { "keymapLedOn", &ed().keymapLedOn },
        { "padsLedOff", &ed().padsLedOff },           { "padsLedOn", &ed().padsLedOn },
        { "keyboardLedOff", &ed().keyboardLedOff },   { "keyboardLedOn", &ed().keyboardLedOn },
        { "mixerPageButton", &ed().mixerPageButton }, { "hpfToggle", &ed().hpfToggle },
    };

    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE ("step " + std::to_string (i + 1) + ": " + steps[i].click);
        auto* button = buttons.at (steps[i].click);
        // ASSERT stops at once, because after a wrong transition the expected picture of the pair
        // is hidden and the later steps would be meaningless.
        ASSERT_TRUE (button->isVisible()) << "only a visible picture can be clicked";
        click (*button);
        expectState (steps[i].after);
        // The keyboard's bounds never move; at height 159 its top edge, y = 159, lies just below
        // the visible area.
        EXPECT_EQ (synth.keyboardComponent.getBounds(), juce::Rectangle<int> (220, 159, 560, 70));
    }
}

TEST_F (EditorPages, TheEffectKitSwitchLeavesTheRememberedKitAlone)
{
    struct Step
    {
        juce::Button* button;
        int currentKit;
        Expectation after;
    };
    const auto none = std::set<std::string> {};
    const std::set<std::string> display { "DISPLAY" };
    // savedKit and currentKit both start at 2, so any change of currentKit below comes from DRFX
    // or KITS.
    synth.savedKit = 2;
    synth.currentKit = 2;

    // Turning DRFX on sets currentKit to 35 and leaves savedKit at 2. Turning it off, directly or
    // through PADS, keeps kit 35 loaded, and only KITS restores 2.
    const Step steps[] {
        { &ed().drfxLedOff, 35, { kitDisplay(), display, { "DRFX" } } },
        { &ed().padsLedOff, 35, { padsContent(), none, { "PADS" } } },         // shows DRFX off, kit stays
        { &ed().drfxLedOff, 35, { kitDisplay(), display, { "DRFX" } } },       // DRFX on once more
        { &ed().kitsPageButton, 2, { kitDisplay(), { "KITS" }, { "DRFX" } } }, // the remembered kit again
        { &ed().keymapLedOff, 2, { keyMapContent(), none, { "DRFX", "KEYMAP" } } },
        { &ed().drfxLedOn, 2, { kitDisplay(), display, { "KEYMAP" } } }, // KEYMAP still shown on
        { &ed().drfxLedOff, 35, { kitDisplay(), display, { "DRFX" } } }, // and DRFX on shows it off
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE ("step " + std::to_string (i + 1));
        click (*steps[i].button);
        EXPECT_EQ (synth.currentKit, steps[i].currentKit);
        EXPECT_EQ (synth.savedKit, 2);
        expectState (steps[i].after);
        // Kit 35 has no content: the loaded kit stays.
        EXPECT_EQ (synth.kitTitleLabel.getText(), "TR8 Kit1");
    }
}

TEST_F (EditorPages, ANewEditorShowsTheEffectKitSwitchOffWhateverTheKit)
{
    click (ed().drfxLedOff);
    ASSERT_EQ (synth.currentKit, 35);
    // The old editor is destroyed before the new one is built from the same synth.
    editor.reset();
    editor = std::make_unique<Corvane2AudioProcessorEditor> (synth);
    // No switch is shown on, even though currentKit is still 35 from the earlier DRFX click.
    expectState ({ kitDisplay(), {}, {} });
    EXPECT_EQ (synth.currentKit, 35);
}

TEST_F (EditorPages, TheMixerNamesEachTracksSampleInItsFaderPopUp)
{
    click (ed().mixerPageButton);
    const auto faders = ed().volumeFaders();
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (faders[i]->getTextValueSuffix(), " " + synth.trackName[i]) << i;
    EXPECT_EQ (faders[0]->getTextValueSuffix(), " Kick1");

    // Rewritten from the current names whenever the page opens.
    synth.trackName[2] = "Rim";
    // Reopening the page picks up the renamed track 3, which is index 2.
    click (ed().mixerPageButton);
    EXPECT_EQ (ed().volumeFader3.getTextValueSuffix(), " Rim");
}

TEST_F (EditorPages, PageChangesGiveTheKeyboardFocusToTheOnScreenKeyboard)
{
    // Focus needs the editor to be on the desktop and showing; addToDesktop(0) passes no window
    // style flags.
    ed().addToDesktop (0);
    ed().setVisible (true);
    pumpMessages (100);
    ASSERT_TRUE (ed().isShowing());
    EXPECT_FALSE (synth.keyboardComponent.hasKeyboardFocus (false)) << "no focus given during construction";

    click (ed().pitchPageButton); // the keyboard strip is out of view at this height
    EXPECT_TRUE (synth.keyboardComponent.hasKeyboardFocus (false));

    ed().removeFromDesktop();
}
