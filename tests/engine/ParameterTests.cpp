// The parameter set: the table of 27 parameters, text conversions, listeners and mirrors, and the
// attachment slots.

#include "AllocationTracker.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using orvanta::test::mirrorOf;
using orvanta::test::parameter;
using orvanta::test::ScopedTemporaryHome;
using orvanta::test::valueOf;

namespace
{
// Declared after the base class's processor, so the reference is bound to a processor that already
// exists.
class Parameters : public orvanta::test::FreshProcessor
{
protected:
    PluginParameters& params = synth.pluginParameters;
};

// Which text conversion a parameter's row expects: decimal, whole number or "off"/"on".
enum class Text
{
    floatText,
    integerText,
    offOn
};

// start, end and interval are the expected NormalisableRange fields, where an interval of 0 means
// continuous; defaultValue is in real units, not 0 to 1.
struct ParameterRow
{
    const char* id;
    const char* name;
    float start, end, interval;
    bool discrete;
    float defaultValue;
    Text text;
};

// clang-format off
const ParameterRow table[] {
    { "level",  "Master Vol",    0.0f,  1.5f,     0.0f,  false, 0.75f,   Text::floatText },
    { "pitch1", "Pitch 1",       -6.0f, 6.0f,     1.0f,  true,  0.0f,    Text::integerText },
    { "pitch2", "Pitch 2",       -6.0f, 6.0f,     1.0f,  true,  0.0f,    Text::integerText },
    { "pitch3", "Pitch 3",       -6.0f, 6.0f,     1.0f,  false, 0.0f,    Text::integerText },
    { "pitch4", "Pitch 4",       -6.0f, 6.0f,     1.0f,  true,  0.0f,    Text::integerText },
    { "pitch5", "Pitch 5",       -6.0f, 6.0f,     1.0f,  true,  0.0f,    Text::integerText },
    { "pitch6", "Pitch 6",       -6.0f, 6.0f,     1.0f,  true,  0.0f,    Text::integerText },
    { "pitch7", "Pitch 7",       -6.0f, 6.0f,     1.0f,  true,  0.0f,    Text::integerText },
    { "pitch8", "Pitch 8",       -6.0f, 6.0f,     1.0f,  true,  0.0f,    Text::integerText },
    { "high",   "HP Filter Amt", 50.0f, 22000.0f, 0.0f,  false, 50.0f,   Text::floatText },
    { "notch",  "LP Filter Amt", 10.0f, 10000.0f, 0.0f,  false, 2000.0f, Text::floatText },
    { "reverb", "Reverb Amt",    0.0f,  0.3f,     0.0f,  false, 0.15f,   Text::floatText },
    { "ef3",    "T3Fx On",       0.0f,  1.0f,     1.0f,  true,  0.0f,    Text::offOn },
    { "ef4",    "T4Fx On",       0.0f,  1.0f,     1.0f,  true,  0.0f,    Text::offOn },
    { "ef5",    "T5Fx On",       0.0f,  1.0f,     1.0f,  true,  0.0f,    Text::offOn },
    { "ef6",    "T6Fx On",       0.0f,  1.0f,     1.0f,  true,  0.0f,    Text::offOn },
    { "hpf",    "HPF On",        0.0f,  1.0f,     1.0f,  true,  0.0f,    Text::offOn },
    { "lpf",    "LPF On",        0.0f,  1.0f,     1.0f,  true,  0.0f,    Text::offOn },
    { "rev",    "Rev On",        0.0f,  1.0f,     1.0f,  true,  0.0f,    Text::offOn },
    { "vol1",   "vol 1",         0.0f,  1.0f,     0.01f, false, 0.8f,    Text::floatText },
    { "vol2",   "vol 2",         0.0f,  1.0f,     0.01f, false, 0.8f,    Text::floatText },
    { "vol3",   "vol 3",         0.0f,  1.0f,     0.01f, false, 0.8f,    Text::floatText },
    { "vol4",   "vol 4",         0.0f,  1.0f,     0.01f, false, 0.8f,    Text::floatText },
    { "vol5",   "vol 5",         0.0f,  1.0f,     0.01f, false, 0.8f,    Text::floatText },
    { "vol6",   "vol 6",         0.0f,  1.0f,     0.01f, false, 0.8f,    Text::floatText },
    { "vol7",   "vol 7",         0.0f,  1.0f,     0.01f, false, 0.8f,    Text::floatText },
    { "vol8",   "vol 8",         0.0f,  1.0f,     0.01f, false, 0.8f,    Text::floatText },
};
// clang-format on

} // namespace

