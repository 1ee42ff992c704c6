#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace orvanta::stateblock
{
/** The block's document as juce::AudioProcessor::getXmlFromBinary reads it, or nothing when the
    block is too short, carries another magic number or a length of 0 or less, or its text is not
    a document this reader accepts (ill-formed UTF-8, nested too deeply, entity declarations,
    references without an end, instructions inside elements, longer than a megabyte). */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

/** False when an element of the tree names an attribute twice or has more attributes than the
    writer handles in reasonable time. */
bool hasSoundAttributes (const juce::ValueTree& root);
} // namespace orvanta::stateblock
