#pragma once

// Helpers for the settings-file tests: settings texts in the form JUCE writes, a fixture with a
// settings file in a temporary home, and the time an action takes.

#include "SettingsFileScreening.h"
#include "StateBlockReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace orvanta::settingsfile
{
inline void PrintTo (Outcome outcome, std::ostream* os)
{
    const char* const names[] { "readable", "setAside", "unusable" };
    *os << names[static_cast<int> (outcome)];
}
} // namespace orvanta::settingsfile

namespace orvanta::test
{
inline std::string repeated (const std::string& piece, size_t count)
{
    std::string text;
    text.reserve (piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

inline const std::string settingsDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";

/** A settings file as JUCE writes one, around the given VALUE elements. */
inline std::string settingsWith (const std::string& values)
{
    return settingsDeclaration + "<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

/** A VALUE element holding `text` (as it stands, references and all) in "val". */
inline std::string value (const std::string& name, const std::string& text)
{
    return "  <VALUE name=\"" + name + "\" val=\"" + text + "\"/>\n";
}

// Sanitizer builds check every copy and comparison of text, which makes reading a large file
// tens of times slower; there a time bound only catches slowness that grows with the square of a
// count (minutes, not seconds).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANTA_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVANTA_SANITIZED_BUILD 1
#endif
#endif

#ifdef ORVANTA_SANITIZED_BUILD
inline constexpr double sanitizerSlowdown = 30.0;
#else
inline constexpr double sanitizerSlowdown = 1.0;
#endif

/** Generous: reading, screening or writing back any file or state within the limits takes a few
    tens of milliseconds on an idle machine. */
inline constexpr double generousSeconds = 2.0 * sanitizerSlowdown;

/** Seconds that `action` takes. */
template <typename Action> double secondsFor (Action&& action)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    action();
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

/** The largest state block, as the shell stores it. */
inline juce::String largestSavedState()
{
    juce::MemoryBlock block (stateblock::maxTextLength + 9, true);
    return block.toBase64Encoding();
}

/** What the shell does at quit, with its saved state as given and each of its other values at
    its largest: the path of a state file (4096 quotes), the window's place and the input-mute
    switch, and a device set-up of as much text and as many references as the screening leaves
    room for (64 KB written, 256 "<"), where the file holds none (JUCE's device manager writes
    back the one it read). */
inline void saveAsTheShellAtItsLargest (const juce::File& file, const juce::String& savedState)
{
    juce::PropertiesFile settings (file, {});
    settings.setValue ("filterState", savedState);
    settings.setValue ("lastStateFile", juce::String::repeatedString ("\"", 4096));
    for (const auto* key : { "windowX", "windowY", "shouldMuteInput" })
        settings.setValue (key, "-2147483648");
    if (auto setup = settings.getXmlValue ("audioSetup"))
        settings.setValue ("audioSetup", setup.get());
    else
        settings.setValue ("audioSetup", juce::String::repeatedString ("x", 64 * 1024 - 4 * 256) +
                                             juce::String::repeatedString ("<", 256));
    ASSERT_TRUE (settings.save());
}

class SettingsScreening : public ::testing::Test
{
protected:
    /** Writes exactly these bytes (juce::File::replaceWithData deletes the file for none). */
    juce::File fileWith (const std::string& bytes) const
    {
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
        EXPECT_TRUE (out.good());
        return file;
    }

    settingsfile::Outcome screen()
    {
        report.str ({});
        return settingsfile::screen (file, report);
    }

    std::string bytesOf (const juce::File& f) const
    {
        std::ifstream in (f.getFullPathName().toStdString(), std::ios::binary);
        return std::string (std::istreambuf_iterator<char> (in), {});
    }

    juce::File beside (const char* suffix) const { return juce::File (file.getFullPathName() + suffix); }

    ScopedTemporaryHome home;
    juce::File file = home.path().getChildFile ("App.settings");
    std::ostringstream report;
};
} // namespace orvanta::test
