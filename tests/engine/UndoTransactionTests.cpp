// The tree state's undo history: a gesture begins a new transaction, changes without one share a
// transaction for at most a second, so the undo manager's limits keep the history bounded under
// any amount of automation. Time comes from a simulated clock.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>

using namespace orvanta::test;

namespace
{
class UndoHistory : public FreshProcessor
{
protected:
    UndoHistory()
    {
        synth.undoTransactions.setClock ([this] { return now; });
    }

    /** Writes the parameters' new values into the tree (with the undo manager), as the tree
        state's timer does on the message thread. */
    void flush() { (void) synth.treeState.copyState(); }

    /** Moves a parameter as a host does (no gesture) and lets the message thread write it. */
    void moveAt (double seconds, const char* id, float value)
    {
        now = seconds;
        setParameter (synth, id, value);
        flush();
    }

    int actionsInCurrentTransaction() const { return synth.undoManager.getNumActionsInCurrentTransaction(); }
    int units() const { return synth.undoManager.getNumberOfUnitsTakenUpByStoredCommands(); }

    double now = 0.0;
};
} // namespace

TEST_F (UndoHistory, ChangesWithoutAGestureShareATransactionForAtMostASecond)
{
    ASSERT_FALSE (synth.undoManager.canUndo());

    moveAt (0.0, "vol1", 0.2f);
    moveAt (0.5, "high", 1000.0f);
    moveAt (0.999, "vol1", 0.3f);
    EXPECT_EQ (actionsInCurrentTransaction(), 3);

    // A second after the transaction opened, the next change opens the next one.
    moveAt (1.0, "high", 2000.0f);
    EXPECT_EQ (actionsInCurrentTransaction(), 1);
    moveAt (1.9, "vol1", 0.4f);
    EXPECT_EQ (actionsInCurrentTransaction(), 2);

    // Undo takes back that second only.
    ASSERT_TRUE (synth.undoManager.undo());
    EXPECT_FLOAT_EQ (valueOf (synth, "high"), 1000.0f);
    EXPECT_FLOAT_EQ (valueOf (synth, "vol1"), 0.3f);
    EXPECT_FLOAT_EQ (synth.pluginParameters.high.load(), 1000.0f);

    // Undoing writes into the tree, but opens nothing: redo still has the undone second.
    ASSERT_TRUE (synth.undoManager.redo());
    EXPECT_FLOAT_EQ (valueOf (synth, "high"), 2000.0f);
    EXPECT_FLOAT_EQ (valueOf (synth, "vol1"), 0.4f);
}

// A host may report a gesture on its own thread; the undo manager is only touched on the message
// thread, when the gesture's first change is written into the tree.
class UndoHistoryWithGesture : public UndoHistory, public ::testing::WithParamInterface<bool>
{
};

TEST_P (UndoHistoryWithGesture, StartsANewTransactionAndUndoRestoresTheValueBeforeIt)
{
    const auto onAnotherThread = GetParam();

    moveAt (0.0, "vol1", 0.2f);
    moveAt (0.1, "level", 1.2f);
    ASSERT_EQ (actionsInCurrentTransaction(), 2);

    auto& volume = parameter (synth, "vol1");
    const auto gesture = [&volume]
    {
        volume.beginChangeGesture();
        volume.setValueNotifyingHost (0.5f);
        volume.setValueNotifyingHost (0.7f);
        volume.endChangeGesture();
    };

    now = 0.2;
    if (onAnotherThread)
        std::thread (gesture).join();
    else
        gesture();

    // Nothing happened to the undo manager yet.
    EXPECT_EQ (actionsInCurrentTransaction(), 2);
    EXPECT_FLOAT_EQ (synth.pluginParameters.vol1.load(), 0.7f);

    flush();
    EXPECT_EQ (actionsInCurrentTransaction(), 1);

    // Undo takes back the gesture: the volume returns to the value before it, the automation
    // before the gesture stays.
    ASSERT_TRUE (synth.undoManager.undo());
    EXPECT_FLOAT_EQ (valueOf (synth, "vol1"), 0.2f);
    EXPECT_FLOAT_EQ (synth.pluginParameters.vol1.load(), 0.2f);
    EXPECT_FLOAT_EQ (valueOf (synth, "level"), 1.2f);
}