// The table rows must match the host's parameter order one for one: all[i] is checked against
// table[i], and its parameter index must be i.
TEST_F (Parameters, TableOfTwentySevenInHostOrder)
{
    const auto& all = synth.getParameters();
    ASSERT_EQ (all.size(), 27);

    for (int i = 0; i < all.size(); ++i)
    {
        // The table has 27 rows, and the fatal size check above keeps i below that.
        const auto& row = table[i];
        auto* p = dynamic_cast<juce::AudioProcessorValueTreeState::Parameter*> (all[i]);
        ASSERT_NE (p, nullptr) << row.id;
        SCOPED_TRACE (row.id);

        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getParameterIndex(), i);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_TRUE (p->getLabel().isEmpty());
        EXPECT_EQ (p->getVersionHint(), 1);

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);

        EXPECT_EQ (p->isDiscrete(), row.discrete);
        EXPECT_FALSE (p->isBoolean());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);

        // The default is stored normalised, so it is converted back to real units before it is
        // compared with the row.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (orvanta::test::valueOf (synth, row.id), row.defaultValue);
        // The atomic mirror must already hold the default, before any parameter change reaches a
        // listener.
        EXPECT_FLOAT_EQ (mirrorOf (params, row.id), row.defaultValue) << "mirror starts at the default";
    }
}

TEST_F (Parameters, StaticStringsCarryIdentifierNameAndEmptyLabel)
{
    // Each tuple holds references to the static strings, with the expected identifier and name
    // beside them.
    const std::tuple<const juce::String&, const juce::String&, const juce::String&, const char*, const char*>
        strings[] {
            { PluginParameters::level_Id, PluginParameters::level_Name, PluginParameters::level_Label, "level",
              "Master Vol" },
            { PluginParameters::pit3_Id, PluginParameters::pit3_Name, PluginParameters::pit3_Label, "pitch3",
              "Pitch 3" },
            { PluginParameters::rev_Id, PluginParameters::rev_Name, PluginParameters::rev_Label, "reverb",
              "Reverb Amt" },
            { PluginParameters::isRev_Id, PluginParameters::isRev_Name, PluginParameters::isRev_Label, "rev",
              "Rev On" },
            { PluginParameters::eff3_Id, PluginParameters::eff3_Name, PluginParameters::eff3_Label, "ef3", "T3Fx On" },
            { PluginParameters::isHi_Id, PluginParameters::isHi_Name, PluginParameters::isHi_Label, "hpf", "HPF On" },
            { PluginParameters::isNo_Id, PluginParameters::isNo_Name, PluginParameters::isNo_Label, "lpf", "LPF On" },
            { PluginParameters::vol8_Id, PluginParameters::vol8_Name, PluginParameters::vol8_Label, "vol8", "vol 8" },
        };

    for (const auto& [id, name, label, expectedId, expectedName] : strings)
    {
        EXPECT_EQ (id, expectedId);
        EXPECT_EQ (name, expectedName);
        EXPECT_TRUE (label.isEmpty());
    }
}

TEST_F (Parameters, ValueToTextByKind)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    const Case cases[] {
        { "pitch1", -6.0f, "-6" },   { "pitch1", 6.0f, "6" },      { "pitch1", 0.0f, "0" }, { "pitch3", -3.0f, "-3" },
        { "hpf", 1.0f, "on" },       { "hpf", 0.0f, "off" },       { "ef4", 1.0f, "on" },   { "level", 0.75f, "0.75" },
        { "high", 880.5f, "880.5" }, { "notch", 2000.0f, "2000" }, { "vol2", 0.5f, "0.5" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (synth, c.id);
        // getText takes a normalised value, so each real value is first converted into 0 to 1.
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 1024), c.text) << c.id << " " << c.value;
    }

    // The conversion functions themselves, away from any range snapping.
    EXPECT_EQ (PluginParameters::integerText (2.9f), "2");
    // Integer text truncates toward zero: -2.9 gives "-2", not "-3".
    EXPECT_EQ (PluginParameters::integerText (-2.9f), "-2");
    // The off/on threshold is 0.5 and includes it: 0.5 is "on" and 0.49 is "off".
    EXPECT_EQ (PluginParameters::offOnText (0.5f), "on");
    EXPECT_EQ (PluginParameters::offOnText (0.49f), "off");
    EXPECT_EQ (PluginParameters::floatText (0.75f), juce::String (0.75f));
}

