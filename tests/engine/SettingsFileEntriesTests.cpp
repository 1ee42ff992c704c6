// The screening's own reading of a settings file's values gives what juce::PropertiesFile reads,
// in either of its forms: the same keys in the same order, with the same values.

#include "SettingsFileEntries.h"
#include "SettingsFileTestSupport.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

using orvanta::test::SettingsScreening;
using orvanta::test::settingsWith;
using orvanta::test::value;

namespace
{
/** JUCE's plain binary form: "PROP", a count, then zero-terminated keys and values. */
std::string binaryWith (int count, const std::vector<std::string>& strings)
{
    // Writes the count exactly as given, independent of how many strings follow, so cases can pair
    // a count with too many, too few or a negative number of strings. Each string keeps its
    // terminating zero.
    juce::MemoryOutputStream out;
    out.write ("PROP", 4);
    out.writeInt (count);
    for (const auto& s : strings)
        out.write (s.c_str(), s.size() + 1);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** The entries as JUCE files them: a key that comes again replaces the value in its first place. */
juce::StringPairArray filed (const std::vector<orvanta::settingsfile::Entry>& entries)
{
    // Keys are compared case-sensitively. With a=1, b=2, a=3, the result is a=3 then b=2, because
    // a repeated key keeps its first position.
    juce::StringPairArray pairs (false);
    for (const auto& entry : entries)
        pairs.set (entry.key, entry.value);
    return pairs;
}

// Compares position by position, so the order of keys must match as well as their values. On a
// mismatch, the key is streamed into the message.
void expectSame (const juce::StringPairArray& ours, const juce::StringPairArray& juces)
{
    ASSERT_EQ (ours.size(), juces.size());
    for (int i = 0; i < ours.size(); ++i)
    {
        EXPECT_EQ (ours.getAllKeys()[i], juces.getAllKeys()[i]);
        EXPECT_EQ (ours.getAllValues()[i], juces.getAllValues()[i]) << juces.getAllKeys()[i];
    }
}
} // namespace

// Each case is written to the fixture's file and read twice, once by juce::PropertiesFile and once
// by the screening's own reader. The screening's entries, after filing, must equal JUCE's
// properties.
TEST_F (SettingsScreening, ValuesAreReadAsJuceReadsThem)
{
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] {
        { "values as the shell writes them",
          settingsWith ("  <VALUE name=\"audioSetup\">\n    <DEVICESETUP deviceType=\"JACK\" a=\"&amp;&lt;\"/>\n  "
                        "</VALUE>\n" +
                        value ("filterState", "12.ABCDEFGHIJKLMNOP") + value ("windowX", "141")) },
        { "a key that comes again, an empty key, a VALUE without a name",
          settingsWith (value ("a", "1") + value ("b", "2") + value ("a", "3") + value ("", "4") +
                        "  <VALUE val=\"5\"/>\n") },
        { "a VALUE holding text, and one holding an element and text",
          settingsWith ("  <VALUE name=\"t\">a &amp; b &lt;c&gt;</VALUE>\n  <VALUE name=\"e\"><x "
                        "y=\"1\">in</x>after</VALUE>\n") },
        { "tags in other letter cases", "<?xml version=\"1.0\"?><properties><value name=\"x\" val=\"1\"/><Value "
                                        "name=\"y\" val=\"2\"/></properties>" },
        { "another root", "<SETTINGS><VALUE name=\"x\" val=\"1\"/></SETTINGS>" },
        { "other elements among the values", settingsWith ("  <OTHER name=\"o\" val=\"0\"/>\n" + value ("x", "1") +
                                                           "  <VALUE name=\"y\" val=\"2\"><z/></VALUE>\n") },
        { "letters outside ASCII and references",
          settingsWith (value ("k\xc3\xa4y", "\xe2\x82\xac &#8364; &#x20AC; &quot;q&quot;")) },
        { "binary: the count as written", binaryWith (2, { "a", "1", "b", "<x/>" }) },
        { "binary: a count larger than the values", binaryWith (9, { "a", "1", "b", "2" }) },
        { "binary: a count smaller than the values", binaryWith (1, { "a", "1", "b", "2" }) },
        { "binary: a negative count", binaryWith (-1, { "a", "1" }) },
        { "binary: an empty key, a key again, a value cut short",
          binaryWith (4, { "", "0", "a", "1", "a", "2", "c" }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fileWith (c.bytes);

        juce::PropertiesFile::Options options;
        // This keeps the PropertiesFile from writing anything back to the test file.
        options.doNotSave = true;
        juce::PropertiesFile juces (file, options);

        // rfind at position 0 tests for a "PROP" prefix. Binary input drops those four bytes
        // before reading; any other input is decoded as UTF-8 and read as XML.
        const auto isBinary = c.bytes.rfind ("PROP", 0) == 0;
        const auto ours = isBinary
                              ? orvanta::settingsfile::entriesOfBinary (c.bytes.data() + 4, c.bytes.size() - 4, 1000)
                              : orvanta::settingsfile::entriesOfXml (
                                    juce::String::fromUTF8 (c.bytes.data(), static_cast<int> (c.bytes.size())));
        // Every case here must be readable, so an empty result fails before any comparison is
        // made.
        ASSERT_TRUE (ours.has_value());
        expectSame (filed (*ours), juces.getAllProperties());
    }
}

// A binary file's key or value that is not UTF-8 is not read (JUCE would convert it as it stands).
TEST_F (SettingsScreening, BinaryValuesThatAreNotUtf8AreNotRead)
{
    // One file has a value whose bytes are not valid UTF-8, the other a key of a lone 0xff byte.
    // Either one yields no entries at all, rather than a partial list.
    for (const auto& bytes : { binaryWith (1, { "a", "\xc3(" }), binaryWith (1, { "\xff", "1" }) })
        EXPECT_FALSE (orvanta::settingsfile::entriesOfBinary (bytes.data() + 4, bytes.size() - 4, 1000).has_value());
}
