#pragma once

// One run of the real standalone program as a user meets it: its own virtual display (Xvfb), its
// own JACK server and its own temporary HOME, driven through the window with xdotool.
//
// Sessions of test programs that run at the same time share nothing: each has a folder of its own
// (created atomically) with the HOME, the logs and the recordings in it; a display number that
// Xvfb's lock gave it alone; and a JACK server under a name that a machine-wide lock gives it alone
// (PrivateJackServer.h). JACK clients of fixed names (the program's, the tools') open and close
// only while their names' machine-wide locks are held (JackClientLocks.h). Every process a session
// starts ends with it, or with the test program.
//
// The program and scripts/run are the ones of this build; ORVANTA_E2E_PROGRAM and
// ORVANTA_E2E_RUN_SCRIPT name others instead (to measure another build with the same tests).

#include "ChildProcess.h"
#include "JackClientLocks.h"
#include "PrivateJackServer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvanta::e2e
{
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
    /** The session's display (":<number>"). */
    const std::string& displayName() const { return display; }

    /** Starts the program and waits until its main window is visible. */
    void startProgram();
    /** The same, started through `launcher`: a command that runs the program named after it, such
        as nohup (which starts it with SIGHUP ignored). */
    void startProgramUnder (const std::vector<std::string>& launcher);
    /** Starts the program through scripts/run (naming a JACK server that does not run, so the
        script chooses; the script is the process that signals reach), and waits for the main
        window. */
    void startThroughRunScript();
    /** scripts/run of this build (or the one ORVANTA_E2E_RUN_SCRIPT names). */
    static const char* runScript();
    /** The variables scripts/run gets in this session, as changes to the test's environment
        (nullptr removes one): the session's HOME and settings folder, the program of this build
        (ORVANTA_APP), a JACK server named that does not run (so the script chooses), and the
        session's display, or none when `withDisplay` is false (the script then starts a display of
        its own). Valid while the session lasts. */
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
    /** True while the program (or the script) runs. */
    bool programIsRunning();
    /** Waits for the program (or the script) to end and returns its wait status as waitpid gives
        it; -1 when it is still running after the usual time. */
    int waitForProgramExit();

    /** Stops the session's display server (SIGSTOP) and lets it go on (SIGCONT). Meanwhile the
        program's quit cannot get past the closing of its window, which waits for the server: a
        quit that takes as long as the test wants. */
    void pauseDisplay();
    void resumeDisplay();
    /** What the program (and the script) wrote on stdout and stderr so far. */
    juce::String programOutput() const;

    /** True when the named JACK server answers (none is started to answer). */
    bool jackServerAnswers (const std::string& server) const;
    /** Records the program's two outputs on the named JACK server while the first pad is clicked,
        and returns the loudest sample (0 for silence). */
    float peakWhilePlayingAPad (const std::string& server);
    /** Records the program's two outputs on the named JACK server while `action` runs (the free
        recordWhile of JackRecorder.h, which says how long the recording is). */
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
    /** Clicks the editor at (x, y), relative to its top left corner, until a pop-up menu is open. */
    void openMenuInEditor (int x, int y);
    /** True while a pop-up menu is open. */
    bool menuIsOpen() const;
    /** In the open pop-up menu, chooses the item `index` (1 for the first) with the keyboard and
        waits until the menu has closed. */
    void chooseInOpenMenu (int index);
    /** In JUCE's own file chooser titled `title`: types the full path into the file name box and
        confirms it. Waits until the dialog is gone. */
    void chooseFileInDialog (const juce::String& title, const juce::File& file);

    /** Polls `condition` every 50 ms; false when `seconds` pass first. */
    static bool waitUntil (double seconds, const std::function<bool()>& condition);

private:
    void openMenuByClicking (int x, int y, const char* what);
    std::string runTool (const std::vector<std::string>& args) const;
    /** The program opens and closes its JACK clients only while these locks are held: from its
        start until its window shows, and from a request to quit until it has ended. */
    void holdProgramClients();
    void releaseProgramClientsOnceEnded();
    std::vector<std::pair<std::string, std::string>> visibleWindows() const;
    std::string findWindow (const std::string& name) const;
    Geometry geometryOf (const std::string& window) const;
    void click (int x, int y) const;
    void keys (const std::vector<std::string>& names) const;

    juce::File workFolder, homeFolder;
    std::string configFolder, ownDisplay, display, jackServer;
    std::unique_ptr<ChildProcess> xvfb;
    std::unique_ptr<PrivateJackServer> jack;
    std::unique_ptr<ChildProcess> program;
    std::unique_ptr<JackClientLocks> programClients;
    std::string mainWindow;
};
} // namespace orvanta::e2e
