// The limits of a settings file: files that JUCE would take long to read, to parse again or to
// write back are set aside within a second or two, files at the limits are read, parsed and
// written back within a second or two, and whatever JUCE writes back from the largest files that
// are accepted (with the shell's own values at their largest) is accepted at the next start.

#include "SettingsFileLimits.h"
#include "SettingsFileTestSupport.h"
#include "StateBlockReader.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <utility>
#include <vector>

using orvanta::settingsfile::Outcome;
using orvanta::test::generousSeconds;
using orvanta::test::largestSavedState;
using orvanta::test::repeated;
using orvanta::test::secondsFor;
using orvanta::test::SettingsScreening;
using orvanta::test::settingsWith;
using orvanta::test::value;

namespace
{
std::string manyValues (size_t count, const std::string& keyStart = "key")
{
    std::string values;
    for (size_t i = 0; i < count; ++i)
        values += value (keyStart + std::to_string (i), "1");
    return values;
}

/** JUCE's plain binary form: "PROP", a count, then zero-terminated keys and values. Values in
    it stand as they are, markup and all, without references. */
std::string binaryWith (const std::vector<std::pair<std::string, std::string>>& entries)
{
    juce::MemoryOutputStream out;
    out.write ("PROP", 4);
    out.writeInt (static_cast<int> (entries.size()));
    for (const auto& [key, text] : entries)
    {
        out.write (key.c_str(), key.size() + 1);
        out.write (text.c_str(), text.size() + 1);
    }
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

std::string binarySettings (size_t count)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i < count; ++i)
        entries.emplace_back ("key" + std::to_string (i), "1");
    return binaryWith (entries);
}

/** A VALUE holding `element` as an element. */
std::string valueElement (const std::string& name, const std::string& element)
{
    return "  <VALUE name=\"" + name + "\">" + element + "</VALUE>\n";
}

/** `count` references "&lt;" spread evenly through an attribute value of `length` bytes. */
std::string spreadReferences (size_t count, size_t length)
{
    std::string text;
    const auto gap = (length - 4 * count) / (count + 1);
    for (size_t i = 0; i < count; ++i)
        text += std::string (gap, 'x') + "&lt;";
    return text + std::string (length - text.size(), 'x');
}

/** A declaration that JUCE reads by replacing each of its "%x;" after a search through all of it. */
std::string declarationOf (size_t bytes) { return "<!DOCTYPE DEVICESETUP [ " + repeated ("%x; ", bytes / 4) + "]>"; }

/** `text` as it stands in an attribute value in double quotes. */
std::string escaped (const std::string& text)
{
    std::string result;
    for (const auto c : text)
        result += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string (1, c);
    return result;
}

/** An element holding `leaves` empty elements `levels` deep: JUCE's writer indents each of them. */
std::string deepLeaves (size_t levels, size_t leaves)
{
    return "<r>" + repeated ("<a>", levels) + repeated ("<b/>", leaves) + repeated ("</a>", levels) + "</r>";
}

struct FileCase
{
    const char* name;
    std::function<std::string()> bytes;
};