namespace
{
std::string threadName (const ::testing::TestParamInfo<bool>& thread)
{
    return thread.param ? "OnAnotherThread" : "OnTheMessageThread";
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Threads, UndoHistoryWithGesture, ::testing::Bool(), threadName);

// A gesture on one parameter does not cut the transaction for another parameter's change.
TEST_F (UndoHistory, GestureOpensTheTransactionAtItsOwnParametersChange)
{
    moveAt (0.0, "vol1", 0.2f);

    auto& pitch = parameter (synth, "pitch4");
    pitch.beginChangeGesture();
    moveAt (0.1, "vol2", 0.6f);
    EXPECT_EQ (actionsInCurrentTransaction(), 2);

    pitch.setValueNotifyingHost (pitch.convertTo0to1 (3.0f));
    pitch.endChangeGesture();
    flush();
    EXPECT_EQ (actionsInCurrentTransaction(), 1);

    // The gesture was taken: the pitch's next automation joins its transaction.
    moveAt (0.2, "vol2", 0.1f);
    moveAt (0.3, "pitch4", -2.0f);
    EXPECT_EQ (actionsInCurrentTransaction(), 3);
}

// An hour of a host's automation without gestures: a random parameter moves every 5 ms and the
// tree state's timer writes the changes ten times a second. The undo manager's limits (30000
// units, kept down to 30 transactions) hold, because no transaction spans more than a second.
TEST_F (UndoHistory, AnHourOfAutomationKeepsTheHistoryBounded)
{
    constexpr int movesPerFlush = 20, flushesPerSecond = 10;
    constexpr double secondsPerMove = 1.0 / (movesPerFlush * flushesPerSecond);

    // What one recorded change costs the undo manager.
    moveAt (0.0, "vol1", 0.5f);
    const auto unitsPerAction = units();
    ASSERT_GT (unitsPerAction, 0);
    synth.undoManager.clearUndoHistory();

    // A second holds at most one change per parameter and write; the history at most 30 such
    // seconds once it exceeds the unit limit, plus the one being written.
    constexpr int maxActionsPerSecond = movesPerFlush * flushesPerSecond;
    const auto unitBound = 31 * maxActionsPerSecond * unitsPerAction;

    // Every parameter but the pitches: a pitch move rebuilds its track's sound on this thread,
    // which would make the hour slow, and the history does not depend on which parameter moves.
    juce::Array<juce::AudioProcessorParameter*> parameters;
    for (auto* p : synth.getParameters())
        if (! dynamic_cast<juce::RangedAudioParameter&> (*p).getParameterID().startsWith ("pitch"))
            parameters.add (p);
    std::mt19937 random (7);
    std::uniform_int_distribution<int> anyParameter (0, parameters.size() - 1);
    std::uniform_real_distribution<float> anyValue (0.0f, 1.0f);

    int largestUnits = 0, largestTransaction = 0;

    for (int minute = 0; minute < 60; ++minute)
    {
        for (int flushes = 0; flushes < 60 * flushesPerSecond; ++flushes)
        {
            for (int move = 0; move < movesPerFlush; ++move)
            {
                now += secondsPerMove;
                parameters[anyParameter (random)]->setValueNotifyingHost (anyValue (random));
            }
            flush();
        }

        largestUnits = std::max (largestUnits, units());
        largestTransaction = std::max (largestTransaction, actionsInCurrentTransaction());
    }

    EXPECT_LE (largestTransaction, maxActionsPerSecond);
    EXPECT_LE (largestUnits, unitBound) << "units per action: " << unitsPerAction;
    EXPECT_TRUE (synth.undoManager.canUndo());
}
