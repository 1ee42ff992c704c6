// The editor's look: captions, the pictures of the image buttons, the picture knob and the fonts.

#include "EditorTestSupport.h"

#include <Images.h>

#include <cmath>

using namespace orvanta::test;

namespace
{
// Decodes through ImageCache, so calls with the same bytes return the same shared image; the ==
// comparisons on images rely on this.
juce::Image picture (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

// The three font families a label may use. expectFace ties caption and title to the
// look-and-feel's shared fonts.
enum class Face
{
    sansSerif,
    caption,
    title
};

// The look expected of one label.
struct CaptionRow
{
    std::string name;
    juce::Label* label;
    juce::String text; // empty: not checked (the kit labels' texts come from the kit)
    Face face;
    // Font height in JUCE font units.
    float height;
    juce::Colour colour;
    juce::Justification justification;
};

// 22 named labels, plus a pitch-number and a fader-number label for each of the eight tracks, make
// 38 rows.
std::vector<CaptionRow> captionTable (Corvane2AudioProcessorEditor& e, MultiOutSynth& s)
{
    const auto black = juce::Colour (0xff000000);
    const auto darkBlue = juce::Colour (0xff00008b);
    const auto white = juce::Colour (0xffffffff);
    // Every row except machCaptionLabel uses centredLeft.
    const auto left = juce::Justification (juce::Justification::centredLeft);

    std::vector<CaptionRow> rows {
        { "volumeLabel", &e.volumeLabel, "Volume", Face::sansSerif, 12.0f, black, left },
        { "padsLedLabel", &e.padsLedLabel, "PADS", Face::sansSerif, 10.0f, black, left },
        { "drfxLedLabel", &e.drfxLedLabel, "DRFX", Face::sansSerif, 10.0f, black, left },
        { "keyboardLedLabel", &e.keyboardLedLabel, "KEYBOARD", Face::sansSerif, 10.0f, black, left },
        { "keymapLedLabel", &e.keymapLedLabel, "KEYMAP", Face::sansSerif, 10.0f, black, left },
        { "hpfToggleLabel", &e.hpfToggleLabel, "HIGHPASS", Face::sansSerif, 10.0f, darkBlue, left },
        { "lpfToggleLabel", &e.lpfToggleLabel, "LOWPASS", Face::sansSerif, 10.0f, darkBlue, left },
        { "reverbToggleLabel", &e.reverbToggleLabel, "REVERB", Face::sansSerif, 10.0f, darkBlue, left },
        { "drumCaptionLabel", &e.drumCaptionLabel, "Drum:", Face::caption, 10.0f, black, left },
        { "machCaptionLabel", &e.machCaptionLabel, "Mach:", Face::caption, 10.0f, black, juce::Justification::centred },
        { "mixerPageTitle", &e.mixerPageTitle, "MIXER", Face::caption, 8.0f, black, left },
        { "displayPageTitle", &e.displayPageTitle, "DISPLAY", Face::caption, 8.0f, black, left },
        { "kitsPageTitle", &e.kitsPageTitle, "KITS", Face::caption, 8.0f, black, left },
        { "reverbPageTitle", &e.reverbPageTitle, "REVERB", Face::caption, 8.0f, black, left },
        { "filterPageTitle", &e.filterPageTitle, "FILTER", Face::caption, 8.0f, black, left },
        { "pitchPageTitle", &e.pitchPageTitle, "PITCH", Face::caption, 8.0f, black, left },
        { "highpassLabel", &e.highpassLabel, "highpass", Face::sansSerif, 10.0f, white, left },
        { "lowpassLabel", &e.lowpassLabel, "lowpass", Face::sansSerif, 10.0f, white, left },
        { "tracksLabel", &e.tracksLabel, "Tracks", Face::sansSerif, 10.0f, black, left },
        { "kitTitleLabel", &s.kitTitleLabel, {}, Face::title, 32.0f, black, left },
        { "kitNameLabel", &s.kitNameLabel, {}, Face::caption, 10.0f, white, left },
        { "machineNameLabel", &s.machineNameLabel, {}, Face::caption, 10.0f, white, left },
    };
    for (size_t i = 0; i < 8; ++i)
    {
        // The number labels show their track number, "1" to "8".
        const auto n = juce::String (static_cast<int> (i) + 1);
        rows.push_back (
            { "pitchNumberLabel" + n.toStdString(), e.pitchNumberLabels()[i], n, Face::sansSerif, 8.0f, white, left });
        rows.push_back (
            { "faderNumberLabel" + n.toStdString(), e.faderNumberLabels()[i], n, Face::sansSerif, 8.0f, white, left });
    }
    return rows;
}

// Checks the height and plain style for every face. The caption and title cases also compare
// typeface pointers, so the label must hold the very typeface the shared font holds, not just one
// with the same name.
void expectFace (const juce::Font& font, Face face, float height)
{
    EXPECT_FLOAT_EQ (font.getHeight(), height);
    EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);

    switch (face)
    {
        case Face::sansSerif: EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()); break;
        case Face::caption:
            EXPECT_EQ (font.getTypefacePtr(), OtherLookAndFeel::getVeyFont().getTypefacePtr());
            EXPECT_EQ (font.getTypefaceName(), "Orbitron");
            break;
        case Face::title:
            EXPECT_EQ (font.getTypefacePtr(), OtherLookAndFeel::getWackyFont().getTypefacePtr());
            EXPECT_EQ (font.getTypefaceName(), "Arcade");
            break;
    }
}

