// Test runner: a JUCE application context without an application object.
//
// Marking the process as a standalone app (a non-null createInstance) makes JUCE install its X
// error handlers and initialise Xlib threading when a window system is first used, as it does in
// the real program; without them an X error on a server without a window manager ends the process.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#include <dlfcn.h>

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
    const auto result = RUN_ALL_TESTS();

    // When the message system shuts down, JUCE's X11 singleton unloads libX11, which keeps its
    // locale database, quark table and thread locks for the whole process and never frees them.
    // Unloaded, that memory is referenced from nowhere and a leak checker reports it (about 27 KB
    // after the editor tests). A reference of our own keeps the library mapped until the process
    // ends, as a program that never closes it would; any other leak is still reported. Nothing
    // happens when no test opened the display.
    [[maybe_unused]] const auto* keptLoaded = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);

    return result;
}
