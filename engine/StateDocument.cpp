// The state document: the parameter tree plus the kit and per-track note fields, saved as one
// block in JUCE's binary XML layout (magic number, text length, one-line UTF-8 XML, zero byte).
//
// A block comes back from the shell's settings file or from any file the user picks, so the
// reader treats it as outside input (see StateBlockReader): restoring it must leave the processor
// working, with its parameters, notes and mirrors in their ranges.

#include "MultiOutSynth.h"
#include "NumberText.h"
#include "StateBlockReader.h"

#include <cmath>

namespace
{
juce::String indexed (const char* prefix, size_t index) { return prefix + juce::String (static_cast<int> (index)); }

/** The root attributes getStateInformation sets itself, in its order. */
const juce::StringArray& ownAttributeNames()
{
    static const auto names = []
    {
        juce::StringArray list;
        for (size_t i = 0; i < MultiOutSynth::numTracks; ++i)
            for (const auto* prefix : { "inst", "note", "tec" })
                list.add (indexed (prefix, i));
        list.add ("disKit");
        list.add ("reskit");
        return list;
    }();

    return names;
}

juce::StringArray parameterIds (const juce::AudioProcessor& processor)
{
    juce::StringArray ids;
    for (const auto* parameter : processor.getParameters())
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            ids.add (withId->paramID);
    return ids;
}

/*  Makes every parameter's "value" safe to read. JUCE limits a restored value to the parameter's
    range, which turns every infinity into a bound, but a value that reads as NaN passes every
    comparison and would reach the parameter, its mirror and the audio (a NaN master level or
    cutoff turns the output into NaN, and a filter keeps it in its state), and saving it would be
    undefined behaviour (JUCE's number formatting converts it to int). Such a value says as little
    as a missing one, so it gets what JUCE gives a PARAM element without "value": the parameter's
    default. JUCE connects any child with a parameter's "id" to that parameter, whatever its tag. */
void makeParameterValuesReadable (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& treeState)
{
    static const juce::Identifier idKey ("id"), valueKey ("value");

    for (auto child : tree)
    {
        const auto* value = child.getPropertyPointer (valueKey);
        auto* parameter = value != nullptr ? treeState.getParameter (child.getProperty (idKey).toString()) : nullptr;

        if (parameter == nullptr)
            continue;

        // JUCE reads a number's exponent into an int without any bound, so "1e9999999999"
        // would overflow it wherever the text is read as a number: here and at every save. Such
        // a value gets the infinity or zero it stands for before JUCE reads it.
        if (value->isString())
        {
            if (const auto number = orvanta::numbertext::valueWithOverlongExponent (value->toString()))
            {
                child.setProperty (valueKey, *number, nullptr);
                continue;
            }
        }

        if (std::isnan (static_cast<float> (*value)))
            child.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    }
}
} // namespace

//==================================================================================================
void MultiOutSynth::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = treeState.copyState();
    std::unique_ptr<juce::XmlElement> xml (state.createXml());

    for (size_t i = 0; i < numTracks; ++i)
    {
        xml->setAttribute (indexed ("inst", i), trackName[i]);
        xml->setAttribute (indexed ("note", i), assignedNote[i].load());
        xml->setAttribute (indexed ("tec", i), noteName[i]);
    }

    xml->setAttribute ("disKit", kitTitleLabel.getText());
    xml->setAttribute ("reskit", currentKit);

    copyXmlToBinary (*xml, destData);
}

void MultiOutSynth::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = orvanta::stateblock::parseStateBlock (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    if (! orvanta::stateblock::hasSoundAttributes (state))
        return;

    if (xml->hasTagName (treeStateType.toString()))
    {
        // A document the processor could not save and restore again is refused like a damaged
        // one (say one whose quotes the writer would escape to six times its length).
        if (! orvanta::stateblock::fitsWhenWrittenBack (state, parameterIds (*this), ownAttributeNames()))
            return;

        for (size_t i = 0; i < numTracks; ++i)
        {
            trackName[i] = xml->getStringAttribute (indexed ("inst", i));

            // A MIDI note is 0 to 127, and this program only ever assigns notes 36 to 83. A value
            // outside MIDI's range cannot be a note (as a bit of the sound's note set it would be
            // an unbounded allocation), so the track keeps the note it has.
            const auto note = xml->getIntAttribute (indexed ("note", i));

            if (note >= 0 && note <= 127)
                assignedNote[i] = note;

            noteName[i] = xml->getStringAttribute (indexed ("tec", i));
        }

        const auto kitTitle = xml->getStringAttribute ("disKit");
        currentKit = xml->getIntAttribute ("reskit");
        kitTitleLabel.setText (kitTitle, juce::dontSendNotification);

        makeParameterValuesReadable (state, treeState);
        treeState.replaceState (state);
    }

    kits();
}
