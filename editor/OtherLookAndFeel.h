#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The look of the master volume knob, and the two embedded fonts.

    Only the master knob uses this look-and-feel; everything else is drawn by JUCE's V4 defaults.
    The fonts are built once per program run and shared by every editor: callers take a copy at
    their own height (withHeight), which keeps the same typeface.
*/
class OtherLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ~OtherLookAndFeel() override {}

    /** Draws the knob picture turned about its centre (31, 31) by the slider's angle, and nothing
        else. The picture is neither scaled nor moved to the slider's rectangle. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The caption face (14 high); never changed by callers. */
    static juce::Font& getVeyFont();
    /** The pixel face of the kit title (14 high); never changed by callers. */
    static juce::Font& getWackyFont();
};
