// Which quit signal does what, and when: the decision that the program's signal handler follows,
// fed with signals and times as a table instead of real signals.

#include "QuitSignalDecision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

using orvanta::app::QuitSignalDecision;
using Response = orvanta::app::QuitSignalResponse;

namespace
{
// One quit-style signal arriving at a moment of the monotonic clock, with the response the
// decision must give to it. A row's arrivals are fed in order to one decision, so each expectation
// depends on the arrivals before it.
struct Arrival
{
    int signalNumber;
    std::int64_t atMilliseconds;
    Response expected;
};

// One scenario. `ignoredAtStart` is handed to `begin` before any arrival, as the signals the
// program found ignored when it started; `name` labels failures through `SCOPED_TRACE`.
struct Row
{
    std::string name;
    std::vector<int> ignoredAtStart;
    std::vector<Arrival> arrivals;
};

// Spells out a response for the failure message; the trailing "?" covers a value outside the three
// enumerators, which the switch would otherwise fall out of.
const char* nameOf (Response r)
{
    switch (r)
    {
        case Response::saveAndQuit: return "save and quit";
        case Response::endAtOnce: return "end at once";
        case Response::nothing: return "nothing";
    }
    return "?";
}

// Short aliases keep every table row on one line.
constexpr auto save = Response::saveAndQuit;
constexpr auto end = Response::endAtOnce;
constexpr auto none = Response::nothing;
// The exact value does not matter. The row "a first request at clock time 0" shows that time 0 is
// also taken as a real first request: the second SIGTERM at 10 is still inside the burst.
constexpr std::int64_t t0 = 5'000'000; // an arbitrary moment of the monotonic clock
// Taken from the class itself, so the table follows it if it changes. A repeat at t0 + burst - 1
// gives nothing and one at t0 + burst ends the program, so the burst ends exactly `burst`
// milliseconds after the first request.
constexpr auto burst = QuitSignalDecision::burstMilliseconds;
} // namespace