TEST_F (Parameters, TextToValueByKind)
{
    // Only the exact text "on" switches on.
    const std::pair<const char*, float> switchTexts[] {
        { "on", 1.0f },  { "off", 0.0f }, { "On", 0.0f },   { "ON", 0.0f }, { " on", 0.0f },
        { "on ", 0.0f }, { "1", 0.0f },   { "true", 0.0f }, { "", 0.0f },
    };
    for (const auto& [text, value] : switchTexts)
    {
        // The comparison is exact, so case, spaces and other words for true all read as 0.
        EXPECT_EQ (PluginParameters::onTestFromText (text), value) << "'" << text << "'";
        // The "rev" parameter's own text path must give the same result.
        EXPECT_EQ (parameter (synth, "rev").getValueForText (text), value) << "'" << text << "'";
    }

    // Number texts take their leading number; anything without one is 0, which the range limits.
    EXPECT_FLOAT_EQ (PluginParameters::numberFromText ("440.5 Hz"), 440.5f);
    EXPECT_FLOAT_EQ (PluginParameters::numberFromText ("-3"), -3.0f);
    // A text without a leading number reads as 0.
    EXPECT_FLOAT_EQ (PluginParameters::numberFromText ("abc"), 0.0f);

    auto& high = parameter (synth, "high");
    EXPECT_FLOAT_EQ (high.convertFrom0to1 (high.getValueForText ("1000")), 1000.0f);
    // "loud" reads as 0, which the range start raises to 50.
    EXPECT_FLOAT_EQ (high.convertFrom0to1 (high.getValueForText ("loud")), 50.0f);

    auto& pitch = parameter (synth, "pitch2");
    EXPECT_FLOAT_EQ (pitch.convertFrom0to1 (pitch.getValueForText ("3")), 3.0f);
    // -12 lies outside the range and is limited to its end, -6.
    EXPECT_FLOAT_EQ (pitch.convertFrom0to1 (pitch.getValueForText ("-12")), -6.0f);
}

