// A faulty host may set a parameter to NaN or to an infinity. A NaN leaves the parameter at its
// default; an infinite normalised value is limited to the range's end of its sign. Either way the
// parameter, its mirror, the tree and the audio stay finite.

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace orvanta::test;

namespace
{
enum class Expect
{
    start,
    end,
    defaultValue
};

struct HostValue
{
    const char* name;
    float normalised;
    Expect expect;
};

const HostValue hostValues[] {
    { "NaN", std::numeric_limits<float>::quiet_NaN(), Expect::defaultValue },
    { "NegativeNaN", -std::numeric_limits<float>::quiet_NaN(), Expect::defaultValue },
    { "PlusInfinity", std::numeric_limits<float>::infinity(), Expect::end },
    { "MinusInfinity", -std::numeric_limits<float>::infinity(), Expect::start },
};

float expectedValue (juce::RangedAudioParameter& p, Expect expect)
{
    const auto& range = p.getNormalisableRange();
    return expect == Expect::start ? range.start
           : expect == Expect::end ? range.end
                                   : p.convertFrom0to1 (p.getDefaultValue());
}

std::string hostValueName (const ::testing::TestParamInfo<HostValue>& value) { return value.param.name; }

class NonFiniteHostValue : public ::testing::TestWithParam<HostValue>
{
};
} // namespace

// Every parameter kind: float (level, cutoffs, reverb, volumes), stepped int (pitches, "pitch3"
// not discrete) and switch.
TEST_P (NonFiniteHostValue, LeavesEveryParameterAndMirrorFinite)
{
    const auto& host = GetParam();
    ScopedTemporaryHome home;
    MultiOutSynth synth;

    // Away from the defaults first (switches on), so that a NaN visibly goes back to the default.
    for (auto* p : synth.getParameters())
        p->setValueNotifyingHost (0.7f);

    for (auto* base : synth.getParameters())
    {
        auto& p = dynamic_cast<juce::RangedAudioParameter&> (*base);
        SCOPED_TRACE (p.paramID);
        p.setValueNotifyingHost (host.normalised);

        const auto expected = expectedValue (p, host.expect);
        EXPECT_TRUE (std::isfinite (p.getValue()));
        EXPECT_FLOAT_EQ (valueOf (synth, p.paramID), expected);
        EXPECT_FLOAT_EQ (synth.treeState.getRawParameterValue (p.paramID)->load(), expected);
        EXPECT_FLOAT_EQ (mirrorOf (synth.pluginParameters, p.paramID), expected);
        EXPECT_TRUE (std::isfinite (p.convertFrom0to1 (p.getValue())));
    }

    // The tree (and so the next saved state) holds the same finite values.
    const auto state = synth.treeState.copyState();
    for (const auto& child : state)
    {
        const auto value = static_cast<double> (child.getProperty ("value"));
        EXPECT_TRUE (std::isfinite (value)) << child.getProperty ("id").toString();
    }
}

// With the effect stages on and every track sounding, the block after the faulty values is
// finite, and the engine keeps playing: later blocks sound.
TEST_P (NonFiniteHostValue, KeepsTheOutputFinite)
{
    const auto& host = GetParam();
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    OfflineRenderer renderer (synth, 44100.0, 64);

    for (auto* p : synth.getParameters())
        p->setValueNotifyingHost (host.normalised);

    // Whatever the switches became, the effect stages run; master level and track volumes keep
    // what the faulty values made of them, unless that silences the output.
    switchAllEffectsOn (synth);
    if (valueOf (synth, "level") == 0.0f)
        setParameter (synth, "level", 1.0f);
    for (int track = 1; track <= 8; ++track)
        if (valueOf (synth, "vol" + juce::String (track)) == 0.0f)
            setParameter (synth, "vol" + juce::String (track), 0.8f);

    std::vector<TimedMessage> notes;
    for (const auto& note : synth.trackNote)
        notes.push_back (noteOnAt (0, note.load(), 100));

    const auto audio = renderer.render (4410, notes);
    EXPECT_TRUE (allFinite (audio));
    EXPECT_GT (energy (audio, 0, audio.getNumSamples()), 0.0);
}

INSTANTIATE_TEST_SUITE_P (HostValues, NonFiniteHostValue, ::testing::ValuesIn (hostValues), hostValueName);
