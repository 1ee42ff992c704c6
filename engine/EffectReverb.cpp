// After juce::Reverb (JUCE, ISC licence: Copyright (c) 2022 - Raw Material Software Limited;
// permission to use, copy, modify and distribute for any purpose with or without fee is granted,
// provided the copyright notice and this permission notice appear in all copies).

#include "EffectReverb.h"

namespace
{
// FreeVerb's tunings at 44100 Hz, and the right channel's spread.
constexpr short combTunings[] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
// Both tuning tables are lengths in samples at 44100 Hz; setSampleRate scales them to the running
// rate, and each right-channel line adds stereoSpread before scaling, so the first comb is 1116
// samples on the left and 1139 on the right.
constexpr short allPassTunings[] { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;

// freezeMode is a float, and any value of 0.5 or above counts as frozen.
bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }
} // namespace

EffectReverb::EffectReverb()
{
    // Setting the targets first matters: the smoother resets in setSampleRate then start at these
    // values instead of gliding up from zero.
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void EffectReverb::setParameters (const Parameters& newParameters) noexcept
{
    constexpr float wetScaleFactor = 3.0f;
    constexpr float dryScaleFactor = 2.0f;

    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    // Width shares the wet gain between a channel's own tail and the other channel's tail. At
    // width 1, wet2 is 0; at width 0, both get half of the scaled wet level.
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    // The input gain changes at once, without smoothing. At 0 no new input enters the combs.
    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void EffectReverb::updateDamping() noexcept
{
    constexpr float roomScaleFactor = 0.28f;
    constexpr float roomOffset = 0.7f;
    constexpr float dampScaleFactor = 0.4f;

    const auto frozen = isFrozen (parameters.freezeMode);
    // Frozen means no damping and a feedback of 1, so the comb loops keep their content without
    // decay. Otherwise roomSize 0.8 gives a feedback of 0.8 * 0.28 + 0.7 = 0.924.
    damping.setTargetValue (frozen ? 0.0f : parameters.damping * dampScaleFactor);
    feedback.setTargetValue (frozen ? 1.0f : parameters.roomSize * roomScaleFactor + roomOffset);
}

void EffectReverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0);
    // The rate is truncated to an integer, and line lengths use integer division: at 48000 Hz the
    // first left comb is 48000 * 1116 / 44100 = 1214 samples.
    const auto rate = static_cast<int> (sampleRate);

    for (int i = 0; i < numCombs; ++i)
    {
        combs[0][static_cast<size_t> (i)].setSize ((rate * combTunings[i]) / 44100);
        combs[1][static_cast<size_t> (i)].setSize ((rate * (combTunings[i] + stereoSpread)) / 44100);
    }

    for (int i = 0; i < numAllPasses; ++i)
    {
        allPasses[0][static_cast<size_t> (i)].setSize ((rate * allPassTunings[i]) / 44100);
        allPasses[1][static_cast<size_t> (i)].setSize ((rate * (allPassTunings[i] + stereoSpread)) / 44100);
    }

    constexpr double smoothSeconds = 0.01;
    // Each smoother jumps to its current target. From the next setTargetValue on, it glides over
    // 10 ms worth of samples at this rate.
    damping.reset (sampleRate, smoothSeconds);
    feedback.reset (sampleRate, smoothSeconds);
    dryGain.reset (sampleRate, smoothSeconds);
    wetGain1.reset (sampleRate, smoothSeconds);
    wetGain2.reset (sampleRate, smoothSeconds);
}

void EffectReverb::reset() noexcept
{
    for (auto& channel : combs)
        for (auto& line : channel)
            line.clear();

    for (auto& channel : allPasses)
        for (auto& line : channel)
            line.clear();
}

void EffectReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Both channels are summed into a single input for all the combs.
        const float input = (left[i] + right[i]) * gain;
        float outL = 0.0f, outR = 0.0f;

        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        // The combs in parallel, then the all-passes in series.
        for (size_t j = 0; j < numCombs; ++j)
        {
            outL += comb (combs[0][j], input, damp, feedbackLevel);
            outR += comb (combs[1][j], input, damp, feedbackLevel);
        }

        for (size_t j = 0; j < numAllPasses; ++j)
        {
            outL = allPass (allPasses[0][j], outL);
            outR = allPass (allPasses[1][j], outR);
        }

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

float EffectReverb::comb (DelayLine& line, float input, float damp, float feedbackLevel) noexcept
{
    auto& slot = line.buffer[static_cast<size_t> (line.index)];
    const float output = slot;
    // This is a one-pole low-pass in the feedback path. A damp of 0 passes the output unchanged,
    // and larger values keep more of the previous value.
    line.last = (output * (1.0f - damp)) + (line.last * damp);
    slot = input + (line.last * feedbackLevel);

    if (++line.index == static_cast<int> (line.buffer.size()))
        line.index = 0;

    return output;
}

float EffectReverb::allPass (DelayLine& line, float input) noexcept
{
    auto& slot = line.buffer[static_cast<size_t> (line.index)];
    const float bufferedValue = slot;
    // The line stores the input plus half the delayed value, and the output is the delayed value
    // minus the input.
    slot = input + (bufferedValue * 0.5f);

    if (++line.index == static_cast<int> (line.buffer.size()))
        line.index = 0;

    return bufferedValue - input;
}

void EffectReverb::DelayLine::setSize (int size)
{
    // The buffer is reallocated only when the length changes. The index is reset with it so that
    // it stays inside the new buffer.
    if (size != static_cast<int> (buffer.size()))
    {
        index = 0;
        // There is at least one slot, so comb and allPass always have a valid index to read.
        buffer.assign (static_cast<size_t> (std::max (size, 1)), 0.0f);
    }

    clear();
}

void EffectReverb::DelayLine::clear() noexcept
{
    // The damping filter's memory is cleared too; otherwise it would feed a leftover value back
    // into a cleared comb.
    last = 0.0f;
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}