// The pictures an image button must show when normal and when down. The over picture is expected
// to equal the normal one.
struct PictureRow
{
    std::string name;
    juce::ImageButton* button;
    juce::Image normal, down;
};

// 21 image buttons: ten key buttons with the key pictures, eight LEDs, and three stage toggles
// that each have their own down picture. The PADS and DRFX Off LEDs use the pressed On picture as
// their down picture, unlike the KEYBOARD and KEYMAP Off LEDs.
std::vector<PictureRow> pictureTable (Corvane2AudioProcessorEditor& e)
{
    const auto keyUp = picture (Images::butup_png, Images::butup_pngSize);
    const auto keyDown = picture (Images::butdown_png, Images::butdown_pngSize);
    const auto ledOff = picture (Images::ledoff_png, Images::ledoff_pngSize);
    const auto ledOffPressed = picture (Images::ledofon_png, Images::ledofon_pngSize);
    const auto ledOn = picture (Images::ledon_png, Images::ledon_pngSize);
    const auto ledOnPressed = picture (Images::ledonon_png, Images::ledonon_pngSize);
    const auto roundOff = picture (Images::butof_png, Images::butof_pngSize);

    return {
        { "kitDownButton", &e.kitDownButton, keyUp, keyDown },
        { "kitUpButton", &e.kitUpButton, keyUp, keyDown },
        { "kitsPageButton", &e.kitsPageButton, keyUp, keyDown },
        { "mixerPageButton", &e.mixerPageButton, keyUp, keyDown },
        { "displayPageButton", &e.displayPageButton, keyUp, keyDown },
        { "filterPageButton", &e.filterPageButton, keyUp, keyDown },
        { "reverbPageButton", &e.reverbPageButton, keyUp, keyDown },
        { "pitchPageButton", &e.pitchPageButton, keyUp, keyDown },
        { "machinesMenuButton", &e.machinesMenuButton, keyUp, keyDown },
        { "kitsMenuButton", &e.kitsMenuButton, keyUp, keyDown },
        { "keyboardLedOff", &e.keyboardLedOff, ledOff, ledOffPressed },
        { "keymapLedOff", &e.keymapLedOff, ledOff, ledOffPressed },
        { "padsLedOff", &e.padsLedOff, ledOff, ledOnPressed },
        { "drfxLedOff", &e.drfxLedOff, ledOff, ledOnPressed },
        { "keyboardLedOn", &e.keyboardLedOn, ledOn, ledOnPressed },
        { "keymapLedOn", &e.keymapLedOn, ledOn, ledOnPressed },
        { "padsLedOn", &e.padsLedOn, ledOn, ledOnPressed },
        { "drfxLedOn", &e.drfxLedOn, ledOn, ledOnPressed },
        { "hpfToggle", &e.hpfToggle, roundOff, picture (Images::buton_png, Images::buton_pngSize) },
        { "lpfToggle", &e.lpfToggle, roundOff, picture (Images::butonc_png, Images::butonc_pngSize) },
        { "reverbToggle", &e.reverbToggle, roundOff, picture (Images::butonb_png, Images::butonb_pngSize) },
    };
}

// Returns the largest absolute difference over alpha, red, green and blue. For example, (255, 10,
// 20, 30) against (255, 12, 20, 27) gives 3.
int maxChannelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

