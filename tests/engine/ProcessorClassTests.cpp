// The processor's identity, bus rules and program queries.

#include "TestSupport.h"

#include <gtest/gtest.h>

using orvanta::test::ScopedTemporaryHome;

namespace
{
using ProcessorClass = orvanta::test::FreshProcessor;

// Builds a layout from two lists of channel sets, adding buses in the order given so each case's
// bus positions match its list; an empty list leaves that side with no buses at all.
juce::AudioProcessor::BusesLayout layoutOf (std::initializer_list<juce::AudioChannelSet> inputs,
                                            std::initializer_list<juce::AudioChannelSet> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    for (const auto& set : inputs)
        layout.inputBuses.add (set);
    for (const auto& set : outputs)
        layout.outputBuses.add (set);
    return layout;
}
} // namespace

// The fixture's synth reports fixed properties: it neither takes nor gives MIDI, is not a MIDI
// effect, has no MPE support, has an editor and reports a tail of zero seconds.
TEST_F (ProcessorClass, ReportsItsNameAndMidiProperties)
{
    EXPECT_EQ (synth.getName(), "Multi Out Synth PlugIn");
    EXPECT_FALSE (synth.acceptsMidi());
    EXPECT_FALSE (synth.producesMidi());
    EXPECT_FALSE (synth.isMidiEffect());
    EXPECT_FALSE (synth.supportsMPE());
    EXPECT_TRUE (synth.hasEditor());
    EXPECT_EQ (synth.getTailLengthSeconds(), 0.0);
}

// The ASSERT on the output count ends the test before getBus (false, 0) could be read on a
// processor with no output bus.
TEST_F (ProcessorClass, HasOneStereoOutputBusAndNoInput)
{
    ASSERT_EQ (synth.getBusCount (false), 1);
    EXPECT_EQ (synth.getBusCount (true), 0);
    EXPECT_EQ (synth.getBus (false, 0)->getName(), "Output #1");
    EXPECT_EQ (synth.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (synth.getBus (false, 0)->isEnabledByDefault());
}

// Input buses can never be added or removed, while output buses run from 1 to 16, and the
// processor refuses any step beyond either end.
TEST_F (ProcessorClass, AddsOutputBusesUpToSixteenAndRemovesDownToOne)
{
    EXPECT_FALSE (synth.canAddBus (true));
    EXPECT_FALSE (synth.canRemoveBus (true));
    EXPECT_FALSE (synth.canRemoveBus (false)) << "the last output bus stays";

    // Each pass starts with `count` output buses and ends with one more, so fifteen passes reach
    // 16, and removal becomes possible as soon as there are two.
    for (int count = 1; count < 16; ++count)
    {
        ASSERT_TRUE (synth.canAddBus (false)) << "with " << count << " buses";
        ASSERT_TRUE (synth.addBus (false));
        EXPECT_TRUE (synth.canRemoveBus (false)) << "with " << count + 1 << " buses";
    }

    EXPECT_EQ (synth.getBusCount (false), 16);
    EXPECT_FALSE (synth.canAddBus (false));
    EXPECT_FALSE (synth.addBus (false));
    // A bus added at the top of the range still gets the stereo layout.
    EXPECT_EQ (synth.getBus (false, 15)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    // Fifteen removals take 16 buses back down to one.
    for (int count = 16; count > 1; --count)
        ASSERT_TRUE (synth.removeBus (false));

    EXPECT_EQ (synth.getBusCount (false), 1);
    EXPECT_FALSE (synth.removeBus (false));
    EXPECT_FALSE (synth.addBus (true));
}

// Any count from 1 to 16 of stereo outputs with no input is accepted. No buses, any input, or a
// mono, 5.1 or disabled output in any position is refused.
TEST_F (ProcessorClass, SupportsOnlyLayoutsOfStereoOutputsWithoutInputs)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto surround = juce::AudioChannelSet::create5point1();

    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool supported;
    };

    const Case cases[] {
        { "one stereo output", layoutOf ({}, { stereo }), true },
        { "three stereo outputs", layoutOf ({}, { stereo, stereo, stereo }), true },
        { "sixteen stereo outputs",
          layoutOf ({}, { stereo, stereo, stereo, stereo, stereo, stereo, stereo, stereo, stereo, stereo, stereo,
                          stereo, stereo, stereo, stereo, stereo }),
          true },
        { "no buses at all", layoutOf ({}, {}), false },
        { "a stereo input", layoutOf ({ stereo }, { stereo }), false },
        { "an input only", layoutOf ({ stereo }, {}), false },
        { "a mono output", layoutOf ({}, { mono }), false },
        { "a mono output after stereo ones", layoutOf ({}, { stereo, stereo, mono }), false },
        { "a 5.1 output", layoutOf ({}, { stereo, surround }), false },
        { "a disabled output", layoutOf ({}, { stereo, juce::AudioChannelSet::disabled() }), false },
    };

    // Each case's `what` is streamed into the failure message, so a mismatch names the layout that
    // caused it.
    for (const auto& c : cases)
        EXPECT_EQ (synth.isBusesLayoutSupported (c.layout), c.supported) << c.what;
}

// There is exactly one program, at index 0.
TEST_F (ProcessorClass, HasOneUnnamedProgramThatCannotChange)
{
    EXPECT_EQ (synth.getNumPrograms(), 1);
    EXPECT_EQ (synth.getCurrentProgram(), 0);

    // The name is empty for every index, including -1 and 1000, which lie outside the single
    // program.
    for (int index : { -1, 0, 1, 7, 1000 })
        EXPECT_TRUE (synth.getProgramName (index).isEmpty()) << index;

    // Neither switching to index 3 nor renaming program 0 has any effect.
    synth.setCurrentProgram (3);
    synth.changeProgramName (0, "My Program");
    EXPECT_EQ (synth.getCurrentProgram(), 0);
    EXPECT_TRUE (synth.getProgramName (0).isEmpty());
}

// This is not a fixture test, so it keeps its own ScopedTemporaryHome alive while both processors
// exist. Each call to createPluginFilter must return a distinct MultiOutSynth, which the caller
// owns.
TEST (PluginEntry, CreatesAFreshProcessorEachTime)
{
    ScopedTemporaryHome home;
    std::unique_ptr<juce::AudioProcessor> first (createPluginFilter());
    std::unique_ptr<juce::AudioProcessor> second (createPluginFilter());

    ASSERT_NE (dynamic_cast<MultiOutSynth*> (first.get()), nullptr);
    ASSERT_NE (dynamic_cast<MultiOutSynth*> (second.get()), nullptr);
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (first->getName(), "Multi Out Synth PlugIn");
}
