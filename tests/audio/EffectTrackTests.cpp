// Tracks 2 to 5 pass the high-pass, low-pass and reverb stages when their own switch and the
// stage's global switch are on; tracks 1, 6, 7 and 8 never do.

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

using namespace orvanta::test;

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

// Indexed by zero-based track: entries 1 to 4 (tracks 2 to 5) name each track's own effect switch,
// and the null entries stand for tracks 1, 6, 7 and 8, which have none, so only indices 1 to 4 may
// be used as a switch id.
const char* const effectSwitchOfTrack[] { nullptr, "ef3", "ef4", "ef5", "ef6", nullptr, nullptr, nullptr };
// Every track switch and every stage's global switch on; DirectTrack expects even this to leave
// tracks 1, 6, 7 and 8 unchanged.
const Settings allSwitchesOn { { "ef3", 1.0f }, { "ef4", 1.0f }, { "ef5", 1.0f }, { "ef6", 1.0f },
                               { "hpf", 1.0f }, { "lpf", 1.0f }, { "rev", 1.0f } };

// One second at 44.1 kHz, used both as the tone's length and as the render length, so the note
// fills the whole rendering.
constexpr int toneFrames = 44100;

/** A low (100 Hz) and a high (8000 Hz) tone, one second long. */
const juce::MemoryBlock& twoTones()
{
    // A function-local static, built on the first call and then shared by every test.
    static const auto wav = makeWav (sines ({ 100.0, 8000.0 }, 0.3f, toneFrames));
    return wav;
}

/** Plays `wav` on one track of a fresh processor with the given parameter settings. */
juce::AudioBuffer<float> playOnTrack (int trackIndex, const Settings& settings, const juce::MemoryBlock& wav,
                                      int numSamples, double deviceRate = 44100.0)
{
    // Each call builds its own temporary home and processor, so no setting or filter and reverb
    // state carries from one rendering to the next; that is what makes two renderings comparable
    // with `identical`.
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    for (const auto& [id, value] : settings)
        setParameter (synth, id, value);
    installSample (synth, trackIndex, wav);

    // Rendered in 512-sample blocks at the device rate, with the track's note starting at sample 0
    // at velocity 127.
    OfflineRenderer renderer (synth, deviceRate, 512);
    return renderer.render (numSamples,
                            { noteOnAt (0, synth.trackNote[static_cast<size_t> (trackIndex)].load(), 127) });
}

/** Amplitude of a tone in the steady middle of a one-second note. */
double amplitudeOf (const juce::AudioBuffer<float>& audio, double frequency, double rate = 44100.0)
{
    // Channel 0 only, skipping the first 5000 samples and measuring 30000: at 44.1 kHz that is
    // about 0.11 s to 0.79 s, inside the note at either rate used here.
    return toneAmplitude (audio.getReadPointer (0, 5000), 30000, frequency, rate);
}
} // namespace

//==================================================================================================
class EffectTrack : public ::testing::TestWithParam<int>
{
};

TEST_P (EffectTrack, PassesTheStagesOnlyWithItsOwnSwitchAndTheStagesGlobalSwitch)
{
    // A zero-based track index from 1 to 4, so `ownSwitch` is never null here.
    const auto t = GetParam();
    const auto* ownSwitch = effectSwitchOfTrack[t];
    const auto reference = playOnTrack (t, {}, twoTones(), toneFrames);

    // Its own switch alone: no stage runs, the mix is exactly as with the switch off.
    EXPECT_TRUE (identical (playOnTrack (t, { { ownSwitch, 1.0f } }, twoTones(), toneFrames), reference));

    // Every stage and every other track's switch on, its own off: untouched.
    Settings othersOn { { "hpf", 1.0f }, { "lpf", 1.0f }, { "rev", 1.0f } };
    // Compared by string value, since `ownSwitch` and these literals need not share an address.
    for (const auto* id : { "ef3", "ef4", "ef5", "ef6" })
        if (juce::String (id) != ownSwitch)
            othersOn.emplace_back (id, 1.0f);
    EXPECT_TRUE (identical (playOnTrack (t, othersOn, twoTones(), toneFrames), reference));

    // Its own switch with one stage: filtered.
    EXPECT_FALSE (
        identical (playOnTrack (t, { { ownSwitch, 1.0f }, { "hpf", 1.0f } }, twoTones(), toneFrames), reference));
}

TEST_P (EffectTrack, HighPassCutsBelowAndLowPassAboveTheirCutoffs)
{
    const auto t = GetParam();
    const auto* ownSwitch = effectSwitchOfTrack[t];
    const auto dry = playOnTrack (t, {}, twoTones(), toneFrames);
    const auto highPassed =
        playOnTrack (t, { { ownSwitch, 1.0f }, { "hpf", 1.0f }, { "high", 1000.0f } }, twoTones(), toneFrames);
    const auto lowPassed =
        playOnTrack (t, { { ownSwitch, 1.0f }, { "lpf", 1.0f }, { "notch", 1000.0f } }, twoTones(), toneFrames);

    // The dry amplitudes are the denominators below; the assertions stop the test before dividing
    // by a tone that did not play.
    const auto low = amplitudeOf (dry, 100.0), high = amplitudeOf (dry, 8000.0);
    ASSERT_GT (low, 0.1);
    ASSERT_GT (high, 0.1);

    // Under 0.05 is about -26 dB (20 × log10 0.05 ≈ -26.0); the tone on the passing side must stay
    // within 10% of its dry level.
    EXPECT_LT (amplitudeOf (highPassed, 100.0) / low, 0.05);
    EXPECT_NEAR (amplitudeOf (highPassed, 8000.0) / high, 1.0, 0.1);
    EXPECT_LT (amplitudeOf (lowPassed, 8000.0) / high, 0.05);
    EXPECT_NEAR (amplitudeOf (lowPassed, 100.0) / low, 1.0, 0.1);
}

