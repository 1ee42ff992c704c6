// Memory: what the decoded kit takes, and whether a long rendering grows the heap.
//
//   M1 the decoded sounds of kit 2 against the size of their frames as two-channel floats
//      (goal: no more than that, about 2 MB, plus bookkeeping);
//   M2 ten minutes of audio rendered with random notes and parameter moves (goal: no growth of
//      the heap or of the resident set once the first minute has run). Both measurements are
//      taken with every voice ended and the tree state's undo history emptied (see
//      RandomSession::takeUndoHistory);
//   M3 an hour of a host's automation without gestures, a random parameter moved every 5 ms
//      (goal: the undo history, and with it the heap, stays bounded).

#include "BenchSupport.h"

#include <random>
#include <type_traits>

namespace
{
constexpr double sampleRate = 44100.0;

/** Moves a random parameter to a random value, as the message thread would (volumes, pitches,
    cutoffs, reverb, master, switches). */
void moveARandomParameter (MultiOutSynth& synth, std::mt19937& random)
{
    using orvanta::bench::setParameter;
    const auto pick = [&random] (auto low, auto high)
    {
        if constexpr (std::is_integral_v<decltype (low)>)
            return std::uniform_int_distribution<decltype (low)> (low, high) (random);
        else
            return std::uniform_real_distribution<decltype (low)> (low, high) (random);
    };
    const auto track = juce::String (pick (1, 8));

    switch (pick (0, 6))
    {
        case 0: setParameter (synth, "vol" + track, pick (0.0f, 1.0f)); break;
        case 1: setParameter (synth, "pitch" + track, static_cast<float> (pick (-6, 6))); break;
        case 2: setParameter (synth, "high", pick (50.0f, 22000.0f)); break;
        case 3: setParameter (synth, "notch", pick (10.0f, 10000.0f)); break;
        case 4: setParameter (synth, "reverb", pick (0.0f, 0.3f)); break;
        case 5: setParameter (synth, "level", pick (0.0f, 1.5f)); break;
        default:
        {
            static const char* const switches[] { "ef3", "ef4", "ef5", "ef6", "hpf", "lpf", "rev" };
            setParameter (synth, switches[pick (0, 6)], static_cast<float> (pick (0, 1)));
            break;
        }
    }
}

void decodedKitMemory (benchmark::State& state)
{
    for (auto _ : state)
    {
        MultiOutSynth synth;

        std::size_t soundBytes = 0, frameBytes = 0;
        for (const auto& sound : synth.trackSound)
        {
            const auto* data = dynamic_cast<juce::SamplerSound&> (*sound).getAudioData();
            soundBytes += static_cast<std::size_t> (data->getNumChannels() * data->getNumSamples()) * sizeof (float);
        }

        // Frames of the eight samples, as the reader reports them.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        for (size_t t = 0; t < MultiOutSynth::numTracks; ++t)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (
                formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (
                    synth.sampleData[t], static_cast<size_t> (synth.sampleSize[t]), false)));
            frameBytes += static_cast<std::size_t> (reader->lengthInSamples) * 2 * sizeof (float);
        }

        // What the heap gives back when the eight sounds go: the kit's real footprint.
        const auto heapWithKit = orvanta::bench::heapInUse();
        for (size_t t = 0; t < MultiOutSynth::numTracks; ++t)
        {
            synth.trackSynth[t].removeSound (0);
            synth.trackSound[t] = nullptr;
        }
        const auto heapWithoutKit = orvanta::bench::heapInUse();

        state.counters["frames_as_float_bytes"] = static_cast<double> (frameBytes);
        state.counters["sound_buffer_bytes"] = static_cast<double> (soundBytes);
        state.counters["kit_heap_bytes"] = static_cast<double> (heapWithKit - heapWithoutKit);
        state.counters["kit_heap_per_frame_byte"] =
            static_cast<double> (heapWithKit - heapWithoutKit) / static_cast<double> (frameBytes);
    }
}

BENCHMARK (decodedKitMemory)->Name ("M1_decoded_kit_memory")->Iterations (1)->Unit (benchmark::kMillisecond);

//==================================================================================================
// Random playing: notes on random tracks at random positions and velocities, and every tenth of a
// second a random parameter move (volumes, pitches, cutoffs, reverb, master, switches) as the
// message thread would make it; the message loop runs twice a second.
class RandomSession
{
public:
    RandomSession (MultiOutSynth& s, int blockSizeToUse)
        : synth (s)
        , blockSize (blockSizeToUse)
    {
        buffer.setSize (2, blockSize);
        midi.ensureSize (4096);
        for (size_t t = 0; t < notes.size(); ++t)
            notes[t] = synth.trackNote[t].load();
    }

