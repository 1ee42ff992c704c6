// Reading a state block as outside input: JUCE's binary XML layout, and the text screened before
// JUCE's parser sees it.
//
// A block comes back from the shell's settings file or from any file the user picks. Whatever it
// holds, reading it must neither crash nor hang nor exhaust memory or stack; its text passes the
// screening of XmlTextScreening first. What this program writes passes every check, so it
// restores exactly as it was saved; and a document is accepted only when what the processor would
// write from it passes them too, so whatever it restores, it can save and restore again.

#include "StateBlockReader.h"
#include "Base64Text.h"
#include "XmlTextScreening.h"
#include "XmlWrittenMeasure.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// "VC2!" read as a little-endian 32-bit number, as juce::AudioProcessor::copyXmlToBinary writes it.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
constexpr int headerSize = 8;

using orvanta::stateblock::maxTextLength;

// The writer copies a tree's properties to XML attributes one by one, each time searching the
// attributes already set, so the time for one element grows with the square of its attribute
// count (a megabyte of attributes on one element takes seconds at every save). This program
// writes at most 26 on one element; an element with more than this is unreadable.
constexpr int maxAttributesPerElement = 4096;

// What the processor writes in place of a value of the document: a parameter's value or a note
// as a number, a kit's sample names and title.
constexpr size_t longestOwnValue = 32;

/*  True when every attribute named "base64:..." (JUCE's tree reads it as a block of bytes) states
    a size that its characters fill. juce::XmlElement gives its attributes by index, each found
    from the first, so reading them in place takes time growing with the square of their number;
    a copy is taken apart instead, its first attribute read and removed until none is left. */
bool statesBlockSizesItsTextFills (const juce::XmlElement& document)
{
    juce::XmlElement copy (document);
    std::vector<juce::XmlElement*> pending { &copy };

    while (! pending.empty())
    {
        auto* element = pending.back();
        pending.pop_back();

        for (;;)
        {
            const auto name = element->getAttributeName (0);

            if (name.isEmpty())
                break;

            if (name.startsWith ("base64:") &&
                ! orvanta::base64text::statesASizeItsCharactersFill (element->getAttributeValue (0)))
                return false;

            element->removeAttribute (juce::Identifier (name));
        }

        for (auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return true;
}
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

    auto document = juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (length)));

    // An attribute's name stands in the text as it is: without "base64:" in the text, there is
    // no block to look at.
    const char binaryPrefix[] = "base64:";
    const auto mayHoldBlocks = std::search (text, text + length, binaryPrefix, binaryPrefix + 7) != text + length;

    if (document != nullptr && mayHoldBlocks && ! statesBlockSizesItsTextFills (*document))
        return {};

    return document;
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

bool fitsWhenWrittenBack (const juce::ValueTree& root, const juce::StringArray& parameterIds,
                          const juce::StringArray& ownAttributes)
{
    static const juce::Identifier idKey ("id"), valueKey ("value"), parameterType ("PARAM");

    for (const auto& name : ownAttributes)
        if (root.getProperty (name).isBinaryData())
            return false;

    // JUCE's tree state gives each parameter the (last) child whose "id" names it, writes the
    // parameter's value into its "value", and appends a "PARAM" child for a parameter without one.
    auto tree = root.createCopy();
    juce::Array<bool> hasChild;
    hasChild.insertMultiple (0, false, parameterIds.size());

    for (auto child : tree)
    {
        const auto index = parameterIds.indexOf (child.getProperty (idKey).toString());

        if (index < 0)
            continue;

        hasChild.set (index, true);

        if (! child.hasProperty (valueKey))
            child.setProperty (valueKey, juce::String(), nullptr);
    }

    for (int i = 0; i < parameterIds.size(); ++i)
        if (! hasChild[i])
            tree.appendChild (
                juce::ValueTree (parameterType, { { idKey, parameterIds[i] }, { valueKey, juce::String() } }), nullptr);

    const auto written = tree.createXml();

    for (const auto& name : ownAttributes)
        if (! written->hasAttribute (name))
            written->setAttribute (name, juce::String());

    const auto measure =
        orvanta::xmltext::measureWritten (*written, juce::XmlElement::TextFormat().singleLine(), longestOwnValue);

    return measure.length <= maxTextLength && measure.referenceWork <= orvanta::xmltext::maxReferenceWork &&
           measure.depth <= orvanta::xmltext::maxNestingDepth && measure.elements <= orvanta::xmltext::maxElements &&
           hasSoundAttributes (juce::ValueTree::fromXml (*written));
}

} // namespace orvanta::stateblock
