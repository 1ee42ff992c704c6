// The editor's frame: size, every child's bounds, initial visibility, stacking order, member
// order, painting, and destruction and rebuilding.

#include "EditorTestSupport.h"

#include <BinaryData.h>

#include <algorithm>

using namespace orvanta::test;

namespace
{
// One row of the expected layout: a name that labels failures, the child to inspect, and the
// rectangle its getBounds() must equal in editor coordinates.
struct Placement
{
    std::string name;
    // Not owned: it points into the editor or the processor, so a row is only usable while both of
    // them are alive.
    juce::Component* child;
    juce::Rectangle<int> bounds;
};

// Builds the rows afresh from the objects it is given, so a call made after the editor is rebuilt
// inspects the new editor. It yields 48 named rows, then seven rows for each of the eight tracks
// and four effect-toggle rows: 48 + 56 + 4 = 108 rows, the same number as the editor's children.
std::vector<Placement> layoutTable (Corvane2AudioProcessorEditor& e, MultiOutSynth& s)
{
    // Each LED's Off and On pictures share one rectangle. For example, keyboardLedOff and
    // keyboardLedOn both sit at (763, 23, 40, 23), and the visibility check below expects only the
    // Off ones to be shown at start.
    std::vector<Placement> rows {
        { "keyboardComponent", &s.keyboardComponent, { 220, 159, 560, 70 } },
        { "masterLevelKnob", &e.masterLevelKnob, { 655, 34, 64, 64 } },
        { "hpfKnob", &e.hpfKnob, { 430, 35, 60, 60 } },
        { "lpfKnob", &e.lpfKnob, { 485, 35, 60, 60 } },
        { "reverbKnob", &e.reverbKnob, { 450, 37, 65, 65 } },
        { "hpfToggle", &e.hpfToggle, { 799, 88, 27, 28 } },
        { "lpfToggle", &e.lpfToggle, { 851, 88, 27, 28 } },
        { "reverbToggle", &e.reverbToggle, { 902, 88, 27, 28 } },
        { "keyboardLedOff", &e.keyboardLedOff, { 763, 23, 40, 23 } },
        { "keyboardLedOn", &e.keyboardLedOn, { 763, 23, 40, 23 } },
        { "keymapLedOff", &e.keymapLedOff, { 815, 23, 40, 23 } },
        { "keymapLedOn", &e.keymapLedOn, { 815, 23, 40, 23 } },
        { "padsLedOff", &e.padsLedOff, { 867, 23, 40, 23 } },
        { "padsLedOn", &e.padsLedOn, { 867, 23, 40, 23 } },
        { "drfxLedOff", &e.drfxLedOff, { 920, 23, 40, 23 } },
        { "drfxLedOn", &e.drfxLedOn, { 920, 23, 40, 23 } },
        { "kitsPageButton", &e.kitsPageButton, { 174, 131, 40, 22 } },
        { "pitchPageButton", &e.pitchPageButton, { 240, 131, 40, 22 } },
        { "filterPageButton", &e.filterPageButton, { 305, 131, 40, 22 } },
        { "reverbPageButton", &e.reverbPageButton, { 371, 131, 40, 22 } },
        { "mixerPageButton", &e.mixerPageButton, { 436, 131, 40, 22 } },
        { "displayPageButton", &e.displayPageButton, { 502, 131, 40, 22 } },
        { "machinesMenuButton", &e.machinesMenuButton, { 34, 55, 40, 22 } },
        { "kitsMenuButton", &e.kitsMenuButton, { 34, 88, 40, 22 } },
        { "kitUpButton", &e.kitUpButton, { 561, 56, 40, 22 } },
        { "kitDownButton", &e.kitDownButton, { 561, 90, 40, 22 } },
        { "volumeLabel", &e.volumeLabel, { 663, 12, 70, 20 } },
        { "keyboardLedLabel", &e.keyboardLedLabel, { 754, 5, 70, 20 } },
        { "keymapLedLabel", &e.keymapLedLabel, { 812, 5, 70, 20 } },
        { "padsLedLabel", &e.padsLedLabel, { 871, 5, 70, 20 } },
        { "drfxLedLabel", &e.drfxLedLabel, { 922, 5, 70, 20 } },
        { "hpfToggleLabel", &e.hpfToggleLabel, { 781, 70, 70, 20 } },
        { "lpfToggleLabel", &e.lpfToggleLabel, { 837, 70, 70, 20 } },
        { "reverbToggleLabel", &e.reverbToggleLabel, { 892, 70, 70, 20 } },
        { "kitsPageTitle", &e.kitsPageTitle, { 178, 96, 50, 20 } },
        { "pitchPageTitle", &e.pitchPageTitle, { 239, 96, 50, 20 } },
        { "filterPageTitle", &e.filterPageTitle, { 303, 96, 50, 20 } },
        { "reverbPageTitle", &e.reverbPageTitle, { 365, 96, 50, 20 } },
        { "mixerPageTitle", &e.mixerPageTitle, { 436, 96, 50, 20 } },
        { "displayPageTitle", &e.displayPageTitle, { 496, 96, 50, 20 } },
        { "highpassLabel", &e.highpassLabel, { 437, 82, 70, 20 } },
        { "lowpassLabel", &e.lowpassLabel, { 495, 82, 70, 20 } },
        { "tracksLabel", &e.tracksLabel, { 284, 40, 70, 20 } },
        { "drumCaptionLabel", &e.drumCaptionLabel, { 183, 46, 50, 20 } },
        { "machCaptionLabel", &e.machCaptionLabel, { 154, 75, 100, 20 } },
        { "kitTitleLabel", &s.kitTitleLabel, { 290, 46, 250, 60 } },
        { "kitNameLabel", &s.kitNameLabel, { 223, 46, 100, 20 } },
        { "machineNameLabel", &s.machineNameLabel, { 223, 75, 100, 20 } },
    };

    // Track x positions, indexed by track number minus one. trackX steps by 46 and serves a
    // track's pitch knob, pad and sample-name button alike. faderX steps by 30, and faderNumberX
    // is faderX less 10, so fader 1 at x 248 has its number label at x 238.
    const int trackX[] { 173, 219, 265, 311, 357, 403, 449, 495 };
    const int faderX[] { 248, 278, 308, 338, 368, 398, 428, 458 };
    const int pitchNumberX[] { 180, 225, 270, 315, 362, 410, 454, 502 };
    const int faderNumberX[] { 238, 268, 298, 328, 358, 388, 418, 448 };
    // keyMapX also steps by 46, but it starts 7 pixels to the right of trackX.
    const int keyMapX[] { 180, 226, 272, 318, 364, 410, 456, 502 };
    const int fxX[] { 200, 260, 320, 380 };

    // Names are numbered from one, so i = 0 yields "pitchKnob1" and reads trackX[0] = 173.
    for (size_t i = 0; i < 8; ++i)
    {
        const auto n = std::to_string (i + 1);
        // The editor's per-track controls come through accessors that return pointers, while the
        // processor's pads and buttons are arrays whose elements' addresses are taken.
        rows.push_back ({ "pitchKnob" + n, e.pitchKnobs()[i], { trackX[i], 38, 60, 60 } });
        rows.push_back ({ "volumeFader" + n, e.volumeFaders()[i], { faderX[i], 40, 15, 60 } });
        rows.push_back ({ "pitchNumberLabel" + n, e.pitchNumberLabels()[i], { pitchNumberX[i], 80, 70, 20 } });
        rows.push_back ({ "faderNumberLabel" + n, e.faderNumberLabels()[i], { faderNumberX[i], 80, 70, 20 } });
        rows.push_back ({ "padButton" + n, &s.padButton[i], { trackX[i], 47, 45, 45 } });
        rows.push_back ({ "sampleNameButton" + n, &s.sampleNameButton[i], { trackX[i], 70, 45, 20 } });
        rows.push_back ({ "keyMapButton" + n, &s.keyMapButton[i], { keyMapX[i], 46, 30, 20 } });
    }
    // There are four effect toggles, 60 pixels apart starting at x 200.
    for (size_t i = 0; i < 4; ++i)
        rows.push_back ({ "fxToggle" + std::to_string (i + 1), e.fxToggles()[i], { fxX[i], 60, 24, 20 } });

    return rows;
}

// Children in the order the constructor adds them (back to front).
std::vector<juce::Component*> stackingOrder (Corvane2AudioProcessorEditor& e, MultiOutSynth& s)
{
    // The order here differs from layoutTable's: the keymap LEDs come before the keyboard LEDs,
    // and kitDownButton comes before kitUpButton. The 45 components listed inline are followed by
    // 63 from the per-track and knob groups, 108 in all.
    std::vector<juce::Component*> order {
        &s.keyboardComponent, &e.masterLevelKnob,  &e.machinesMenuButton, &e.kitsMenuButton,    &e.hpfToggle,
        &e.lpfToggle,         &e.reverbToggle,     &e.keymapLedOff,       &e.keymapLedOn,       &e.keyboardLedOff,
        &e.keyboardLedOn,     &e.kitDownButton,    &e.kitUpButton,        &e.padsLedOff,        &e.padsLedOn,
        &e.drfxLedOff,        &e.drfxLedOn,        &e.volumeLabel,        &e.displayPageButton, &e.mixerPageButton,
        &e.reverbPageButton,  &e.filterPageButton, &e.pitchPageButton,    &e.kitsPageButton,    &e.padsLedLabel,
        &e.drfxLedLabel,      &e.keyboardLedLabel, &e.keymapLedLabel,     &e.hpfToggleLabel,    &e.lpfToggleLabel,
        &e.reverbToggleLabel, &e.drumCaptionLabel, &e.machCaptionLabel,   &e.mixerPageTitle,    &e.displayPageTitle,
        &e.kitsPageTitle,     &e.reverbPageTitle,  &e.filterPageTitle,    &e.pitchPageTitle,    &e.highpassLabel,
        &e.lowpassLabel,      &e.tracksLabel,      &s.kitNameLabel,       &s.machineNameLabel,  &s.kitTitleLabel,
    };
    // The loop variable must be a reference so that the pushed address is the processor's own
    // array element.
    for (auto& pad : s.padButton)
        order.push_back (&pad);
    for (auto& button : s.sampleNameButton)
        order.push_back (&button);
    for (auto* knob : e.pitchKnobs())
        order.push_back (knob);
    // The three rotary knobs sit between the pitch knobs and the volume faders.
    order.insert (order.end(), { &e.hpfKnob, &e.lpfKnob, &e.reverbKnob });
    for (auto* fader : e.volumeFaders())
        order.push_back (fader);
    for (auto* label : e.pitchNumberLabels())
        order.push_back (label);
    for (auto* label : e.faderNumberLabels())
        order.push_back (label);
    for (auto* toggle : e.fxToggles())
        order.push_back (toggle);
    for (auto& button : s.keyMapButton)
        order.push_back (&button);
    return order;
}

// Makes a w by h ARGB image of one colour. The constructor's false skips the initial clearing,
// because clear() then writes every pixel with the colour anyway.
juce::Image filled (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), colour);
    return image;
}
} // namespace

