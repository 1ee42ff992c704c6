#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace orvanta::xmltext
{
/** What juce::XmlElement's writer puts out for an element, measured as the XML text screening
    would measure the written text when it is read again. */
struct WrittenMeasure
{
    juce::uint64 length = 0;        // bytes
    juce::uint64 lineBreaks = 0;    // "\n" bytes
    juce::uint64 referenceWork = 0; // summed over the attribute values (see referenceWork)
    size_t depth = 0;               // the deepest nesting of elements
    size_t elements = 0;
};

/** Measures `element` as juce::XmlElement::writeTo writes it with `format`, without keeping the
    text: in time that grows with the number of characters, elements and attributes, and nothing
    allocated for the text itself (indentation, which can grow with the square of the depth, is
    counted, not written).

    Every attribute value counts as at least `shortestValue` bytes long, in its length and in its
    reference work, so that a value the caller will replace by one of at most that length (a
    number, a name) is counted at its largest. */
WrittenMeasure measureWritten (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format,
                               size_t shortestValue = 0);
/** False when juce::XmlElement's writer would fail to write `element` on one line (as
    juce::PropertiesFile writes a value it reads from an element, and JUCE's device manager its
    set-up): it writes an element that follows text as though the text were indented, and ends a
    line there (a null pointer in the one-line form) before a child element, after the last one,
    and before an attribute once the attributes before it are longer than its line length. So an
    element that follows text may hold neither elements nor more than one attribute. */
bool canBeWrittenOnOneLine (const juce::XmlElement& element);
} // namespace orvanta::xmltext
