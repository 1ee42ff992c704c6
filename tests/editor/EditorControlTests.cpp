// The 27 value controls: set-up, initial values, and the two paths that keep the parameter
// set's mirrors current (attachments and the editor's own callbacks).

#include "EditorTestSupport.h"

#include <cmath>

using namespace orvanta::test;

namespace
{
// Checks the editor's 27 value controls: the four main knobs, 16 per-track pitch knobs and volume
// faders, and the effect and stage switches. They are checked against a table of expected styles,
// ranges and start values, against the parameter values read when the editor is built, and along
// both update paths. A slider move runs the editor's callback, which refreshes the
// PluginParameters mirrors. Parameter attachments carry values both ways between controls and host
// parameters. The fixture supplies the synth, the editor, message pumping and parameter lookup,
// and every check reads the mirrors or parameters only after a synchronous notification or a
// message pump.
struct SliderRow
{
    std::string name;
    juce::Slider* slider;
    juce::Slider::SliderStyle style;
    double minimum, maximum, interval, skew;
    juce::Colour thumb; // transparent: not checked (the master knob draws a picture)
    int dragSensitivity;
    double initialValue;
};

// Returns 20 rows: the four main knobs, then a pitch knob and a volume fader for each of the 8
// tracks. The filter skews follow JUCE's midpoint rule log(0.5)/log((mid-min)/(max-min)) with a
// midpoint of 1000 Hz, so the hpf gives (1000-50)/(22000-50) = 950/21950.
std::vector<SliderRow> sliderTable (Corvane2AudioProcessorEditor& e)
{
    const auto rotary = juce::Slider::RotaryVerticalDrag;
    const auto lightgrey = juce::Colour (0xffd3d3d3);
    const auto wheat = juce::Colour (0xfff5deb3);
    // Read from a fresh slider, so rows that keep the default follow JUCE rather than a fixed
    // number.
    const int defaultSensitivity = juce::Slider().getMouseDragSensitivity();

    std::vector<SliderRow> rows {
        { "masterLevelKnob", &e.masterLevelKnob, rotary, 0, 1.5, 0.01, 1.0, {}, 120, 0.75 },
        { "hpfKnob", &e.hpfKnob, rotary, 50, 22000, 0, std::log (0.5) / std::log (950.0 / 21950.0), lightgrey,
          defaultSensitivity, 50 },
        { "lpfKnob", &e.lpfKnob, rotary, 10, 10000, 0, std::log (0.5) / std::log (990.0 / 9990.0), lightgrey,
          defaultSensitivity, 2000 },
        { "reverbKnob", &e.reverbKnob, rotary, 0, 0.3, 0, 1.0, lightgrey, defaultSensitivity, 0.15 },
    };
    // Track names are 1-based, so index 0 gives "pitchKnob1" and "volumeFader1".
    for (size_t i = 0; i < 8; ++i)
    {
        const auto n = std::to_string (i + 1);
        rows.push_back (
            { "pitchKnob" + n, e.pitchKnobs()[i], rotary, -6, 6, 1, 1.0, lightgrey, defaultSensitivity, 0 });
        rows.push_back ({ "volumeFader" + n, e.volumeFaders()[i], juce::Slider::LinearVertical, 0, 1, 0.01, 1.0, wheat,
                          defaultSensitivity, 0.8 });
    }
    return rows;
}

// Pointers in track order, so loops can index them alongside volumeFaders() and pitchKnobs().
std::array<std::atomic<float>*, 8> volumeMirrors (PluginParameters& p)
{
    return { &p.vol1, &p.vol2, &p.vol3, &p.vol4, &p.vol5, &p.vol6, &p.vol7, &p.vol8 };
}

std::array<std::atomic<int>*, 8> pitchMirrors (PluginParameters& p)
{
    return { &p.pit1, &p.pit2, &p.pit3, &p.pit4, &p.pit5, &p.pit6, &p.pit7, &p.pit8 };
}
} // namespace

class EditorControls : public EditorFixture
{
protected:
    PluginParameters& params() { return synth.pluginParameters; }
};