class EditorFrame : public EditorFixture
{
};

// Checks the fixed size and every child's rectangle at two heights.
TEST_F (EditorFrame, EveryChildHasItsRectangleAtBothHeights)
{
    // The editor starts at 997 by 159.
    EXPECT_EQ (ed().getWidth(), 997);
    EXPECT_EQ (ed().getHeight(), 159);

    // Going 159, then 230, then back to 159 catches a layout that moves children with the height
    // or fails to restore them when the height comes back. The same table is expected at every
    // height.
    for (const int height : { 159, 230, 159 })
    {
        ed().setSize (997, height);
        for (const auto& row : layoutTable (ed(), synth))
            EXPECT_EQ (row.child->getBounds(), row.bounds) << row.name << " at height " << height;
    }
}

TEST_F (EditorFrame, ChildrenAreAddedInStackingOrderAndNothingElseIsAChild)
{
    const auto order = stackingOrder (ed(), synth);
    // ASSERT stops here if the list itself has the wrong length, before it is compared with the
    // editor.
    ASSERT_EQ (order.size(), 108u);
    // Together with the 108 listed entries, this equal count means the editor has no child beyond
    // those listed.
    EXPECT_EQ (ed().getNumChildComponents(), 108);

    // Starting below zero lets the first child sit at index 0. A listed component that is not a
    // child gets -1 from getIndexOfChildComponent, which can never exceed previous, so the strict
    // check catches a missing child as well as a wrong order.
    int previous = -1;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const auto index = ed().getIndexOfChildComponent (order[i]);
        EXPECT_GT (index, previous) << "child " << i << " of the stacking order";
        previous = index;
    }
}

