// Reading a block: the early returns that leave everything untouched and do not reload the kit,
// the root tag test, what a matching document restores, and what later documents keep.

#include "StateTestSupport.h"

#include <functional>
#include <limits>

using namespace orvanta::test;

namespace
{
// Fixture over FreshProcessor's synth. It builds a document that differs from a fresh processor's
// state in a parameter, a pitch, a note and every name. It also supplies checks for which of those
// a read took, which tracks were rebuilt and whether kit 2 was reloaded.
class StateReader : public FreshProcessor
{
protected:
    // A document that changes something everywhere: master volume, a pitch, track 3's note and
    // every name, so that a block that is read cannot go unnoticed.
    std::unique_ptr<juce::XmlElement> changedDocument (const juce::String& tag = "OrvantaTrial")
    {
        // The document comes from a second processor's own writer, so its layout is what the
        // reader expects; only the tag and the names are edited afterwards.
        MultiOutSynth source;
        // setValueNotifyingHost takes a normalised value, so the plain 1.3 goes through
        // convertTo0to1 first.
        parameter (source, "level").setValueNotifyingHost (parameter (source, "level").convertTo0to1 (1.3f));
        parameter (source, "pitch2").setValueNotifyingHost (parameter (source, "pitch2").convertTo0to1 (-4.0f));
        // keyMapTrack counts from 1: track 3 is index 2, where expectChangedValuesRestored looks
        // for note 52.
        source.keyMapTrack = 3;
        source.chosenNote = 52;
        source.changenote();

        auto xml = documentOf (source);
        // Retagging lets the root-tag tests reuse the same content under another tag.
        xml->setTagName (tag);
        // The names Name0 to Name7 differ from every kit name, so a kit reload shows as Name0
        // turning back into Kick1.
        for (int i = 0; i < 8; ++i)
            xml->setAttribute ("inst" + juce::String (i), "Name" + juce::String (i));
        // "Some Kit" differs from kit 2's title "TR8 Kit1", so a reload also shows on the title
        // label.
        xml->setAttribute ("disKit", "Some Kit");
        return xml;
    }

    juce::MemoryBlock changedBlock (const juce::String& tag = "OrvantaTrial")
    {
        // Header plus the one-line text with its declaration, the shape the writer produces.
        return blockWithText (singleLineText (*changedDocument (tag)));
    }

    void expectChangedValuesRestored()
    {
        EXPECT_FLOAT_EQ (valueOf (synth, "level"), 1.3f);
        // Compared exactly rather than with a tolerance; pit2 below mirrors the value as the
        // integer -4.
        EXPECT_EQ (valueOf (synth, "pitch2"), -4.0f);
        EXPECT_EQ (synth.pluginParameters.pit2.load(), -4);
        EXPECT_EQ (synth.assignedNote[2].load(), 52);
        // Note 52 is twelve above track 3's default 40 ("E1"), so its name is one octave up: "E2".
        EXPECT_EQ (synth.noteName[2], "E2");
    }

    // A restored pitch is a pitch move: the message thread rebuilds that track (track 2) at once,
    // on the track's assigned note; every other track keeps its sound and note.
    void expectOnlyTheMovedPitchRebuilt (const Snapshot& before)
    {
        for (size_t t = 0; t < 8; ++t)
        {
            SCOPED_TRACE ("track " + juce::String (t + 1));
            // Index 1 is track 2, the one whose pitch the document moves.
            if (t == 1)
            {
                // A new sound object means the track was rebuilt; builtPitch and trackNote show it
                // was built with the restored pitch, on the track's assigned note.
                EXPECT_NE (synth.trackSound[t].get(), before.sounds[t]);
                EXPECT_EQ (synth.builtPitch[t].load(), -4);
                EXPECT_EQ (synth.trackNote[t].load(), synth.assignedNote[t].load());
            }
            else
            {
                // Same pointer: untouched tracks keep their sound objects, so track 3 still sounds
                // on its old note even when its assigned note changed.
                EXPECT_EQ (synth.trackSound[t].get(), before.sounds[t]);
                EXPECT_EQ (synth.trackNote[t].load(), before.trackNotes[t]);
            }
        }
    }

