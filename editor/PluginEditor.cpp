// The editor's frame: construction order, painting, layout and destruction.

#include "PluginEditor.h"

#include <BinaryData.h>

// Both params and synth refer into the processor that is passed in. The initialisers follow the
// header's declaration order, in which params comes before synth.
Corvane2AudioProcessorEditor::Corvane2AudioProcessorEditor (MultiOutSynth& owner)
    : juce::AudioProcessorEditor (owner)
    , params (&owner.pluginParameters)
    , synth (owner)
{
    // Decoded through the image cache. paint then draws this image every time without decoding it
    // again.
    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::orvback_png, BinaryData::orvback_pngSize);

    // This runs resized, so every child, added later or never shown, has its bounds from here on.
    setSize (997, 159);

    // The editor listens to no control yet, so the attachments' initial values reach no callback.
    attachAllControls();

    // Children are added back to front: the order of addition is the stacking order.
    addVisibleChild (synth.keyboardComponent);
    // Added right after the keyboard, so the master knob stacks in front of it.
    addMasterLevelKnob();

    // The pictures are set before any image button is added. Each button therefore takes its
    // picture's size from the start.
    setButtonPictures();
    addVisibleChild (machinesMenuButton);
    addVisibleChild (kitsMenuButton);
    setUpEffectImageToggle (hpfToggle);
    setUpEffectImageToggle (lpfToggle);
    setUpEffectImageToggle (reverbToggle);

    // Every LED switch starts off: its "on" picture is hidden as soon as it is added.
    const std::pair<juce::ImageButton*, bool> switchesAndKitButtons[] {
        { &keymapLedOff, false },  { &keymapLedOn, true },  { &keyboardLedOff, false }, { &keyboardLedOn, true },
        { &kitDownButton, false }, { &kitUpButton, false }, { &padsLedOff, false },     { &padsLedOn, true },
        { &drfxLedOff, false },    { &drfxLedOn, true },
    };
    // The off picture is added before the on picture of each pair. Both get the same rectangle in
    // resized, so the on picture, once shown, covers its partner.
    for (const auto& [button, startsHidden] : switchesAndKitButtons)
    {
        addVisibleChild (*button);
        if (startsHidden)
            button->setVisible (false);
    }
    // Handlers are assigned only after every switch and kit button they refer to has been added.
    assignSwitchHandlers();
    assignKitHandlers();

    // Added before the page buttons, so this caption stacks behind them.
    addCaption (volumeLabel);

    for (auto* pageButton : { &displayPageButton, &mixerPageButton, &reverbPageButton, &filterPageButton,
                              &pitchPageButton, &kitsPageButton })
        addVisibleChild (*pageButton);
    assignPageHandlers();

    // addCaption looks each label up in its style table. A label missing from that table triggers
    // the assertion there.
    for (auto* caption :
         { &padsLedLabel, &drfxLedLabel, &keyboardLedLabel, &keymapLedLabel, &hpfToggleLabel, &lpfToggleLabel,
           &reverbToggleLabel, &drumCaptionLabel, &machCaptionLabel, &mixerPageTitle, &displayPageTitle, &kitsPageTitle,
           &reverbPageTitle, &filterPageTitle, &pitchPageTitle, &highpassLabel, &lowpassLabel, &tracksLabel })
        addCaption (*caption);

    addKitLabels();
    addPadsAndSampleNames();
    // Knobs and faders are seeded here with asynchronous notifications. Their listeners must all
    // be registered before control returns to the message loop.
    addKnobs();
    addVolumeFaders();
    addNumberLabels (pitchNumberLabels());
    addNumberLabels (faderNumberLabels());
    // Runs after both sets of number labels, so the faders' listener is added before the
    // constructor ends.
    listenToVolumeFaders();
    addFxToggles();
    addKeyMapButtons();

    // The initial page is the kit display.
    for (auto* toggle : fxToggles())
        toggle->setVisible (false);
    // The list is typed as Component pointers because sliders and labels are mixed in it.
    for (auto* child : std::initializer_list<juce::Component*> { &reverbKnob, &hpfKnob, &lpfKnob, &tracksLabel,
                                                                 &highpassLabel, &lowpassLabel })
        child->setVisible (false);
    // The processor keeps these buttons between editors, so their visibility is reset here for
    // every new editor.
    for (auto* buttons : { &synth.padButton, &synth.sampleNameButton, &synth.keyMapButton })
        for (auto& button : *buttons)
            button.setVisible (false);
}