// Number texts read as JUCE's getFloatValue reads them: "inf" and numbers beyond the float range
// are infinities of their sign, which a parameter's range turns into its ends. An exponent of ten
// digits or more, which would overflow JUCE's reader, is read as the value it stands for: an
// infinity, or a zero for a negative exponent or a mantissa of zeros. Only "nan", which names no
// number, gives 0 like any text without a leading number.
TEST_F (Parameters, NumberTextsBeyondTheFloatRangeAreInfinities)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    // Each text and the float it must read as. Near the float limit, "3.40282356e38" still rounds
    // down to the largest float, while "3.4028236e38" rounds up to infinity.
    const std::pair<const char*, float> texts[] {
        { "440.5 Hz", 440.5f },
        { "  12", 12.0f },
        { "+7", 7.0f },
        { "2.5e1", 25.0f },
        { "1e+0000000000002", 100.0f }, // leading zeros of an exponent are not its digits
        { "1e38", 1e38f },
        { "-3.4028235e38", -std::numeric_limits<float>::max() },
        { "3.40282356e38", std::numeric_limits<float>::max() }, // rounds down to the largest float
        { "3.4028236e38", infinity },                           // rounds up beyond it
        { "1e-45", 1e-45f },
        { "abc", 0.0f },
        { "", 0.0f },
        { "n", 0.0f },
        { "in", 0.0f },
        { "nan", 0.0f },
        { "NaN", 0.0f },
        { "-nan", 0.0f },
        { " +NAN", 0.0f },
        { "nan5", 0.0f },
        { "inf", infinity },
        { "-inf", -infinity },
        { "  Infinity", infinity },
        { "-INF", -infinity },
        { "1e39", infinity },
        { "-1e39", -infinity },
        { "1e999999999", infinity },
        { "1e9999999999", infinity },
        { "-1e9999999999", -infinity },
        { "+2.5E+99999999999 dB", infinity },
        { " 7.5E+000000000000000099999999999", infinity },
        { "-.5e9999999999", -infinity },
        { "0e99999999999", 0.0f },
        { "-0.000e99999999999", 0.0f },
        { "1e-9999999999", 0.0f },
        { "-4e-99999999999", 0.0f },
        { "+1E-000000000000000099999999999", 0.0f },
    };
    // EXPECT_EQ compares exactly. Infinities of the same sign compare equal, and -0.0f equals
    // 0.0f, so the zero cases pass whichever sign the zero has.
    for (const auto& [text, value] : texts)
        EXPECT_EQ (PluginParameters::numberFromText (text), value) << "'" << text << "'";

    // Through the parameters' own text path, into the parameter and its mirror.
    const struct
    {
        const char* id;
        const char* text;
        float value;
    } parameterTexts[] {
        { "level", "1.2", 1.2f },
        { "level", "inf", 1.5f },
        { "level", "-inf", 0.0f },
        { "level", "1e9999999999", 1.5f },
        { "level", "nan", 0.0f },
        { "high", "1000", 1000.0f },
        { "high", "1e38", 22000.0f },
        { "high", "1e39", 22000.0f },
        { "high", "INF", 22000.0f },
        { "high", "-1e39", 50.0f },
        { "high", "1e-9999999999", 50.0f },
        { "high", "nan", 50.0f },
        { "notch", "infinity", 10000.0f },
        { "notch", "-1e9999999999", 10.0f },
        { "notch", "-nan", 10.0f },
        { "reverb", "1e39", 0.3f },
        { "reverb", "NaN", 0.0f },
        { "vol3", "0.5", 0.5f },
        { "vol3", "1e9999999999", 1.0f },
        { "vol3", "-1e38", 0.0f },
        { "vol3", "nan", 0.0f },
        { "pitch2", "-12", -6.0f },
        { "pitch2", "-1e39", -6.0f },
        { "pitch2", "1e39", 6.0f },
        { "pitch2", "nan", 0.0f },
        { "pitch3", "-inf", -6.0f },
        { "pitch5", "-2e-99999999999", 0.0f },
        { "pitch8", "1e9999999999", 6.0f },
        { "pitch8", "-1E+00000000000099999999999", -6.0f },
    };
    for (const auto& c : parameterTexts)
    {
        auto& p = parameter (synth, c.id);
        SCOPED_TRACE (juce::String (c.id) + " '" + c.text + "'");

        // From the default each time, so that every case moves the parameter or proves it stays.
        p.setValueNotifyingHost (p.getDefaultValue());
        // An infinite number must already be limited to the range here: "inf" on level gives the
        // normalised end, which is 1.5 in real units.
        const auto normalised = p.getValueForText (c.text);
        // Fatal, because a NaN or infinite normalised value would be set into the parameter next.
        ASSERT_TRUE (std::isfinite (normalised));
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (normalised), c.value);

        // Set as a host sets a value it converted from a text: the parameter and its mirror follow.
        p.setValueNotifyingHost (normalised);
        // valueOf reads the parameter's value in real units, and mirrorOf reads the atomic that
        // the parameter's listener fills.
        EXPECT_FLOAT_EQ (valueOf (synth, c.id), c.value);
        EXPECT_FLOAT_EQ (mirrorOf (params, c.id), c.value);
    }
}