// Checks which of the 108 laid-out children are visible right after construction.
TEST_F (EditorFrame, OnlyTheKitDisplayAndThePermanentControlsStartVisible)
{
    // 38 components are expected visible. The other 70 rows must be hidden: every On LED, the
    // three rotary knobs, tracksLabel, the highpass and lowpass labels, every per-track control
    // and the effect toggles.
    std::set<const juce::Component*> expectedVisible {
        &synth.keyboardComponent, &ed().masterLevelKnob,    &ed().hpfToggle,         &ed().lpfToggle,
        &ed().reverbToggle,       &ed().machinesMenuButton, &ed().kitsMenuButton,    &ed().kitUpButton,
        &ed().kitDownButton,      &ed().keyboardLedOff,     &ed().keymapLedOff,      &ed().padsLedOff,
        &ed().drfxLedOff,         &ed().kitsPageButton,     &ed().pitchPageButton,   &ed().filterPageButton,
        &ed().reverbPageButton,   &ed().mixerPageButton,    &ed().displayPageButton, &ed().kitsPageTitle,
        &ed().pitchPageTitle,     &ed().filterPageTitle,    &ed().reverbPageTitle,   &ed().mixerPageTitle,
        &ed().displayPageTitle,   &ed().volumeLabel,        &ed().keyboardLedLabel,  &ed().keymapLedLabel,
        &ed().padsLedLabel,       &ed().drfxLedLabel,       &ed().hpfToggleLabel,    &ed().lpfToggleLabel,
        &ed().reverbToggleLabel,  &ed().drumCaptionLabel,   &ed().machCaptionLabel,  &synth.kitTitleLabel,
        &synth.kitNameLabel,      &synth.machineNameLabel,
    };

    // count() on a set returns 0 or 1, so comparing it with 1 turns membership into the expected
    // visibility.
    for (const auto& row : layoutTable (ed(), synth))
        EXPECT_EQ (row.child->isVisible(), expectedVisible.count (row.child) == 1) << row.name;

    // The fixture's whiteTitles() and switchesOn() must both return empty sets at start.
    EXPECT_EQ (whiteTitles(), std::set<std::string> {});
    EXPECT_EQ (switchesOn(), std::set<std::string> {});
}