TEST_F (EditorControls, SlidersAreSetUpAsTabled)
{
    for (const auto& row : sliderTable (ed()))
    {
        SCOPED_TRACE (row.name);
        auto& s = *row.slider;
        EXPECT_EQ (s.getSliderStyle(), row.style);
        EXPECT_DOUBLE_EQ (s.getMinimum(), row.minimum);
        EXPECT_DOUBLE_EQ (s.getMaximum(), row.maximum);
        EXPECT_DOUBLE_EQ (s.getInterval(), row.interval);
        EXPECT_NEAR (s.getSkewFactor(), row.skew, 1e-9);
        EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);
        // The master knob's row leaves its colour as {}, which is transparent, so its thumb colour
        // is skipped.
        if (! row.thumb.isTransparent())
        {
            EXPECT_EQ (s.findColour (juce::Slider::thumbColourId), row.thumb);
        }
        EXPECT_EQ (s.getMouseDragSensitivity(), row.dragSensitivity);
        EXPECT_NEAR (s.getValue(), row.initialValue, 1e-6);

        if (s.isRotary())
        {
            // JUCE's default rotary range: 216 to 504 degrees, stopping at the ends.
            const auto angles = s.getRotaryParameters();
            EXPECT_FLOAT_EQ (angles.startAngleRadians, juce::MathConstants<float>::pi * 1.2f);
            EXPECT_FLOAT_EQ (angles.endAngleRadians, juce::MathConstants<float>::pi * 2.8f);
        }
    }
}

TEST_F (EditorControls, EffectSwitchesAreCaptionedWithTheirTracks)
{
    const auto toggles = ed().fxToggles();
    for (size_t i = 0; i < toggles.size(); ++i)
    {
        auto& t = *toggles[i];
        SCOPED_TRACE (i);
        // The caption is the index plus 2, so the first switch reads "2".
        EXPECT_EQ (t.getButtonText(), juce::String (static_cast<int> (i) + 2));
        EXPECT_TRUE (t.getClickingTogglesState());
        EXPECT_FALSE (t.getToggleState());
        EXPECT_EQ (t.findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
        EXPECT_EQ (t.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffffffff));
        EXPECT_EQ (t.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff000000));
        EXPECT_EQ (t.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff000000));
    }
}

TEST_F (EditorControls, ControlsStartFromTheParametersCurrentValues)
{
    // The editor is destroyed first, so the new one can only learn these values when it is built,
    // not through listeners.
    editor.reset();
    // Values are in real units and are turned into normalised ones by each parameter. "lpf" at 1.0
    // switches the stage on, while "hpf" is left at its default (checked off below).
    const std::pair<const char*, float> values[] { { "level", 1.25f },   { "pitch4", -3.0f }, { "high", 800.0f },
                                                   { "notch", 4000.0f }, { "reverb", 0.05f }, { "vol7", 0.3f },
                                                   { "ef5", 1.0f },      { "lpf", 1.0f } };
    for (const auto& [id, value] : values)
        parameter (synth, id).setValueNotifyingHost (parameter (synth, id).convertTo0to1 (value));

    editor = std::make_unique<Corvane2AudioProcessorEditor> (synth);
    pumpMessages();

    EXPECT_NEAR (ed().masterLevelKnob.getValue(), 1.25, 1e-6);
    EXPECT_DOUBLE_EQ (ed().pitchKnob4.getValue(), -3.0);
    EXPECT_NEAR (ed().hpfKnob.getValue(), 800.0, 1e-3);
    EXPECT_NEAR (ed().lpfKnob.getValue(), 4000.0, 1e-3);
    EXPECT_NEAR (ed().reverbKnob.getValue(), 0.05, 1e-6);
    EXPECT_NEAR (ed().volumeFader7.getValue(), 0.3, 1e-6);
    EXPECT_TRUE (ed().fxToggle3.getToggleState());
    EXPECT_TRUE (ed().lpfToggle.getToggleState());
    EXPECT_FALSE (ed().hpfToggle.getToggleState());
    // Building the editor sets the skewed knob to 800, and this shows that no skewed value was
    // written back to the parameter.
    EXPECT_NEAR (valueOf (synth, "high"), 800.0f, 1e-2f) << "the filter knob's skew does not move the parameter";
}

