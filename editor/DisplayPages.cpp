// The central display's pages, the page buttons and their titles, the LED switches, and the
// effect toggles' page-opening handlers.
//
// Every handler that opens a content clears the display first, so exactly one content is visible.
// A title is white only while the content it names is shown.

#include "PluginEditor.h"

#include <type_traits>

namespace
{
constexpr int effectsKit = MultiOutSynth::lastKit; // "FX Drums"

// An LED switch is two pictures at one place; exactly one of them is visible.
void showSwitch (juce::ImageButton& offPicture, juce::ImageButton& onPicture, bool isOn)
{
    offPicture.setVisible (! isOn);
    onPicture.setVisible (isOn);
}

void makeWhite (juce::Label& title) { title.setColour (juce::Label::textColourId, juce::Colours::white); }

template <typename Collection> void showAll (Collection&& children)
{
    for (auto& child : children)
    {
        if constexpr (std::is_pointer_v<std::decay_t<decltype (child)>>)
            child->setVisible (true);
        else
            child.setVisible (true);
    }
}
} // namespace

void Corvane2AudioProcessorEditor::clearDisplay()
{
    for (auto& pad : synth.padButton)
        pad.setVisible (false);
    for (auto* knob : pitchKnobs())
        knob->setVisible (false);

    // Also while the keyboard strip is out of view, so computer keys keep playing notes.
    synth.keyboardComponent.grabKeyboardFocus();

    for (auto* title :
         { &displayPageTitle, &reverbPageTitle, &mixerPageTitle, &filterPageTitle, &pitchPageTitle, &kitsPageTitle })
        title->setColour (juce::Label::textColourId, juce::Colours::black);

    for (auto* child : kitDisplayChildren())
        child->setVisible (false);

    for (auto* label : pitchNumberLabels())
        label->setVisible (false);
    for (auto* fader : volumeFaders())
        fader->setVisible (false);
    for (auto* toggle : fxToggles())
        toggle->setVisible (false);
    for (auto* child : std::initializer_list<juce::Component*> { &reverbKnob, &hpfKnob, &lpfKnob, &tracksLabel,
                                                                 &highpassLabel, &lowpassLabel })
        child->setVisible (false);
    for (auto& button : synth.sampleNameButton)
        button.setVisible (false);
    for (auto& button : synth.keyMapButton)
        button.setVisible (false);
    for (auto* label : faderNumberLabels())
        label->setVisible (false);
}

std::array<juce::Component*, 5> Corvane2AudioProcessorEditor::kitDisplayChildren()
{
    return { &synth.kitTitleLabel, &synth.machineNameLabel, &drumCaptionLabel, &machCaptionLabel, &synth.kitNameLabel };
}

void Corvane2AudioProcessorEditor::showKitDisplay() { showAll (kitDisplayChildren()); }

void Corvane2AudioProcessorEditor::resetToKitDisplay()
{
    clearDisplay();
    makeWhite (displayPageTitle);
    showKitDisplay();
    showSwitch (padsLedOff, padsLedOn, false);
}

void Corvane2AudioProcessorEditor::showFilterPage()
{
    clearDisplay();
    makeWhite (filterPageTitle);
    showAll (fxToggles());
    showAll (
        std::initializer_list<juce::Component*> { &hpfKnob, &lpfKnob, &tracksLabel, &highpassLabel, &lowpassLabel });
}

void Corvane2AudioProcessorEditor::showReverbPage()
{
    clearDisplay();
    makeWhite (reverbPageTitle);
    showAll (fxToggles());
    tracksLabel.setVisible (true);
    reverbKnob.setVisible (true);
}

void Corvane2AudioProcessorEditor::openPitchPage()
{
    clearDisplay();
    showAll (pitchKnobs());
    makeWhite (pitchPageTitle);
    showAll (pitchNumberLabels());
}

void Corvane2AudioProcessorEditor::openMixerPage()
{
    clearDisplay();
    makeWhite (mixerPageTitle);
    showAll (volumeFaders());
    showAll (faderNumberLabels());

    // The fader pop-ups name the track's current sample.
    const auto faders = volumeFaders();
    for (size_t i = 0; i < faders.size(); ++i)
        faders[i]->setTextValueSuffix (" " + synth.trackName[i]);
}