// Checks the order of the editor's data members and the references it holds to the processor.
TEST_F (EditorFrame, MembersAreLaidOutInDeclarationOrder)
{
    auto& e = ed();
    // All data members share one access level, so their addresses follow the declaration order.
    std::vector<const void*> members { &e.otherLookAndFeel, &e.masterLevelKnob, &e.params, &e.backgroundImage };
    // The pitch knobs' addresses come from the accessor, so the accessor must return them in
    // declaration order for the sort check to pass.
    for (auto* knob : e.pitchKnobs())
        members.push_back (knob);
    members.insert (members.end(),
                    { &e.hpfKnob,          &e.lpfKnob,          &e.reverbKnob,       &e.highpassLabel,
                      &e.lowpassLabel,     &e.drumCaptionLabel, &e.machCaptionLabel, &e.mixerPageTitle,
                      &e.displayPageTitle, &e.kitsPageTitle,    &e.reverbPageTitle,  &e.filterPageTitle,
                      &e.pitchPageTitle,   &e.tracksLabel,      &e.volumeLabel,      &e.reverbToggleLabel,
                      &e.hpfToggleLabel,   &e.lpfToggleLabel,   &e.keymapLedLabel,   &e.keyboardLedLabel,
                      &e.padsLedLabel,     &e.drfxLedLabel });
    for (auto* label : e.pitchNumberLabels())
        members.push_back (label);
    for (auto* label : e.faderNumberLabels())
        members.push_back (label);
    for (auto* fader : e.volumeFaders())
        members.push_back (fader);
    for (auto* toggle : e.fxToggles())
        members.push_back (toggle);
    members.insert (members.end(),
                    { &e.kitDownButton,     &e.kitUpButton,      &e.kitsPageButton,   &e.mixerPageButton,
                      &e.displayPageButton, &e.filterPageButton, &e.reverbPageButton, &e.pitchPageButton,
                      &e.keyboardLedOff,    &e.keyboardLedOn,    &e.hpfToggle,        &e.lpfToggle,
                      &e.keymapLedOff,      &e.keymapLedOn,      &e.reverbToggle,     &e.padsLedOff,
                      &e.padsLedOn,         &e.drfxLedOff,       &e.drfxLedOn,        &e.machinesMenuButton,
                      &e.kitsMenuButton });

    ASSERT_EQ (members.size(), 83u); // every member but the processor reference and the weak-reference master
    // std::less gives a total order even for pointers that the built-in < would leave unspecified.
    // Ascending addresses mean the 83 members lie in the listed order.
    EXPECT_TRUE (std::is_sorted (members.begin(), members.end(), std::less<const void*>()));
    // params points at the processor's own pluginParameters, not at a copy.
    EXPECT_EQ (e.params, &synth.pluginParameters);
    // The editor's synth member refers to the fixture's processor itself.
    EXPECT_EQ (&e.synth, &synth);
    // The base class's processor is that same object, so both routes reach one parameter list.
    EXPECT_EQ (&e.getAudioProcessor()->getParameters(), &synth.getParameters());

    // The editor is weak-referenceable in JUCE's way, and the reference dies with it.
    juce::WeakReference<Corvane2AudioProcessorEditor> weak (editor.get());
    EXPECT_EQ (weak.get(), editor.get());
    // Destroying the editor must clear the weak reference; ed() is not used again in this test
    // after this point.
    editor.reset();
    EXPECT_EQ (weak.get(), nullptr);
}

