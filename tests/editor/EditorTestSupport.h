#pragma once

#include "PluginEditor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvanta::test
{
/** Runs the message loop for a while: delivers posted clicks and asynchronous slider updates. */
inline void pumpMessages (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** A click as the button receives it from JUCE (toggling, listeners, then onClick). */
inline void click (juce::Button& button)
{
    button.triggerClick();
    pumpMessages();
}

/** A processor in a temporary home with an editor built for it. */
class EditorFixture : public ::testing::Test
{
protected:
    ScopedTemporaryHome home;
    MultiOutSynth synth;
    std::unique_ptr<Corvane2AudioProcessorEditor> editor = std::make_unique<Corvane2AudioProcessorEditor> (synth);

    Corvane2AudioProcessorEditor& ed() { return *editor; }

    using Named = std::vector<std::pair<std::string, juce::Component*>>;

    /** Every child that some display content shows, with a readable name. */
    Named displayChildren()
    {
        auto& e = ed();
        Named children {
            { "kitTitleLabel", &synth.kitTitleLabel },
            { "machineNameLabel", &synth.machineNameLabel },
            { "kitNameLabel", &synth.kitNameLabel },
            { "drumCaptionLabel", &e.drumCaptionLabel },
            { "machCaptionLabel", &e.machCaptionLabel },
            { "hpfKnob", &e.hpfKnob },
            { "lpfKnob", &e.lpfKnob },
            { "reverbKnob", &e.reverbKnob },
            { "tracksLabel", &e.tracksLabel },
            { "highpassLabel", &e.highpassLabel },
            { "lowpassLabel", &e.lowpassLabel },
        };
        for (int i = 0; i < 8; ++i)
        {
            const auto n = std::to_string (i + 1);
            const auto t = static_cast<size_t> (i);
            children.push_back ({ "pitchKnob" + n, e.pitchKnobs()[t] });
            children.push_back ({ "pitchNumberLabel" + n, e.pitchNumberLabels()[t] });
            children.push_back ({ "volumeFader" + n, e.volumeFaders()[t] });
            children.push_back ({ "faderNumberLabel" + n, e.faderNumberLabels()[t] });
            children.push_back ({ "padButton" + n, &synth.padButton[t] });
            children.push_back ({ "sampleNameButton" + n, &synth.sampleNameButton[t] });
            children.push_back ({ "keyMapButton" + n, &synth.keyMapButton[t] });
        }
        for (int i = 0; i < 4; ++i)
            children.push_back ({ "fxToggle" + std::to_string (i + 1), e.fxToggles()[static_cast<size_t> (i)] });
        return children;
    }

    std::set<std::string> visibleDisplayChildren()
    {
        std::set<std::string> visible;
        for (const auto& [name, child] : displayChildren())
            if (child->isVisible())
                visible.insert (name);
        return visible;
    }

    Named pageTitles()
    {
        auto& e = ed();
        return { { "KITS", &e.kitsPageTitle },     { "PITCH", &e.pitchPageTitle }, { "FILTER", &e.filterPageTitle },
                 { "REVERB", &e.reverbPageTitle }, { "MIXER", &e.mixerPageTitle }, { "DISPLAY", &e.displayPageTitle } };
    }

    /** The titles drawn white; every other title must be black. */
    std::set<std::string> whiteTitles()
    {
        std::set<std::string> white;
        for (const auto& [name, title] : pageTitles())
        {
            const auto colour = title->findColour (juce::Label::textColourId);
            if (colour == juce::Colours::white)
                white.insert (name);
            else
                EXPECT_EQ (colour, juce::Colours::black) << name;
        }
        return white;
    }

    /** The switches shown on; checks that exactly one picture of every switch is visible. */
    std::set<std::string> switchesOn()
    {
        auto& e = ed();
        const std::vector<std::tuple<std::string, juce::Button*, juce::Button*>> switches {
            { "KEYBOARD", &e.keyboardLedOff, &e.keyboardLedOn },
            { "KEYMAP", &e.keymapLedOff, &e.keymapLedOn },
            { "PADS", &e.padsLedOff, &e.padsLedOn },
            { "DRFX", &e.drfxLedOff, &e.drfxLedOn },
        };
        std::set<std::string> on;
        for (const auto& [name, off, onPicture] : switches)
        {
            EXPECT_NE (off->isVisible(), onPicture->isVisible()) << name << ": exactly one picture is visible";
            if (onPicture->isVisible())
                on.insert (name);
        }
        return on;
    }

    static std::set<std::string> numbered (const std::string& prefix, int count)
    {
        std::set<std::string> names;
        for (int i = 1; i <= count; ++i)
            names.insert (prefix + std::to_string (i));
        return names;
    }

    static std::set<std::string> unite (std::initializer_list<std::set<std::string>> sets)
    {
        std::set<std::string> all;
        for (const auto& s : sets)
            all.insert (s.begin(), s.end());
        return all;
    }

    static std::set<std::string> kitDisplay()
    {
        return { "kitTitleLabel", "machineNameLabel", "kitNameLabel", "drumCaptionLabel", "machCaptionLabel" };
    }
    static std::set<std::string> pitchContent()
    {
        return unite ({ numbered ("pitchKnob", 8), numbered ("pitchNumberLabel", 8) });
    }
    static std::set<std::string> filterContent()
    {
        return unite (
            { numbered ("fxToggle", 4), { "hpfKnob", "lpfKnob", "tracksLabel", "highpassLabel", "lowpassLabel" } });
    }
    static std::set<std::string> reverbContent()
    {
        return unite ({ numbered ("fxToggle", 4), { "tracksLabel", "reverbKnob" } });
    }
    static std::set<std::string> mixerContent()
    {
        return unite ({ numbered ("volumeFader", 8), numbered ("faderNumberLabel", 8) });
    }
    static std::set<std::string> keyMapContent()
    {
        return unite ({ numbered ("sampleNameButton", 8), numbered ("keyMapButton", 8) });
    }
    static std::set<std::string> padsContent() { return numbered ("padButton", 8); }
};

/** Answers the next pop-up menu that opens: presses "down" `downPresses` times and then "return"
    (so the item at index downPresses - 1 is chosen), or dismisses it when downPresses is 0. A menu
    still open after two seconds is dismissed, so no test can hang in the menu's modal loop. */
class MenuAnswer : private juce::Timer
{
public:
    explicit MenuAnswer (int downPresses)
        : presses (downPresses)
    {
        // The menu opens at the mouse position; keep the pointer off its items.
        juce::Desktop::setMousePosition ({ 0, 0 });
        startTimer (40);
    }

    ~MenuAnswer() override { stopTimer(); }

    bool answered() const { return didAnswer; }

private:
    void timerCallback() override
    {
        ++ticks;

        if (! didAnswer)
        {
            if (auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0))
            {
                didAnswer = true;
                if (presses == 0)
                {
                    juce::PopupMenu::dismissAllActiveMenus();
                    return;
                }
                for (int i = 0; i < presses; ++i)
                    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
                menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                return;
            }
        }

        if (ticks > 50)
            juce::PopupMenu::dismissAllActiveMenus();
    }

    int presses;
    int ticks = 0;
    bool didAnswer = false;
};
} // namespace orvanta::test
