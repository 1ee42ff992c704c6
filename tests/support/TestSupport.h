#pragma once

#include "MultiOutSynth.h"
#include "ParameterDriving.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta::test
{
/** A block in the written layout around the given bytes: magic, length, text, zero byte. */
inline juce::MemoryBlock blockWithBytes (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Points HOME (and the XDG config folder) at a fresh temporary folder for its lifetime. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
        : folder (createTemporaryFolder ("orvanta-home"))
    {
        remember ("HOME", savedHome, hadHome);
        remember ("XDG_CONFIG_HOME", savedXdg, hadXdg);
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~ScopedTemporaryHome()
    {
        restore ("HOME", savedHome, hadHome);
        restore ("XDG_CONFIG_HOME", savedXdg, hadXdg);
        folder.deleteRecursively();
    }

    const juce::File& path() const { return folder; }

private:
    static void remember (const char* name, std::string& value, bool& had)
    {
        const char* current = std::getenv (name);
        had = current != nullptr;
        value = had ? current : "";
    }

    static void restore (const char* name, const std::string& value, bool had)
    {
        if (had)
            ::setenv (name, value.c_str(), 1);
        else
            ::unsetenv (name);
    }

    juce::File folder;
    std::string savedHome, savedXdg;
    bool hadHome = false, hadXdg = false;
};

/** One audio block of no samples: the audio thread's turn to install the sounds that the message
    thread has built (a kit load, a note change, a pitch move). */
inline void runEmptyBlock (MultiOutSynth& synth)
{
    juce::AudioBuffer<float> noSamples (2, 0);
    juce::MidiBuffer noMidi;
    synth.processBlock (noSamples, noMidi);
}

/** A test fixture with a freshly constructed processor whose settings go to a temporary home. */
class FreshProcessor : public ::testing::Test
{
protected:
    ScopedTemporaryHome home;
    MultiOutSynth synth;
};

/** Item ids and texts of a pop-up menu, in order. */
struct MenuItemInfo
{
    int id;
    juce::String text;
    bool isEnabled, isTicked, hasColour;
    juce::Colour colour;
};

inline std::vector<MenuItemInfo> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItemInfo> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back (
            { item.itemID, item.text, item.isEnabled, item.isTicked, item.colour != juce::Colour(), item.colour });
    }
    return items;
}

/** The processor's parameter with the given identifier. */
inline juce::RangedAudioParameter& parameter (MultiOutSynth& synth, const juce::String& id)
{
    auto* p = synth.treeState.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *p;
}

/** The current value of a parameter in its own range. */
inline float valueOf (MultiOutSynth& synth, const juce::String& id)
{
    auto& p = parameter (synth, id);
    return p.convertFrom0to1 (static_cast<juce::AudioProcessorParameter&> (p).getValue());
}

/** The mirror of a parameter, read as a float (ints and bools converted). */
inline float mirrorOf (PluginParameters& p, const juce::String& id)
{
    const std::pair<const char*, const std::atomic<float>*> floats[] {
        { "level", &p.level }, { "high", &p.high }, { "notch", &p.notch }, { "reverb", &p.rev },
        { "vol1", &p.vol1 },   { "vol2", &p.vol2 }, { "vol3", &p.vol3 },   { "vol4", &p.vol4 },
        { "vol5", &p.vol5 },   { "vol6", &p.vol6 }, { "vol7", &p.vol7 },   { "vol8", &p.vol8 },
    };
    const std::pair<const char*, const std::atomic<int>*> ints[] {
        { "pitch1", &p.pit1 }, { "pitch2", &p.pit2 }, { "pitch3", &p.pit3 }, { "pitch4", &p.pit4 },
        { "pitch5", &p.pit5 }, { "pitch6", &p.pit6 }, { "pitch7", &p.pit7 }, { "pitch8", &p.pit8 },
    };
    const std::pair<const char*, const std::atomic<bool>*> bools[] {
        { "ef3", &p.eff3 }, { "ef4", &p.eff4 }, { "ef5", &p.eff5 },  { "ef6", &p.eff6 },
        { "hpf", &p.isHi }, { "lpf", &p.isNo }, { "rev", &p.isRev },
    };

    for (auto& [name, mirror] : floats)
        if (id == name)
            return mirror->load();
    for (auto& [name, mirror] : ints)
        if (id == name)
            return static_cast<float> (mirror->load());
    for (auto& [name, mirror] : bools)
        if (id == name)
            return mirror->load() ? 1.0f : 0.0f;
    throw std::runtime_error ("no mirror");
}
} // namespace orvanta::test