TEST_F (EditorControls, AnySliderMoveCopiesVolumesLevelAndPitchesButOnlyItsOwnEffectAmount)
{
    // Give every slider a known value without telling anyone, then spoil the mirrors.
    const auto faders = ed().volumeFaders();
    const auto knobs = ed().pitchKnobs();
    for (size_t i = 0; i < 8; ++i)
    {
        // With dontSendNotification no callback runs, so the mirrors stay stale until a move.
        // Fader i holds 0.1·(i+1) and knob i holds i−4, so knob1 is −4.
        faders[i]->setValue (0.1 * static_cast<double> (i + 1), juce::dontSendNotification);
        knobs[i]->setValue (static_cast<double> (i) - 4.0, juce::dontSendNotification);
    }
    ed().masterLevelKnob.setValue (1.1, juce::dontSendNotification);

    // The writes flags say which of the high, notch and rev mirrors this move alone should
    // overwrite.
    struct Move
    {
        std::string name;
        juce::Slider* slider;
        double value;
        bool writesHigh, writesNotch, writesRev;
    };
    const Move moves[] {
        { "volumeFader3", &ed().volumeFader3, 0.65, false, false, false },
        { "pitchKnob8", &ed().pitchKnob8, 5.0, false, false, false },
        { "masterLevelKnob", &ed().masterLevelKnob, 0.4, false, false, false },
        { "hpfKnob", &ed().hpfKnob, 1500.0, true, false, false },
        { "lpfKnob", &ed().lpfKnob, 300.0, false, true, false },
        { "reverbKnob", &ed().reverbKnob, 0.25, false, false, true },
    };

    for (const auto& move : moves)
    {
        SCOPED_TRACE (move.name);
        // Sentinels (−1 and 99) that no slider can hold, so any mirror left unwritten shows up.
        for (auto* m : volumeMirrors (params()))
            m->store (-1.0f);
        for (auto* m : pitchMirrors (params()))
            m->store (99);
        params().level = -1.0f;
        params().high = -1.0f;
        params().notch = -1.0f;
        params().rev = -1.0f;

        // The synchronous notification runs the editor's callback before the checks below.
        move.slider->setValue (move.value, juce::sendNotificationSync);

        for (size_t i = 0; i < 8; ++i)
        {
            // Every move copies all volumes and pitches, not only the moved slider's value.
            EXPECT_FLOAT_EQ (volumeMirrors (params())[i]->load(), static_cast<float> (faders[i]->getValue()));
            EXPECT_EQ (pitchMirrors (params())[i]->load(), static_cast<int> (knobs[i]->getValue()));
        }
        EXPECT_FLOAT_EQ (params().level.load(), static_cast<float> (ed().masterLevelKnob.getValue()));
        EXPECT_EQ (params().high.load() == -1.0f, ! move.writesHigh);
        EXPECT_EQ (params().notch.load() == -1.0f, ! move.writesNotch);
        EXPECT_EQ (params().rev.load() == -1.0f, ! move.writesRev);
    }
    // The reverb knob moves last, so rev keeps its 0.25. pit8 keeps 5 because the knob stays there
    // and later moves copy it again. pit1 still has the −4 it was given at the start.
    EXPECT_FLOAT_EQ (params().rev.load(), 0.25f);
    EXPECT_EQ (params().pit8.load(), 5);
    EXPECT_EQ (params().pit1.load(), -4);
}

TEST_F (EditorControls, KnobsSnapToTheirStepsAndFiltersCentreOn1kHz)
{
    // Each case is (slider, input, expected). Pitch knobs step by 1, so 2.4 becomes 2 and −5.7
    // becomes −6, and 9 is clamped to 6. The level steps by 0.01 and is clamped at 1.5. The fader
    // rounds 0.456 to 0.46.
    const std::tuple<juce::Slider*, double, double> cases[] {
        { &ed().pitchKnob1, 2.4, 2.0 },         { &ed().pitchKnob1, -5.7, -6.0 },
        { &ed().pitchKnob1, 9.0, 6.0 },         { &ed().pitchKnob6, -2.0, -2.0 },
        { &ed().masterLevelKnob, 0.333, 0.33 }, { &ed().masterLevelKnob, 1.5, 1.5 },
        { &ed().masterLevelKnob, 2.0, 1.5 },    { &ed().volumeFader2, 0.456, 0.46 },
    };
    for (const auto& [slider, input, expected] : cases)
    {
        slider->setValue (input, juce::sendNotificationSync);
        EXPECT_NEAR (slider->getValue(), expected, 1e-9) << input;
    }
    // The last pitchKnob1 case sets it to 9, which is clamped to 6.
    EXPECT_EQ (params().pit1.load(), 6);
    EXPECT_EQ (params().pit6.load(), -2);
    EXPECT_FLOAT_EQ (valueOf (synth, "pitch6"), -2.0f);
    EXPECT_FLOAT_EQ (valueOf (synth, "level"), 1.5f);

    for (auto* knob : { &ed().hpfKnob, &ed().lpfKnob })
    {
        // The midpoint skew puts 1000 Hz at half the knob's travel on both filters.
        EXPECT_NEAR (knob->proportionOfLengthToValue (0.5), 1000.0, 1e-6);
        knob->setValue (knob->proportionOfLengthToValue (0.5), juce::sendNotificationSync);
    }
    // The parameters themselves stay linear for the host.
    EXPECT_NEAR (valueOf (synth, "high"), 1000.0f, 0.01f);
    // The normalised value stays linear: (1000−50)/21950 ≈ 0.0433, not 0.5.
    EXPECT_NEAR (parameter (synth, "high").getValue(), (1000.0f - 50.0f) / 21950.0f, 1e-6f);
    EXPECT_NEAR (valueOf (synth, "notch"), 1000.0f, 0.01f);
    EXPECT_NEAR (parameter (synth, "notch").getValue(), (1000.0f - 10.0f) / 9990.0f, 1e-6f);
    EXPECT_FLOAT_EQ (params().high.load(), static_cast<float> (ed().hpfKnob.getValue()));
}