void Corvane2AudioProcessorEditor::openKitsPage()
{
    clearDisplay();
    showKitDisplay();
    synth.restoreSavedKit();
    makeWhite (kitsPageTitle);
}

void Corvane2AudioProcessorEditor::switchKeymapOn()
{
    showSwitch (keymapLedOff, keymapLedOn, true);
    showSwitch (padsLedOff, padsLedOn, false);
    clearDisplay();
    showAll (synth.sampleNameButton);
    showAll (synth.keyMapButton);
}

void Corvane2AudioProcessorEditor::switchPadsOn()
{
    showSwitch (padsLedOff, padsLedOn, true);
    showSwitch (keymapLedOff, keymapLedOn, false);
    showSwitch (drfxLedOff, drfxLedOn, false);
    clearDisplay();
    showAll (synth.padButton);
}

void Corvane2AudioProcessorEditor::switchDrfxOn()
{
    // The remembered kit stays, so switching off returns to it.
    showSwitch (drfxLedOff, drfxLedOn, true);
    synth.currentKit = effectsKit;
    synth.kits();
    resetToKitDisplay();
    showSwitch (keymapLedOff, keymapLedOn, false);
}

void Corvane2AudioProcessorEditor::switchDrfxOff()
{
    showSwitch (drfxLedOff, drfxLedOn, false);
    synth.currentKit = synth.savedKit;
    synth.kits();
    resetToKitDisplay();
}

//==================================================================================================
void Corvane2AudioProcessorEditor::assignPageHandlers()
{
    // Every page button shows the PADS and KEYMAP switches off; none touches the DRFX switch.
    auto thenSwitchesOff = [this] (auto openPage)
    {
        return [this, openPage]
        {
            openPage();
            showSwitch (padsLedOff, padsLedOn, false);
            showSwitch (keymapLedOff, keymapLedOn, false);
        };
    };

    kitsPageButton.onClick = thenSwitchesOff ([this] { openKitsPage(); });
    pitchPageButton.onClick = thenSwitchesOff ([this] { openPitchPage(); });
    filterPageButton.onClick = thenSwitchesOff ([this] { showFilterPage(); });
    reverbPageButton.onClick = thenSwitchesOff ([this] { showReverbPage(); });
    mixerPageButton.onClick = thenSwitchesOff ([this] { openMixerPage(); });

    displayPageButton.onClick = [this]
    {
        resetToKitDisplay();
        showSwitch (keymapLedOff, keymapLedOn, false);
    };
}

void Corvane2AudioProcessorEditor::assignSwitchHandlers()
{
    // The effect toggles open their page on every click, whichever state it leaves, and also when
    // their state is set with a notification (a mix reset, or the parameter changed elsewhere).
    hpfToggle.onClick = [this] { showFilterPage(); };
    lpfToggle.onClick = [this] { showFilterPage(); };
    reverbToggle.onClick = [this] { showReverbPage(); };

    keymapLedOff.onClick = [this] { switchKeymapOn(); };
    keymapLedOn.onClick = [this]
    {
        showSwitch (keymapLedOff, keymapLedOn, false);
        clearDisplay();
        showKitDisplay();
    };

    keyboardLedOff.onClick = [this]
    {
        setSize (997, 230);
        synth.keyboardComponent.grabKeyboardFocus();
        showSwitch (keyboardLedOff, keyboardLedOn, true);
    };
    keyboardLedOn.onClick = [this]
    {
        setSize (997, 159);
        showSwitch (keyboardLedOff, keyboardLedOn, false);
    };

    padsLedOff.onClick = [this] { switchPadsOn(); };
    padsLedOn.onClick = [this]
    {
        showSwitch (padsLedOff, padsLedOn, false);
        clearDisplay();
        showKitDisplay();
    };

    drfxLedOff.onClick = [this] { switchDrfxOn(); };
    drfxLedOn.onClick = [this] { switchDrfxOff(); };
}
