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
} // namespace orvanta::xmltext