const FileCase slowKinds[] {
    { "100000 values", [] { return settingsWith (manyValues (100000)); } },
    { "100000 values in JUCE's binary form", [] { return binarySettings (100000); } },
    { "1001 values", [] { return settingsWith (manyValues (1001)); } },
    { "1001 values in JUCE's binary form", [] { return binarySettings (1001); } },
    // The shell adds its own six to the 995 others when it saves.
    { "995 values besides the shell's own", [] { return settingsWith (manyValues (995)); } },
    // JUCE compares each key with every one before it, character by character.
    { "500 keys of 8 KB that begin alike", [] { return settingsWith (manyValues (500, std::string (8192, 'k'))); } },
    { "a declaration of 160 KB in the device set-up",
      []
      {
          return settingsWith (
              value ("audioSetup", escaped (declarationOf (160 * 1024) + "<DEVICESETUP deviceType=\"&e;\"/>")));
      } },
    { "a declaration in a value held as an element",
      []
      {
          return settingsWith ("  <VALUE name=\"audioSetup\">" + declarationOf (1024) +
                               "<DEVICESETUP deviceType=\"&e;\"/></VALUE>\n");
      } },
    { "8182 references in one attribute of 8 MB",
      [] { return settingsWith (value ("notes", spreadReferences (8182, 8 * 1024 * 1024 - 200))); } },
    { "a saved state stating two gigabytes", [] { return settingsWith (value ("filterState", "2000000000.ABCD")); } },
    { "a saved state stating a negative size", [] { return settingsWith (value ("filterState", "-1.ABCD")); } },
    // 20000 elements 200 levels deep: JUCE indents each by 400 spaces when it writes the file.
    { "a value that JUCE would write back longer than 8 MB",
      [] { return settingsWith (valueElement ("notes", deepLeaves (200, 20000))); } },
    // Written back as an element, the value nests two levels deeper.
    { "a value of 256 levels",
      [] {
          return binaryWith ({ { "notes", repeated ("<a>", 256) + repeated ("</a>", 256) } });
      } },
    { "two values of 40000 elements",
      [] {
          return binaryWith ({ { "a", deepLeaves (1, 40000) }, { "b", deepLeaves (1, 40000) } });
      } },
};

} // namespace

TEST_F (SettingsScreening, SlowKindsAreSetAsideWithinASecondOrTwo)
{
    for (const auto& c : slowKinds)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = c.bytes();
        ASSERT_LE (bytes.size(), orvanta::settingsfile::maxSettingsLength);
        fileWith (bytes);

        Outcome outcome {};
        EXPECT_LT (secondsFor ([&] { outcome = screen(); }), generousSeconds);
        EXPECT_EQ (outcome, Outcome::setAside);
        EXPECT_TRUE (bytesOf (beside (".damaged")) == bytes);

        beside (".damaged").deleteFile();
    }
}

