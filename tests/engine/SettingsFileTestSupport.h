#pragma once

// Helpers for the settings-file tests: settings texts in the form JUCE writes, a fixture with a
// settings file in a temporary home, and the time an action takes.

#include "SettingsFileScreening.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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

/** Seconds that `action` takes. */
template <typename Action> double secondsFor (Action&& action)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    action();
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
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
