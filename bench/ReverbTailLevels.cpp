// How low JUCE's reverb, set up as the effect tracks set it up, lets its tail fall, and how far a
// decaying tail's later peaks rise above the loudest value of the tenth of a second before them:
// the two figures the reverb's rest level (ReverbRest::tailLevel) is chosen from.
//
// For each sample rate, a number of inputs (sine bursts, noise bursts, impulses, decaying noise,
// decaying low sines, scattered hits; random lengths and levels from -40 to 0 dBFS) each go
// through a fresh juce::Reverb followed by 40 s of silence, with denormals flushed as in the audio
// callback. The tail is the output divided by the wet gain (with silent input and width 1 the
// output is exactly the comb and all-pass tail times that gain). Reported:
//   - the circling tail: the loudest tail sample over the last 10 s, in tail terms and in output
//     terms at the default amount 0.15 and at the highest, 0.3;
//   - the later peaks: for each moment, the loudest tail sample from then on over the loudest of
//     the 0.1 s before, largest per 3 dB band of the latter;
//   - the rest rule applied: from the first moment the tail has stayed below tailLevel for 0.1 s,
//     the loudest tail sample that follows (what a rest there would take away).
//
// Usage: orvanta_reverb_tail [inputs per rate, default 48]

#include "EffectResting.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double silenceSeconds = 40.0;
constexpr double circlingFromSeconds = 30.0;
constexpr double windowSeconds = 0.1;
constexpr float measuringWet = 0.3f;

struct Stereo
{
    std::vector<float> left, right;

    void add (float l, float r)
    {
        left.push_back (l);
        right.push_back (r);
    }
};

/** One test input of kind `kind` (0 to 5) at a random length and level. */
Stereo makeInput (std::mt19937& random, double rate, int kind)
{
    std::uniform_real_distribution<float> uniform (0.0f, 1.0f);
    std::normal_distribution<float> normal (0.0f, 1.0f);
    const auto level = std::pow (10.0f, -2.0f * uniform (random));
    const auto randomLength = [&] (double shortest, double longest)
    { return static_cast<int> (rate * (shortest + (longest - shortest) * uniform (random))); };
    const auto phase = [&] (double hz, int i)
    { return std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate); };

    Stereo input;
    switch (kind)
    {
        case 0: // two sines, 1 ms to 1 s
        {
            const auto length = 1 + static_cast<int> (rate * std::pow (10.0f, -3.0f + 3.0f * uniform (random)));
            const auto f1 = 40.0 * std::pow (400.0, uniform (random)), f2 = 40.0 * std::pow (400.0, uniform (random));
            for (int i = 0; i < length; ++i)
            {
                const auto x = level * 0.5f * static_cast<float> (phase (f1, i) + phase (f2, i));
                input.add (x, x);
            }
            break;
        }
        case 1: // noise, 1 ms to 1 s
        {
            const auto length = 1 + static_cast<int> (rate * std::pow (10.0f, -3.0f + 3.0f * uniform (random)));
            for (int i = 0; i < length; ++i)
                input.add (0.3f * level * normal (random), 0.3f * level * normal (random));
            break;
        }
        case 2: // one sample, on one channel or both
            input.add (level, uniform (random) < 0.5f ? 0.0f : level);
            break;
        case 3: // decaying noise, like a snare
        {
            const auto length = randomLength (0.05, 0.55);
            for (int i = 0; i < length; ++i)
            {
                const auto envelope =
                    level * 0.5f * std::exp (-5.0f * static_cast<float> (i) / static_cast<float> (length));
                input.add (envelope * normal (random), envelope * normal (random));
            }
            break;
        }
        case 4: // decaying low sine, like a kick
        {
            const auto length = randomLength (0.1, 0.6);
            const auto hz = 40.0 + 100.0 * uniform (random);
            for (int i = 0; i < length; ++i)
            {
                const auto x = level * std::exp (-4.0f * static_cast<float> (i) / static_cast<float> (length)) *
                               static_cast<float> (phase (hz, i));
                input.add (x, x);
            }
            break;
        }
        default: // four short decaying noise hits scattered over half a second
        {
            const auto length = static_cast<int> (rate * 0.5);
            input.left.assign (static_cast<size_t> (length), 0.0f);
            input.right.assign (static_cast<size_t> (length), 0.0f);
            for (int hit = 0; hit < 4; ++hit)
            {
                const auto at = static_cast<size_t> (uniform (random) * static_cast<float> (length - 2000));
                for (size_t i = 0; i < 2000; ++i)
                {
                    const auto envelope = level * 0.5f * std::exp (-static_cast<float> (i) / 300.0f);
                    input.left[at + i] += envelope * normal (random);
                    input.right[at + i] += envelope * normal (random);
                }
            }
            break;
        }
    }
    return input;
}

