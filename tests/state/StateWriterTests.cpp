// The written block: JUCE's binary XML layout, the one-line document, the root attributes in
// their order, the PARAM children, and a written block restoring into a fresh processor.

#include "StateTestSupport.h"

#include <set>

using namespace orvanta::test;

namespace
{
// Adds nothing to FreshProcessor; each test starts from the synth it provides.
class StateWriter : public FreshProcessor
{
};

// The 27 parameter ids that the writer must cover, one PARAM child each.
const char* const parameterIds[] {
    "level", "pitch1", "pitch2", "pitch3", "pitch4", "pitch5", "pitch6", "pitch7", "pitch8",
    "high",  "notch",  "reverb", "ef3",    "ef4",    "ef5",    "ef6",    "hpf",    "lpf",
    "rev",   "vol1",   "vol2",   "vol3",   "vol4",   "vol5",   "vol6",   "vol7",   "vol8",
};

// Reads the four bytes at offset as an unsigned integer, low byte first, the way the length field
// is stored.
juce::uint32 littleEndianAt (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}
} // namespace

TEST_F (StateWriter, BlockIsMagicLengthOneLineTextAndZeroByte)
{
    const auto block = stateOf (synth);
    // More than 9 bytes: 8 header bytes, the final zero and at least one text byte.
    ASSERT_GT (block.getSize(), 9u);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // The four magic bytes, in the order they appear in memory.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field counts only the text: the size minus the 8 header bytes and the final zero,
    // so a 1009-byte block carries 1000.
    EXPECT_EQ (littleEndianAt (block, 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text as stored, without the header or the final zero.
    const std::string text (reinterpret_cast<const char*> (bytes) + 8, block.getSize() - 9);
    // The text holds no zero, newline or return, so the document is one line and nothing ends it
    // early.
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    // rfind from position 0 tests whether the text starts with the declaration, one blank and the
    // opening tag.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OrvantaTrial ", 0), 0u) << text;
    const std::string closing = "</OrvantaTrial>";
    ASSERT_GE (text.size(), closing.size());
    // The text ends exactly on the closing tag, with nothing after it.
    EXPECT_EQ (text.substr (text.size() - closing.size()), closing);
}

TEST_F (StateWriter, FreshProcessorWritesEveryTrackKitAndParameterValue)
{
    const auto xml = documentOf (synth);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "OrvantaTrial");
    // Same names as trackAndKitAttributeNames, in the same order.
    EXPECT_EQ (attributeNames (*xml), trackAndKitAttributeNames());

    const char* const names[] { "Kick1", "Snare", "Tom1", "Tom2", "Clap", "OH", "CH", "Crash" };
    const char* const notes[] { "36", "38", "40", "41", "43", "45", "47", "48" };
    // The tecN attributes hold the names of the notes above; for example, 36 is "C1" and 40 is
    // "E1".
    const char* const noteNames[] { "C1", "D1", "E1", "F1", "G1", "A2", "B2", "C2" };

    for (int i = 0; i < 8; ++i)
    {
        const auto digit = juce::String (i);
        EXPECT_EQ (xml->getStringAttribute ("inst" + digit), names[i]);
        EXPECT_EQ (xml->getStringAttribute ("note" + digit), notes[i]);
        EXPECT_EQ (xml->getStringAttribute ("tec" + digit), noteNames[i]);
    }
    EXPECT_EQ (xml->getStringAttribute ("disKit"), "TR8 Kit1");
    EXPECT_EQ (xml->getStringAttribute ("reskit"), "2");

    // One PARAM per parameter with its id and current value, nothing else.
    std::set<juce::String> ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (attributeNames (*child), (std::vector<juce::String> { "id", "value" }));
        const auto id = child->getStringAttribute ("id");
        // set::insert reports false for a repeated id.
        EXPECT_TRUE (ids.insert (id).second) << "duplicate " << id;
        // Compared as float, since the value is written as text and read back as a double.
        EXPECT_FLOAT_EQ (static_cast<float> (child->getDoubleAttribute ("value")), valueOf (synth, id)) << id;
    }
    // Together with the duplicate check, this requires exactly the 27 ids, each once.
    EXPECT_EQ (ids, std::set<juce::String> (std::begin (parameterIds), std::end (parameterIds)));
}