    // Marks the fields that a reload of kit 2 resets, so that a reload is visible.
    void markKitFields()
    {
        // A kit 2 reload overwrites all three (Kick1, TR8 Kit1, TR8), so a surviving marker proves
        // that no reload happened.
        synth.trackName[0] = "Marker";
        synth.kitTitleLabel.setText ("Marker", juce::dontSendNotification);
        synth.machineNameLabel.setText ("Marker", juce::dontSendNotification);
    }
};

// One refused input. make derives the bad block from a valid changed block, and sizeToPass can
// report a size other than the block's real one.
struct RefusedCase
{
    const char* name;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& valid)> make;
    int sizeToPass = -1; // -1: the block's size
};

// Takes the block by value so the caller's valid block stays intact, and writes length over bytes
// 4 to 7, low byte first; 0x80000000 leaves bytes 4 to 6 at zero and sets byte 7 to 0x80.
juce::MemoryBlock withLengthField (juce::MemoryBlock block, juce::uint32 length)
{
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<juce::uint8> (length >> (8 * i));
    return block;
}

// jmin clamps the size, so asking for more than the block holds copies all of it, and prefix
// (valid, 0) gives an empty block.
juce::MemoryBlock prefix (const juce::MemoryBlock& block, size_t size)
{
    return juce::MemoryBlock (block.getData(), juce::jmin (size, block.getSize()));
}
} // namespace