TEST_F (Parameters, ListenersConvertAsTheirClassSays)
{
    // The integer listener truncates toward zero, limits 1e20 to the largest int and stores 0 for
    // NaN.
    std::atomic<int> intMirror { 0 };
    PluginParameters::IntegerListener integerListener (intMirror);
    const std::pair<float, int> truncations[] {
        { 2.9f, 2 },
        { -2.9f, -2 },
        { 6.0f, 6 },
        { -0.5f, 0 },
        { 1e20f, std::numeric_limits<int>::max() },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& [in, out] : truncations)
    {
        integerListener.parameterChanged ("x", in);
        EXPECT_EQ (intMirror.load(), out) << in;
    }

    std::atomic<bool> boolMirror { false };
    // The switch listener stores true from 0.5 upward; NaN fails that comparison and stores false.
    PluginParameters::BoolListener boolListener (boolMirror);
    const std::pair<float, bool> switches[] {
        { 0.5f, true },
        { 0.4999f, false },
        { 1.0f, true },
        { 0.0f, false },
        { std::numeric_limits<float>::quiet_NaN(), false },
    };
    for (const auto& [in, out] : switches)
    {
        boolListener.parameterChanged ("x", in);
        EXPECT_EQ (boolMirror.load(), out) << in;
    }

    std::atomic<float> floatMirror { 0.0f };
    // The float listener multiplies by its factor: 0.25 times 2 stores 0.5.
    PluginParameters::FloatListener scaled (floatMirror, 2.0f);
    scaled.parameterChanged ("x", 0.25f);
    EXPECT_FLOAT_EQ (floatMirror.load(), 0.5f);
}

