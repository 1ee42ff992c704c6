/*
 * Defines every parameter's identifier, display name and label, and builds the table of rows that
 * ties each parameter to its range, its listener, its mirror (a float, int or bool atomic) and its
 * control attachment slot. createAllParameters walks that table to register the parameters in the
 * value tree state and hook each listener, which copies every new value into its mirror.
 * attachControls binds editor controls to the same rows by slot, and detachControls drops those
 * bindings in a fixed order. writeValuesToXml saves the mirrors, and readValuesFromXml pushes
 * saved values back through the parameters. Attachments look their parameter up by id, so
 * createAllParameters has to run before attachControls.
 */
#include "PluginParameters.h"

#include "NumberText.h"

#include <cmath>
#include <limits>

// The display names go through translate once, at static initialisation, before any translation
// table can be installed, so each name equals its literal.
#define ORVANTA_DEFINE_PARAMETER_STRINGS(prefix, identifier, displayName)                 \
    const juce::String PluginParameters::prefix##_Id { identifier };                      \
    const juce::String PluginParameters::prefix##_Name { juce::translate (displayName) }; \
    const juce::String PluginParameters::prefix##_Label {};
// Each entry of the list yields three static strings: the id from the identifier, the name from
// the display text, and an empty label.
ORVANTA_PARAMETER_LIST (ORVANTA_DEFINE_PARAMETER_STRINGS)
#undef ORVANTA_DEFINE_PARAMETER_STRINGS

//==================================================================================================
int PluginParameters::truncateToInt (double value) noexcept
{
    // Casting NaN to int is undefined, so NaN gives 0.
    if (std::isnan (value))
        return 0;

    // int's minimum and maximum are exact in a double, so clamping the truncated value to them
    // keeps the cast in range: 3.9 gives 3, -2.7 gives -2, and 1e12 gives 2147483647.
    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
    return static_cast<int> (juce::jlimit (lowest, highest, std::trunc (value)));
}

void PluginParameters::IntegerListener::parameterChanged (const juce::String&, float newValue)
{
    // Integer mirrors get the value truncated toward zero, so a pitch of -2.9 is stored as -2.
    target->store (truncateToInt (newValue), std::memory_order_relaxed);
}

void PluginParameters::FloatListener::parameterChanged (const juce::String&, float newValue)
{
    // The float mirror holds the parameter's value multiplied by this listener's scale, not the
    // raw value.
    target->store (newValue * scale, std::memory_order_relaxed);
}

void PluginParameters::BoolListener::parameterChanged (const juce::String&, float newValue)
{
    // Switch parameters move in steps of 1 between 0 and 1, and anything from 0.5 upwards counts
    // as on.
    target->store (newValue >= 0.5f, std::memory_order_relaxed);
}

//==================================================================================================
juce::String PluginParameters::floatText (float value) { return juce::String (value); }

// Uses the same truncation as the integer mirrors, so the text always matches the stored value.
juce::String PluginParameters::integerText (float value) { return juce::String (truncateToInt (value)); }

juce::String PluginParameters::offOnText (float value) { return value < 0.5f ? "off" : "on"; }

// JUCE's getFloatValue, except that an overlong exponent (which would overflow its reader) is read as
// the value it stands for, and "nan" counts as a text without a number. Infinities stay: the range
// turns them into its ends.
float PluginParameters::numberFromText (const juce::String& text) { return orvanta::numbertext::floatFromText (text); }

// Only the exact text "on" gives 1; "On", "1", "off" and anything else give 0.
float PluginParameters::onTestFromText (const juce::String& text) { return text == "on" ? 1.0f : 0.0f; }