/** The tail (louder channel over the wet gain) over `silenceSeconds` after the input. */
std::vector<float> tailAfter (Stereo input, double rate)
{
    const juce::ScopedNoDenormals flushDenormals;
    juce::Reverb reverb;
    reverb.setSampleRate (rate);
    juce::Reverb::Parameters parameters;
    parameters.dryLevel = 0.7f;
    parameters.roomSize = 0.8f;
    parameters.damping = 1.0f;
    parameters.wetLevel = measuringWet;
    reverb.setParameters (parameters);
    const auto wetGain = 0.5f * (measuringWet * 3.0f) * 2.0f;

    // A second of silence first, so that the gains have finished gliding.
    std::vector<float> left (blockSize), right (blockSize);
    for (int i = 0; i < static_cast<int> (rate) / blockSize + 1; ++i)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        reverb.processStereo (left.data(), right.data(), blockSize);
    }

    reverb.processStereo (input.left.data(), input.right.data(), static_cast<int> (input.left.size()));

    std::vector<float> tail (static_cast<size_t> (silenceSeconds * rate));
    for (size_t start = 0; start < tail.size(); start += blockSize)
    {
        const auto n = std::min (static_cast<size_t> (blockSize), tail.size() - start);
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        reverb.processStereo (left.data(), right.data(), static_cast<int> (n));
        for (size_t i = 0; i < n; ++i)
            tail[start + i] = std::max (std::abs (left[i]), std::abs (right[i])) / wetGain;
    }
    return tail;
}

/** The loudest of each trailing window of `window` samples: entry i covers samples [i - window, i). */
std::vector<float> windowMaxima (const std::vector<float>& tail, size_t window)
{
    std::vector<float> maxima (tail.size() + 1, 0.0f);
    std::deque<size_t> candidates;
    for (size_t i = 0; i < tail.size(); ++i)
    {
        while (! candidates.empty() && tail[candidates.back()] <= tail[i])
            candidates.pop_back();
        candidates.push_back (i);
        if (candidates.front() + window <= i)
            candidates.pop_front();
        maxima[i + 1] = i + 1 >= window ? tail[candidates.front()] : -1.0f;
    }
    return maxima;
}

double decibels (double x) { return 20.0 * std::log10 (x); }

void measureRate (double rate, int inputs)
{
    std::mt19937 random (12345);
    const auto window = static_cast<size_t> (std::ceil (windowSeconds * std::max (rate, 44100.0)));
    constexpr auto tailLevel = ReverbRest::tailLevel;

    std::vector<float> circling;
    std::map<int, float> laterPeakByBand; // band (dB, lower edge) -> largest ratio
    float worstLoss = 0.0f;
    double latestRest = 0.0;
    int restedInputs = 0;

    for (int v = 0; v < inputs; ++v)
    {
        const auto tail = tailAfter (makeInput (random, rate, v % 6), rate);
        const auto n = tail.size();

        circling.push_back (
            *std::max_element (tail.begin() + static_cast<long> (circlingFromSeconds * rate), tail.end()));

        std::vector<float> laterPeak (n + 1, 0.0f); // loudest from sample i on
        for (size_t i = n; i-- > 0;)
            laterPeak[i] = std::max (laterPeak[i + 1], tail[i]);

        const auto maxima = windowMaxima (tail, window);
        bool rested = false;
        for (size_t i = window; i < n; ++i)
        {
            const auto before = maxima[i];
            if (before <= 0.0f)
                continue;

            const auto band = static_cast<int> (std::floor (decibels (before) / 3.0)) * 3;
            auto& ratio = laterPeakByBand[band];
            ratio = std::max (ratio, laterPeak[i] / before);

            if (! rested && before < tailLevel)
            {
                rested = true;
                ++restedInputs;
                worstLoss = std::max (worstLoss, laterPeak[i]);
                latestRest = std::max (latestRest, static_cast<double> (i) / rate);
            }
        }
    }

    std::sort (circling.begin(), circling.end());
    const auto highest = circling.back();
    std::printf ("%.0f Hz, %d inputs\n", rate, inputs);
    std::printf ("  circling tail: highest %.3g (%.1f dB), median %.3g, lowest %.3g\n", static_cast<double> (highest),
                 decibels (highest), static_cast<double> (circling[circling.size() / 2]),
                 static_cast<double> (circling.front()));
    std::printf ("  as output: %.3g (%.1f dBFS) at amount 0.15, %.3g (%.1f dBFS) at 0.3\n", highest * 0.45,
                 decibels (highest * 0.45), highest * 0.9, decibels (highest * 0.9));
    std::printf ("  later peak over the loudest of the last %.1f s, by that loudest value:\n", windowSeconds);
    for (const auto& [band, ratio] : laterPeakByBand)
        if (band >= -114 && band <= -39)
            std::printf ("    %4d to %4d dB: %.2f (%+.1f dB)\n", band, band + 3, static_cast<double> (ratio),
                         decibels (ratio));
    std::printf ("  rest at tail level %.3g (%.1f dB): %d of %d inputs rested, the last %.2f s after its end; the "
                 "loudest tail after a rest %.3g (%.2f x the level), as output at 0.3 %.3g (%.1f dBFS)\n\n",
                 static_cast<double> (tailLevel), decibels (tailLevel), restedInputs, inputs, latestRest,
                 static_cast<double> (worstLoss), static_cast<double> (worstLoss / tailLevel), worstLoss * 0.9,
                 decibels (worstLoss * 0.9));
}
} // namespace

int main (int argc, char** argv)
{
    const auto inputs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 48;
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 22050.0 })
        measureRate (rate, inputs);
    return 0;
}
