#pragma once

// One run of the real standalone program as a user meets it: its own virtual display (Xvfb), its
// own JACK server and its own temporary HOME, driven through the window with xdotool.
//
// The program and scripts/run are the ones of this build; ORVANTA_E2E_PROGRAM and
// ORVANTA_E2E_RUN_SCRIPT name others instead (to measure another build with the same tests).

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvanta::e2e
{
/** The test's environment with `changes` made (a value of nullptr removes a variable), as
    "NAME=value" strings. */
std::vector<std::string> environmentWith (const std::map<std::string, const char*>& changes);

/** A child process started with posix_spawn; its output goes to a log file. */
class ChildProcess
{
public:
    /** Starts `args` with the current environment plus `environment` (a value of nullptr
        removes a variable). `descriptorForFd3`, when not -1, becomes the child's fd 3. */
    ChildProcess (const std::vector<std::string>& args, const std::map<std::string, const char*>& environment,
                  const juce::File& log, int descriptorForFd3 = -1);
    ~ChildProcess();

    bool isRunning();
    /** Sends the signal, if the process is still running. */
    void signal (int signalNumber);
    /** Waits for the process to end; false on timeout. */
    bool waitForExit (double seconds);
    int exitStatus() const { return status; }
    int processId() const { return pid; }
    /** SIGTERM, then SIGKILL if it does not end within a few seconds. */
    void stop();

private:
    int pid = -1;
    int status = -1;
    bool finished = false;
};

struct Geometry
{
    int x = 0, y = 0, width = 0, height = 0;
};

class ShellSession
{
public:
    ShellSession();
    ~ShellSession();

    const juce::File& home() const { return homeFolder; }
    const juce::File& folder() const { return workFolder; }
    juce::File settingsFile() const;

    /** Writes the shell's settings file with the given block as "filterState", the form in which
        the shell stores it. */
    void writeSettingsWithState (const juce::MemoryBlock& state) const;
    /** "filterState" of the settings file, decoded; empty when missing. */
    juce::MemoryBlock savedState() const;

    juce::File processorSettingsFile() const;
    const std::string& jackServerName() const { return jackServer; }

    /** Starts the program and waits until its main window is visible. */
    void startProgram();
    /** Starts the program through scripts/run (with no JACK server named, so the script chooses;
        the script is the process that signals reach), and waits for the main window. */
    void startThroughRunScript();
    /** scripts/run of this build (or the one ORVANTA_E2E_RUN_SCRIPT names). */
    static const char* runScript();
    /** The variables scripts/run gets in this session, as changes to the test's environment
        (nullptr removes one): the session's HOME and settings folder, the program of this build
        (ORVANTA_APP), no JACK server named, and the session's display, or none when `withDisplay`
        is false (the script then starts a display of its own). Valid while the session lasts. */
    std::map<std::string, const char*> runScriptVariables (bool withDisplay = true) const;
    /** Drives the windows of `display` from now on (one that scripts/run started); an empty name
        goes back to the session's own display. */
    void useDisplay (const std::string& display);
    /** Waits until the program's main window is visible. */
    void waitForMainWindow();
    /** Clicks the close button of the main window's title bar and waits for the program to end;
        true when it ended normally. */
    bool quitWithCloseButton();
    /** Sends the signal to the program (or the script) and waits for it to end; true when it
        ended normally with exit status 0. */
    bool stopWithSignal (int signalNumber);
    /** Sends the signal to the program (or the script). */
    void sendSignal (int signalNumber);
    /** Sends the signal and waits for the process to end, whichever way. */
    void killWith (int signalNumber);
    /** What the program (and the script) wrote on stdout and stderr so far. */
    juce::String programOutput() const;

    /** True when the named JACK server answers (none is started to answer). */
    bool jackServerAnswers (const std::string& server) const;
    /** Records the program's two outputs on the named JACK server for a few seconds while the
        first pad is clicked, and returns the loudest sample (0 for silence). */
    float peakWhilePlayingAPad (const std::string& server);
    /** Records the program's two outputs on the named JACK server for `seconds` while `action`
        runs (it starts once the recorder is connected), and returns the recording. */
    juce::AudioBuffer<float> recordWhile (const std::string& server, int seconds, const std::function<void()>& action);

    /** Shows the pads page (the PADS switch) and clicks the pad of track 1 to 8. */
    void showPads();
    void clickPad (int track);

    /** Asks this session's JACK server to run with periods of `frames` (jack_bufsize) and returns
        the period it reports afterwards. */
    int setJackPeriod (int frames);
    /** Loads a state file through the Options menu's "Load a saved state..." and waits until the
        shell has noted the file in its settings. */
    void loadStateFile (const juce::File& file);

    /** Opens the Options menu of the title bar and chooses its item `index` (1 to 4, in menu
        order: audio settings, save, load, reset). */
    void chooseOptionsItem (int index);
    /** In JUCE's own file chooser titled `title`: types the full path into the file name box and
        confirms it. Waits until the dialog is gone. */
    void chooseFileInDialog (const juce::String& title, const juce::File& file);

    /** Polls `condition` every 50 ms; false when `seconds` pass first. */
    static bool waitUntil (double seconds, const std::function<bool()>& condition);

private:
    std::string runTool (const std::vector<std::string>& args) const;
    std::vector<std::pair<std::string, std::string>> visibleWindows() const;
    std::string findWindow (const std::string& name) const;
    Geometry geometryOf (const std::string& window) const;
    void click (int x, int y) const;
    void keys (const std::vector<std::string>& names) const;

    juce::File workFolder, homeFolder;
    std::string configFolder, ownDisplay, display, jackServer;
    std::unique_ptr<ChildProcess> xvfb, jack, program;
    std::string mainWindow;
};
} // namespace orvanta::e2e