//==================================================================================================
TEST_F (StateReader, RefusedBlocksChangeNothingAndDoNotReloadTheKit)
{
    // The 0, 1, 4 and 8 byte cases end at or before the end of the 8-byte header (magic at 0,
    // length at 4), so no text arrives. The other cases damage the magic, the length field, the
    // text or the XML itself.
    const std::vector<RefusedCase> cases {
        { "no bytes", [] (auto& valid) { return prefix (valid, 0); } },
        { "1 byte", [] (auto& valid) { return prefix (valid, 1); } },
        { "4 bytes", [] (auto& valid) { return prefix (valid, 4); } },
        { "8 bytes", [] (auto& valid) { return prefix (valid, 8); } },
        { "size 8 passed for a whole block", [] (auto& valid) { return valid; }, 8 },
        { "wrong magic",
          [] (auto& valid)
          {
              auto b = valid;
              // Flipping the lowest bit of the first byte gives a magic that differs in one bit
              // only.
              static_cast<char*> (b.getData())[0] ^= 1;
              return b;
          } },
        { "magic big-endian",
          [] (auto& valid)
          {
              auto b = valid;
              auto* p = static_cast<char*> (b.getData());
              // Reversing the four bytes gives the same magic read in the other byte order, which
              // must not be accepted.
              std::swap (p[0], p[3]);
              std::swap (p[1], p[2]);
              return b;
          } },
        { "length 0", [] (auto& valid) { return withLengthField (valid, 0); } },
        { "length with top bit set", [] (auto& valid) { return withLengthField (valid, 0x80000000u); } },
        { "length -1", [] (auto& valid) { return withLengthField (valid, 0xffffffffu); } },
        { "length larger than the data, text cut short",
          [] (auto& valid) { return prefix (valid, valid.getSize() / 2); } },
        { "length shorter than the text",
          [] (auto& valid) { return withLengthField (valid, static_cast<juce::uint32> (valid.getSize() / 2)); } },
        { "empty text", [] (auto&) { return blockWithText (""); } },
        { "zero byte first",
          [] (auto& valid)
          {
              auto b = valid;
              // Byte 8 is the first text byte; zeroing it ends the text before it starts.
              static_cast<char*> (b.getData())[8] = 0;
              return b;
          } },
        { "not XML", [] (auto&) { return blockWithText ("Orvanta Trial state"); } },
        { "declaration only", [] (auto&) { return blockWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"); } },
        { "malformed declaration", [] (auto& valid) { return blockWithText (textOf (valid).replace ("?>", "")); } },
        { "unclosed root",
          [] (auto& valid) { return blockWithText (textOf (valid).replace ("</OrvantaTrial>", "")); } },
        { "unmatched quote", [] (auto& valid)
          { return blockWithText (textOf (valid).replaceFirstOccurrenceOf ("\"Name0\"", "\"Name0")); } },
        { "attribute without value",
          [] (auto& valid) { return blockWithText (textOf (valid).replaceFirstOccurrenceOf ("inst0=", "inst0 ")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Marked again each round, so that a reload caused by one case does not leave the next
        // case without markers.
        markKitFields();
        const Snapshot before (synth);

        // A fresh changed block each round, so the edits made by one case's make never reach
        // another.
        const auto block = c.make (changedBlock());
        const auto size = c.sizeToPass >= 0 ? c.sizeToPass : static_cast<int> (block.getSize());
        // An empty block goes in as a null pointer. The "size 8" case passes 8 for a full block,
        // so the reader sees only the header.
        synth.setStateInformation (block.getSize() > 0 ? block.getData() : nullptr, size);

        before.expectSame (synth);
        // 0.75 is the fresh level, which shows the document's 1.3 was not taken.
        EXPECT_FLOAT_EQ (valueOf (synth, "level"), 0.75f);
    }
}

TEST_F (StateReader, LengthLargerThanTheDataReadsTheBytesPresent)
{
    const auto block = changedBlock();
    // The length field claims 1000 bytes more than follow, yet the document is restored: the
    // reader stops at the bytes actually present.
    restore (synth, withLengthField (block, static_cast<juce::uint32> (block.getSize() + 1000)));
    expectChangedValuesRestored();

    // Without the final zero byte too.
    MultiOutSynth other;
    // Dropping the last byte removes the final zero; the text then ends at the block's end and
    // still parses.
    const auto noZero = prefix (block, block.getSize() - 1);
    other.setStateInformation (noZero.getData(), static_cast<int> (noZero.getSize()));
    EXPECT_FLOAT_EQ (valueOf (other, "level"), 1.3f);
}

TEST_F (StateReader, TextEndsAtTheFirstZeroByte)
{
    // A zero byte after the root's closing tag ends the text where it would end anyway.
    auto text = textOf (changedBlock()).toStdString();
    // The zero comes right after the closing tag; "<garbage" after it would break the parse if it
    // were read.
    restore (synth, blockWithBytes (text + std::string (1, '\0') + "<garbage"));
    expectChangedValuesRestored();

    // One inside the document cuts it short: nothing is read.
    MultiOutSynth other;
    const Snapshot before (other);
    // A zero halfway cuts the document to an unclosed fragment, which is refused like any other
    // bad XML.
    text[text.size() / 2] = '\0';
    restore (other, blockWithBytes (text));
    before.expectSame (other);
}

//==================================================================================================
TEST_F (StateReader, MatchingDocumentRestoresEverythingAndReloadsTheKit)
{
    markKitFields();
    // Track 3's sound before the read; the reload must replace it.
    const auto* soundBefore = synth.trackSound[2].get();
    restore (synth, changedBlock());

    expectChangedValuesRestored();
    // Kit 2 was reloaded: names and labels are the kit's, every sound rebuilt on its note.
    EXPECT_EQ (synth.trackName[0], "Kick1");
    EXPECT_EQ (synth.kitTitleLabel.getText(), "TR8 Kit1");
    EXPECT_EQ (synth.machineNameLabel.getText(), "TR8");
    EXPECT_NE (synth.trackSound[2].get(), soundBefore);
    // The rebuilt sound uses the restored note 52 rather than the default 40.
    EXPECT_EQ (synth.trackNote[2].load(), 52);
    EXPECT_TRUE (trackPlaysOnlyNote (synth, 2, 52));
    EXPECT_EQ (synth.savedKit, 2);
}

TEST_F (StateReader, RootTagIsComparedIgnoringLetterCase)
{
    // Three casings of the expected tag (all lower, all upper, mixed); each must be read as if it
    // were "OrvantaTrial".
    for (const auto* tag : { "orvantatrial", "ORVANTATRIAL", "oRVANTAtRIAL" })
    {
        SCOPED_TRACE (tag);
        MultiOutSynth other;
        restore (other, changedBlock (tag));
        EXPECT_FLOAT_EQ (valueOf (other, "level"), 1.3f);
        EXPECT_EQ (other.assignedNote[2].load(), 52);

        // The restored tree carries the document's tag; what it writes is read back the same way.
        const auto written = stateOf (other);
        MultiOutSynth third;
        restore (third, written);
        // A third processor given the written block writes it back byte for byte, so the
        // differently cased tag does not stop later reads.
        EXPECT_EQ (stateOf (third), written);
    }
}

TEST_F (StateReader, OtherRootTagOnlyReloadsTheKit)
{
    // A different name, the right name with a suffix, and a shortened name: the whole tag must
    // match, not a prefix.
    for (const auto* tag : { "OtherSynth", "OrvantaTrial2", "Orvanta" })
    {
        SCOPED_TRACE (tag);
        markKitFields();
        const Snapshot before (synth);
        restore (synth, changedBlock (tag));

        // Nothing of the document is taken ...
        EXPECT_FLOAT_EQ (valueOf (synth, "level"), 0.75f);
        // pit2 keeps the fresh value 0, not the document's -4.
        EXPECT_EQ (synth.pluginParameters.pit2.load(), 0);
        for (size_t t = 0; t < 8; ++t)
            EXPECT_EQ (synth.assignedNote[t].load(), synth.defaultNote[t]);
        // Track 3's default note 40 is "E1".
        EXPECT_EQ (synth.noteName[2], "E1");
        // ... but kit 2 is reloaded: names and labels reset, every sound rebuilt.
        EXPECT_EQ (synth.trackName[0], "Kick1");
        EXPECT_EQ (synth.kitTitleLabel.getText(), "TR8 Kit1");
        EXPECT_EQ (synth.machineNameLabel.getText(), "TR8");
        for (size_t t = 0; t < 8; ++t)
            EXPECT_NE (synth.trackSound[t].get(), before.sounds[t]) << "track " << t + 1;
    }
}

TEST_F (StateReader, OtherRootTagWithAKitWithoutContentChangesNothing)
{
    // With currentKit at 35, the kit this test treats as having no content, an unmatched tag
    // leaves even the markers and every sound object as they were.
    synth.currentKit = 35;
    markKitFields();
    const Snapshot before (synth);
    restore (synth, changedBlock ("OtherSynth"));
    before.expectSame (synth);
}

//==================================================================================================
TEST_F (StateReader, MissingReskitSelectsKit0AndLoadsNothing)
{
    auto xml = changedDocument();
    // Without reskit, the kit number reads as the integer default 0.
    xml->removeAttribute ("reskit");
    const Snapshot before (synth);
    restore (synth, blockWithText (singleLineText (*xml)));

    EXPECT_EQ (synth.currentKit, 0);
    // savedKit keeps the fresh processor's 2; a missing reskit does not change it.
    EXPECT_EQ (synth.savedKit, 2);
    expectChangedValuesRestored();
    // No kit was loaded: the restored names and title stay, the sounds keep their notes.
    EXPECT_EQ (synth.trackName[0], "Name0");
    EXPECT_EQ (synth.kitTitleLabel.getText(), "Some Kit");
    // The machine label has no attribute in the document, so it keeps its value from before the
    // read.
    EXPECT_EQ (synth.machineNameLabel.getText(), before.machineName);
    expectOnlyTheMovedPitchRebuilt (before);
    // Nothing rebuilt track 3, so its sound keeps the old note 40 while its assigned note is
    // already 52.
    EXPECT_EQ (synth.trackNote[2].load(), 40);
}

TEST_F (StateReader, Reskit35KeepsTheRestoredNamesUntilTheSavedKitIsRestored)
{
    auto xml = changedDocument();
    // Kit 35 loads nothing here, so the document's names stay visible.
    xml->setAttribute ("reskit", 35);
    const Snapshot before (synth);
    restore (synth, blockWithText (singleLineText (*xml)));

    EXPECT_EQ (synth.currentKit, 35);
    // savedKit stays 2, the kit that restoreSavedKit below goes back to.
    EXPECT_EQ (synth.savedKit, 2);
    EXPECT_EQ (synth.trackName[7], "Name7");
    EXPECT_EQ (synth.kitTitleLabel.getText(), "Some Kit");
    expectOnlyTheMovedPitchRebuilt (before);

    // The KITS page button's action.
    synth.restoreSavedKit();
    EXPECT_EQ (synth.currentKit, 2);
    // Kit 2's name for track 8 replaces Name7, and track 3's rebuilt sound plays the assigned 52
    // rather than the kit default 40.
    EXPECT_EQ (synth.trackName[7], "Crash");
    EXPECT_EQ (synth.kitTitleLabel.getText(), "TR8 Kit1");
    EXPECT_TRUE (trackPlaysOnlyNote (synth, 2, 52));
}

// "reskit" reads as JUCE's integer conversion gives it.
TEST_F (StateReader, ReskitIsReadAsJuceReadsIntegers)
{
    // Each case pairs the attribute text with the number JUCE's conversion gives. Leading blanks
    // are skipped (" 7" gives 7), digits stop at the first other character ("2x" gives 2), and
    // text without digits gives 0. "4294967298", which is 2^32 + 2, wraps to 2.
    const struct
    {
        const char* text;
        int kit;
    } cases[] {
        { "35", 35 },
        { "1", 1 },
        { "0", 0 },
        { "-3", -3 },
        { " 7", 7 },
        { "2x", 2 },
        { "abc", 0 },
        { "", 0 },
        { "2147483647", std::numeric_limits<int>::max() },
        { "-2147483648", std::numeric_limits<int>::min() },
        { "4294967298", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto xml = changedDocument();
        xml->setAttribute ("reskit", c.text);
        // A fresh processor per case, so a kit loaded in one case cannot affect the next.
        MultiOutSynth other;
        restore (other, blockWithText (singleLineText (*xml)));
        EXPECT_EQ (other.currentKit, c.kit);
        // The kit 2 names appear only when the result is 2 ("2", "2x" and "4294967298" here are
        // not all listed, but "2x" and "4294967298" give 2); every other number leaves the
        // document's Name0 in place.
        EXPECT_EQ (other.trackName[0], c.kit == 2 ? "Kick1" : "Name0");
    }
}

TEST_F (StateReader, MissingAttributesTakeTheirDefaults)
{
    auto xml = changedDocument();
    // Removes all 26 track and kit attributes but keeps the PARAM children.
    for (const auto& name : trackAndKitAttributeNames())
        xml->removeAttribute (name);
    restore (synth, blockWithText (singleLineText (*xml)));

    for (size_t t = 0; t < 8; ++t)
    {
        // Missing names and note names read as empty strings, and missing notes as 0.
        EXPECT_EQ (synth.trackName[t], "") << "track " << t + 1;
        EXPECT_EQ (synth.assignedNote[t].load(), 0) << "track " << t + 1;
        EXPECT_EQ (synth.noteName[t], "") << "track " << t + 1;
    }
    EXPECT_EQ (synth.kitTitleLabel.getText(), "");
    EXPECT_EQ (synth.currentKit, 0);
    // The level lives in a PARAM child, which was kept, so it still restores.
    EXPECT_FLOAT_EQ (valueOf (synth, "level"), 1.3f);
}

//==================================================================================================
TEST_F (StateReader, ExtraAttributesAndChildrenAreKeptInLaterDocuments)
{
    auto xml = changedDocument();
    // An attribute before the track attributes, one after them, an unknown child with its own
    // children and a PARAM of a parameter this program does not have.
    xml->setAttribute ("last", "z");
    auto reordered = std::make_unique<juce::XmlElement> (xml->getTagName());
    reordered->setAttribute ("first", "1");
    // Copying in index order keeps the writer's order after "first".
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        reordered->setAttribute (xml->getAttributeName (i), xml->getAttributeValue (i));
    // The PARAM children are copied too, so the parameter values still restore.
    for (auto* child : xml->getChildIterator())
        reordered->addChildElement (new juce::XmlElement (*child));
    auto* extra = reordered->createNewChildElement ("Extra");
    // Extra has both an attribute and a nested child, so both levels must survive.
    extra->setAttribute ("a", "b");
    extra->createNewChildElement ("Inner")->setAttribute ("deep", "yes");
    // A PARAM whose id matches no parameter; it must be kept rather than dropped.
    auto* unknown = reordered->createNewChildElement ("PARAM");
    unknown->setAttribute ("id", "unknown");
    unknown->setAttribute ("value", "7");

    restore (synth, blockWithText (singleLineText (*reordered)));
    expectChangedValuesRestored();

    // Round 0 checks the first write after the edited read. Round 1 checks again after that write
    // has been read back, so the extras survive repeated saving and loading.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        const auto later = documentOf (synth);
        auto expectedOrder = trackAndKitAttributeNames();
        expectedOrder.insert (expectedOrder.begin(), "first");
        expectedOrder.push_back ("last");
        // Expected order: first, then the 26 in the writer's order, then last.
        EXPECT_EQ (attributeNames (*later), expectedOrder);
        EXPECT_EQ (later->getStringAttribute ("first"), "1");
        EXPECT_EQ (later->getStringAttribute ("last"), "z");

        const auto* laterExtra = later->getChildByName ("Extra");
        ASSERT_NE (laterExtra, nullptr);
        // false makes the order of the attributes count as well.
        EXPECT_TRUE (laterExtra->isEquivalentTo (extra, false));
        const auto* laterUnknown = later->getChildByAttribute ("id", "unknown");
        ASSERT_NE (laterUnknown, nullptr);
        EXPECT_EQ (laterUnknown->getStringAttribute ("value"), "7");

        // The values written are the current ones, in place.
        EXPECT_EQ (later->getStringAttribute ("note2"), "52");
        // inst0 went from Name0 to Kick1 through the kit reload, and the written value follows it.
        EXPECT_EQ (later->getStringAttribute ("inst0"), "Kick1");

        // Writes the current state and reads it back before the next round checks it.
        restore (synth, stateOf (synth));
    }
}