TEST_F (EditorControls, AnEffectSwitchTurnsItsTracksEffectsOnAndOff)
{
    // Switch N belongs to track N+1 and parameter "ef(N+2)"; the neighbours eff3 and eff5 must
    // stay off.
    click (ed().fxToggle2); // captioned "3": track 3, parameter "ef4"
    EXPECT_TRUE (ed().fxToggle2.getToggleState());
    EXPECT_FLOAT_EQ (valueOf (synth, "ef4"), 1.0f);
    EXPECT_TRUE (params().eff4.load());
    EXPECT_FALSE (params().eff3.load());
    EXPECT_FALSE (params().eff5.load());

    click (ed().fxToggle2);
    EXPECT_FLOAT_EQ (valueOf (synth, "ef4"), 0.0f);
    EXPECT_FALSE (params().eff4.load());

    // The editor's own callback copies the switch even where the parameter path does not.
    params().eff6 = false;
    ed().fxToggle4.setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (params().eff6.load());
    EXPECT_FLOAT_EQ (valueOf (synth, "ef6"), 1.0f);
}

TEST_F (EditorControls, ImageTogglesSwitchTheirStageThroughTheAttachment)
{
    // Each row is a switch, its parameter id and the mirror the audio side reads.
    const std::tuple<juce::Button*, const char*, std::atomic<bool>*> toggles[] {
        { &ed().hpfToggle, "hpf", &params().isHi },
        { &ed().lpfToggle, "lpf", &params().isNo },
        { &ed().reverbToggle, "rev", &params().isRev },
    };
    for (const auto& [toggle, id, mirror] : toggles)
    {
        SCOPED_TRACE (id);
        click (*toggle);
        EXPECT_TRUE (toggle->getToggleState());
        EXPECT_FLOAT_EQ (valueOf (synth, id), 1.0f);
        EXPECT_TRUE (mirror->load());
        // A second click turns the stage off again, which leaves the next row and the reverb
        // amount check with the default state.
        click (*toggle);
        EXPECT_FALSE (toggle->getToggleState());
        EXPECT_FLOAT_EQ (valueOf (synth, id), 0.0f);
        EXPECT_FALSE (mirror->load());
    }
    // The reverb amount and the reverb switch are different parameters.
    EXPECT_FLOAT_EQ (valueOf (synth, "reverb"), 0.15f);
}

TEST_F (EditorControls, ParameterChangesFromOutsideMoveTheControls)
{
    parameter (synth, "vol4").setValueNotifyingHost (parameter (synth, "vol4").convertTo0to1 (0.2f));
    parameter (synth, "pitch2").setValueNotifyingHost (parameter (synth, "pitch2").convertTo0to1 (4.0f));
    parameter (synth, "ef3").setValueNotifyingHost (1.0f);
    // Lets any queued updates reach the controls before they are read.
    pumpMessages();

    EXPECT_NEAR (ed().volumeFader4.getValue(), 0.2, 1e-6);
    EXPECT_DOUBLE_EQ (ed().pitchKnob2.getValue(), 4.0);
    // By the caption rule, "ef3" drives fxToggle1, and the change also reaches the eff3 mirror.
    EXPECT_TRUE (ed().fxToggle1.getToggleState());
    EXPECT_TRUE (params().eff3.load());
}