TEST (QuitSignalDecision, ActsOnTheFirstQuitSignalAndEndsAtOnceOnlyOnADeliberateRepeat)
{
    // Beyond the comments inside, the rows show four rules. SIGHUP never ends the program at once,
    // even 60 seconds later. The burst is measured from the first request, not the latest repeat.
    // A time earlier than the first request counts as inside the burst. A signal ignored at start
    // gets nothing, even after another signal has started the quit.
    const Row rows[] {
        { "SIGINT alone", {}, { { SIGINT, t0, save } } },
        { "SIGTERM alone", {}, { { SIGTERM, t0, save } } },
        { "SIGHUP alone", {}, { { SIGHUP, t0, save } } },
        { "a first request at clock time 0", {}, { { SIGTERM, 0, save }, { SIGTERM, 10, none } } },

        // A service manager's SIGTERM followed by SIGHUP, a closing terminal, a wrapper passing on.
        { "SIGTERM then SIGHUP at once", {}, { { SIGTERM, t0, save }, { SIGHUP, t0, none } } },
        { "SIGINT then SIGHUP at once", {}, { { SIGINT, t0, save }, { SIGHUP, t0 + 1, none } } },
        { "SIGHUP never ends at once", {}, { { SIGTERM, t0, save }, { SIGHUP, t0 + 60'000, none } } },
        { "SIGHUP twice", {}, { { SIGHUP, t0, save }, { SIGHUP, t0 + 5'000, none } } },

        // A repeat within the burst is the same request; one given later ends the program.
        { "SIGINT twice in a burst", {}, { { SIGINT, t0, save }, { SIGINT, t0 + 20, none } } },
        { "SIGINT again just inside the burst", {}, { { SIGINT, t0, save }, { SIGINT, t0 + burst - 1, none } } },
        { "SIGINT again just after the burst", {}, { { SIGINT, t0, save }, { SIGINT, t0 + burst, end } } },
        { "Ctrl+C again a second later", {}, { { SIGINT, t0, save }, { SIGINT, t0 + 1'000, end } } },
        { "kill again a second later", {}, { { SIGTERM, t0, save }, { SIGTERM, t0 + 1'000, end } } },
        { "Ctrl+C after kill", {}, { { SIGTERM, t0, save }, { SIGINT, t0 + 1'000, end } } },
        { "kill after a hang-up", {}, { { SIGHUP, t0, save }, { SIGTERM, t0 + 2'000, end } } },
        { "kill right after a hang-up", {}, { { SIGHUP, t0, save }, { SIGTERM, t0 + 5, none } } },
        { "the burst counts from the first request",
          {},
          { { SIGINT, t0, save }, { SIGINT, t0 + burst - 100, none }, { SIGINT, t0 + burst + 1, end } } },
        { "a clock read out of order", {}, { { SIGINT, t0, save }, { SIGINT, t0 - 1'000, none } } },

        // Ignored at start (nohup, a background job of a script): stays ignored.
        { "nohup: SIGHUP ignored, SIGTERM saves",
          { SIGHUP },
          { { SIGHUP, t0, none }, { SIGHUP, t0 + 2'000, none }, { SIGTERM, t0 + 4'000, save } } },
        { "nohup: SIGHUP stays ignored during the quit",
          { SIGHUP },
          { { SIGTERM, t0, save }, { SIGHUP, t0 + 2'000, none }, { SIGINT, t0 + 2'500, end } } },
        { "background job: SIGINT ignored",
          { SIGINT },
          { { SIGINT, t0, none },
            { SIGINT, t0 + 2'000, none },
            { SIGHUP, t0 + 3'000, save },
            { SIGINT, t0 + 9'000, none },
            { SIGTERM, t0 + 9'000, end } } },
        { "all three ignored",
          { SIGINT, SIGTERM, SIGHUP },
          { { SIGINT, t0, none }, { SIGTERM, t0, none }, { SIGHUP, t0, none } } },

        // Other signals are not quit signals and do not count as a first request.
        { "SIGUSR1 is not a quit signal", {}, { { SIGUSR1, t0, none }, { SIGINT, t0 + 1'000, save } } },
        { "an ignored SIGUSR1 changes nothing", { SIGUSR1 }, { { SIGINT, t0, save } } },
    };

    // Each row gets a fresh decision, and `begin` runs before the first `respond`.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        QuitSignalDecision decision;
        decision.begin (row.ignoredAtStart.data(), static_cast<int> (row.ignoredAtStart.size()));

        for (size_t i = 0; i < row.arrivals.size(); ++i)
        {
            const auto& a = row.arrivals[i];
            // The failure message numbers arrivals from 1 and names both responses.
            const auto response = decision.respond (a.signalNumber, a.atMilliseconds);
            EXPECT_EQ (response, a.expected) << "signal " << i + 1 << " (" << a.signalNumber
                                             << "): " << nameOf (response) << " instead of " << nameOf (a.expected);
        }
    }
}

// `takes` is true only for SIGINT, SIGTERM and SIGHUP, and only when absent from the list given to
// `begin`. Ignored non-quit signals such as SIGUSR1 and SIGPIPE change nothing, and signal 0 is
// never taken.
TEST (QuitSignalDecision, TakesExactlyTheQuitSignalsThatWereNotIgnoredAtStart)
{
    struct Row
    {
        std::vector<int> ignoredAtStart;
        bool takesInt, takesTerm, takesHup;
    };
    const Row rows[] {
        { {}, true, true, true },
        { { SIGHUP }, true, true, false },
        { { SIGINT }, false, true, true },
        { { SIGINT, SIGHUP }, false, true, false },
        { { SIGINT, SIGTERM, SIGHUP }, false, false, false },
        { { SIGUSR1, SIGPIPE }, true, true, true },
    };

    for (const auto& row : rows)
    {
        QuitSignalDecision decision;
        decision.begin (row.ignoredAtStart.data(), static_cast<int> (row.ignoredAtStart.size()));
        SCOPED_TRACE (::testing::PrintToString (row.ignoredAtStart));
        EXPECT_EQ (decision.takes (SIGINT), row.takesInt);
        EXPECT_EQ (decision.takes (SIGTERM), row.takesTerm);
        EXPECT_EQ (decision.takes (SIGHUP), row.takesHup);
        EXPECT_FALSE (decision.takes (SIGUSR1));
        EXPECT_FALSE (decision.takes (SIGPIPE));
        EXPECT_FALSE (decision.takes (0));
    }

    // `isQuitSignal` is static and needs no `begin`. Only the three quit signals pass; SIGKILL and
    // SIGQUIT do not.
    EXPECT_TRUE (QuitSignalDecision::isQuitSignal (SIGINT));
    EXPECT_TRUE (QuitSignalDecision::isQuitSignal (SIGTERM));
    EXPECT_TRUE (QuitSignalDecision::isQuitSignal (SIGHUP));
    EXPECT_FALSE (QuitSignalDecision::isQuitSignal (SIGKILL));
    EXPECT_FALSE (QuitSignalDecision::isQuitSignal (SIGQUIT));
}

// After begin(), the decision starts afresh: a quit requested before counts no more.
TEST (QuitSignalDecision, BeginStartsAfresh)
{
    QuitSignalDecision decision;
    decision.begin (nullptr, 0);
    ASSERT_EQ (decision.respond (SIGTERM, t0), save);

    const int hangUp[] { SIGHUP };
    // The second `begin` forgets the SIGTERM at t0. Without that, a SIGTERM 10 seconds later would
    // be a deliberate repeat and end at once rather than save. The new ignored list also applies:
    // SIGHUP now gets nothing.
    decision.begin (hangUp, 1);
    EXPECT_EQ (decision.respond (SIGTERM, t0 + 10'000), save);
    EXPECT_EQ (decision.respond (SIGHUP, t0 + 10'000), none);
}

// Signals that reach several threads at the same moment: exactly one of them is the first request.
TEST (QuitSignalDecision, OneFirstRequestAmongSimultaneousSignals)
{
    // The threads alternate SIGINT and SIGTERM, all stamped t0. No arrival can lie past the burst,
    // so every response but the first must be nothing. A hundred rounds give the threads many
    // chances to race.
    constexpr int threads = 8;

    for (int round = 0; round < 100; ++round)
    {
        QuitSignalDecision decision;
        decision.begin (nullptr, 0);

        std::vector<Response> responses (threads);
        std::vector<std::thread> senders;
        for (int i = 0; i < threads; ++i)
            senders.emplace_back (
                [&, i] { responses[static_cast<size_t> (i)] = decision.respond (i % 2 == 0 ? SIGINT : SIGTERM, t0); });
        for (auto& s : senders)
            s.join();

        // Exactly one save proves that only one thread won the first request, whichever it was.
        const auto saves = std::count (responses.begin(), responses.end(), save);
        const auto nones = std::count (responses.begin(), responses.end(), none);
        ASSERT_EQ (saves, 1) << "round " << round;
        ASSERT_EQ (nones, threads - 1) << "the others change nothing (round " << round << ")";
    }
}