//==================================================================================================
juce::NormalisableRange<float> PluginParameters::makeRange (float start, float end, float interval, float defaultValue)
{
    // Snap to the step counted in decimal: JUCE's float arithmetic puts 80 steps of 0.01 at
    // 0.79999995, one float below 0.8, which turns a velocity of 100 at volume 0.8 into 79.
    const auto step = interval > 0.0f ? std::round (static_cast<double> (interval) * 1.0e6) / 1.0e6 : 0.0;

    // JUCE passes every value a parameter takes through this function, whether it came from a
    // host, a control, a text or a restored state. A NaN would pass every comparison below and
    // reach the parameter, its mirror and the audio, so it becomes the default instead. Infinite
    // values are limited to the range like any other.
    juce::NormalisableRange<float> range { start, end, nullptr, nullptr,
                                           [step, defaultValue] (float rangeStart, float rangeEnd, float value)
                                           {
                                               // Returning the default here means a NaN never
                                               // reaches the snapping or clamping below.
                                               if (std::isnan (value))
                                                   return defaultValue;

                                               // Snaps to the nearest step counted from rangeStart,
                                               // in double arithmetic. With start 0 and step 0.01,
                                               // a value of 0.796 gives floor(79.6 + 0.5) = 80
                                               // steps, which is 0.8. With start -6 and step 1, a
                                               // value of 2.4 gives floor(8.9) = 8, which is 2. An
                                               // infinity stays infinite through this arithmetic.
                                               if (step > 0.0)
                                               {
                                                   const auto steps = std::floor (
                                                       (static_cast<double> (value) - rangeStart) / step + 0.5);
                                                   value = static_cast<float> (rangeStart + steps * step);
                                               }

                                               // Clamps to the range, so +inf becomes rangeEnd and
                                               // -inf becomes rangeStart. An empty or inverted
                                               // range always gives rangeStart.
                                               return (value <= rangeStart || rangeEnd <= rangeStart)
                                                          ? rangeStart
                                                          : (value >= rangeEnd ? rangeEnd : value);
                                           } };
    // Keeps the parameter's step count for hosts and controls (0: continuous).
    range.interval = interval;
    // The snapping lambda captures step and the default by value, so the range can be copied
    // freely.
    return range;
}

// Only a pointer to the tree state is kept, so the tree state must outlive this object.
PluginParameters::PluginParameters (juce::AudioProcessorValueTreeState& treeState)
    : valueTreeState (&treeState)
{
}

