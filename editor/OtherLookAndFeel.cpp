// The master knob's drawing and the two embedded fonts.

#include "OtherLookAndFeel.h"

#include <Images.h>

void OtherLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPosProportional,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // The image cache keeps the decoded picture, so asking for it on every paint costs no decoding.
    const auto knob = juce::ImageCache::getFromMemory (Images::knobb_png, Images::knobb_pngSize);

    // The 62 x 62 picture turns about its own centre and keeps its top-left corner at the origin.
    g.drawImageTransformed (knob, juce::AffineTransform::rotation (angle, 31.0f, 31.0f), false);
}

juce::Font& OtherLookAndFeel::getVeyFont()
{
    static juce::Font veyty (juce::Typeface::createSystemTypefaceFor (
        Images::orbitronmedium_ttf, static_cast<size_t> (Images::orbitronmedium_ttfSize)));
    return veyty;
}

juce::Font& OtherLookAndFeel::getWackyFont()
{
    static juce::Font wacky (
        juce::Typeface::createSystemTypefaceFor (Images::arcade_ttf, static_cast<size_t> (Images::arcade_ttfSize)));
    return wacky;
}
