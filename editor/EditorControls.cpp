// The 27 value controls: binding to the parameters, set-up, and the two listener callbacks that
// copy control values straight into the parameter set's mirrors (beside the attachments' path).

#include "PluginEditor.h"

namespace
{
// Switches off the value box and gives it zero size, so only the knob or fader itself is drawn.
void hideTextBox (juce::Slider& slider) { slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0); }
} // namespace

// The controls are passed by position, so their order has to match the parameter order of
// attachControls. The constructor calls this before any listener is added.
void Corvane2AudioProcessorEditor::attachAllControls()
{
    params->attachControls (masterLevelKnob, pitchKnob1, pitchKnob2, pitchKnob3, pitchKnob4, pitchKnob5, pitchKnob6,
                            pitchKnob7, pitchKnob8, hpfKnob, lpfKnob, reverbKnob, fxToggle1, fxToggle2, fxToggle3,
                            fxToggle4, hpfToggle, lpfToggle, reverbToggle, volumeFader1, volumeFader2, volumeFader3,
                            volumeFader4, volumeFader5, volumeFader6, volumeFader7, volumeFader8);
}

// The ranges below are set after the attachments exist and replace the ones they gave the sliders:
// the master knob moves in steps of 0.01, and the filter knobs put 1000 Hz at mid-travel.

void Corvane2AudioProcessorEditor::addMasterLevelKnob()
{
    // This is the only control that uses the custom look-and-feel. That look-and-feel is declared
    // before the knob, so it is destroyed after it.
    masterLevelKnob.setLookAndFeel (&otherLookAndFeel);
    masterLevelKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    masterLevelKnob.setMouseDragSensitivity (120);
    addVisibleChild (masterLevelKnob);
    masterLevelKnob.setRange (0.0, 1.5, 0.01);
    hideTextBox (masterLevelKnob);
    // The asynchronous notification arrives later from the message loop. By then the listener
    // added on the next line is registered, so sliderValueChanged copies the seeded value back.
    masterLevelKnob.setValue (params->level.load(), juce::sendNotificationAsync);
    masterLevelKnob.addListener (this);
}

// With clicking toggling the state, the button shows its down picture while it is on.
void Corvane2AudioProcessorEditor::setUpEffectImageToggle (juce::ImageButton& toggle)
{
    addVisibleChild (toggle);
    toggle.setClickingTogglesState (true);
}

void Corvane2AudioProcessorEditor::addKnobs()
{
    const auto knobs = pitchKnobs();

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = *knobs[i];
        addVisibleChild (knob);
        knob.addListener (this);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // Whole steps from -6 to 6 give 13 positions. Calling this after the attachment replaces
        // the range it set.
        knob.setRange (-6.0, 6.0, 1.0);
        knob.setValue (static_cast<double> (params->pitchMirror (i).load()), juce::sendNotificationAsync);
        hideTextBox (knob);
        knob.setColour (juce::Slider::thumbColourId, juce::Colours::lightgrey);
        // Each knob is added visible, then hidden at once, so the first page (the kit display)
        // does not show it.
        knob.setVisible (false);
    }

    // Pairs each effect knob with its range, the mirror it is seeded from and whether it is
    // skewed. The lowpass knob reads the notch mirror, the same one sliderValueChanged writes it
    // to.
    struct EffectKnob
    {
        juce::Slider& knob;
        double minimum, maximum;
        std::atomic<float>& mirror;
        bool skewedAbout1kHz;
    };

    const EffectKnob effectKnobs[] {
        { hpfKnob, 50.0, 22000.0, params->high, true },
        { lpfKnob, 10.0, 10000.0, params->notch, true },
        { reverbKnob, 0.0, 0.3, params->rev, false },
    };

    for (const auto& e : effectKnobs)
    {
        addVisibleChild (e.knob);
        e.knob.addListener (this);
        // An interval of 0.0 makes the knob continuous.
        e.knob.setRange (e.minimum, e.maximum, 0.0);
        e.knob.setValue (e.mirror.load(), juce::sendNotificationAsync);
        e.knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // This must follow setRange, because the factor is computed from the range in force. For
        // 50 to 22000 Hz it is log 0.5 / log (950 / 21950), about 0.22. For 10 to 10000 Hz it is
        // about 0.30.
        if (e.skewedAbout1kHz)
            e.knob.setSkewFactorFromMidPoint (1000.0);
        hideTextBox (e.knob);
        e.knob.setColour (juce::Slider::thumbColourId, juce::Colours::lightgrey);
    }
}

