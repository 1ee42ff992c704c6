#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The 27 parameters, in creation order (= host index = attachment slot).
// Columns: mirror prefix, identifier, display name.
#define ORVANTA_PARAMETER_LIST(X)       \
    X (level, "level", "Master Vol")    \
    X (pit1, "pitch1", "Pitch 1")       \
    X (pit2, "pitch2", "Pitch 2")       \
    X (pit3, "pitch3", "Pitch 3")       \
    X (pit4, "pitch4", "Pitch 4")       \
    X (pit5, "pitch5", "Pitch 5")       \
    X (pit6, "pitch6", "Pitch 6")       \
    X (pit7, "pitch7", "Pitch 7")       \
    X (pit8, "pitch8", "Pitch 8")       \
    X (high, "high", "HP Filter Amt")   \
    X (notch, "notch", "LP Filter Amt") \
    X (rev, "reverb", "Reverb Amt")     \
    X (eff3, "ef3", "T3Fx On")          \
    X (eff4, "ef4", "T4Fx On")          \
    X (eff5, "ef5", "T5Fx On")          \
    X (eff6, "ef6", "T6Fx On")          \
    X (isHi, "hpf", "HPF On")           \
    X (isNo, "lpf", "LPF On")           \
    X (isRev, "rev", "Rev On")          \
    X (vol1, "vol1", "vol 1")           \
    X (vol2, "vol2", "vol 2")           \
    X (vol3, "vol3", "vol 3")           \
    X (vol4, "vol4", "vol 4")           \
    X (vol5, "vol5", "vol 5")           \
    X (vol6, "vol6", "vol 6")           \
    X (vol7, "vol7", "vol 7")           \
    X (vol8, "vol8", "vol 8")

