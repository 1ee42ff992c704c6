// Reading a state block as outside input: JUCE's binary XML layout, and the text screened before
// JUCE's parser sees it.
//
// A block comes back from the shell's settings file or from any file the user picks. Whatever it
// holds, reading it must neither crash nor hang nor exhaust memory or stack; its text passes the
// screening of XmlTextScreening first. What this program writes passes every check, so it
// restores exactly as it was saved (the one exception: a hand-edited document near the length
// limit whose characters the writer escapes could be written back longer than the limit).

#include "StateBlockReader.h"
#include "XmlTextScreening.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// "VC2!" read as a little-endian 32-bit number, as juce::AudioProcessor::copyXmlToBinary writes it.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
constexpr int headerSize = 8;

// A document of this program is a few kilobytes; a text longer than this is unreadable, which
// bounds the time and memory that JUCE's parser, tree and writer spend on any block.
constexpr size_t maxTextLength = 1024 * 1024;

// The writer copies a tree's properties to XML attributes one by one, each time searching the
// attributes already set, so the time for one element grows with the square of its attribute
// count (a megabyte of attributes on one element takes seconds at every save). This program
// writes at most 26 on one element; an element with more than this is unreadable.
constexpr int maxAttributesPerElement = 4096;
} // namespace

namespace orvanta::stateblock
{
//==================================================================================================
/** The block's document as juce::AudioProcessor::getXmlFromBinary reads it, or nothing when the
    block is too short, carries another magic number or a length of 0 or less, or its text is not
    a document this reader accepts. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    // The length field is unsigned in the layout; a value with the top bit set reads as negative.
    const auto lengthField =
        static_cast<juce::int64> (static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4)));

    if (lengthField <= 0)
        return {};

    // Only the bytes present count, and the text ends at its first zero byte.
    const auto* text = bytes + headerSize;
    const auto available =
        static_cast<size_t> (juce::jmin (lengthField, static_cast<juce::int64> (sizeInBytes - headerSize)));
    const auto searched = juce::jmin (available, maxTextLength + 1);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, searched));
    const auto length = zero != nullptr ? static_cast<size_t> (zero - text) : searched;

    if (length == 0 || orvanta::xmltext::screen (text, length, maxTextLength) != orvanta::xmltext::Fault::none)
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (length)));
}

/*  Checks every element's attributes as the tree holds them (as properties). XML allows an
    attribute name once per element; JUCE's parser keeps repeats, and its tree keeps them as two
    properties of one name, as it does for "x" next to "base64:x" (its form of a binary property
    "x"). The tree then answers with the first and the written document with the last, so what
    the processor writes would no longer be what it holds (a PARAM element would save another
    value than its parameter's). Such a document is refused like any malformed one, and so is
    one with an element of more attributes than the writer handles in reasonable time. */
bool hasSoundAttributes (const juce::ValueTree& root)
{
    std::vector<juce::ValueTree> pending { root };
    std::vector<const void*> names;

    while (! pending.empty())
    {
        const auto tree = pending.back();
        pending.pop_back();

        if (tree.getNumProperties() > maxAttributesPerElement)
            return false;

        names.clear();
        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.push_back (tree.getPropertyName (i).getCharPointer().getAddress()); // pooled: one address per name

        std::sort (names.begin(), names.end());
        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return false;

        for (const auto& child : tree)
            pending.push_back (child);
    }

    return true;
}

} // namespace orvanta::stateblock
