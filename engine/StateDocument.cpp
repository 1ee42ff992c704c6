// The state document: the parameter tree plus the kit and per-track note fields, saved as one
// block in JUCE's binary XML layout.

#include "MultiOutSynth.h"

namespace
{
juce::String indexed (const char* prefix, size_t index) { return prefix + juce::String (static_cast<int> (index)); }
} // namespace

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
    std::unique_ptr<juce::XmlElement> xml (getXmlFromBinary (data, sizeInBytes));

    if (xml == nullptr)
        return;

    if (xml->hasTagName (treeStateType.toString()))
    {
        for (size_t i = 0; i < numTracks; ++i)
        {
            trackName[i] = xml->getStringAttribute (indexed ("inst", i));

            // A note outside MIDI's range cannot come from this program; the track keeps its note.
            const auto note = xml->getIntAttribute (indexed ("note", i));
            if (note >= 0 && note <= 127)
                assignedNote[i] = note;

            noteName[i] = xml->getStringAttribute (indexed ("tec", i));
        }

        const auto kitTitle = xml->getStringAttribute ("disKit");
        currentKit = xml->getIntAttribute ("reskit");
        kitTitleLabel.setText (kitTitle, juce::dontSendNotification);

        treeState.replaceState (juce::ValueTree::fromXml (*xml));
    }

    kits();
}