// Paints onto a canvas three rows taller and three columns wider than the editor, then compares it
// with the background picture.
TEST_F (EditorFrame, PaintDrawsTheTopOfTheBackgroundUnscaledAndNothingElse)
{
    // A fill that paint must replace above row 159 and leave alone below it.
    const auto sentinel = juce::Colour (0xff123456);
    auto canvas = filled (1000, 162, sentinel);
    {
        // The Graphics is scoped so that it is destroyed before the pixels are read.
        juce::Graphics g (canvas);
        ed().paint (g);
    }

    const auto background = juce::ImageCache::getFromMemory (BinaryData::orvback_png, BinaryData::orvback_pngSize);
    // juce::Image equality compares the shared pixel data, so this passes only if the editor holds
    // the very image the cache returns for these bytes.
    ASSERT_EQ (ed().backgroundImage, background) << "decoded through the image cache";

    int mismatches = 0;
    // Every third column is sampled to keep the loop short. Mismatches are counted rather than
    // asserted per pixel, so one fault gives one failure.
    for (int y = 0; y < 162; ++y)
        for (int x = 0; x < 1000; x += 3)
        {
            // Rows 0 to 158 must equal the background at the same place, which rules out scaling
            // or offset. Rows 159 to 161 must keep the sentinel, so nothing is drawn below the
            // editor's height.
            const auto expected = y < 159 ? background.getPixelAt (x, y) : sentinel;
            mismatches += canvas.getPixelAt (x, y) != expected ? 1 : 0;
        }
    EXPECT_EQ (mismatches, 0);
}