/*  The engine's parameter set.

    Every parameter lives in the processor's AudioProcessorValueTreeState. The audio callback never
    touches the tree: it reads the mirrors below, one relaxed atomic load per value. Each mirror is
    kept current by a listener registered on its parameter (message thread), and the editor's own
    slider and button callbacks write some mirrors directly as well; the last write wins.

    The parameter set also owns the editor's 27 control attachments, so that an editor never leaves
    attachments behind: building an editor empties the slots first, destroying it empties them.
*/
class PluginParameters
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    static constexpr int numParameters = 27;

    //==============================================================================================
    // Listeners: each instance is registered for exactly one parameter and ignores the identifier.

    class IntegerListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit IntegerListener (std::atomic<int>& mirror)
            : target (&mirror)
        {
        }
        ~IntegerListener() override {}

        // Stores the value truncated toward zero.
        void parameterChanged (const juce::String& parameterID, float newValue) override;

        std::atomic<int>* target;
    };

    class FloatListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        FloatListener (std::atomic<float>& mirror, float scaleToUse)
            : target (&mirror)
            , scale (scaleToUse)
        {
        }
        ~FloatListener() override {}

        void parameterChanged (const juce::String& parameterID, float newValue) override;

        std::atomic<float>* target;
        float scale;
    };

    class BoolListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit BoolListener (std::atomic<bool>& mirror)
            : target (&mirror)
        {
        }
        ~BoolListener() override {}

        // On at 0.5 and above; a NaN counts as off.
        void parameterChanged (const juce::String& parameterID, float newValue) override;

        std::atomic<bool>* target;
    };

    //==============================================================================================
    explicit PluginParameters (juce::AudioProcessorValueTreeState& treeState);

    /** Creates the 27 parameters in the tree state, defaults taken from the mirrors, and registers
        their listeners. Called once by the processor's constructor. */
    void createAllParameters();

    /** Deletes any attachments left in the slots, then binds every control to its parameter. */
    void attachControls (juce::Slider& level, juce::Slider& pitch1, juce::Slider& pitch2, juce::Slider& pitch3,
                         juce::Slider& pitch4, juce::Slider& pitch5, juce::Slider& pitch6, juce::Slider& pitch7,
                         juce::Slider& pitch8, juce::Slider& high, juce::Slider& notch, juce::Slider& reverb,
                         juce::Button& ef3, juce::Button& ef4, juce::Button& ef5, juce::Button& ef6, juce::Button& hpf,
                         juce::Button& lpf, juce::Button& rev, juce::Slider& vol1, juce::Slider& vol2,
                         juce::Slider& vol3, juce::Slider& vol4, juce::Slider& vol5, juce::Slider& vol6,
                         juce::Slider& vol7, juce::Slider& vol8);

    /** Deletes every attachment and empties the slots; empty slots are skipped. Must run while the
        controls still exist. */
    void detachControls();

    /** Copies the 27 values to and from attributes named by the parameter identifiers. */
    void writeValuesToXml (juce::XmlElement& xml);
    void readValuesFromXml (const juce::XmlElement& xml);

    /** The slot of parameter `index` (0 to 26), whichever kind of attachment it holds; for tests and
        diagnostics. */
    const void* attachmentInSlot (int index) const;

    //==============================================================================================
    // Mirrors (read by the audio thread, written on the message thread).
    std::atomic<int> pit1 { 0 }, pit2 { 0 }, pit3 { 0 }, pit4 { 0 }, pit5 { 0 }, pit6 { 0 }, pit7 { 0 }, pit8 { 0 };
    std::atomic<float> vol1 { 0.8f }, vol2 { 0.8f }, vol3 { 0.8f }, vol4 { 0.8f }, vol5 { 0.8f }, vol6 { 0.8f },
        vol7 { 0.8f }, vol8 { 0.8f };
    std::atomic<bool> isHi { false }, isNo { false }, isRev { false };
    std::atomic<float> level { 0.75f };
    std::atomic<float> high { 50.0f };
    std::atomic<float> notch { 2000.0f };
    std::atomic<float> rev { 0.15f };
    std::atomic<bool> eff3 { false }, eff4 { false }, eff5 { false }, eff6 { false };

    juce::AudioProcessorValueTreeState* valueTreeState;

    // Attachment slots, in slot order.
    std::unique_ptr<SliderAttachment> levelAttachment;
    std::unique_ptr<SliderAttachment> pit1Attachment, pit2Attachment, pit3Attachment, pit4Attachment, pit5Attachment,
        pit6Attachment, pit7Attachment, pit8Attachment;
    std::unique_ptr<SliderAttachment> highAttachment, notchAttachment, revAttachment;
    std::unique_ptr<ButtonAttachment> eff3Attachment, eff4Attachment, eff5Attachment, eff6Attachment;
    std::unique_ptr<ButtonAttachment> isHiAttachment, isNoAttachment, isRevAttachment;
    std::unique_ptr<SliderAttachment> vol1Attachment, vol2Attachment, vol3Attachment, vol4Attachment, vol5Attachment,
        vol6Attachment, vol7Attachment, vol8Attachment;

    IntegerListener pit1Listener { pit1 }, pit2Listener { pit2 }, pit3Listener { pit3 }, pit4Listener { pit4 },
        pit5Listener { pit5 }, pit6Listener { pit6 }, pit7Listener { pit7 }, pit8Listener { pit8 };
    FloatListener levelListener { level, 1.0f }, highListener { high, 1.0f }, notchListener { notch, 1.0f },
        revListener { rev, 1.0f };
    BoolListener eff3Listener { eff3 }, eff4Listener { eff4 }, eff5Listener { eff5 }, eff6Listener { eff6 },
        isHiListener { isHi }, isNoListener { isNo }, isRevListener { isRev };
    FloatListener vol1Listener { vol1, 1.0f }, vol2Listener { vol2, 1.0f }, vol3Listener { vol3, 1.0f },
        vol4Listener { vol4, 1.0f }, vol5Listener { vol5, 1.0f }, vol6Listener { vol6, 1.0f },
        vol7Listener { vol7, 1.0f }, vol8Listener { vol8, 1.0f };

    // Identifier, display name and (empty) label of every parameter: level_Id, level_Name, level_Label, ...