// Each of these is as large as the limits allow in one respect; JUCE reads it, parses the device
// set-up and saves it (parsing every value again) in no time, and reads back what it saved.
TEST_F (SettingsScreening, FilesAtTheLimitsAreReadAndWrittenBackWithinASecondOrTwo)
{
    const FileCase cases[] {
        { "the largest saved state",
          [] { return settingsWith (value ("filterState", largestSavedState().toStdString())); } },
        { "994 values besides the shell's own", [] { return settingsWith (manyValues (994)); } },
        { "a value of 6 MB", [] { return settingsWith (value ("notes", std::string (6 * 1024 * 1024, 'n'))); } },
        // (2 * 390 + 1) * 1 MB is just below the bound, less what the shell's own values may take.
        { "390 references in an attribute of a megabyte",
          [] { return settingsWith (value ("notes", spreadReferences (390, 1024 * 1024))); } },
        { "a device set-up of 60000 elements",
          []
          {
              return settingsWith ("  <VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"JACK\">" +
                                   repeated ("<MIDIINPUT name=\"m\"/>", 60000) + "</DEVICESETUP></VALUE>\n");
          } },
        { "a device set-up of 2000 elements held as text",
          []
          {
              return settingsWith (
                  value ("audioSetup", escaped ("<DEVICESETUP deviceType=\"JACK\">" +
                                                repeated ("<MIDIINPUT name=\"m\"/>", 2000) + "</DEVICESETUP>")));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fileWith (c.bytes());

        const auto seconds = secondsFor (
            [&]
            {
                ASSERT_EQ (screen(), Outcome::readable) << report.str();
                juce::PropertiesFile settings (file, {});
                (void) settings.getXmlValue ("audioSetup");
                settings.setValue ("windowX", 12);
                ASSERT_TRUE (settings.save());
            });
        EXPECT_LT (seconds, generousSeconds);

        EXPECT_EQ (screen(), Outcome::readable) << report.str();
        EXPECT_EQ (juce::PropertiesFile (file, {}).getIntValue ("windowX"), 12);
    }
}

// For each way a value can grow when JUCE writes it back (quotes in single quotes become
// "&quot;", letters outside ASCII numeric references, control characters too, every level of an
// element indentation), the largest file the screening accepts is found (the first three are
// bounded by their reference work, the last by the length written back); written back by the
// shell with its own values at their largest, it is accepted again and holds the same value.
TEST_F (SettingsScreening, WhatTheShellWritesBackFromTheLargestAcceptedFileIsAccepted)
{
    const struct
    {
        const char* name;
        std::function<std::string (size_t)> fileOf;
        size_t refused; // a size that is refused
    } shapes[] {
        { "quotes in single quotes",
          [] (size_t n) { return settingsWith ("  <VALUE name=\"notes\" val='" + std::string (n, '"') + "'/>\n"); },
          100000 },
        { "letters outside ASCII", [] (size_t n) { return settingsWith (value ("notes", repeated ("\xc3\xa9", n))); },
          100000 },
        { "control characters", [] (size_t n) { return settingsWith (value ("notes", std::string (n, '\x01'))); },
          100000 },
        { "elements 200 levels deep",
          [] (size_t n) { return settingsWith (valueElement ("notes", deepLeaves (200, n))); }, 20000 },
    };

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);

        const auto isAccepted = [&] (size_t n)
        {
            fileWith (shape.fileOf (n));
            const auto outcome = screen();
            beside (".damaged").deleteFile();
            return outcome == Outcome::readable;
        };

        ASSERT_TRUE (isAccepted (0));
        ASSERT_FALSE (isAccepted (shape.refused));

        size_t accepted = 0, refused = shape.refused;
        while (refused - accepted > 1)
        {
            const auto middle = accepted + (refused - accepted) / 2;
            (isAccepted (middle) ? accepted : refused) = middle;
        }

        fileWith (shape.fileOf (accepted));
        ASSERT_EQ (screen(), Outcome::readable);
        const auto before = juce::PropertiesFile (file, {}).getValue ("notes");

        orvanta::test::saveAsTheShellAtItsLargest (file, largestSavedState());
        EXPECT_LE (file.getSize(), static_cast<juce::int64> (orvanta::settingsfile::maxSettingsLength));
        EXPECT_EQ (screen(), Outcome::readable)
            << report.str() << " (" << accepted << ", " << file.getSize() << " bytes)";
        EXPECT_EQ (juce::PropertiesFile (file, {}).getValue ("notes"), before);
    }
}

// JUCE reads a value held as an element by writing that element on one line, and writes the
// device set-up it read on one line when it saves; its writer ends the program on an element that
// follows text and holds an element. Such a value, in either form, is set aside before JUCE
// reads it; one that JUCE writes on one line is read.
TEST_F (SettingsScreening, ValuesThatJuceCannotWriteOnOneLineAreSetAside)
{
    const std::string cannot = "<DEVICESETUP>text<MIDIINPUT><x/></MIDIINPUT></DEVICESETUP>";
    const std::string can = "<DEVICESETUP>text<MIDIINPUT name=\"m\">more text</MIDIINPUT></DEVICESETUP>";

    const struct
    {
        const char* name;
        std::string bytes;
        Outcome outcome;
    } cases[] {
        { "held as an element", settingsWith (valueElement ("audioSetup", cannot)), Outcome::setAside },
        { "held as text", settingsWith (value ("audioSetup", escaped (cannot))), Outcome::setAside },
        { "in JUCE's binary form", binaryWith ({ { "audioSetup", cannot } }), Outcome::setAside },
        { "one JUCE writes, held as an element", settingsWith (valueElement ("audioSetup", can)), Outcome::readable },
        { "one JUCE writes, held as text", settingsWith (value ("audioSetup", escaped (can))), Outcome::readable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fileWith (c.bytes);
        EXPECT_EQ (screen(), c.outcome);

        if (c.outcome == Outcome::readable)
        {
            juce::PropertiesFile settings (file, {});
            const auto setup = settings.getXmlValue ("audioSetup");
            ASSERT_NE (setup, nullptr);
            settings.setValue ("audioSetup", setup.get());
            EXPECT_TRUE (settings.save());
            EXPECT_EQ (screen(), Outcome::readable);
        }

        beside (".damaged").deleteFile();
    }
}
