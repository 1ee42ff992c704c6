#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvanta::settingsfile
{
/** One value of a settings file under its key (its name), as juce::PropertiesFile holds it. */
struct Entry
{
    juce::String key, value;
};

/** The entries juce::PropertiesFile reads from a file in its plain binary form (the bytes after
    its magic number "PROP": a count, then zero-terminated keys and values), in the file's order,
    a key that comes again included, but no more than `atMost` of them; nothing when a key or
    value is not UTF-8. Takes time and memory in proportion to the bytes. */
std::optional<std::vector<Entry>> entriesOfBinary (const char* bytes, size_t size, size_t atMost);

/** The entries juce::PropertiesFile reads from a file in its XML form, given the file's text
    once it has passed the XML text screening (which makes JUCE's parser take time in proportion
    to it), in the file's order, a key that comes again included; nothing when JUCE could not read
    a value (it writes the element a value holds on one line, which its writer fails to do for
    some elements: see canBeWrittenOnOneLine). */
std::optional<std::vector<Entry>> entriesOfXml (const juce::String& text);
} // namespace orvanta::settingsfile
