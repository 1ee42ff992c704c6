#pragma once

// Driving the processor's parameters the way a control or a host does; shared by the tests and
// the benchmarks.

#include "MultiOutSynth.h"

#include <stdexcept>

namespace orvanta::test
{
/** Sets a parameter through its host-facing value, so its listener updates the mirror exactly as
    a control or the host would. */
inline void setParameter (MultiOutSynth& synth, const juce::String& id, float value)
{
    auto* p = synth.treeState.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** The four effect-track switches and the high-pass, low-pass and reverb stages on. */
inline void switchAllEffectsOn (MultiOutSynth& synth)
{
    for (const auto* id : { "ef3", "ef4", "ef5", "ef6", "hpf", "lpf", "rev" })
        setParameter (synth, id, 1.0f);
}
} // namespace orvanta::test