TEST_F (StateWriter, WritingChangesNothing)
{
    const auto first = stateOf (synth);
    const Snapshot before (synth);
    // A second write gives the same bytes, and the snapshot shows the state untouched.
    EXPECT_EQ (stateOf (synth), first);
    before.expectSame (synth);
}

TEST_F (StateWriter, BlockReplacesWhatTheMemoryBlockHeld)
{
    // The block holds 100000 zero bytes beforehand; afterwards it equals a fresh write, so the old
    // contents and size are replaced, not appended to.
    juce::MemoryBlock block (100000, true);
    synth.getStateInformation (block);
    EXPECT_EQ (block, stateOf (synth));
    // The length field describes the new size, not the old 100000.
    EXPECT_EQ (littleEndianAt (block, 4), block.getSize() - 9);
}

// The user changes the master volume, the note of track 3 and the pitch of track 2; a fresh
// processor given the saved block takes every value back and writes the very same block.
TEST_F (StateWriter, ChangedSetupRestoresIntoAFreshProcessor)
{
    parameter (synth, "level").setValueNotifyingHost (parameter (synth, "level").convertTo0to1 (1.2f));
    parameter (synth, "pitch2").setValueNotifyingHost (parameter (synth, "pitch2").convertTo0to1 (3.0f));
    // keyMapTrack counts from 1, so note 50 lands in index 2.
    synth.keyMapTrack = 3;
    synth.chosenNote = 50;
    synth.changenote();
    const auto saved = stateOf (synth);

    MultiOutSynth restored;
    // Track 3's sound before the read, which the kit reload must replace.
    const auto* soundBefore = restored.trackSound[2].get();
    restore (restored, saved);

    EXPECT_FLOAT_EQ (valueOf (restored, "level"), 1.2f);
    EXPECT_FLOAT_EQ (restored.pluginParameters.level.load(), 1.2f);
    EXPECT_EQ (valueOf (restored, "pitch2"), 3.0f);
    EXPECT_EQ (restored.pluginParameters.pit2.load(), 3);
    EXPECT_EQ (restored.assignedNote[2].load(), 50);
    EXPECT_EQ (restored.noteName[2], "D2"); // what the key-map button of a later editor shows
    // Kit 2 was reloaded: the track's new sound answers to the restored note.
    EXPECT_NE (restored.trackSound[2].get(), soundBefore);
    EXPECT_EQ (restored.trackNote[2].load(), 50);
    EXPECT_TRUE (trackPlaysOnlyNote (restored, 2, 50));
    EXPECT_EQ (restored.currentKit, 2);

    for (size_t t = 0; t < 8; ++t)
        EXPECT_EQ (restored.assignedNote[t].load(), t == 2 ? 50 : synth.defaultNote[t]);

    // The restored processor writes back a byte-identical block.
    EXPECT_EQ (stateOf (restored), saved);
}

// Names and titles survive whatever characters they hold (kit 35 keeps the restored names):
// markup characters, blanks, control characters and any Unicode text.
TEST_F (StateWriter, TextWithAnyCharactersRestoresIdentically)
{
    // The fourth text is a multi-byte UTF-8 string and the last one is empty.
    const juce::String texts[] {
        "<&>\"'",
        "  two  blanks  ",
        "tab\tnew\nline\rreturn",
        juce::String (juce::CharPointer_UTF8 ("K\xc3\xaf"
                                              "ck \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\xa5\x81")),
        "",
    };

    auto xml = documentOf (synth);
    // Kit 35 loads no names, so the names that were read stay in place to be checked.
    xml->setAttribute ("reskit", 35);
    for (int i = 0; i < 5; ++i)
        xml->setAttribute ("inst" + juce::String (i), texts[i]);
    // A note name made of non-ASCII text.
    xml->setAttribute ("tec5", texts[3]);
    // Markup characters and non-ASCII text in one value.
    xml->setAttribute ("disKit", texts[0] + texts[3]);
    restore (synth, blockWithText (singleLineText (*xml)));

    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (synth.trackName[i], texts[i]) << i;
    EXPECT_EQ (synth.noteName[5], texts[3]);
    EXPECT_EQ (synth.kitTitleLabel.getText(), texts[0] + texts[3]);

    const auto saved = stateOf (synth);
    MultiOutSynth other;
    restore (other, saved);
    // Written and read again, the block is byte-identical, so escaping round-trips.
    EXPECT_EQ (stateOf (other), saved);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (other.trackName[i], texts[i]) << i;
}
