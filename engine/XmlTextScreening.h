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
    tooManyReferences,        // the time to build attribute values grows with references times length
    instructionInsideElement, // the parser never returns from some element content holding one
    documentTypeDeclaration,  // the parser's reading of one takes time without bound, and opens files
    nestedTooDeeply,          // the parser and JUCE's tree conversions recurse once per level
    tooManyElements           // the parser takes about a microsecond for each
};

/** The deepest nesting of elements that any text may have. */
constexpr size_t maxNestingDepth = 256;

/** The most elements that any text may have: JUCE's parser builds them in a few tens of
    milliseconds. The documents this program writes hold a few dozen. */
constexpr size_t maxElements = 65536;

/** The most reference work (see referenceWork) that any text may take, summed over its
    attribute values: JUCE's parser builds such a document in a few tens of milliseconds. */
constexpr juce::uint64 maxReferenceWork = juce::uint64 (1) << 30;

/** The work JUCE's parser does to build one attribute value of `length` bytes (as it stands in
    the text) holding `references` references: every reference and every run of text between
    two of them is appended on its own, and each append measures and copies the value so far. */
constexpr juce::uint64 referenceWork (juce::uint64 references, juce::uint64 length) noexcept
{
    return (2 * references + 1) * length;
}

/** Checks `length` bytes of XML text (no terminating zero counted) before JUCE's parser reads
    them: at most `maxLength` bytes, well-formed UTF-8, no "&" without a ";" after it, reference
    work of at most maxReferenceWork, no processing instruction after the root element has begun,
    no document type declaration, nesting of at most maxNestingDepth levels, at most maxElements
    elements. What this program writes passes. Takes time in proportion to the length. */
Fault screen (const char* text, size_t length, size_t maxLength) noexcept;

/** True when the bytes are well-formed UTF-8 (RFC 3629: shortest form, no surrogates, nothing
    above U+10FFFF). */
bool isWellFormedUtf8 (const char* text, size_t length) noexcept;

/** A few words for messages: "a processing instruction inside an element". */
const char* describe (Fault fault) noexcept;

/** Where the root element's start tag ends (just past its ">" or "/>"), for a text whose blanks,
    comments and processing instructions before the root and whose root start tag are in the
    plain form that juce::XmlElement writes; nothing for any other text. */
std::optional<size_t> endOfRootStartTag (const char* text, size_t length) noexcept;
} // namespace orvanta::xmltext