// Listeners are removed before members are destroyed, so no callback reaches an editor that is
// partly torn down.
Corvane2AudioProcessorEditor::~Corvane2AudioProcessorEditor()
{
    setLookAndFeel (nullptr);

    // The slots hold the attachments of the editor built last, which is the one that adopted the
    // processor's keyboard. An older editor still alive beside it must not unbind the newer one;
    // its own attachments were deleted when the newer editor was built.
    if (synth.keyboardComponent.getParentComponent() == this)
        params->detachControls();

    // Undoes every addListener call made in EditorControls.cpp: master knob, pitch knobs, effect
    // knobs, faders and fx toggles.
    masterLevelKnob.removeListener (this);
    for (auto* knob : pitchKnobs())
        knob->removeListener (this);
    for (auto* knob : { &hpfKnob, &lpfKnob, &reverbKnob })
        knob->removeListener (this);
    for (auto* fader : volumeFaders())
        fader->removeListener (this);
    for (auto* toggle : fxToggles())
        toggle->removeListener (this);

    // The members then go in reverse order; the component base detaches the processor's widgets,
    // which stay alive with their state for the next editor.
}

//==================================================================================================
void Corvane2AudioProcessorEditor::paint (juce::Graphics& g)
{
    // The top 1000 x 159 of the background, unscaled; its alpha is not filled with the brush.
    g.drawImage (backgroundImage, 0, 0, 1000, 159, 0, 0, 1000, 159, false);
}

// Each column table has one entry per track. trackColumn steps by 46 (173 to 495), faderColumn by
// 30 and fxToggleColumn by 60.
void Corvane2AudioProcessorEditor::resized()
{
    // The same bounds hold at both heights; nothing depends on the editor's size.
    static constexpr std::array<int, MultiOutSynth::numTracks> trackColumn { 173, 219, 265, 311, 357, 403, 449, 495 };
    // Each fader sits 75 pixels right of its knob column. For example, 248 = 173 + 75.
    static constexpr std::array<int, MultiOutSynth::numTracks> faderColumn { 248, 278, 308, 338, 368, 398, 428, 458 };
    static constexpr std::array<int, MultiOutSynth::numTracks> pitchNumberColumn { 180, 225, 270, 315,
                                                                                   362, 410, 454, 502 };
    static constexpr std::array<int, MultiOutSynth::numTracks> faderNumberColumn { 238, 268, 298, 328,
                                                                                   358, 388, 418, 448 };
    static constexpr std::array<int, MultiOutSynth::numTracks> keyMapColumn { 180, 226, 272, 318, 364, 410, 456, 502 };
    static constexpr std::array<int, MultiOutSynth::numEffectTracks> fxToggleColumn { 200, 260, 320, 380 };

    // Its top edge is the panel's bottom row, 159, so the keyboard only shows when the editor is
    // taller than the panel.
    synth.keyboardComponent.setBounds (220, 159, 560, 70);
    // The custom look draws its 62 x 62 picture at the origin without scaling, so it fits inside
    // this 64 x 64 rectangle.
    masterLevelKnob.setBounds (655, 34, 64, 64);

    const auto knobs = pitchKnobs();
    const auto faders = volumeFaders();
    const auto pitchNumbers = pitchNumberLabels();
    const auto faderNumbers = faderNumberLabels();

    for (size_t i = 0; i < MultiOutSynth::numTracks; ++i)
    {
        // Knobs, pads and sample names share one column, since only one page shows at a time. The
        // sample name overlaps the lower part of the pad.
        knobs[i]->setBounds (trackColumn[i], 38, 60, 60);
        faders[i]->setBounds (faderColumn[i], 40, 15, 60);
        pitchNumbers[i]->setBounds (pitchNumberColumn[i], 80, 70, 20);
        faderNumbers[i]->setBounds (faderNumberColumn[i], 80, 70, 20);
        synth.padButton[i].setBounds (trackColumn[i], 47, 45, 45);
        synth.sampleNameButton[i].setBounds (trackColumn[i], 70, 45, 20);
        synth.keyMapButton[i].setBounds (keyMapColumn[i], 46, 30, 20);
    }

    const auto toggles = fxToggles();
    // Only numEffectTracks toggles exist, so this loop uses its own count rather than numTracks.
    for (size_t i = 0; i < MultiOutSynth::numEffectTracks; ++i)
        toggles[i]->setBounds (fxToggleColumn[i], 60, 24, 20);

    // Each on/off switch pair gets one shared rectangle. A switch's state is therefore just which
    // of its two pictures is visible.
    const std::pair<juce::Component*, juce::Rectangle<int>> fixedBounds[] {
        { &hpfKnob, { 430, 35, 60, 60 } },
        { &lpfKnob, { 485, 35, 60, 60 } },
        { &reverbKnob, { 450, 37, 65, 65 } },
        { &hpfToggle, { 799, 88, 27, 28 } },
        { &lpfToggle, { 851, 88, 27, 28 } },
        { &reverbToggle, { 902, 88, 27, 28 } },
        { &keyboardLedOff, { 763, 23, 40, 23 } },
        { &keyboardLedOn, { 763, 23, 40, 23 } },
        { &keymapLedOff, { 815, 23, 40, 23 } },
        { &keymapLedOn, { 815, 23, 40, 23 } },
        { &padsLedOff, { 867, 23, 40, 23 } },
        { &padsLedOn, { 867, 23, 40, 23 } },
        { &drfxLedOff, { 920, 23, 40, 23 } },
        { &drfxLedOn, { 920, 23, 40, 23 } },
        { &kitsPageButton, { 174, 131, 40, 22 } },
        { &pitchPageButton, { 240, 131, 40, 22 } },
        { &filterPageButton, { 305, 131, 40, 22 } },
        { &reverbPageButton, { 371, 131, 40, 22 } },
        { &mixerPageButton, { 436, 131, 40, 22 } },
        { &displayPageButton, { 502, 131, 40, 22 } },
        { &machinesMenuButton, { 34, 55, 40, 22 } },
        { &kitsMenuButton, { 34, 88, 40, 22 } },
        { &kitUpButton, { 561, 56, 40, 22 } },
        { &kitDownButton, { 561, 90, 40, 22 } },
        { &volumeLabel, { 663, 12, 70, 20 } },
        { &keyboardLedLabel, { 754, 5, 70, 20 } },
        { &keymapLedLabel, { 812, 5, 70, 20 } },
        { &padsLedLabel, { 871, 5, 70, 20 } },
        { &drfxLedLabel, { 922, 5, 70, 20 } },
        { &hpfToggleLabel, { 781, 70, 70, 20 } },
        { &lpfToggleLabel, { 837, 70, 70, 20 } },
        { &reverbToggleLabel, { 892, 70, 70, 20 } },
        { &kitsPageTitle, { 178, 96, 50, 20 } },
        { &pitchPageTitle, { 239, 96, 50, 20 } },
        { &filterPageTitle, { 303, 96, 50, 20 } },
        { &reverbPageTitle, { 365, 96, 50, 20 } },
        { &mixerPageTitle, { 436, 96, 50, 20 } },
        { &displayPageTitle, { 496, 96, 50, 20 } },
        { &highpassLabel, { 437, 82, 70, 20 } },
        { &lowpassLabel, { 495, 82, 70, 20 } },
        { &tracksLabel, { 284, 40, 70, 20 } },
        { &drumCaptionLabel, { 183, 46, 50, 20 } },
        { &machCaptionLabel, { 154, 75, 100, 20 } },
        { &synth.kitTitleLabel, { 290, 46, 250, 60 } },
        { &synth.kitNameLabel, { 223, 46, 100, 20 } },
        { &synth.machineNameLabel, { 223, 75, 100, 20 } },
    };
    for (const auto& [child, bounds] : fixedBounds)
        child->setBounds (bounds);
}

