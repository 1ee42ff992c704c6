#pragma once

#include "MultiOutSynth.h"
#include "OtherLookAndFeel.h"

#include <array>

/*  The processor's editor: a fixed 997 x 159 front panel (997 x 230 while the on-screen keyboard
    is switched on) drawn over the embedded background, with every control at a fixed rectangle.

    Besides its own children it shows 27 widgets that belong to the processor: the on-screen
    keyboard, the three kit labels and the 24 text buttons (pads, sample names, key map). It adds,
    styles and places them, and only detaches them when it is destroyed; the processor keeps them,
    with their state, for the next editor.

    The parameter attachments of the 27 value controls are owned by the processor's parameter set,
    which holds one editor's attachments at a time.

    Nothing records the current page or a switch's state: the page is the set of visible display
    children and the colours of the page titles; a switch's state is which of its two pictures is
    visible.

    The data members are public so that their layout and state can be inspected from outside; they
    are declared in the order in which they must be built (and destroyed in reverse).
*/
class Corvane2AudioProcessorEditor : public juce::AudioProcessorEditor,
                                     private juce::Button::Listener,
                                     private juce::Slider::Listener
{
public:
    explicit Corvane2AudioProcessorEditor (MultiOutSynth&);
    ~Corvane2AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Hides every display child, turns all page titles black and gives the on-screen keyboard
        the keyboard focus. */
    void clearDisplay();
    /** clearDisplay, the DISPLAY title white, the kit display shown, the PADS switch shown off. */
    void resetToKitDisplay();
    /** PITCH title black, KITS title white, while the processor's kit id is a menu kit (up to 35). */
    void highlightKitsTitle();
    /** Faders back to 0.8; when a filter or the reverb is on, every effect switch off. */
    void initMix();

    //==============================================================================================
    // Members, in declaration order.

    OtherLookAndFeel otherLookAndFeel; // outlives the knob that uses it
    juce::Slider masterLevelKnob;
    PluginParameters* params;
    juce::Image backgroundImage;
    juce::Slider pitchKnob1, pitchKnob2, pitchKnob3, pitchKnob4, pitchKnob5, pitchKnob6, pitchKnob7, pitchKnob8;
    juce::Slider hpfKnob;
    juce::Slider lpfKnob;
    juce::Slider reverbKnob;
    MultiOutSynth& synth;
    juce::Label highpassLabel;
    juce::Label lowpassLabel;
    juce::Label drumCaptionLabel;
    juce::Label machCaptionLabel;
    juce::Label mixerPageTitle, displayPageTitle, kitsPageTitle, reverbPageTitle, filterPageTitle, pitchPageTitle;
    juce::Label tracksLabel;
    juce::Label volumeLabel;
    juce::Label reverbToggleLabel;
    juce::Label hpfToggleLabel;
    juce::Label lpfToggleLabel;
    juce::Label keymapLedLabel, keyboardLedLabel, padsLedLabel, drfxLedLabel;
    juce::Label pitchNumberLabel1, pitchNumberLabel2, pitchNumberLabel3, pitchNumberLabel4, pitchNumberLabel5,
        pitchNumberLabel6, pitchNumberLabel7, pitchNumberLabel8;
    juce::Label faderNumberLabel1, faderNumberLabel2, faderNumberLabel3, faderNumberLabel4, faderNumberLabel5,
        faderNumberLabel6, faderNumberLabel7, faderNumberLabel8;
    juce::Slider volumeFader1, volumeFader2, volumeFader3, volumeFader4, volumeFader5, volumeFader6, volumeFader7,
        volumeFader8;
    juce::TextButton fxToggle1, fxToggle2, fxToggle3, fxToggle4;
    juce::ImageButton kitDownButton;
    juce::ImageButton kitUpButton;
    juce::ImageButton kitsPageButton, mixerPageButton, displayPageButton, filterPageButton, reverbPageButton,
        pitchPageButton;
    juce::ImageButton keyboardLedOff, keyboardLedOn;
    juce::ImageButton hpfToggle;
    juce::ImageButton lpfToggle;
    juce::ImageButton keymapLedOff, keymapLedOn;
    juce::ImageButton reverbToggle;
    juce::ImageButton padsLedOff, padsLedOn;
    juce::ImageButton drfxLedOff, drfxLedOn;
    juce::ImageButton machinesMenuButton;
    juce::ImageButton kitsMenuButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Corvane2AudioProcessorEditor)

    //==============================================================================================
    // The numbered children as tables, track 1 (or effect track 2) first.
    std::array<juce::Slider*, MultiOutSynth::numTracks> pitchKnobs();
    std::array<juce::Slider*, MultiOutSynth::numTracks> volumeFaders();
    std::array<juce::Label*, MultiOutSynth::numTracks> pitchNumberLabels();
    std::array<juce::Label*, MultiOutSynth::numTracks> faderNumberLabels();
    std::array<juce::TextButton*, MultiOutSynth::numEffectTracks> fxToggles();
    /** The kit display: the processor's three kit labels and the two captions, in showing order. */
    std::array<juce::Component*, 5> kitDisplayChildren();

private:
    /** Made visible, then added in front of the children added before. */
    void addVisibleChild (juce::Component&);

    // Controls and parameter binding (EditorControls.cpp).
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void attachAllControls();
    void addMasterLevelKnob();
    void setUpEffectImageToggle (juce::ImageButton&);
    void addKnobs();
    void addVolumeFaders();
    void listenToVolumeFaders();
    void addFxToggles();

    // Pictures, captions and fonts (EditorLook.cpp).
    void setButtonPictures();
    void addCaption (juce::Label&);
    void addNumberLabels (const std::array<juce::Label*, MultiOutSynth::numTracks>&);

    // Display pages and switches (DisplayPages.cpp).
    void assignPageHandlers();
    void assignSwitchHandlers();
    void showKitDisplay();
    void showFilterPage();
    void showReverbPage();
    void openPitchPage();
    void openMixerPage();
    void openKitsPage();
    void switchKeymapOn();
    void switchPadsOn();
    void switchDrfxOn();
    void switchDrfxOff();

    // Kit, pad and key-map actions (KitActions.cpp).
    void assignKitHandlers();
    void addKitLabels();
    void addPadsAndSampleNames();
    void addKeyMapButtons();

    JUCE_DECLARE_NON_COPYABLE (Corvane2AudioProcessorEditor)
};
