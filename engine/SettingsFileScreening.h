#pragma once

#include <juce_core/juce_core.h>

#include <iosfwd>

namespace orvanta::settingsfile
{
/** What became of a settings file that was screened. */
enum class Outcome
{
    readable, // missing, or safe for juce::PropertiesFile to read (JUCE ignores what it cannot parse)
    setAside, // damaged, and renamed beside itself: the settings start from their defaults
    unusable  // damaged, and it could not be renamed: it must not be read (nor written over)
};

/** Screens the settings file at `file` before juce::PropertiesFile reads it.

    A file that JUCE's reader could not take safely or quickly (XML text that fails the XML text
    screening, a root start tag that does not end within the first 8 KB, JUCE's compressed binary
    form, more than 8 MB, something that is not a regular file, or values - in either of JUCE's
    forms - beyond the limits of SettingsFileLimits, among them more than 1000 values and files
    that JUCE would write back longer than 8 MB) is renamed to the first free name among
    "<name>.damaged", "<name>.damaged-1", "<name>.damaged-2" and so on; it is kept, and no older
    file is overwritten. One line on `report` names the file and where it went. A missing file,
    one this process cannot open, and files JUCE reads safely as no settings at all (empty, cut
    short, anything that does not begin with markup) are left where they are. Takes time in
    proportion to the file's length. */
Outcome screen (const juce::File& file, std::ostream& report);

/** The same, reporting on stderr. */
Outcome screen (const juce::File& file);

/** The name a damaged `file` is given: the first of "<name>.damaged", "<name>.damaged-1", …
    that names nothing; juce::File() when the first thousand are all taken. */
juce::File nameForDamaged (const juce::File& file);
} // namespace orvanta::settingsfile
