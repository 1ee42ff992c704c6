// The editor's pictures and captions: the three pictures of every image button, and the text,
// font, colour and justification of every caption the editor owns.

#include "PluginEditor.h"

#include <Images.h>

namespace
{
juce::Image picture (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

// Normal and over are the same picture everywhere, so hovering changes nothing; every button takes
// its picture's size, keeps its proportions when resized, and takes clicks on its whole rectangle.
void setPictures (juce::ImageButton& button, const juce::Image& normal, const juce::Image& down)
{
    button.setImages (true, true, true, normal, 1.0f, juce::Colours::transparentBlack, normal, 1.0f,
                      juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack, 0.0f);
}

enum class Face
{
    sansSerif,
    caption // the embedded caption face
};

juce::Font fontOf (Face face, float height)
{
    return face == Face::caption ? OtherLookAndFeel::getVeyFont().withHeight (height) : juce::Font (height);
}

struct CaptionStyle
{
    juce::Label Corvane2AudioProcessorEditor::*label;
    const char* text;
    Face face;
    float height;
    juce::Colour colour;
    bool centred; // every other caption keeps the label's default, centred-left
};

const juce::Colour black = juce::Colours::black;
const juce::Colour darkBlue = juce::Colours::darkblue;
const juce::Colour white = juce::Colours::white;

using Editor = Corvane2AudioProcessorEditor;

const CaptionStyle captionStyles[] {
    { &Editor::volumeLabel, "Volume", Face::sansSerif, 12.0f, black, false },
    { &Editor::padsLedLabel, "PADS", Face::sansSerif, 10.0f, black, false },
    { &Editor::drfxLedLabel, "DRFX", Face::sansSerif, 10.0f, black, false },
    { &Editor::keyboardLedLabel, "KEYBOARD", Face::sansSerif, 10.0f, black, false },
    { &Editor::keymapLedLabel, "KEYMAP", Face::sansSerif, 10.0f, black, false },
    { &Editor::hpfToggleLabel, "HIGHPASS", Face::sansSerif, 10.0f, darkBlue, false },
    { &Editor::lpfToggleLabel, "LOWPASS", Face::sansSerif, 10.0f, darkBlue, false },
    { &Editor::reverbToggleLabel, "REVERB", Face::sansSerif, 10.0f, darkBlue, false },
    { &Editor::drumCaptionLabel, "Drum:", Face::caption, 10.0f, black, false },
    { &Editor::machCaptionLabel, "Mach:", Face::caption, 10.0f, black, true },
    { &Editor::mixerPageTitle, "MIXER", Face::caption, 8.0f, black, false },
    { &Editor::displayPageTitle, "DISPLAY", Face::caption, 8.0f, black, false },
    { &Editor::kitsPageTitle, "KITS", Face::caption, 8.0f, black, false },
    { &Editor::reverbPageTitle, "REVERB", Face::caption, 8.0f, black, false },
    { &Editor::filterPageTitle, "FILTER", Face::caption, 8.0f, black, false },
    { &Editor::pitchPageTitle, "PITCH", Face::caption, 8.0f, black, false },
    { &Editor::highpassLabel, "highpass", Face::sansSerif, 10.0f, white, false },
    { &Editor::lowpassLabel, "lowpass", Face::sansSerif, 10.0f, white, false },
    { &Editor::tracksLabel, "Tracks", Face::sansSerif, 10.0f, black, false },
};
} // namespace

void Corvane2AudioProcessorEditor::setButtonPictures()
{
    // Decoded once here and shared by every button that shows them.
    const auto keyUp = picture (Images::butup_png, Images::butup_pngSize);
    const auto keyDown = picture (Images::butdown_png, Images::butdown_pngSize);
    const auto ledOff = picture (Images::ledoff_png, Images::ledoff_pngSize);
    const auto ledOffPressed = picture (Images::ledofon_png, Images::ledofon_pngSize);
    const auto ledOn = picture (Images::ledon_png, Images::ledon_pngSize);
    const auto ledOnPressed = picture (Images::ledonon_png, Images::ledonon_pngSize);
    const auto roundOff = picture (Images::butof_png, Images::butof_pngSize);
    const auto roundGreen = picture (Images::buton_png, Images::buton_pngSize);
    const auto roundOrange = picture (Images::butonc_png, Images::butonc_pngSize);
    const auto roundCyan = picture (Images::butonb_png, Images::butonb_pngSize);

    for (auto* key : { &kitDownButton, &kitUpButton, &kitsPageButton, &mixerPageButton, &displayPageButton,
                       &filterPageButton, &reverbPageButton, &pitchPageButton, &machinesMenuButton, &kitsMenuButton })
        setPictures (*key, keyUp, keyDown);

    setPictures (keyboardLedOff, ledOff, ledOffPressed);
    setPictures (keymapLedOff, ledOff, ledOffPressed);
    // Pressing the "off" key of these two already shows the lit key.
    setPictures (padsLedOff, ledOff, ledOnPressed);
    setPictures (drfxLedOff, ledOff, ledOnPressed);

    for (auto* led : { &keyboardLedOn, &keymapLedOn, &padsLedOn, &drfxLedOn })
        setPictures (*led, ledOn, ledOnPressed);

    // A toggle shows its down picture while switched on, so its colour tells the effect is on.
    setPictures (hpfToggle, roundOff, roundGreen);
    setPictures (lpfToggle, roundOff, roundOrange);
    setPictures (reverbToggle, roundOff, roundCyan);
}

void Corvane2AudioProcessorEditor::addCaption (juce::Label& label)
{
    addVisibleChild (label);

    for (const auto& style : captionStyles)
    {
        if (&(this->*style.label) != &label)
            continue;

        label.setFont (fontOf (style.face, style.height));
        label.setText (style.text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, style.colour);
        if (style.centred)
            label.setJustificationType (juce::Justification::centred);
        return;
    }

    jassertfalse; // every caption has a row in the table
}

void Corvane2AudioProcessorEditor::addNumberLabels (const std::array<juce::Label*, MultiOutSynth::numTracks>& labels)
{
    for (size_t i = 0; i < labels.size(); ++i)
    {
        auto& label = *labels[i];
        addVisibleChild (label);
        label.setFont (juce::Font (8.0f));
        label.setText (juce::String (static_cast<int> (i) + 1), juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
    }

    for (auto* label : labels)
        label->setVisible (false);
}