//==================================================================================================
void Corvane2AudioProcessorEditor::addVisibleChild (juce::Component& child)
{
    // addChildComponent leaves visibility unchanged. Setting it first gives the same result as
    // addAndMakeVisible.
    child.setVisible (true);
    addChildComponent (child);
}

// A fresh table is built on each call. Index i is track i + 1 and matches the index passed to
// pitchMirror.
std::array<juce::Slider*, MultiOutSynth::numTracks> Corvane2AudioProcessorEditor::pitchKnobs()
{
    return { &pitchKnob1, &pitchKnob2, &pitchKnob3, &pitchKnob4, &pitchKnob5, &pitchKnob6, &pitchKnob7, &pitchKnob8 };
}

// Index i is fader i + 1 and matches the index passed to volumeMirror.
std::array<juce::Slider*, MultiOutSynth::numTracks> Corvane2AudioProcessorEditor::volumeFaders()
{
    return { &volumeFader1, &volumeFader2, &volumeFader3, &volumeFader4,
             &volumeFader5, &volumeFader6, &volumeFader7, &volumeFader8 };
}

std::array<juce::Label*, MultiOutSynth::numTracks> Corvane2AudioProcessorEditor::pitchNumberLabels()
{
    return { &pitchNumberLabel1, &pitchNumberLabel2, &pitchNumberLabel3, &pitchNumberLabel4,
             &pitchNumberLabel5, &pitchNumberLabel6, &pitchNumberLabel7, &pitchNumberLabel8 };
}

std::array<juce::Label*, MultiOutSynth::numTracks> Corvane2AudioProcessorEditor::faderNumberLabels()
{
    return { &faderNumberLabel1, &faderNumberLabel2, &faderNumberLabel3, &faderNumberLabel4,
             &faderNumberLabel5, &faderNumberLabel6, &faderNumberLabel7, &faderNumberLabel8 };
}

// Index 0 is effect track 2, matching the caption i + 2 that addFxToggles gives each toggle.
std::array<juce::TextButton*, MultiOutSynth::numEffectTracks> Corvane2AudioProcessorEditor::fxToggles()
{
    return { &fxToggle1, &fxToggle2, &fxToggle3, &fxToggle4 };
}