// The button draws the picture unchanged: opacity 1, no overlay colour, no scaling.
bool drawsExactly (juce::Button& button, const juce::Image& expected)
{
    // Snapshots the button as drawn. The sizes must match, and then every pixel must agree with
    // the picture to within 2 per channel.
    const auto drawn = button.createComponentSnapshot (button.getLocalBounds());
    if (drawn.getBounds() != expected.getBounds())
        return false;
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            if (maxChannelDifference (drawn.getPixelAt (x, y), expected.getPixelAt (x, y)) > 2)
                return false;
    return true;
}

// Calls drawRotarySlider directly on an 80 by 80 transparent image, using the given area, position
// and angles, so the result can be compared pixel by pixel.
juce::Image renderKnob (OtherLookAndFeel& lookAndFeel, juce::Slider& slider, juce::Rectangle<int> area, float position,
                        float start, float end)
{
    juce::Image image (juce::Image::ARGB, 80, 80, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::red); // a brush that must not fill the picture's alpha
    lookAndFeel.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), position, start, end,
                                  slider);
    return image;
}

// The centre of the knob's dot: the opaque pixels well inside the ring.
juce::Point<float> dotCentre (const juce::Image& image)
{
    // Returns the alpha-weighted centroid of the pixels within 25 of (31, 31), taking pixel
    // centres at x + 0.5 and y + 0.5. (31, 31) is the same point the expected picture is rotated
    // about.
    double sumX = 0, sumY = 0, weight = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto dx = x + 0.5 - 31.0, dy = y + 0.5 - 31.0;
            if (std::hypot (dx, dy) > 25.0)
                continue;
            const auto alpha = image.getPixelAt (x, y).getFloatAlpha();
            sumX += alpha * (x + 0.5);
            sumY += alpha * (y + 0.5);
            weight += alpha;
        }
    return { static_cast<float> (sumX / weight), static_cast<float> (sumY / weight) };
}
} // namespace

class EditorLook : public EditorFixture
{
};

// Checks every caption's text, face, colour and justification, and that none of them is editable.
TEST_F (EditorLook, CaptionsHaveTheirTextFontColourAndJustification)
{
    for (const auto& row : captionTable (ed(), synth))
    {
        SCOPED_TRACE (row.name);
        // Rows with empty text skip the text check.
        if (row.text.isNotEmpty())
        {
            EXPECT_EQ (row.label->getText(), row.text);
        }
        expectFace (row.label->getFont(), row.face, row.height);
        EXPECT_EQ (row.label->findColour (juce::Label::textColourId), row.colour);
        EXPECT_EQ (row.label->getJustificationType(), row.justification);
        EXPECT_FALSE (row.label->isEditable());
    }
}

// Checks each image button's pictures, its drawing in three states, its hit area and whether it
// toggles.
TEST_F (EditorLook, ImageButtonsShowTheirThreePictures)
{
    for (const auto& row : pictureTable (ed()))
    {
        SCOPED_TRACE (row.name);
        auto& button = *row.button;
        ASSERT_TRUE (row.normal.isValid());
        ASSERT_TRUE (row.down.isValid());

        // The same decoded pictures as the image cache's; hovering shows the normal picture.
        EXPECT_EQ (button.getNormalImage(), row.normal);
        // The over picture is the normal one.
        EXPECT_EQ (button.getOverImage(), row.normal);
        EXPECT_EQ (button.getDownImage(), row.down);
        EXPECT_EQ (button.getNormalImage().getBounds(), button.getLocalBounds()) << "the button has its picture's size";
        EXPECT_EQ (button.getDownImage().getBounds(), button.getLocalBounds());

        // What the button draws in each state.
        EXPECT_TRUE (drawsExactly (button, row.normal));
        // setState forces a visual state without a mouse. The button is set back to normal
        // afterwards, so later checks see it as built.
        button.setState (juce::Button::buttonOver);
        EXPECT_TRUE (drawsExactly (button, row.normal)) << "hovering changes nothing";
        button.setState (juce::Button::buttonDown);
        EXPECT_TRUE (drawsExactly (button, row.down)) << "pressed";
        button.setState (juce::Button::buttonNormal);

        // The whole rectangle takes clicks, transparent corners included.
        auto& component = static_cast<juce::Component&> (button);
        // Going through the Component base reaches the button's hitTest; both opposite corners
        // must accept the click.
        EXPECT_TRUE (component.hitTest (0, 0));
        EXPECT_TRUE (component.hitTest (button.getWidth() - 1, button.getHeight() - 1));

        // Only the three stage toggles flip their state when clicked.
        const bool toggles =
            row.button == &ed().hpfToggle || row.button == &ed().lpfToggle || row.button == &ed().reverbToggle;
        EXPECT_EQ (button.getClickingTogglesState(), toggles);
    }
}

