#pragma once

#include "SettingsFileEntries.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace orvanta::settingsfile
{
/** A settings file longer than this is damaged: it is never read whole. */
constexpr size_t maxSettingsLength = 8 * 1024 * 1024;

/** The most values a settings file may hold, the shell's own counted even where they are missing. */
constexpr size_t maxEntries = 1000;

/** Why the entries of a settings file would cost JUCE too much time, now or once it has written
    them back (with the shell's own values at their largest); nothing when they fit.

    juce::PropertiesFile files each value with a search through the keys before it; the shell
    decodes its saved state from JUCE's text form of a block; JUCE parses every value that begins
    with markup again (the device set-up when it is read, all of them whenever it saves); and it
    writes every value back, escaping quotes and every character outside ASCII, indenting every
    level. So: at most maxEntries values, whose keys JUCE can look up in a few tens of
    milliseconds; a saved state whose stated size its characters fill; every value that begins
    with markup passes the XML text screening, and JUCE can write it on one line once it has
    parsed it; and the file as JUCE writes it back is at most
    maxSettingsLength long and passes the XML text screening too. What the program writes passes,
    and so does whatever it writes from a file that passes. */
std::optional<juce::String> entriesFault (const std::vector<Entry>& entries);
} // namespace orvanta::settingsfile