// Rebuilt on every call from references to this object's members. Each row has exactly one
// non-null mirror and exactly one non-null attachment slot. The row order is the slot order that
// attachControls, detachControls and attachmentInSlot rely on.
std::array<PluginParameters::Row, PluginParameters::numParameters> PluginParameters::rows()
{
    // An interval of 0 turns off makeRange's snapping and tells hosts the parameter is continuous.
    const auto continuous = 0.0f;

    // clang-format off
    return { {
        { level_Id, level_Name, level_Label, 0.0f,  1.5f,     continuous, false, levelListener, &level, nullptr, nullptr, &levelAttachment, nullptr },
        { pit1_Id,  pit1_Name,  pit1_Label,  -6.0f, 6.0f,     1.0f,       true,  pit1Listener,  nullptr, &pit1,  nullptr, &pit1Attachment,  nullptr },
        { pit2_Id,  pit2_Name,  pit2_Label,  -6.0f, 6.0f,     1.0f,       true,  pit2Listener,  nullptr, &pit2,  nullptr, &pit2Attachment,  nullptr },
        // "pitch3" has always reported itself as continuous; hosts may rely on its automation shape.
        { pit3_Id,  pit3_Name,  pit3_Label,  -6.0f, 6.0f,     1.0f,       false, pit3Listener,  nullptr, &pit3,  nullptr, &pit3Attachment,  nullptr },
        { pit4_Id,  pit4_Name,  pit4_Label,  -6.0f, 6.0f,     1.0f,       true,  pit4Listener,  nullptr, &pit4,  nullptr, &pit4Attachment,  nullptr },
        { pit5_Id,  pit5_Name,  pit5_Label,  -6.0f, 6.0f,     1.0f,       true,  pit5Listener,  nullptr, &pit5,  nullptr, &pit5Attachment,  nullptr },
        { pit6_Id,  pit6_Name,  pit6_Label,  -6.0f, 6.0f,     1.0f,       true,  pit6Listener,  nullptr, &pit6,  nullptr, &pit6Attachment,  nullptr },
        { pit7_Id,  pit7_Name,  pit7_Label,  -6.0f, 6.0f,     1.0f,       true,  pit7Listener,  nullptr, &pit7,  nullptr, &pit7Attachment,  nullptr },
        { pit8_Id,  pit8_Name,  pit8_Label,  -6.0f, 6.0f,     1.0f,       true,  pit8Listener,  nullptr, &pit8,  nullptr, &pit8Attachment,  nullptr },
        { high_Id,  high_Name,  high_Label,  50.0f, 22000.0f, continuous, false, highListener,  &high,  nullptr, nullptr, &highAttachment,  nullptr },
        { notch_Id, notch_Name, notch_Label, 10.0f, 10000.0f, continuous, false, notchListener, &notch, nullptr, nullptr, &notchAttachment, nullptr },
        { rev_Id,   rev_Name,   rev_Label,   0.0f,  0.3f,     continuous, false, revListener,   &rev,   nullptr, nullptr, &revAttachment,   nullptr },
        { eff3_Id,  eff3_Name,  eff3_Label,  0.0f,  1.0f,     1.0f,       true,  eff3Listener,  nullptr, nullptr, &eff3,  nullptr, &eff3Attachment },
        { eff4_Id,  eff4_Name,  eff4_Label,  0.0f,  1.0f,     1.0f,       true,  eff4Listener,  nullptr, nullptr, &eff4,  nullptr, &eff4Attachment },
        { eff5_Id,  eff5_Name,  eff5_Label,  0.0f,  1.0f,     1.0f,       true,  eff5Listener,  nullptr, nullptr, &eff5,  nullptr, &eff5Attachment },
        { eff6_Id,  eff6_Name,  eff6_Label,  0.0f,  1.0f,     1.0f,       true,  eff6Listener,  nullptr, nullptr, &eff6,  nullptr, &eff6Attachment },
        { isHi_Id,  isHi_Name,  isHi_Label,  0.0f,  1.0f,     1.0f,       true,  isHiListener,  nullptr, nullptr, &isHi,  nullptr, &isHiAttachment },
        { isNo_Id,  isNo_Name,  isNo_Label,  0.0f,  1.0f,     1.0f,       true,  isNoListener,  nullptr, nullptr, &isNo,  nullptr, &isNoAttachment },
        { isRev_Id, isRev_Name, isRev_Label, 0.0f,  1.0f,     1.0f,       true,  isRevListener, nullptr, nullptr, &isRev, nullptr, &isRevAttachment },
        { vol1_Id,  vol1_Name,  vol1_Label,  0.0f,  1.0f,     0.01f,      false, vol1Listener,  &vol1,  nullptr, nullptr, &vol1Attachment,  nullptr },
        { vol2_Id,  vol2_Name,  vol2_Label,  0.0f,  1.0f,     0.01f,      false, vol2Listener,  &vol2,  nullptr, nullptr, &vol2Attachment,  nullptr },
        { vol3_Id,  vol3_Name,  vol3_Label,  0.0f,  1.0f,     0.01f,      false, vol3Listener,  &vol3,  nullptr, nullptr, &vol3Attachment,  nullptr },
        { vol4_Id,  vol4_Name,  vol4_Label,  0.0f,  1.0f,     0.01f,      false, vol4Listener,  &vol4,  nullptr, nullptr, &vol4Attachment,  nullptr },
        { vol5_Id,  vol5_Name,  vol5_Label,  0.0f,  1.0f,     0.01f,      false, vol5Listener,  &vol5,  nullptr, nullptr, &vol5Attachment,  nullptr },
        { vol6_Id,  vol6_Name,  vol6_Label,  0.0f,  1.0f,     0.01f,      false, vol6Listener,  &vol6,  nullptr, nullptr, &vol6Attachment,  nullptr },
        { vol7_Id,  vol7_Name,  vol7_Label,  0.0f,  1.0f,     0.01f,      false, vol7Listener,  &vol7,  nullptr, nullptr, &vol7Attachment,  nullptr },
        { vol8_Id,  vol8_Name,  vol8_Label,  0.0f,  1.0f,     0.01f,      false, vol8Listener,  &vol8,  nullptr, nullptr, &vol8Attachment,  nullptr },
    } };
    // clang-format on
}