// Range (1, 5) yields 1 to 4, the end being excluded: tracks 2 to 5.
INSTANTIATE_TEST_SUITE_P (Tracks2To5, EffectTrack, ::testing::Range (1, 5));

//==================================================================================================
class DirectTrack : public ::testing::TestWithParam<int>
{
};

TEST_P (DirectTrack, NeverPassesTheStages)
{
    const auto t = GetParam();
    const auto reference = playOnTrack (t, {}, twoTones(), toneFrames);
    EXPECT_TRUE (identical (playOnTrack (t, allSwitchesOn, twoTones(), toneFrames), reference));
}

// Zero-based 0, 5, 6 and 7 are tracks 1, 6, 7 and 8.
INSTANTIATE_TEST_SUITE_P (Tracks1678, DirectTrack, ::testing::Values (0, 5, 6, 7));

//==================================================================================================
struct QCase
{
    int track;
    double deviceRate;
    double q;
};

class FilterQ : public ::testing::TestWithParam<QCase>
{
};

// At its cutoff a high-pass stage passes a tone with gain Q. The coefficients are always made for
// 44100 Hz, so at another device rate the cutoff moves by the ratio of the rates.
TEST_P (FilterQ, IsOneExceptOnTrackFourAndTheCutoffAssumes44100)
{
    const auto [t, rate, q] = GetParam();
    // The tone sits where a 1000 Hz cutoff lands at the device rate: at 48000 Hz, 1000 × 48000 /
    // 44100 ≈ 1088.4 Hz; the length scales the same way, to 48000 samples, one second.
    const auto toneAtCutoff = 1000.0 * rate / 44100.0;
    const auto wav = makeWav (sines ({ toneAtCutoff }, 0.5f, toneFrames));
    const auto numSamples = static_cast<int> (toneFrames * rate / 44100.0);

    const auto dry = playOnTrack (t, {}, wav, numSamples, rate);
    const auto filtered = playOnTrack (t, { { effectSwitchOfTrack[t], 1.0f }, { "hpf", 1.0f }, { "high", 1000.0f } },
                                       wav, numSamples, rate);

    // Index 3 is track 4, expected at √0.5 ≈ 0.707; the other tracks at 1, each within 0.01.
    EXPECT_NEAR (amplitudeOf (filtered, toneAtCutoff, rate) / amplitudeOf (dry, toneAtCutoff, rate), q, 0.01);
}

INSTANTIATE_TEST_SUITE_P (Tracks2To5, FilterQ,
                          ::testing::Values (QCase { 1, 44100.0, 1.0 }, QCase { 2, 44100.0, 1.0 },
                                             QCase { 3, 44100.0, std::sqrt (0.5) }, QCase { 4, 44100.0, 1.0 },
                                             QCase { 1, 48000.0, 1.0 }, QCase { 3, 48000.0, std::sqrt (0.5) }),
                          [] (const auto& testInfo)
                          {
                              // Adds 1 to give one-based names, e.g. index 3 at 48000 Hz becomes
                              // "track4_at_48000".
                              return "track" + std::to_string (testInfo.param.track + 1) + "_at_" +
                                     std::to_string (static_cast<int> (testInfo.param.deviceRate));
                          });

//==================================================================================================
struct ReverbCase
{
    const char* name;
    int track;
    Settings settings;
    // Whether sound is expected after the dry note ends; if not, the energy there must be exactly
    // zero.
    bool tail;
};

class ReverbTail : public ::testing::TestWithParam<ReverbCase>
{
};

TEST_P (ReverbTail, FollowsTheNoteOnlyWhereTheReverbRuns)
{
    const auto& c = GetParam();
    // A 4410-sample (0.1 s) burst; the bounds on the dry sounding length keep the tail window
    // clearly past the note.
    const auto burst = makeWav (sines ({ 440.0, 3000.0 }, 0.3f, 4410));
    const auto dry = playOnTrack (c.track, {}, burst, 30000);
    const auto end = soundingLength (dry);
    ASSERT_GT (end, 4000);
    ASSERT_LT (end, 4500);

    const auto played = playOnTrack (c.track, c.settings, burst, 30000);
    // The window starts 100 samples past the dry end and ends by sample 24600 at most, inside the
    // 30000 rendered; a tail must carry over 1% of the dry note's energy.
    const auto tail = energy (played, end + 100, 20000);

    if (c.tail)
        EXPECT_GT (tail, 0.01 * energy (dry, 0, end));
    else
        EXPECT_EQ (tail, 0.0);
}

// The "switch off" case turns on track 3's switch while playing track 2, so the reverb stage is on
// but track 2's own switch is not.
INSTANTIATE_TEST_SUITE_P (
    Cases, ReverbTail,
    ::testing::Values (
        ReverbCase { "track2_switch_and_reverb_on", 1, { { "ef3", 1.0f }, { "rev", 1.0f }, { "reverb", 0.3f } }, true },
        ReverbCase { "track5_switch_and_reverb_on", 4, { { "ef6", 1.0f }, { "rev", 1.0f }, { "reverb", 0.3f } }, true },
        ReverbCase {
            "track2_reverb_on_switch_off", 1, { { "ef4", 1.0f }, { "rev", 1.0f }, { "reverb", 0.3f } }, false },
        ReverbCase { "track3_switch_on_reverb_off", 2, { { "ef4", 1.0f }, { "reverb", 0.3f } }, false },
        ReverbCase { "track1_everything_on",
                     0,
                     { { "ef3", 1.0f }, { "ef4", 1.0f }, { "ef5", 1.0f }, { "ef6", 1.0f }, { "rev", 1.0f } },
                     false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