TEST_F (Parameters, MirrorsFollowParameterChanges)
{
    struct Case
    {
        const char* id;
        float value;
        float mirror;
    };
    const Case cases[] {
        { "level", 1.2f, 1.2f },     { "pitch1", 3.0f, 3.0f }, { "pitch8", -6.0f, -6.0f }, { "high", 880.0f, 880.0f },
        { "notch", 440.0f, 440.0f }, { "reverb", 0.3f, 0.3f }, { "ef3", 1.0f, 1.0f },      { "ef6", 1.0f, 1.0f },
        { "hpf", 1.0f, 1.0f },       { "lpf", 1.0f, 1.0f },    { "rev", 1.0f, 1.0f },      { "vol1", 0.25f, 0.25f },
        { "vol8", 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (synth, c.id);
        p.setValueNotifyingHost (p.convertTo0to1 (c.value));
        // EXPECT_NEAR allows for precision lost in the round trip through the normalised value.
        EXPECT_NEAR (mirrorOf (params, c.id), c.mirror, 1e-5f) << c.id;
    }

    // The two reverb names are not crossed: the amount feeds `rev`, the switch feeds `isRev`.
    parameter (synth, "reverb").setValueNotifyingHost (0.0f);
    // Setting the amount to 0 leaves the switch on, where the "rev" case in the list above put it.
    EXPECT_FLOAT_EQ (params.rev.load(), 0.0f);
    EXPECT_TRUE (params.isRev.load());
    // Turning the switch off leaves the amount at 0, so neither name feeds the other.
    parameter (synth, "rev").setValueNotifyingHost (0.0f);
    EXPECT_FALSE (params.isRev.load());
    EXPECT_FLOAT_EQ (params.rev.load(), 0.0f);
}

TEST_F (Parameters, XmlValuesRoundTrip)
{
    // These are assignments to the atomic mirrors directly, not through the parameters.
    params.level = 1.25f;
    params.pit4 = -3;
    params.isRev = true;
    params.vol7 = 0.5f;

    juce::XmlElement xml ("VALUES");
    params.writeValuesToXml (xml);
    // One attribute for each of the 27 parameters.
    EXPECT_EQ (xml.getNumAttributes(), 27);

    // The element survives being written as text and parsed back.
    auto parsed = juce::parseXML (xml.toString());
    ASSERT_NE (parsed, nullptr);

    // A second processor in the same temporary home, so the values can only reach it through the
    // parsed XML.
    MultiOutSynth other;
    other.pluginParameters.readValuesFromXml (*parsed);
    EXPECT_FLOAT_EQ (other.pluginParameters.level.load(), 1.25f);
    EXPECT_EQ (other.pluginParameters.pit4.load(), -3);
    EXPECT_TRUE (other.pluginParameters.isRev.load());
    EXPECT_FLOAT_EQ (other.pluginParameters.vol7.load(), 0.5f);
    // Reading the XML also sets the parameter itself, not only its mirror.
    EXPECT_FLOAT_EQ (orvanta::test::valueOf (other, "level"), 1.25f);

    // A missing attribute reads as 0 (a switch as off) and is limited by the range.
    juce::XmlElement empty ("VALUES");
    other.pluginParameters.readValuesFromXml (empty);
    // The missing "high" reads as 0 and is raised to 50; level's 0 is inside its range and stays
    // 0.
    EXPECT_FLOAT_EQ (other.pluginParameters.high.load(), 50.0f);
    EXPECT_FALSE (other.pluginParameters.isRev.load());
    EXPECT_FLOAT_EQ (other.pluginParameters.level.load(), 0.0f);
}

//==================================================================================================
namespace
{
/** The 27 controls of an editor, in slot order. */
struct Controls
{
    std::array<juce::Slider, 12> knobs;       // level, pitch 1-8, high, notch, reverb
    std::array<juce::TextButton, 4> fx;       // ef3-ef6
    std::array<juce::ImageButton, 3> toggles; // hpf, lpf, rev
    std::array<juce::Slider, 8> faders;

    // The arguments must follow slot order: 12 knobs, 4 fx buttons, 3 toggles and 8 faders, 27 in
    // all.
    void attachTo (PluginParameters& p)
    {
        p.attachControls (knobs[0], knobs[1], knobs[2], knobs[3], knobs[4], knobs[5], knobs[6], knobs[7], knobs[8],
                          knobs[9], knobs[10], knobs[11], fx[0], fx[1], fx[2], fx[3], toggles[0], toggles[1],
                          toggles[2], faders[0], faders[1], faders[2], faders[3], faders[4], faders[5], faders[6],
                          faders[7]);
    }
};

// The address of each slot's attachment, with nullptr for an empty slot, indexed by slot number.
std::vector<const void*> slotContents (const PluginParameters& p)
{
    std::vector<const void*> slots;
    for (int i = 0; i < PluginParameters::numParameters; ++i)
        slots.push_back (p.attachmentInSlot (i));
    return slots;
}
} // namespace

TEST_F (Parameters, AttachBindsEveryControlToItsParameter)
{
    Controls controls;
    controls.attachTo (params);

    for (auto* slot : slotContents (params))
        EXPECT_NE (slot, nullptr);

    // The attachment gives each slider its parameter's value and range.
    EXPECT_DOUBLE_EQ (controls.knobs[0].getValue(), 0.75);
    EXPECT_DOUBLE_EQ (controls.knobs[9].getMinimum(), 50.0);
    EXPECT_DOUBLE_EQ (controls.knobs[9].getMaximum(), 22000.0);
    EXPECT_NEAR (controls.faders[3].getValue(), 0.8, 1e-6);

    // Moving a control sets the parameter and, through its listener, the mirror.
    controls.knobs[2].setValue (4.0, juce::sendNotificationSync);
    // knobs[2] is pitch 2, because knobs[0] is level.
    EXPECT_EQ (params.pit2.load(), 4);
    // knobs[11] is the reverb amount, and setting it leaves the reverb switch off.
    controls.knobs[11].setValue (0.05, juce::sendNotificationSync);
    EXPECT_NEAR (params.rev.load(), 0.05f, 1e-6f);
    EXPECT_FALSE (params.isRev.load());

    // fx[1] is ef4; the parameter and its mirror both follow.
    controls.fx[1].setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (params.eff4.load());
    EXPECT_FLOAT_EQ (orvanta::test::valueOf (synth, "ef4"), 1.0f);

    // toggles[2] is the reverb switch.
    controls.toggles[2].setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (params.isRev.load());

    // A parameter change moves its control.
    parameter (synth, "vol5").setValueNotifyingHost (0.3f);
    // faders[4] is vol5, moved by the parameter change.
    EXPECT_NEAR (controls.faders[4].getValue(), 0.3, 1e-6);

    // The attachments are removed while the local controls still exist.
    params.detachControls();
}

TEST_F (Parameters, DetachEmptiesEverySlotAndASecondDetachDoesNothing)
{
    Controls controls;
    controls.attachTo (params);
    params.detachControls();

    for (auto* slot : slotContents (params))
        EXPECT_EQ (slot, nullptr);

    // A second detach leaves every slot empty and changes nothing.
    params.detachControls();
    for (auto* slot : slotContents (params))
        EXPECT_EQ (slot, nullptr);

    // Detached controls no longer drive the parameters.
    controls.knobs[0].setValue (1.4, juce::sendNotificationSync);
    // The level keeps its default of 0.75, because the knob is no longer attached.
    EXPECT_FLOAT_EQ (params.level.load(), 0.75f);
}

TEST_F (Parameters, ReattachingDeletesTheOldAttachmentsInDetachOrderFirst)
{
    // The test needs the allocation tracker and is skipped where it is unavailable.
    if (! orvanta::test::AllocationTracker::isAvailable())
        GTEST_SKIP() << "allocation tracking is not available in sanitizer builds";

    Controls first, second;
    first.attachTo (params);
    // The addresses of the first attachments, taken before they are replaced.
    const auto oldSlots = slotContents (params);

    {
        // Tracking covers only the second attach, so the releases recorded are the ones that
        // attach causes.
        orvanta::test::ScopedAllocationTracking tracking;
        second.attachTo (params);
    }

    // The releases of the old attachments, in the order they happened.
    std::vector<int> releasedSlots;
    // Each released address is matched to the slot that held it, in release order.
    for (auto* address : orvanta::test::AllocationTracker::releasedAddresses())
        for (size_t i = 0; i < oldSlots.size(); ++i)
            if (address == oldSlots[i])
                releasedSlots.push_back (static_cast<int> (i));

    // The expected order: slots 1 to 11 (the pitches, high, notch and reverb), then slot 0
    // (level), then slots 12 to 26.
    const std::vector<int> expected { 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 0,  12, 13,
                                      14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26 };
    EXPECT_EQ (releasedSlots, expected);

    // The new attachments drive the new controls only.
    second.knobs[1].setValue (-2.0, juce::sendNotificationSync);
    EXPECT_EQ (params.pit1.load(), -2);
    // The old pitch 1 knob no longer reaches the parameter, which stays at -2.
    first.knobs[1].setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (params.pit1.load(), -2);

    params.detachControls();
}

TEST_F (Parameters, SteppedValuesLandOnTheNearestFloatOfTheirDecimalStep)
{
    // A volume of 0.8 must be the float 0.8 (not 0.79999995), or 100 x 0.8 truncates to 79.
    auto& volume = parameter (synth, "vol1");
    // The comparison is exact: the default must be the float nearest 0.8.
    EXPECT_EQ (orvanta::test::valueOf (synth, "vol1"), 0.8f);
    EXPECT_EQ (volume.getNormalisableRange().interval, 0.01f);
    // From 0 to 1 in steps of 0.01 gives 101 values.
    EXPECT_EQ (volume.getNumSteps(), 101);

    for (const float value : { 0.8f, 0.5f, 0.01f, 0.33f, 0.07f, 1.0f, 0.0f })
    {
        volume.setValueNotifyingHost (volume.convertTo0to1 (value));
        // Each value set must come back as exactly the same float, both in the parameter and in
        // its mirror.
        EXPECT_EQ (orvanta::test::valueOf (synth, "vol1"), value) << value;
        EXPECT_EQ (params.vol1.load(), value) << value;
    }

    // Values between steps still snap to the nearest step, and the range still limits them.
    const std::pair<float, float> snaps[] { { 0.794f, 0.79f }, { 0.796f, 0.8f }, { 1.7f, 1.0f }, { -0.2f, 0.0f } };
    // 0.794 snaps down to 0.79, 0.796 snaps up to 0.8, 1.7 is limited to 1.0 and -0.2 to 0.0.
    for (const auto& [in, out] : snaps)
        EXPECT_EQ (volume.getNormalisableRange().snapToLegalValue (in), out) << in;

    volume.setValueNotifyingHost (volume.convertTo0to1 (0.8f));
    // 100 times 0.8f comes out as 80 after truncation, and 127 times 0.8f, about 101.6, truncates
    // to 101.
    EXPECT_EQ (static_cast<int> (100.0f * params.vol1.load()), 80);
    EXPECT_EQ (static_cast<int> (127.0f * params.vol1.load()), 101);

    // Whole-number steps are unchanged.
    auto& pitch = parameter (synth, "pitch5");
    // -4.4 snaps to the whole step -4, which the integer mirror then holds.
    pitch.setValueNotifyingHost (pitch.convertTo0to1 (-4.4f));
    EXPECT_EQ (params.pit5.load(), -4);
}