#define ORVANTA_DECLARE_PARAMETER_STRINGS(prefix, identifier, displayName) \
    static const juce::String prefix##_Id;                                 \
    static const juce::String prefix##_Name;                               \
    static const juce::String prefix##_Label;
    ORVANTA_PARAMETER_LIST (ORVANTA_DECLARE_PARAMETER_STRINGS)
#undef ORVANTA_DECLARE_PARAMETER_STRINGS

    //==============================================================================================
    // The per-track mirrors by index: track 1 to 8 at 0 to 7, effect tracks 2 to 5 at 0 to 3.
    std::atomic<int>& pitchMirror (size_t trackIndex) noexcept;
    std::atomic<float>& volumeMirror (size_t trackIndex) noexcept;
    std::atomic<bool>& effectSwitchMirror (size_t effectIndex) noexcept;

    //==============================================================================================
    // Value/text conversions shared by the parameters (exposed for tests).
    static juce::String floatText (float value);
    static juce::String integerText (float value);
    static juce::String offOnText (float value);
    static float numberFromText (const juce::String& text);
    static float onTestFromText (const juce::String& text);

    /** A linear range whose values snap to whole decimal steps (0.8 is 80 steps of 0.01; interval
        0: continuous) and are limited to the range; a NaN becomes `defaultValue`. */
    static juce::NormalisableRange<float> makeRange (float start, float end, float interval, float defaultValue);

    /** Truncation toward zero that stays defined for NaN (0) and values beyond the int range. */
    static int truncateToInt (double value) noexcept;

private:
    struct Row
    {
        const juce::String& id;
        const juce::String& name;
        const juce::String& label;
        float start, end, interval;
        bool discrete;
        juce::AudioProcessorValueTreeState::Listener& listener;
        std::atomic<float>* floatMirror;
        std::atomic<int>* intMirror;
        std::atomic<bool>* boolMirror;
        std::unique_ptr<SliderAttachment>* sliderSlot;
        std::unique_ptr<ButtonAttachment>* buttonSlot;
    };

    // The parameter table, bound to this instance's mirrors, listeners and slots.
    std::array<Row, numParameters> rows();

    float mirrorValue (const Row& row) const;

    JUCE_DECLARE_NON_COPYABLE (PluginParameters)
};

//==================================================================================================
// Inline so that the audio callback's per-note lookups cost one indexed load each.
namespace orvanta::detail
{
inline constexpr std::array<std::atomic<int> PluginParameters::*, 8> pitchMirrors {
    &PluginParameters::pit1, &PluginParameters::pit2, &PluginParameters::pit3, &PluginParameters::pit4,
    &PluginParameters::pit5, &PluginParameters::pit6, &PluginParameters::pit7, &PluginParameters::pit8,
};
inline constexpr std::array<std::atomic<float> PluginParameters::*, 8> volumeMirrors {
    &PluginParameters::vol1, &PluginParameters::vol2, &PluginParameters::vol3, &PluginParameters::vol4,
    &PluginParameters::vol5, &PluginParameters::vol6, &PluginParameters::vol7, &PluginParameters::vol8,
};
inline constexpr std::array<std::atomic<bool> PluginParameters::*, 4> effectSwitchMirrors {
    &PluginParameters::eff3,
    &PluginParameters::eff4,
    &PluginParameters::eff5,
    &PluginParameters::eff6,
};
} // namespace orvanta::detail

inline std::atomic<int>& PluginParameters::pitchMirror (size_t trackIndex) noexcept
{
    return this->*orvanta::detail::pitchMirrors[trackIndex];
}

inline std::atomic<float>& PluginParameters::volumeMirror (size_t trackIndex) noexcept
{
    return this->*orvanta::detail::volumeMirrors[trackIndex];
}

inline std::atomic<bool>& PluginParameters::effectSwitchMirror (size_t effectIndex) noexcept
{
    return this->*orvanta::detail::effectSwitchMirrors[effectIndex];
}
