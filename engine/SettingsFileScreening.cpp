// Screening of a settings file before juce::PropertiesFile reads it.
//
// Both settings files (the shell's, with the saved state and device set-up, and the processor's
// own) are read by JUCE when they are opened: the shell's while the main window is built, the
// processor's in its constructor. Whatever bytes a file holds, that must neither crash nor hang
// nor exhaust memory, and a damaged file must not stop the program at every start: it is set
// aside under another name (kept for the user) and the settings start from their defaults.

#include "SettingsFileScreening.h"
#include "SettingsFileEntries.h"
#include "SettingsFileLimits.h"
#include "XmlTextScreening.h"

#include <cstring>
#include <iostream>
#include <optional>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
// A settings file holds the device set-up and the processor state in Base64, whose text the
// state reader limits to a megabyte: a few megabytes at most. A longer file is damaged, and it is
// never read whole, so neither the screening nor JUCE spends memory on it.
using orvanta::settingsfile::maxSettingsLength;

// juce::PropertiesFile looks at the root tag first from only the file's first 8 KB, with a zero
// byte after them. JUCE's UTF-8 pointer steps over a multi-byte sequence by its lead byte alone,
// so if the parser reached a sequence cut at that point it would read past the bytes read.
constexpr size_t firstReadLength = 8192;

// juce::PropertiesFile reads a file that begins with the first of these as its compressed binary
// form, whose decompressed size has no bound, and one that begins with the second as its plain
// binary form (each value a zero-terminated string). This program stores its settings as XML.
constexpr char compressedBinaryMagic[] { 'C', 'P', 'R', 'P' };
constexpr char binaryMagic[] { 'P', 'R', 'O', 'P' };

constexpr int damagedNameCount = 1000;

bool startsWith (const juce::MemoryBlock& bytes, const char* prefix, size_t prefixLength) noexcept
{
    return bytes.getSize() >= prefixLength && std::memcmp (bytes.getData(), prefix, prefixLength) == 0;
}

/** True when JUCE's parser reads nothing of the text but its first character: the text begins
    (after blanks) with a character other than "<". JUCE counts every Unicode blank as a blank, so
    a text whose first byte that is not an ASCII blank lies above 0x7f does not count. */
bool isReadNoFurtherThanItsStart (const char* text, size_t length) noexcept
{
    const auto isAsciiBlank = [] (unsigned char c) { return c == ' ' || (c >= 9 && c <= 13) || (c >= 28 && c <= 31); };

    for (size_t i = 0; i < length; ++i)
    {
        const auto c = static_cast<unsigned char> (text[i]);

        if (! isAsciiBlank (c))
            return c != '<' && c < 0x80;
    }

    return true;
}

/** Why the text JUCE's first read sees could make its parser read past it; nothing when it
    cannot. The parser reads blanks, comments and instructions up to the root's start tag, and
    that tag. */
std::optional<juce::String> firstReadFault (const char* text, size_t length, size_t firstReadText) noexcept
{
    if (length <= firstReadText)
        return {};

    const auto end = orvanta::xmltext::endOfRootStartTag (text, length);
    if (end && *end <= firstReadText)
        return {};

    return juce::String ("no plain root start tag within the first 8 KB");
}

/** Why JUCE could not parse the settings text safely; nothing when it can. */
std::optional<juce::String> textFault (const char* text, size_t length, size_t firstReadText)
{
    using namespace orvanta::xmltext;

    if (const auto fault = screen (text, length, maxSettingsLength); fault != Fault::none)
        return juce::String (describe (fault));

    return firstReadFault (text, length, firstReadText);
}

/** Why JUCE could not read the file safely; nothing when it can, or when it cannot be opened. */
std::optional<juce::String> fileFault (const juce::File& file)
{
#if ! JUCE_WINDOWS
    // Reading a pipe would wait for a writer, and a device may never end.
    struct stat info;
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        return juce::String ("not a regular file");
#endif

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maxSettingsLength + 1));

    if (bytes.getSize() > maxSettingsLength)
        return juce::String ("longer than 8 MB");

    if (startsWith (bytes, compressedBinaryMagic, sizeof (compressedBinaryMagic)))
        return juce::String ("compressed binary settings");

    // JUCE reads the plain binary form without any parsing; only its values remain to be
    // looked at.
    if (startsWith (bytes, binaryMagic, sizeof (binaryMagic)))
    {
        // One more value than a file may hold is enough to know it holds too many.
        const auto entries = orvanta::settingsfile::entriesOfBinary (
            static_cast<const char*> (bytes.getData()) + 4, bytes.getSize() - 4, orvanta::settingsfile::maxEntries + 1);
        if (! entries)
            return juce::String ("binary settings that are not UTF-8 text");

        return orvanta::settingsfile::entriesFault (*entries);
    }

    if (bytes.isEmpty())
        return {};

    // Like JUCE's reader: a UTF-8 byte order mark is skipped, and the text ends at a zero byte.
    const auto* text = static_cast<const char*> (bytes.getData());
    size_t length = bytes.getSize();
    size_t firstReadText = firstReadLength;

    if (startsWith (bytes, "\xef\xbb\xbf", 3))
    {
        text += 3;
        length -= 3;
        firstReadText -= 3;
    }

    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = static_cast<size_t> (zero - text);

    // Anything that is not XML (binary or text) JUCE takes as no settings at all, as before.
    if (isReadNoFurtherThanItsStart (text, length))
        return {};

    if (auto fault = textFault (text, length, firstReadText))
        return fault;

    // The text has passed the screening, so JUCE's parser reads it in time in proportion to it.
    const auto entries = orvanta::settingsfile::entriesOfXml (juce::String::fromUTF8 (text, static_cast<int> (length)));
    if (! entries)
        return juce::String ("a value that JUCE cannot write on one line");

    return orvanta::settingsfile::entriesFault (*entries);
}
} // namespace

namespace orvanta::settingsfile
{
juce::File nameForDamaged (const juce::File& file)
{
    const auto base = file.getFullPathName() + ".damaged";

    for (int n = 0; n < damagedNameCount; ++n)
    {
        const juce::File candidate (n == 0 ? base : base + "-" + juce::String (n));

        if (! candidate.exists() && ! candidate.isSymbolicLink())
            return candidate;
    }

    return {};
}

Outcome screen (const juce::File& file, std::ostream& report)
{
    if (! file.existsAsFile())
        return Outcome::readable;

    const auto fault = fileFault (file);
    if (! fault)
        return Outcome::readable;

    const auto path = file.getFullPathName();
    const auto target = nameForDamaged (file);

    if (target != juce::File() && file.moveFileTo (target))
    {
        report << "Set aside the damaged settings file \"" << path << "\" (" << *fault << ") as \""
               << target.getFullPathName() << "\"; starting with default settings." << std::endl;
        return Outcome::setAside;
    }

    report << "The settings file \"" << path << "\" is damaged (" << *fault
           << ") and cannot be set aside; it is neither read nor written." << std::endl;
    return Outcome::unusable;
}

Outcome screen (const juce::File& file) { return screen (file, std::cerr); }
} // namespace orvanta::settingsfile