    void render (double seconds)
    {
        const auto blocks = static_cast<juce::int64> (seconds * sampleRate) / blockSize;
        const auto blocksPerMove = static_cast<juce::int64> (0.1 * sampleRate) / blockSize;
        const auto blocksPerMessageLoop = static_cast<juce::int64> (0.5 * sampleRate) / blockSize;

        for (juce::int64 b = 0; b < blocks; ++b)
        {
            midi.clear();
            for (int i = pick (0, 3); --i >= 0;)
            {
                const auto note = notes[static_cast<size_t> (pick (0, 7))];
                const auto position = pick (0, blockSize - 1);
                if (pick (0, 3) == 0)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), position);
                else
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (pick (1, 127))),
                                   position);
            }
            synth.processBlock (buffer, midi);

            if (b % blocksPerMove == 0)
                moveARandomParameter (synth, random);
            if (b % blocksPerMessageLoop == 0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    /** Releases every note and renders until every voice has ended, and lets the message thread
        run, so that only the installed sounds remain. */
    void settle()
    {
        midi.clear();
        for (int channel = 1; channel <= 16; ++channel)
            midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
        synth.processBlock (buffer, midi);

        midi.clear();
        for (int b = static_cast<int> (3.0 * sampleRate) / blockSize; --b >= 0;)
            synth.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    /** Empties the tree state's undo history and returns the units it held. The history is
        message-thread memory whose size depends on where the undo manager last trimmed it; M3
        measures it on its own. */
    int takeUndoHistory()
    {
        const auto units = synth.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
        synth.undoManager.clearUndoHistory();
        return units;
    }

private:
    int pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
    float pick (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); }

    MultiOutSynth& synth;
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::array<int, MultiOutSynth::numTracks> notes {};
    std::mt19937 random { 20240611 };
};

void longSessionMemory (benchmark::State& state)
{
    constexpr int blockSize = 512;

    for (auto _ : state)
    {
        MultiOutSynth synth;
        orvanta::bench::switchAllEffectsOn (synth);
        synth.prepareToPlay (sampleRate, blockSize);
        RandomSession session (synth, blockSize);

        session.render (60.0);
        session.settle();
        session.takeUndoHistory();
        const auto heapBefore = orvanta::bench::heapInUse();
        const auto residentBefore = orvanta::bench::residentBytes();

        session.render (600.0);
        session.settle();
        const auto undoUnits = session.takeUndoHistory();
        const auto heapAfter = orvanta::bench::heapInUse();
        const auto residentAfter = orvanta::bench::residentBytes();

        const auto growth = [] (std::size_t before, std::size_t after)
        { return static_cast<double> (after) - static_cast<double> (before); };

        state.counters["heap_before_bytes"] = static_cast<double> (heapBefore);
        state.counters["heap_growth_bytes"] = growth (heapBefore, heapAfter);
        state.counters["rss_before_bytes"] = static_cast<double> (residentBefore);
        state.counters["rss_growth_bytes"] = growth (residentBefore, residentAfter);
        state.counters["undo_units_cleared"] = undoUnits;
    }
}

BENCHMARK (longSessionMemory)->Name ("M2_ten_minutes_random_session")->Iterations (1)->Unit (benchmark::kMillisecond);

//==================================================================================================
// A host's automation without gestures: a random parameter moves every 5 ms for an hour of
// simulated time. As on the message thread, the tree state writes the changed values into its tree
// (with the undo manager) 50 times a second, as its timer does while values keep changing, and
// the message loop runs twice a second as in M2. The undo manager's clock is the simulated one.
void automationMemory (benchmark::State& state)
{
    constexpr int movesPerFlush = 4, flushesPerSecond = 50, flushesPerMessageLoop = 25;
    constexpr double secondsPerMove = 1.0 / (movesPerFlush * flushesPerSecond);

    for (auto _ : state)
    {
        MultiOutSynth synth;
        double now = 0.0;
        synth.undoTransactions.setClock ([&now] { return now; });
        std::mt19937 random { 20240612 };

        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        const auto heapBefore = orvanta::bench::heapInUse();
        std::size_t heapAfterAMinute = 0;
        int unitsAfterAMinute = 0;

        for (int flush = 1; flush <= 3600 * flushesPerSecond; ++flush)
        {
            for (int move = 0; move < movesPerFlush; ++move)
            {
                now += secondsPerMove;
                moveARandomParameter (synth, random);
            }
            (void) synth.treeState.copyState();

            if (flush % flushesPerMessageLoop == 0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            if (flush == 60 * flushesPerSecond)
            {
                heapAfterAMinute = orvanta::bench::heapInUse();
                unitsAfterAMinute = synth.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
            }
        }

        const auto heapAfter = orvanta::bench::heapInUse();
        const auto& undo = synth.undoManager;

        state.counters["heap_growth_first_minute_bytes"] =
            static_cast<double> (heapAfterAMinute) - static_cast<double> (heapBefore);
        state.counters["heap_growth_hour_bytes"] = static_cast<double> (heapAfter) - static_cast<double> (heapBefore);
        state.counters["undo_units_after_a_minute"] = unitsAfterAMinute;
        state.counters["undo_units_after_an_hour"] = undo.getNumberOfUnitsTakenUpByStoredCommands();
        state.counters["undo_transactions"] = undo.getUndoDescriptions().size();
        state.counters["undo_actions_in_current_transaction"] = undo.getNumActionsInCurrentTransaction();
        state.counters["moves"] = 3600.0 / secondsPerMove;
    }
}

BENCHMARK (automationMemory)->Name ("M3_hour_of_automation")->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
