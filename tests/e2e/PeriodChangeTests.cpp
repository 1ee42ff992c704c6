// A JACK server whose period changes while it runs (jack_bufsize; the dummy driver follows it)
// hands the program blocks of the new length at once: JUCE 7's JACK back-end registers no
// buffer-size callback, so no new prepare comes first. The real program, playing the pads of the
// effect tracks, goes on playing at the same level through a longer and a shorter period.

#include "ShellSession.h"

#include <gtest/gtest.h>

using orvanta::e2e::ShellSession;

namespace
{
constexpr int recordSeconds = 9;

/** Loudest sample of a stretch of the recording, in seconds. */
float peakBetween (const juce::AudioBuffer<float>& recording, double from, double to)
{
    const auto start = static_cast<int> (from * 44100.0);
    const auto end = std::min (recording.getNumSamples(), static_cast<int> (to * 44100.0));
    return end > start ? recording.getMagnitude (start, end - start) : 0.0f;
}
} // namespace

TEST (PeriodChange, TheProgramPlaysOnThroughLongerAndShorterPeriods)
{
    ShellSession session;
    session.startProgram();

    // The pads of tracks 2 to 5, clicked one after another until `untilSecond` of the recording:
    // a period changes while their voices sound.
    bool longerPeriodTaken = false, shorterPeriodTaken = false;
    const auto recording =
        session.recordWhile (session.jackServerName(), recordSeconds,
                             [&]
                             {
                                 const auto start = juce::Time::getMillisecondCounterHiRes();
                                 int track = 1;
                                 const auto playUntil = [&] (double untilSecond)
                                 {
                                     while (juce::Time::getMillisecondCounterHiRes() - start < untilSecond * 1000.0)
                                         session.clickPad (track = track % 4 + 2);
                                 };
                                 session.showPads();
                                 playUntil (2.0);
                                 longerPeriodTaken = session.setJackPeriod (2048) == 2048;
                                 playUntil (4.5);
                                 shorterPeriodTaken = session.setJackPeriod (128) == 128;
                                 playUntil (recordSeconds - 0.5);
                             });

    if (! longerPeriodTaken && ! shorterPeriodTaken)
        GTEST_SKIP() << "this JACK server keeps its period";

    ASSERT_TRUE (session.jackServerAnswers (session.jackServerName()));
    // The recording starts a moment before the first click; the last seconds follow both changes
    // and sound as loud as the first ones, before any change.
    const auto before = peakBetween (recording, 0.5, 2.0);
    const auto after = peakBetween (recording, recordSeconds - 3.0, recordSeconds - 1.0);
    ASSERT_GT (before, 0.001f) << "the pads sound";
    EXPECT_GT (after, 0.5f * before) << "the pads still sound after the period changed";
    EXPECT_LT (after, 2.0f * before);
    EXPECT_TRUE (session.quitWithCloseButton()) << session.programOutput();
}
