#include "UndoTransactions.h"

namespace
{
double secondsSinceStart() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
} // namespace

UndoTransactions::UndoTransactions (juce::AudioProcessor& processorToUse,
                                    juce::AudioProcessorValueTreeState& treeStateToUse,
                                    juce::UndoManager& undoManagerToUse)
    : processor (processorToUse)
    , treeState (treeStateToUse)
    , undoManager (undoManagerToUse)
    , clock (secondsSinceStart)
{
    // A listener of the state object stays with it when the tree state gives it a new root.
    treeState.state.addListener (this);

    if (treeState.state.isValid())
        listenToParameters();
}

UndoTransactions::~UndoTransactions()
{
    treeState.state.removeListener (this);

    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void UndoTransactions::setClock (Clock newClock)
{
    clock = std::move (newClock);
    transactionOpenedAt = clock();
}

void UndoTransactions::listenToParameters()
{
    if (listeningToParameters)
        return;

    listeningToParameters = true;

    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

//==================================================================================================
std::uint64_t UndoTransactions::gestureBit (int parameterIndex) noexcept
{
    return std::uint64_t { 1 } << (static_cast<unsigned> (parameterIndex) % 64u);
}

void UndoTransactions::parameterValueChanged (int, float) {}

void UndoTransactions::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Any thread (a host may report gestures from its own): only the flag, no lock, no allocation.
    // The message thread opens the transaction when the gesture's first change reaches the tree.
    if (gestureIsStarting)
        pendingGestures.fetch_or (gestureBit (parameterIndex), std::memory_order_release);
}

bool UndoTransactions::takePendingGesture (const juce::ValueTree& tree)
{
    if (pendingGestures.load (std::memory_order_acquire) == 0)
        return false;

    static const juce::Identifier idKey ("id");
    const auto* parameter = treeState.getParameter (tree.getProperty (idKey).toString());

    if (parameter == nullptr)
        return false;

    const auto bit = gestureBit (parameter->getParameterIndex());
    return (pendingGestures.fetch_and (~bit, std::memory_order_acq_rel) & bit) != 0;
}

//==================================================================================================
void UndoTransactions::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // Undo and redo begin a new transaction themselves when they are done.
    if (undoManager.isPerformingUndoRedo())
        return;

    const auto now = clock();
    const auto afterGesture = takePendingGesture (tree);

    // No action in the current transaction: someone began a new one (a control's gesture, undo,
    // a cleared history), and this change opens it.
    const auto opening = undoManager.getNumActionsInCurrentTransaction() == 0;

    const auto elapsed = now - transactionOpenedAt;

    if (afterGesture || opening || elapsed >= secondsPerTransaction || elapsed < 0.0)
    {
        undoManager.beginNewTransaction();
        transactionOpenedAt = now;
    }
}

void UndoTransactions::valueTreeRedirected (juce::ValueTree& tree)
{
    if (tree.isValid())
        listenToParameters();
}