// With a null background image, paint must leave every pixel as it was.
TEST_F (EditorFrame, PaintWithAnInvalidBackgroundDrawsNothing)
{
    // Replaces the decoded picture with an invalid, empty image.
    ed().backgroundImage = juce::Image();
    const auto sentinel = juce::Colour (0x80654321);
    auto canvas = filled (997, 230, sentinel);
    // createCopy() makes an independent copy, so drawing on canvas cannot change before.
    const auto before = canvas.createCopy();
    {
        juce::Graphics g (canvas);
        g.setColour (juce::Colours::red); // a brush that must not be used
        ed().paint (g);
    }

    // Every second pixel in each direction is compared, and ASSERT stops at the first difference.
    for (int y = 0; y < 230; y += 2)
        for (int x = 0; x < 997; x += 2)
            ASSERT_EQ (canvas.getPixelAt (x, y).getARGB(), before.getPixelAt (x, y).getARGB()) << x << ", " << y;
}

// createEditor must yield this editor class.
TEST_F (EditorFrame, CreateEditorReturnsTheEditor)
{
    // The unique_ptr takes ownership, so this extra editor is destroyed at the end of the test
    // while the fixture's editor lives alongside it.
    std::unique_ptr<juce::AudioProcessorEditor> made (synth.createEditor());
    EXPECT_NE (dynamic_cast<Corvane2AudioProcessorEditor*> (made.get()), nullptr);
}

// Destroys the editor, checks the processor-owned widgets and the attachments, then builds a new
// editor over the same processor.
TEST_F (EditorFrame, DestroyingLeavesTheProcessorWidgetsAliveAndAnotherEditorShowsThemAgain)
{
    // While an editor lives, every parameter slot holds an attachment.
    for (int slot = 0; slot < PluginParameters::numParameters; ++slot)
        ASSERT_NE (synth.pluginParameters.attachmentInSlot (slot), nullptr) << slot;

    // Open the key map so that the processor's buttons are visible when the editor goes.
    click (ed().keymapLedOff);
    // The key map buttons are visible once the KEYMAP Off LED has been clicked.
    ASSERT_TRUE (synth.keyMapButton[0].isVisible());
    // Track 4's key-map bounds are saved now, to show later that destruction leaves them
    // unchanged.
    const auto keyMapBounds = synth.keyMapButton[3].getBounds();

    editor.reset();

    // Destruction empties every slot.
    for (int slot = 0; slot < PluginParameters::numParameters; ++slot)
        EXPECT_EQ (synth.pluginParameters.attachmentInSlot (slot), nullptr) << slot;

    // These are the 28 processor-owned widgets: the keyboard, the three kit labels, and each of
    // the eight tracks' pad, sample-name and key-map buttons. Each must be left without a parent.
    std::vector<juce::Component*> widgets { &synth.keyboardComponent, &synth.kitTitleLabel, &synth.kitNameLabel,
                                            &synth.machineNameLabel };
    for (size_t i = 0; i < 8; ++i)
        widgets.insert (widgets.end(), { &synth.padButton[i], &synth.sampleNameButton[i], &synth.keyMapButton[i] });
    for (auto* widget : widgets)
        EXPECT_EQ (widget->getParentComponent(), nullptr);

    // They keep their state: texts, bounds, visibility.
    EXPECT_EQ (synth.keyMapButton[3].getButtonText(), "F1");
    EXPECT_EQ (synth.keyMapButton[3].getBounds(), keyMapBounds);
    EXPECT_TRUE (synth.keyMapButton[3].isVisible());
    EXPECT_EQ (synth.kitTitleLabel.getText(), "TR8 Kit1");

    // The processor keeps working: a pad still plays its track through the keyboard state.
    ASSERT_TRUE (synth.padButton[2].onClick != nullptr);
    // onClick is called directly because the pad has no parent to be clicked in.
    synth.padButton[2].onClick();
    // The third pad's click leaves note 40 held on channel 1 in the processor's keyboard state.
    EXPECT_TRUE (synth.keyboardState.isNoteOn (1, 40));

    // A fresh editor over the same processor must again have 108 children and take back all 28
    // widgets. It must also show the kit display with no switch on and fill every attachment slot.
    editor = std::make_unique<Corvane2AudioProcessorEditor> (synth);
    EXPECT_EQ (ed().getNumChildComponents(), 108);
    for (auto* widget : widgets)
        EXPECT_EQ (widget->getParentComponent(), editor.get());
    EXPECT_EQ (visibleDisplayChildren(), kitDisplay());
    EXPECT_EQ (switchesOn(), std::set<std::string> {});
    for (int slot = 0; slot < PluginParameters::numParameters; ++slot)
        EXPECT_NE (synth.pluginParameters.attachmentInSlot (slot), nullptr) << slot;

    // The new editor's controls are bound.
    ed().volumeFader3.setValue (0.25, juce::sendNotificationSync);
    // sendNotificationSync lets the attachment write vol3 before the check reads it.
    EXPECT_FLOAT_EQ (valueOf (synth, "vol3"), 0.25f);
}