void Corvane2AudioProcessorEditor::addVolumeFaders()
{
    const auto faders = volumeFaders();

    for (size_t i = 0; i < faders.size(); ++i)
    {
        auto& fader = *faders[i];
        fader.setSliderStyle (juce::Slider::LinearVertical);
        fader.setColour (juce::Slider::thumbColourId, juce::Colours::wheat);
        // Steps of 0.01 from 0 to 1. initMix's reset value, 0.8, lies on this grid.
        fader.setRange (0.0, 1.0, 0.01);
        hideTextBox (fader);
        // The value pop-up lives in the editor, so it can stand over the display.
        fader.setPopupDisplayEnabled (true, false, this);
        // No listener is attached yet. listenToVolumeFaders adds one later in the constructor,
        // before this asynchronous notification is delivered.
        fader.setValue (params->volumeMirror (i).load(), juce::sendNotificationAsync);
        addVisibleChild (fader);
    }
}

// Hides the faders, which only the mixer page shows, and then makes this editor their listener.
// The constructor calls it after the number labels are added.
void Corvane2AudioProcessorEditor::listenToVolumeFaders()
{
    const auto faders = volumeFaders();

    for (auto* fader : faders)
        fader->setVisible (false);
    for (auto* fader : faders)
        fader->addListener (this);
}

void Corvane2AudioProcessorEditor::addFxToggles()
{
    const auto toggles = fxToggles();

    for (size_t i = 0; i < toggles.size(); ++i)
    {
        auto& toggle = *toggles[i];
        // Captioned with the track it switches: tracks 2 to 5.
        toggle.setButtonText (juce::String (static_cast<int> (i) + 2));
        toggle.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        toggle.setColour (juce::TextButton::buttonOnColourId, juce::Colours::white);
        toggle.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        toggle.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        toggle.setClickingTogglesState (true);
        // The click is sent synchronously, before this editor listens on the next line. So
        // buttonClicked does not run for the seeded state.
        toggle.setToggleState (params->effectSwitchMirror (i).load(), juce::sendNotification);
        addVisibleChild (toggle);
        toggle.addListener (this);
    }
}

//==================================================================================================
void Corvane2AudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // Volumes, master level and pitches are copied whichever slider moved.
    const auto faders = volumeFaders();
    for (size_t i = 0; i < faders.size(); ++i)
        params->volumeMirror (i).store (static_cast<float> (faders[i]->getValue()));

    params->level.store (static_cast<float> (masterLevelKnob.getValue()));

    const auto knobs = pitchKnobs();
    for (size_t i = 0; i < knobs.size(); ++i)
        params->pitchMirror (i).store (PluginParameters::truncateToInt (knobs[i]->getValue()));

    // The effect amounts only from their own knob.
    if (slider == &hpfKnob)
        params->high.store (static_cast<float> (hpfKnob.getValue()));
    // The pointer test keeps a move of one effect knob from overwriting the other two mirrors.
    if (slider == &lpfKnob)
        params->notch.store (static_cast<float> (lpfKnob.getValue()));
    if (slider == &reverbKnob)
        params->rev.store (static_cast<float> (reverbKnob.getValue()));
}

// Only the four fx toggles store anything here. A click from any other button leaves every mirror
// as it is.
void Corvane2AudioProcessorEditor::buttonClicked (juce::Button* button)
{
    const auto toggles = fxToggles();

    for (size_t i = 0; i < toggles.size(); ++i)
        if (button == toggles[i])
            params->effectSwitchMirror (i).store (button->getToggleState());
}
