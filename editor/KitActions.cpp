// Kit changes (machines menu, kits menu, kit down, kit up) with their display and mix reset, the
// pads and sample-name buttons, the key map, and the styling of the processor-owned widgets.

#include "PluginEditor.h"

namespace
{
constexpr float padVelocity = 0.2f; // MIDI velocity 25
constexpr int padChannel = 1;
} // namespace

void Corvane2AudioProcessorEditor::assignKitHandlers()
{
    machinesMenuButton.onClick = [this]
    {
        synth.chooseMachine();
        resetToKitDisplay();
        initMix();
    };

    // The other three kit changes also mark the KITS title.
    auto kitChange = [this] (auto processorOperation)
    {
        return [this, processorOperation]
        {
            processorOperation();
            resetToKitDisplay();
            highlightKitsTitle();
            initMix();
        };
    };

    kitsMenuButton.onClick = kitChange ([this] { synth.chooseKit(); });
    kitDownButton.onClick = kitChange ([this] { synth.previousKit(); });
    kitUpButton.onClick = kitChange ([this] { synth.nextKit(); });
}

void Corvane2AudioProcessorEditor::highlightKitsTitle()
{
    if (synth.currentKit > MultiOutSynth::lastKit)
        return;

    pitchPageTitle.setColour (juce::Label::textColourId, juce::Colours::black);
    kitsPageTitle.setColour (juce::Label::textColourId, juce::Colours::white);
}

void Corvane2AudioProcessorEditor::initMix()
{
    // The attachments and sliderValueChanged receive the faders' changes asynchronously.
    for (auto* fader : volumeFaders())
        fader->setValue (0.8, juce::sendNotificationAsync);

    if (! (hpfToggle.getToggleState() || lpfToggle.getToggleState() || reverbToggle.getToggleState()))
        return;

    // Each toggle that was on notifies its attachment (and, for the effect switches, buttonClicked)
    // and then runs its click handler, so a filter or reverb toggle that was on opens its page.
    const std::array<juce::Button*, 7> effectSwitches { &reverbToggle, &hpfToggle, &lpfToggle, &fxToggle1,
                                                        &fxToggle2,    &fxToggle3, &fxToggle4 };
    for (auto* effectSwitch : effectSwitches)
        effectSwitch->setToggleState (false, juce::sendNotification);
}

//==================================================================================================
// The processor's widgets outlive the editor, so their click handlers refer to the processor only.

void Corvane2AudioProcessorEditor::addKitLabels()
{
    synth.kitNameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    synth.kitNameLabel.setFont (OtherLookAndFeel::getVeyFont().withHeight (10.0f));
    addAndMakeVisible (synth.kitNameLabel);

    synth.machineNameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    synth.machineNameLabel.setFont (OtherLookAndFeel::getVeyFont().withHeight (10.0f));
    addAndMakeVisible (synth.machineNameLabel);

    synth.kitTitleLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    synth.kitTitleLabel.setFont (OtherLookAndFeel::getWackyFont().withHeight (32.0f));
    addAndMakeVisible (synth.kitTitleLabel);
}

void Corvane2AudioProcessorEditor::addPadsAndSampleNames()
{
    auto& owner = synth;

    // A pad or sample name plays its track's current note at mouse-down; no note-off follows, the
    // sample plays to its end.
    auto playTrack = [&owner] (size_t track) {
        return [&owner, track] { owner.keyboardState.noteOn (padChannel, owner.trackNote[track].load(), padVelocity); };
    };

    for (size_t i = 0; i < MultiOutSynth::numTracks; ++i)
    {
        auto& pad = synth.padButton[i];
        pad.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        pad.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        pad.setTriggeredOnMouseDown (true);
        pad.setButtonText (juce::String (static_cast<int> (i) + 1));
        pad.onClick = playTrack (i);
        addAndMakeVisible (pad);
    }

    for (size_t i = 0; i < MultiOutSynth::numTracks; ++i)
    {
        auto& sampleName = synth.sampleNameButton[i];
        sampleName.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        sampleName.setTriggeredOnMouseDown (true);
        sampleName.setButtonText (synth.trackName[i]);
        sampleName.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        sampleName.onClick = playTrack (i);
        addAndMakeVisible (sampleName);
    }
}

void Corvane2AudioProcessorEditor::addKeyMapButtons()
{
    auto& owner = synth;

    for (size_t i = 0; i < MultiOutSynth::numTracks; ++i)
    {
        auto& keyMap = synth.keyMapButton[i];
        keyMap.setButtonText (synth.noteName[i]);
        keyMap.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        keyMap.onClick = [&owner, track = static_cast<int> (i) + 1] { owner.chooseTrackNote (track); };
        addAndMakeVisible (keyMap);
    }
}