// Runs two editors at once: the newer one takes every attachment, and destroying the older one
// leaves the newer one bound.
TEST_F (EditorFrame, ASecondEditorTakesTheAttachmentsAndOutlivesTheFirst)
{
    // Built while the fixture's editor is still alive.
    auto second = std::make_unique<Corvane2AudioProcessorEditor> (synth);

    // The first editor's controls are no longer bound; the second one's are.
    ed().pitchKnob2.setValue (3.0, juce::sendNotificationSync);
    // The first editor's knob no longer reaches the parameter, which stays 0.
    EXPECT_FLOAT_EQ (valueOf (synth, "pitch2"), 0.0f);
    second->pitchKnob2.setValue (-4.0, juce::sendNotificationSync);
    // The second editor's knob does reach it, and the keyboard now belongs to the second editor.
    EXPECT_FLOAT_EQ (valueOf (synth, "pitch2"), -4.0f);
    EXPECT_EQ (synth.keyboardComponent.getParentComponent(), second.get());

    // Destroying the older editor leaves the newer one bound.
    editor.reset();
    // Destroying the older editor must not empty the slots the newer one filled.
    for (int slot = 0; slot < PluginParameters::numParameters; ++slot)
        EXPECT_NE (synth.pluginParameters.attachmentInSlot (slot), nullptr) << slot;
    second->masterLevelKnob.setValue (1.2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (valueOf (synth, "level"), 1.2f);
    // A host-side change, given as 0.4 converted to the normalised range, must reach the fader as
    // 0.4, so the binding works in both directions.
    parameter (synth, "vol5").setValueNotifyingHost (parameter (synth, "vol5").convertTo0to1 (0.4f));
    EXPECT_DOUBLE_EQ (second->volumeFader5.getValue(), 0.4);

    second.reset();
    // With the last editor gone, every slot is empty again.
    for (int slot = 0; slot < PluginParameters::numParameters; ++slot)
        EXPECT_EQ (synth.pluginParameters.attachmentInSlot (slot), nullptr) << slot;
}

// Counts parameter changes while an editor is built, expecting none.
TEST_F (EditorFrame, BuildingWithDefaultValuesChangesNoParameter)
{
    // The editor is destroyed first so that the listener is in place before construction starts.
    editor.reset();

    struct Counter : juce::AudioProcessorParameter::Listener
    {
        // Counts every value change; gesture changes are ignored.
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } counter;

    for (auto* p : synth.getParameters())
        p->addListener (&counter);

    editor = std::make_unique<Corvane2AudioProcessorEditor> (synth);
    // Pumps the message loop so that changes posted asynchronously during construction would also
    // be counted.
    pumpMessages (100);

    // The listeners are removed before counter goes out of scope.
    for (auto* p : synth.getParameters())
        p->removeListener (&counter);

    EXPECT_EQ (counter.changes, 0);
}