// Checks the float mirror first, then the int mirror, and otherwise assumes a bool mirror, which
// holds for every row in rows().
float PluginParameters::mirrorValue (const Row& row) const
{
    if (row.floatMirror != nullptr)
        return row.floatMirror->load();
    if (row.intMirror != nullptr)
        return static_cast<float> (row.intMirror->load());
    return row.boolMirror->load() ? 1.0f : 0.0f;
}

void PluginParameters::createAllParameters()
{
    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;

    // Meant to run once: the identifiers have to be unique within the tree state.
    for (auto& row : rows())
    {
        // Every parameter uses version hint 1.
        const juce::ParameterID identifier { row.id, 1 };
        // The defaults are the mirrors' initial values, so mirrors and parameters start in step.
        const auto defaultValue = mirrorValue (row);
        // The default is also what the range's snapping returns for NaN.
        const auto range = makeRange (row.start, row.end, row.interval, defaultValue);

        // The conversions follow the mirror's type: float text, integer text, or off/on.
        std::function<juce::String (float, int)> valueToText = [] (float value, int) { return floatText (value); };
        // By default a value is shown as float text and read back with the overflow-safe number
        // reader.
        std::function<float (const juce::String&)> textToValue = numberFromText;

        // Integer rows show truncated integer text but still read text as a float number, which
        // the range then snaps to a whole step.
        if (row.intMirror != nullptr)
            valueToText = [] (float value, int) { return integerText (value); };

        // Switch rows both show and read only "off" and "on".
        if (row.boolMirror != nullptr)
        {
            valueToText = [] (float value, int) { return offOnText (value); };
            textToValue = onTestFromText;
        }

        // Switches are marked discrete but not boolean, so they appear as two-step parameters from
        // 0 to 1.
        const auto attributes = Attributes()
                                    .withLabel (row.label)
                                    .withStringFromValueFunction (std::move (valueToText))
                                    .withValueFromStringFunction (std::move (textToValue))
                                    .withMeta (false)
                                    .withAutomatable (true)
                                    .withDiscrete (row.discrete)
                                    .withCategory (juce::AudioProcessorParameter::genericParameter)
                                    .withBoolean (false);

        // The tree state takes ownership of the new parameter.
        valueTreeState->createAndAddParameter (
            std::make_unique<Parameter> (identifier, row.name, range, defaultValue, attributes));
        // The listener is a member of this object and is registered against the id that was just
        // added.
        valueTreeState->addParameterListener (row.id, &row.listener);
    }
}