// A stage toggle that is switched on but in the normal button state must draw its down picture;
// switched off, it draws the normal picture.
TEST_F (EditorLook, ASwitchedOnEffectToggleShowsItsColourWithoutBeingPressed)
{
    int toggles = 0;
    for (const auto& row : pictureTable (ed()))
    {
        auto& button = *row.button;
        if (! button.getClickingTogglesState())
            continue;
        SCOPED_TRACE (row.name);
        ++toggles;

        // dontSendNotification changes the picture state without reaching any parameter.
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
        EXPECT_TRUE (drawsExactly (button, row.down));
        button.setToggleState (false, juce::dontSendNotification);
        EXPECT_TRUE (drawsExactly (button, row.normal));
    }
    // Exactly three buttons toggle.
    EXPECT_EQ (toggles, 3);
}

// The master knob alone uses the editor's own look-and-feel, which draws the knob picture rotated
// by the slider's angle.
TEST_F (EditorLook, TheMasterKnobIsTheKnobPictureTurnedBySliderAngle)
{
    auto& knob = ed().masterLevelKnob;
    EXPECT_EQ (&knob.getLookAndFeel(), &ed().otherLookAndFeel);
    // The pitch knobs and the editor itself keep other look-and-feels.
    EXPECT_NE (&ed().pitchKnob1.getLookAndFeel(), &ed().otherLookAndFeel);
    EXPECT_NE (&ed().getLookAndFeel(), &ed().otherLookAndFeel);

    const auto angles = knob.getRotaryParameters();
    // The span runs from 1.2π to 2.8π, 1.6π in all. Position 0.5 gives (1.2π + 2.8π) / 2 = 2π, a
    // full turn, so the midpoint shows the picture as stored.
    EXPECT_FLOAT_EQ (angles.startAngleRadians, juce::MathConstants<float>::pi * 1.2f);
    EXPECT_FLOAT_EQ (angles.endAngleRadians, juce::MathConstants<float>::pi * 2.8f);

    const auto knobPicture = picture (Images::knobb_png, Images::knobb_pngSize);
    const auto start = angles.startAngleRadians, end = angles.endAngleRadians;
    // The dot's distance from the centre in the stored picture, where the dot lies straight above
    // (31, 31).
    const float dotRadius = 31.0f - dotCentre (knobPicture).y;
    ASSERT_GT (dotRadius, 15.0f) << "the unturned dot stands at 12 o'clock";

    for (const auto& [position, angle] : { std::pair { 0.0f, start }, { 0.5f, (start + end) / 2.0f }, { 1.0f, end } })
    {
        SCOPED_TRACE (position);
        const auto drawn = renderKnob (ed().otherLookAndFeel, knob, knob.getLocalBounds(), position, start, end);

        // The expected image is the picture turned by angle about (31, 31) and drawn at the
        // origin; the drawn knob must match it exactly.
        juce::Image expected (juce::Image::ARGB, 80, 80, true);
        {
            juce::Graphics g (expected);
            g.drawImageTransformed (knobPicture, juce::AffineTransform::rotation (angle, 31.0f, 31.0f), false);
        }

        int worst = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                worst = std::max (worst, maxChannelDifference (drawn.getPixelAt (x, y), expected.getPixelAt (x, y)));
        EXPECT_EQ (worst, 0);

        // Nothing is drawn outside the turned picture.
        for (int i = 63; i < 80; ++i)
        {
            // Pixels 63 to 79 along row 70 and along column 70 must stay transparent.
            EXPECT_EQ (drawn.getPixelAt (i, 70).getAlpha(), 0);
            EXPECT_EQ (drawn.getPixelAt (70, i).getAlpha(), 0);
        }

        // The dot turned clockwise by the angle about (31, 31).
        const auto dot = dotCentre (drawn);
        // With y growing downward, a clockwise turn by angle puts the dot at x = 31 + r
        // sin(angle), y = 31 − r cos(angle). At angle 2π it is back at (31, 31 − r).
        EXPECT_NEAR (dot.x, 31.0f + dotRadius * std::sin (angle), 1.0f);
        EXPECT_NEAR (dot.y, 31.0f - dotRadius * std::cos (angle), 1.0f);

        // The slider's rectangle neither moves nor scales the picture.
        const auto elsewhere = renderKnob (ed().otherLookAndFeel, knob, { 10, 7, 30, 45 }, position, start, end);
        // Drawn into the area (10, 7, 30, 45) instead of the knob's own bounds, the sampled pixels
        // must be the same.
        for (int y = 0; y < 80; y += 3)
            for (int x = 0; x < 80; x += 3)
                ASSERT_EQ (elsewhere.getPixelAt (x, y), drawn.getPixelAt (x, y));
    }
}

