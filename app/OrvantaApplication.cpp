// The application: JUCE's standalone window (juce::StandaloneFilterWindow) around the processor and
// its editor. What users and their stored files rely on:
//   - the shell's settings file is "Orvanta Trial.settings" in ~/.config (on macOS in
//     Library/Application Support, on Windows in the per-user application-data folder), with the
//     processor state under "filterState", kept there by the window;
//   - the window is titled with the application's name, "Orvanta Trial";
//   - the settings file is screened before JUCE reads it (SettingsFileScreening);
//   - SIGINT, SIGTERM and SIGHUP save the set-up as the close button does and then quit normally
//     (QuitSignals), as does a quit that the system asks for; menus and dialogs still open are
//     closed without their closing being saved (QuitSequence).

#include "QuitSequence.h"
#include "QuitSignals.h"
#include "SettingsFileScreening.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace orvanta::app
{
namespace
{
/** Where the shell keeps its settings: a file named after the application, in the platform's
    usual folder for them. Stored files depend on this. */
juce::PropertiesFile::Options shellSettingsOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options where;
    where.applicationName = applicationName;
    where.filenameSuffix = ".settings";
#if JUCE_LINUX || JUCE_BSD
    where.folderName = "~/.config";
#else
    where.folderName = {}; // the application-data folder itself (Windows), or Library's below
#endif
    where.osxLibrarySubFolder = "Application Support";
    return where;
}
} // namespace

class OrvantaApplication final : public juce::JUCEApplication
{
public:
    OrvantaApplication() { shellSettings.setStorageParameters (shellSettingsOptions (getApplicationName())); }

    const juce::String getApplicationName() override { return juce::String::fromUTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }

    // Several copies may run side by side (each with its own audio device); a second start is not
    // handed to the first.
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // First of all, so that a signal that arrives while the window is being built is kept
        // in the pipe and handled as soon as the message loop runs.
        quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

        // The window reads the settings file while it is built; a damaged one is set aside first.
        const auto settingsFile = shellSettings.getStorageParameters().getDefaultFile();
        const auto screened = settingsfile::screen (settingsFile);
        auto* settings = screened != settingsfile::Outcome::unusable ? shellSettings.getUserSettings() : nullptr;

        // The window neither owns the settings (this object does) nor opens MIDI inputs by itself:
        // only those enabled in the saved device setup are opened.
        const auto background =
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        window = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, settings, false);
        window->setVisible (true);
    }

    void shutdown() override
    {
        // The window's destruction stores the audio device setup and the window position in the
        // settings; only then are they written out.
        window.reset();
        shellSettings.saveIfNeeded();
        quitSignals.reset();
    }

    /** Signals and the system ask for a quit through here. */
    void systemRequestedQuit() override { quitSequence.request(); }

private:
    void saveSetUp()
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
    }

    juce::ApplicationProperties shellSettings;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    std::unique_ptr<QuitSignals> quitSignals;
    QuitSequence quitSequence { [this] { saveSetUp(); }, [] { juce::JUCEApplication::quit(); } };
};
} // namespace orvanta::app

START_JUCE_APPLICATION (orvanta::app::OrvantaApplication)
