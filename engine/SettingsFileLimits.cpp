// The limits on what a settings file holds, so that neither reading it nor writing it back takes
// JUCE long, and so that what the program writes from a file it accepted is accepted in turn.

#include "SettingsFileLimits.h"
#include "Base64Text.h"
#include "StateBlockReader.h"
#include "XmlTextScreening.h"
#include "XmlWrittenMeasure.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>

namespace
{
using orvanta::settingsfile::Entry;
using orvanta::xmltext::WrittenMeasure;

// JUCE files each value with a search through the keys before it, comparing character by
// character: this much comparing takes it a few tens of milliseconds.
constexpr juce::uint64 maxLookupWork = juce::uint64 (1) << 24;

/** What a value costs in the file JUCE writes: its length, the reference work of its attribute
    values and its depth there. */
struct Cost
{
    juce::uint64 length = 0, referenceWork = 0;
    size_t depth = 0, elements = 0;

    void add (const Cost& other)
    {
        length += other.length;
        referenceWork += other.referenceWork;
        depth = juce::jmax (depth, other.depth);
        elements += other.elements;
    }

    static Cost larger (const Cost& a, const Cost& b)
    {
        return { juce::jmax (a.length, b.length), juce::jmax (a.referenceWork, b.referenceWork),
                 juce::jmax (a.depth, b.depth), juce::jmax (a.elements, b.elements) };
    }
};

bool beginsWithMarkup (const juce::String& value) { return value.trimStart().startsWithChar ('<'); }

/** The element juce::PropertiesFile writes for a value: a value that parses as XML is written as
    that element, any other in "val". (Only a value that begins with markup can parse.) */
std::unique_ptr<juce::XmlElement> valueElement (const Entry& entry)
{
    auto element = std::make_unique<juce::XmlElement> ("VALUE");
    element->setAttribute ("name", entry.key);

    if (beginsWithMarkup (entry.value))
    {
        if (auto child = juce::parseXML (entry.value))
        {
            element->addChildElement (child.release());
            return element;
        }
    }

    element->setAttribute ("val", entry.value);
    return element;
}

// JUCE writes its settings files with its default format: the XML declaration, "\r\n" line
// breaks, two spaces more for every level.
juce::XmlElement::TextFormat valueFormat() { return juce::XmlElement::TextFormat().withoutHeader(); }

/** In the file, each value starts on a line of its own, two spaces in, and every line break
    within it is followed by two spaces more than when it is written alone (or none, after text). */
Cost costInFile (const WrittenMeasure& alone)
{
    return { 4 + alone.length + 2 * alone.lineBreaks, alone.referenceWork, alone.depth + 1, alone.elements };
}

Cost costOf (const Entry& entry)
{
    return costInFile (orvanta::xmltext::measureWritten (*valueElement (entry), valueFormat()));
}

/** The file around its values: the declaration, and the root element's tags and line breaks. */
juce::uint64 lengthAroundValues()
{
    const Entry some { "a", {} };
    juce::XmlElement root ("PROPERTIES");
    root.addChildElement (valueElement (some).release());

    return orvanta::xmltext::measureWritten (root, {}).length - costOf (some).length;
}

//==================================================================================================
/*  The values the shell writes itself: at every quit the saved state, the device set-up, the
    input-mute switch and the window's place; the path of the state file the user last saved or
    loaded. Whatever a file holds for them, they count at no less than the largest the shell
    writes, so that the file written back is no costlier than the file read. */
struct ShellValue
{
    const char* key;
    juce::uint64 longest, references;
};

/** The saved state: the largest block of the state reader in JUCE's text form of a block, whose
    characters need no escaping. */
juce::uint64 longestSavedState()
{
    const auto blockSize = static_cast<juce::uint64> (orvanta::stateblock::maxTextLength + 9);
    return static_cast<juce::uint64> (juce::String (static_cast<juce::int64> (blockSize)).length()) + 1 +
           (blockSize * 8 + 5) / 6;
}

// A path as long as the system allows, each byte escaped at its longest ("&quot;"); a device
// set-up as no machine's devices and enabled MIDI inputs come near; numbers and a switch.
constexpr juce::uint64 longestPath = 4096;
constexpr size_t shellValueCount = 6;

const std::array<ShellValue, shellValueCount>& shellValues()
{
    static const std::array<ShellValue, shellValueCount> values { {
        { "filterState", longestSavedState(), 0 },
        { "audioSetup", 64 * 1024, 256 },
        { "lastStateFile", 6 * longestPath, longestPath },
        { "shouldMuteInput", 16, 0 },
        { "windowX", 16, 0 },
        { "windowY", 16, 0 },
    } };

    return values;
}

Cost largestWritten (const ShellValue& value)
{
    auto cost = costOf ({ value.key, {} });
    cost.length += value.longest;
    cost.referenceWork += orvanta::xmltext::referenceWork (value.references, value.longest);
    return cost;
}

/** The place of a key among the shell's values, or nothing. */
std::optional<size_t> shellValueIndex (const juce::String& key)
{
    for (size_t i = 0; i < shellValues().size(); ++i)
        if (key == shellValues()[i].key)
            return i;

    return {};
}

//==================================================================================================
std::optional<juce::String> countFault (const std::vector<Entry>& entries)
{
    auto count = entries.size();
    juce::uint64 lookupWork = 0, index = 0;

    for (const auto& entry : entries)
        lookupWork += index++ * (entry.key.getNumBytesAsUTF8() + 1);

    for (const auto& value : shellValues())
    {
        lookupWork += index++ * (std::strlen (value.key) + 1);

        const auto isThere = std::any_of (entries.begin(), entries.end(), [&] (auto& e) { return e.key == value.key; });
        count += isThere ? 0 : 1;
    }

    if (count > orvanta::settingsfile::maxEntries)
        return juce::String ("more than ") + juce::String (static_cast<int> (orvanta::settingsfile::maxEntries)) +
               " values";

    if (lookupWork > maxLookupWork)
        return juce::String ("keys that would take long to look up");

    return {};
}

std::optional<juce::String> valueFault (const Entry& entry)
{
    if (entry.key == "filterState" && ! orvanta::base64text::statesASizeItsCharactersFill (entry.value))
        return "the value \"" + entry.key + "\" stating a size its characters do not fill";

    if (! beginsWithMarkup (entry.value))
        return {};

    const auto utf8 = entry.value.toUTF8();
    const auto fault =
        orvanta::xmltext::screen (utf8.getAddress(), utf8.sizeInBytes() - 1, orvanta::settingsfile::maxSettingsLength);

    if (fault != orvanta::xmltext::Fault::none)
        return "the value \"" + entry.key + "\" holding " + orvanta::xmltext::describe (fault);

    // JUCE writes a value that parses as an element into the file as that element, and reads it
    // from there by writing it on one line (as its device manager writes its set-up).
    if (const auto element = juce::parseXML (entry.value);
        element != nullptr && ! orvanta::xmltext::canBeWrittenOnOneLine (*element))
        return "the value \"" + entry.key + "\" holding an element that JUCE cannot write on one line";

    return {};
}

std::optional<juce::String> writtenBackFault (const std::vector<Entry>& entries)
{
    Cost total { lengthAroundValues(), 0, 1, 1 };
    std::array<Cost, shellValueCount> shellCosts;

    for (size_t i = 0; i < shellCosts.size(); ++i)
        shellCosts[i] = largestWritten (shellValues()[i]);

    for (const auto& entry : entries)
    {
        const auto cost = costOf (entry);

        if (const auto index = shellValueIndex (entry.key))
        {
            shellCosts[*index] = Cost::larger (shellCosts[*index], cost);
        }
        else
        {
            total.add (cost);
        }
    }

    for (const auto& cost : shellCosts)
        total.add (cost);

    if (total.length > orvanta::settingsfile::maxSettingsLength)
        return juce::String ("longer than 8 MB once written back");

    if (total.referenceWork > orvanta::xmltext::maxReferenceWork)
        return juce::String ("too many references once written back");

    if (total.depth > orvanta::xmltext::maxNestingDepth)
        return juce::String ("elements nested too deeply once written back");

    if (total.elements > orvanta::xmltext::maxElements)
        return juce::String ("too many elements once written back");

    return {};
}
} // namespace

namespace orvanta::settingsfile
{
std::optional<juce::String> entriesFault (const std::vector<Entry>& entries)
{
    if (auto fault = countFault (entries))
        return fault;

    for (const auto& entry : entries)
        if (auto fault = valueFault (entry))
            return fault;

    return writtenBackFault (entries);
}
} // namespace orvanta::settingsfile
