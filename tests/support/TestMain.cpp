// Test runner: a JUCE application context without an application object.
//
// Marking the process as a standalone app (a non-null createInstance) makes JUCE install its X
// error handlers and initialise Xlib threading when a window system is first used, as it does in
// the real program; without them an X error on a server without a window manager ends the process.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
juce::JUCEApplicationBase* noApplicationObject() { return nullptr; }
} // namespace

int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = &noApplicationObject;

    // Without a DISPLAY, JUCE would try ":0.0"; a display that some other test starts and stops
    // there must not become ours. Programs that need a display run under xvfb-run.
    ::setenv ("DISPLAY", ":none", 0);

    ::testing::InitGoogleTest (&argc, argv);

    // The test thread becomes JUCE's message thread.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
