#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace orvanta::xmltext
{
/** Why an XML text must not reach JUCE's parser. */
enum class Fault
{
    none,
    tooLong,
    illFormedUtf8,
    unterminatedReference,    // an "&" with no ";" after it: the parser's time grows with its square
    tooManyReferences,        // references times length: the time to build an attribute's value
    instructionInsideElement, // the parser never returns from some element content holding one
    entityDeclaration,        // the parser resolves entities recursively, without limit
    nestedTooDeeply           // the parser and JUCE's tree conversions recurse once per level
};

/** Checks `length` bytes of XML text (no terminating zero counted) before JUCE's parser reads
    them: at most `maxLength` bytes, well-formed UTF-8, no "&" without a ";" after it, no
    processing instruction after the root element has begun, no entity declarations, nesting of
    at most 256 levels. What this program writes passes. */
Fault screen (const char* text, size_t length, size_t maxLength) noexcept;

/** A few words for messages: "a processing instruction inside an element". */
const char* describe (Fault fault) noexcept;

/** True when the text holds a document type declaration. When JUCE parses a file (rather than a
    string), it reads the outside file that such a declaration names. */
bool hasDocumentTypeDeclaration (const char* text, size_t length) noexcept;

/** Where the root element's start tag ends (just past its ">" or "/>"), for a text whose blanks,
    comments and processing instructions before the root and whose root start tag are in the
    plain form that juce::XmlElement writes; nothing for any other text. */
std::optional<size_t> endOfRootStartTag (const char* text, size_t length) noexcept;
} // namespace orvanta::xmltext
