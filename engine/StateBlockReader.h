#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace orvanta::stateblock
{
/** The longest text of a block that the reader reads: a document of this program is a few
    kilobytes. What the processor would write from a document that the reader accepts is no longer
    either. */
constexpr size_t maxTextLength = 1024 * 1024;

/** The block's document as juce::AudioProcessor::getXmlFromBinary reads it, or nothing when the
    block is too short, carries another magic number or a length of 0 or less, or its text is not
    a document this reader accepts (ill-formed UTF-8, nested too deeply, a document type
    declaration, references without an end or too many of them, instructions inside elements,
    longer than maxTextLength, an attribute in JUCE's binary form stating a size its characters do
    not fill). */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

/** False when an element of the tree names an attribute twice or has more attributes than the
    writer handles in reasonable time. */
bool hasSoundAttributes (const juce::ValueTree& root);

/** True when the document the processor would write from this tree (read from a block) is one
    this reader accepts: the tree as JUCE writes it, with a "PARAM" child for every parameter in
    `parameterIds` that has none and a "value" for every one that lacks it, and the root
    attributes `ownAttributes` that the processor sets itself. Every attribute value counts at
    no less than 32 characters, the most a value the processor writes in place of one (a number,
    a kit's names) takes, so that a document written back is never costlier than the document
    read: its length, its reference work and its depth stay within the reader's limits, and it
    names no attribute twice (also none of `ownAttributes` in JUCE's binary form, which the
    processor would write a second time as text). */
bool fitsWhenWrittenBack (const juce::ValueTree& root, const juce::StringArray& parameterIds,
                          const juce::StringArray& ownAttributes);
} // namespace orvanta::stateblock