// Checks that the shared fonts are single objects, keep their heights, and give every editor the
// same typefaces.
TEST_F (EditorLook, TheFontsAreBuiltOnceAndSharedByEveryEditor)
{
    auto& vey = OtherLookAndFeel::getVeyFont();
    auto& wacky = OtherLookAndFeel::getWackyFont();
    // A second call returns the same object, so each font is built once.
    EXPECT_EQ (&vey, &OtherLookAndFeel::getVeyFont());
    EXPECT_EQ (&wacky, &OtherLookAndFeel::getWackyFont());

    EXPECT_EQ (vey.getTypefaceName(), "Orbitron");
    EXPECT_EQ (vey.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (vey.getHeight(), 14.0f);
    EXPECT_EQ (wacky.getTypefaceName(), "Arcade");
    EXPECT_EQ (wacky.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (wacky.getHeight(), 14.0f);

    // Ascent and descent as parts of the height: 750/250 and 800/200 units of 1000.
    EXPECT_NEAR (vey.getTypefacePtr()->getAscent(), 0.75f, 0.001f);
    EXPECT_NEAR (vey.getTypefacePtr()->getDescent(), 0.25f, 0.001f);
    EXPECT_NEAR (wacky.getTypefacePtr()->getAscent(), 0.8f, 0.001f);
    EXPECT_NEAR (wacky.getTypefacePtr()->getDescent(), 0.2f, 0.001f);

    // Typeface pointers are taken from the first editor's labels, to compare with the second
    // editor's.
    const auto firstTitle = ed().pitchPageTitle.getFont().getTypefacePtr();
    const auto firstKitTitle = synth.kitTitleLabel.getFont().getTypefacePtr();
    editor.reset();
    editor = std::make_unique<Corvane2AudioProcessorEditor> (synth);

    EXPECT_EQ (ed().pitchPageTitle.getFont().getTypefacePtr(), firstTitle);
    EXPECT_EQ (synth.kitTitleLabel.getFont().getTypefacePtr(), firstKitTitle);
    // Labels set their own heights on copies, so the shared font still has height 14.
    EXPECT_FLOAT_EQ (vey.getHeight(), 14.0f) << "callers take copies";

    // The second editor's captions look exactly like the first's.
    for (const auto& row : captionTable (ed(), synth))
    {
        SCOPED_TRACE (row.name);
        // The rebuilt editor's captions keep each face and height.
        expectFace (row.label->getFont(), row.face, row.height);
    }
}

// Uses ink positions in two captions' snapshots to show their alignment.
TEST_F (EditorLook, CaptionsDrawInTheirFaceAndAlignment)
{
    // "Mach:" stands centred in its box while "Drum:" starts at the box's left edge.
    auto inkColumns = [] (juce::Label& label)
    {
        const auto image = label.createComponentSnapshot (label.getLocalBounds());
        // With no ink, first stays at the width and last at -1, which the ASSERT_GE checks below
        // reject.
        int first = image.getWidth(), last = -1;
        // Only pixels with alpha above 64 count as ink; fainter pixels are ignored.
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 64)
                {
                    first = std::min (first, x);
                    last = std::max (last, x);
                }
        return std::pair { first, last };
    };

    const auto [drumFirst, drumLast] = inkColumns (ed().drumCaptionLabel);
    const auto [machFirst, machLast] = inkColumns (ed().machCaptionLabel);
    ASSERT_GE (drumLast, drumFirst);
    ASSERT_GE (machLast, machFirst);
    // The ink of "Drum:" begins within 6 pixels of the left edge.
    EXPECT_LE (drumFirst, 6);
    const auto machMiddle = (machFirst + machLast) / 2;
    // The ink's middle column must be within 3 of half the label's width; for the 100-wide box
    // that means 47 to 53.
    EXPECT_NEAR (machMiddle, ed().machCaptionLabel.getWidth() / 2, 3);
}