//==================================================================================================
void PluginParameters::attachControls (juce::Slider& level_, juce::Slider& pitch1, juce::Slider& pitch2,
                                       juce::Slider& pitch3, juce::Slider& pitch4, juce::Slider& pitch5,
                                       juce::Slider& pitch6, juce::Slider& pitch7, juce::Slider& pitch8,
                                       juce::Slider& high_, juce::Slider& notch_, juce::Slider& reverb,
                                       juce::Button& ef3, juce::Button& ef4, juce::Button& ef5, juce::Button& ef6,
                                       juce::Button& hpf, juce::Button& lpf, juce::Button& rev_, juce::Slider& vol1_,
                                       juce::Slider& vol2_, juce::Slider& vol3_, juce::Slider& vol4_,
                                       juce::Slider& vol5_, juce::Slider& vol6_, juce::Slider& vol7_,
                                       juce::Slider& vol8_)
{
    // Clearing the attachments first lets attachControls be called again: the earlier attachments
    // are released before their replacements are made.
    detachControls();

    // Controls in slot order; a slot holds a slider attachment or a button attachment.
    const std::array<juce::Component*, numParameters> controls {
        &level_, &pitch1, &pitch2, &pitch3, &pitch4, &pitch5, &pitch6, &pitch7, &pitch8,
        &high_,  &notch_, &reverb, &ef3,    &ef4,    &ef5,    &ef6,    &hpf,    &lpf,
        &rev_,   &vol1_,  &vol2_,  &vol3_,  &vol4_,  &vol5_,  &vol6_,  &vol7_,  &vol8_,
    };

    auto table = rows();

    // Slot N of controls must be the control for row N of rows(), so both lists have to change
    // together.
    for (size_t slot = 0; slot < table.size(); ++slot)
    {
        auto& row = table[slot];

        // The static_cast relies on the control at this slot being a Slider for slider rows and a
        // Button for button rows.
        if (row.sliderSlot != nullptr)
            *row.sliderSlot = std::make_unique<SliderAttachment> (*valueTreeState, row.id,
                                                                  *static_cast<juce::Slider*> (controls[slot]));
        else
            *row.buttonSlot = std::make_unique<ButtonAttachment> (*valueTreeState, row.id,
                                                                  *static_cast<juce::Button*> (controls[slot]));
    }
}

void PluginParameters::detachControls()
{
    auto table = rows();

    // The pitch, filter and reverb-amount attachments go first, then the master level, then the
    // switches and the volumes.
    static constexpr std::array<size_t, numParameters> visitingOrder {
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    };

    // Resetting an empty slot does nothing, so this is harmless before any controls have been
    // attached.
    for (auto slot : visitingOrder)
    {
        auto& row = table[slot];

        if (row.sliderSlot != nullptr)
            row.sliderSlot->reset();
        else
            row.buttonSlot->reset();
    }
}

const void* PluginParameters::attachmentInSlot (int index) const
{
    // rows() is non-const, so it is reached through a const_cast; index must be 0 to 26 because
    // nothing checks it here.
    auto table = const_cast<PluginParameters*> (this)->rows();
    const auto& row = table[static_cast<size_t> (index)];
    // Gives null when nothing is attached in that slot.
    return row.sliderSlot != nullptr ? static_cast<const void*> (row.sliderSlot->get())
                                     : static_cast<const void*> (row.buttonSlot->get());
}

//==================================================================================================
// The attributes are named by the parameter identifiers: unlike the display names ("Master Vol")
// they are valid XML names, so an element written here survives being saved as text.
void PluginParameters::writeValuesToXml (juce::XmlElement& xml)
{
    // Values are taken from the mirrors, so the listeners must already have stored the parameters'
    // current values.
    for (auto& row : rows())
    {
        if (row.floatMirror != nullptr)
            xml.setAttribute (row.id, static_cast<double> (row.floatMirror->load()));
        else if (row.intMirror != nullptr)
            xml.setAttribute (row.id, row.intMirror->load());
        else
            xml.setAttribute (row.id, row.boolMirror->load() ? 1 : 0);
    }
}

void PluginParameters::readValuesFromXml (const juce::XmlElement& xml)
{
    for (auto& row : rows())
    {
        // A missing attribute reads as 0 rather than as the parameter's default.
        double value = 0.0;

        if (row.floatMirror != nullptr)
            value =
                xml.hasAttribute (row.id) ? orvanta::numbertext::doubleFromText (xml.getStringAttribute (row.id)) : 0.0;
        else if (row.intMirror != nullptr)
            value = xml.getIntAttribute (row.id, 0);
        else
            value = xml.getBoolAttribute (row.id, false) ? 1.0 : 0.0;

        // The parameter limits the number to its range and its listener updates the mirror.
        valueTreeState->getParameterAsValue (row.id) = value;
    }
}
