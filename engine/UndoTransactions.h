#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>

/*  Cuts the tree state's undo history into transactions.

    Every parameter change reaches the tree state's undo manager when JUCE writes it into the tree
    (message thread). The undo manager trims its history by whole transactions only, and nothing
    else begins one for changes without a control gesture (a host's automation), so such changes
    would pile up in one transaction for as long as the program runs. This opens a new transaction

      - at the first change of a parameter after a gesture on it began, so that undo takes back
        exactly that gesture (a gesture may be reported on any thread; there it only sets a flag);
      - at a change that comes a second or more after the current transaction opened, so that the
        undo manager's limits (units, transactions) bound the history.

    The transaction is opened inside the undo manager's perform, when the tree reports the change
    that opens it: that change is the first of the new transaction. Nothing runs between changes
    (no timer). Undo and redo are left alone.
*/
class UndoTransactions : private juce::AudioProcessorParameter::Listener, private juce::ValueTree::Listener
{
public:
    /** Seconds on any steady scale. */
    using Clock = std::function<double()>;

    /** The longest a transaction stays open to changes without a gesture. */
    static constexpr double secondsPerTransaction = 1.0;

    UndoTransactions (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& treeState,
                      juce::UndoManager& undoManager);
    ~UndoTransactions() override;

    /** Replaces the time source (message thread), so that tests and benchmarks can simulate
        hours of changes. */
    void setClock (Clock newClock);

private:
    // juce::AudioProcessorParameter::Listener (any thread)
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // juce::ValueTree::Listener (the thread that changes the tree: the message thread)
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Listens to the gestures of every parameter, once. JUCE requires all of them to exist
        before the tree state gets its root, so this runs when the root first becomes valid. */
    void listenToParameters();

    static std::uint64_t gestureBit (int parameterIndex) noexcept;

    /** True when a gesture began on the parameter whose tree changed, since its last change. */
    bool takePendingGesture (const juce::ValueTree& tree);

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& treeState;
    juce::UndoManager& undoManager;
    Clock clock;

    // One bit per parameter index (modulo 64: a shared bit only opens a transaction early).
    std::atomic<std::uint64_t> pendingGestures { 0 };
    double transactionOpenedAt = 0.0;
    bool listeningToParameters = false;

    JUCE_DECLARE_NON_COPYABLE (UndoTransactions)
};
