#pragma once

// JUCE's text form of a block of bytes (juce::MemoryBlock::toBase64Encoding): the block's size in
// decimal, a ".", then six bits per character. Its reader, fromBase64Encoding, makes a block of
// the size the text states before it reads a character: a negative size throws std::bad_alloc
// (the program ends), a large one allocates gigabytes from a few bytes of text, and writing the
// block again writes all of them. The shell reads its saved state in this form, and JUCE's tree
// reads every attribute whose name begins with "base64:" in it.

#include <juce_core/juce_core.h>

namespace orvanta::base64text
{
/** False when juce::MemoryBlock::fromBase64Encoding would make a block larger than the text's
    characters fill: a size that reads (as JUCE reads it) negative, or more than three quarters of
    the number of characters after the "." (what the writer writes carries six bits in each).
    True for a text without a ".", which JUCE does not read at all. */
bool statesASizeItsCharactersFill (const juce::String& text);
} // namespace orvanta::base64text
