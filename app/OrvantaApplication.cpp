// The standalone application: JUCE's standalone window around the processor, as JUCE's own
// standalone application sets it up (settings file "Orvanta Trial.settings" in ~/.config, window
// titled with the application's name, the processor state kept under "filterState"), plus:
//   - the shell's settings file is screened before JUCE reads it (SettingsFileScreening), and
//   - SIGINT, SIGTERM and SIGHUP save the set-up exactly as the close button does and then quit
//     normally (QuitSignals), as does a quit that the system requests.

#include "QuitSignals.h"
#include "SettingsFileScreening.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace orvanta::app
{
class OrvantaApplication : public juce::JUCEApplication
{
public:
    OrvantaApplication()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#else
        options.folderName = "";
#endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // First of all, so that a signal that arrives while the window is being built is kept
        // in the pipe and handled as soon as the message loop runs.
        quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

        // The window reads the settings file while it is built; a damaged one is set aside first.
        const auto settingsFile = appProperties.getStorageParameters().getDefaultFile();
        const auto screened = settingsfile::screen (settingsFile);
        auto* settings = screened != settingsfile::Outcome::unusable ? appProperties.getUserSettings() : nullptr;

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), settings,
            false);

        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
        quitSignals = nullptr;
    }

    /** Saves the processor state as the close button does, then quits (once no modal dialog or
        menu is left open). Signals, and the system, ask for a quit through here. */
    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<QuitSignals> quitSignals;
};
} // namespace orvanta::app

START_JUCE_APPLICATION (orvanta::app::OrvantaApplication)
