#include "ShellSession.h"

#include "JackClientLocks.h"
#include "JackRecorder.h"
#include "TemporaryFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace orvanta::e2e
{
namespace
{
const char* fromEnvironmentOr (const char* name, const char* fallback)
{
    const char* value = std::getenv (name);
    return value != nullptr && *value != 0 ? value : fallback;
}

const char* const programPath = fromEnvironmentOr ("ORVANTA_E2E_PROGRAM", ORVANTA_STANDALONE_PATH);
const char* const runScriptPath = fromEnvironmentOr ("ORVANTA_E2E_RUN_SCRIPT", ORVANTA_RUN_SCRIPT_PATH);

// The shell's main window and its title bar, as JUCE's standalone window lays them out.
const char* const mainWindowTitle = "Orvanta Trial";
constexpr int screenWidth = 1280, screenHeight = 1024;
constexpr int titleBarHeight = 26;     // juce::DocumentWindow's default
constexpr int optionsButtonX = 8 + 30; // the Options button: (8, 6, 60, titleBarHeight - 8)
constexpr int optionsButtonY = 6 + (titleBarHeight - 8) / 2;
constexpr int closeButtonInset = 17;                          // centre of the close button at the title bar's right end
constexpr int editorLeft = 1, editorTop = 1 + titleBarHeight; // inside the window's 1-pixel border

// The editor's pads: the PADS switch shows them, pad 1 plays track 1.
constexpr int padsSwitchX = 867 + 20, padsSwitchY = 23 + 11;
constexpr int firstPadX = 173 + 22, firstPadY = 47 + 22;
constexpr int recordingSeconds = 5;

const char* const programOutputs[] { "Orvanta Trial:out_1", "Orvanta Trial:out_2" };

// The JACK server that scripts/run is told the program would use: a name that no server has, so
// that the script starts one of its own even where a user's "default" server runs.
const char* const absentJackServer = "orvanta-e2e-none";

constexpr double startSeconds = 30.0;
constexpr double stepSeconds = 15.0;
constexpr double retrySeconds = 5.0;
constexpr int clickAttempts = 3;

} // namespace

//==================================================================================================
ShellSession::ShellSession()
    : workFolder (orvanta::test::createTemporaryFolder ("orvanta-e2e"))
    , homeFolder (workFolder.getChildFile ("home"))
{
    // A session that does not come up leaves nothing behind (the members end their processes).
    bool started = false;
    const juce::ScopeGuard removeFolderUnlessStarted { [&]
                                                       {
                                                           if (! started)
                                                               workFolder.deleteRecursively();
                                                       } };
    homeFolder.createDirectory();

    // A display of its own. Not display 0: a JUCE program without DISPLAY (any test program
    // running meanwhile) connects to :0, and would lose its connection when this one ends. Xvfb
    // reports on fd 3 when it is ready; a number already taken makes it end without a report.
    for (int attempt = 0; attempt < 40 && display.empty(); ++attempt)
    {
        const auto number = std::to_string (200 + (::getpid() * 7 + attempt * 13) % 700);
        if (juce::File ("/tmp/.X" + number + "-lock").exists())
            continue;

        int readyPipe[2];
        if (::pipe2 (readyPipe, O_CLOEXEC) != 0)
            throw std::runtime_error ("pipe");

        xvfb = std::make_unique<ChildProcess> (
            std::vector<std::string> { "Xvfb", ":" + number, "-displayfd", "3", "-screen", "0",
                                       std::to_string (screenWidth) + "x" + std::to_string (screenHeight) + "x24",
                                       "-nolisten", "tcp" },
            std::map<std::string, const char*> {}, workFolder.getChildFile ("xvfb.log"), readyPipe[1]);
        ::close (readyPipe[1]);
        const auto reported = juce::String (readWithin (readyPipe[0], startSeconds)).trim();
        ::close (readyPipe[0]);

        if (reported.toStdString() == number)
            display = ":" + number;
        else
            xvfb.reset();
    }

    if (display.empty())
        throw std::runtime_error ("Xvfb did not start");
    ownDisplay = display;
    configFolder = homeFolder.getChildFile (".config").getFullPathName().toStdString();

    // A JACK server of its own, which the program opens for want of a sound card.
    jack = std::make_unique<PrivateJackServer> (workFolder);
    jackServer = jack->name();
    started = true;
}

ShellSession::~ShellSession()
{
    if (program != nullptr && program->isRunning())
    {
        try
        {
            holdProgramClients();
        }
        catch (...)
        {
            // The program is ended all the same; at worst another test's program fails to open.
        }
    }
    program.reset();
    programClients.reset();
    jack.reset();
    xvfb.reset();
    workFolder.deleteRecursively();
}

juce::File ShellSession::settingsFile() const { return homeFolder.getChildFile (".config/Orvanta Trial.settings"); }

void ShellSession::writeSettingsWithState (const juce::MemoryBlock& state) const
{
    juce::XmlElement settings ("PROPERTIES");
    auto* value = settings.createNewChildElement ("VALUE");
    value->setAttribute ("name", "filterState");
    value->setAttribute ("val", state.toBase64Encoding());

    settingsFile().getParentDirectory().createDirectory();
    if (! settings.writeTo (settingsFile()))
        throw std::runtime_error ("cannot write the settings file");
}

juce::MemoryBlock ShellSession::savedState() const
{
    juce::MemoryBlock block;

    if (const auto settings = juce::parseXML (settingsFile()))
        for (auto* value : settings->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "filterState")
                block.fromBase64Encoding (value->getStringAttribute ("val"));

    return block;
}

//==================================================================================================
juce::File ShellSession::processorSettingsFile() const
{
    return homeFolder.getChildFile (".config/OrvantaTrial/OrvantaTrial.settings");
}

void ShellSession::startProgram() { startProgramUnder ({}); }

void ShellSession::startProgramUnder (const std::vector<std::string>& launcher)
{
    holdProgramClients();
    auto args = launcher;
    args.push_back (programPath);

    const auto config = homeFolder.getChildFile (".config").getFullPathName().toStdString();
    program = std::make_unique<ChildProcess> (
        args,
        std::map<std::string, const char*> { { "HOME", homeFolder.getFullPathName().toRawUTF8() },
                                             { "XDG_CONFIG_HOME", config.c_str() },
                                             { "DISPLAY", display.c_str() },
                                             { "JACK_DEFAULT_SERVER", jackServer.c_str() } },
        workFolder.getChildFile ("program.log"));

    waitForMainWindow();
    // The program opened its JACK clients before it showed its window.
    programClients.reset();
}

void ShellSession::startThroughRunScript()
{
    holdProgramClients();
    program = std::make_unique<ChildProcess> (std::vector<std::string> { runScriptPath }, runScriptVariables(),
                                              workFolder.getChildFile ("program.log"));

    waitForMainWindow();
    // The program opened its JACK clients before it showed its window.
    programClients.reset();
}

const char* ShellSession::runScript() { return runScriptPath; }

std::map<std::string, const char*> ShellSession::runScriptVariables (bool withDisplay) const
{
    return { { "HOME", homeFolder.getFullPathName().toRawUTF8() },
             { "XDG_CONFIG_HOME", configFolder.c_str() },
             { "DISPLAY", withDisplay ? ownDisplay.c_str() : nullptr },
             { "ORVANTA_APP", programPath },
             { "JACK_DEFAULT_SERVER", absentJackServer } };
}

void ShellSession::useDisplay (const std::string& other) { display = other.empty() ? ownDisplay : other; }

void ShellSession::waitForMainWindow()
{
    if (! waitUntil (startSeconds, [this] { return ! (mainWindow = findWindow (mainWindowTitle)).empty(); }))
        throw std::runtime_error ("the main window did not appear; program output:\n" + programOutput().toStdString());
}

juce::String ShellSession::programOutput() const { return workFolder.getChildFile ("program.log").loadFileAsString(); }

void ShellSession::holdProgramClients()
{
    if (programClients == nullptr)
        programClients = std::make_unique<JackClientLocks> (programJackClients());
}

void ShellSession::releaseProgramClientsOnceEnded()
{
    if (program == nullptr || ! program->isRunning())
        programClients.reset();
}

bool ShellSession::quitWithCloseButton()
{
    // The program closes its JACK clients as it quits.
    holdProgramClients();
    const juce::ScopeGuard release { [this] { releaseProgramClientsOnceEnded(); } };

    // Now and then a click right after the window has appeared goes unnoticed; a user would click
    // again, and so does this (a second click while the program quits does no harm).
    for (int attempt = 0; attempt < clickAttempts; ++attempt)
    {
        const auto g = geometryOf (mainWindow);
        click (g.x + g.width - closeButtonInset, g.y + titleBarHeight / 2 + 1);

        if (program->waitForExit (retrySeconds) || findWindow (mainWindowTitle).empty())
            break;
    }

    if (! program->waitForExit (startSeconds))
        return false;

    const auto status = program->exitStatus();
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

bool ShellSession::stopWithSignal (int signalNumber)
{
    holdProgramClients();
    const juce::ScopeGuard release { [this] { releaseProgramClientsOnceEnded(); } };
    program->signal (signalNumber);

    if (! program->waitForExit (startSeconds))
        return false;

    const auto status = program->exitStatus();
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

void ShellSession::sendSignal (int signalNumber)
{
    // Held until the program is seen to have ended (killWith, the destructor).
    holdProgramClients();
    program->signal (signalNumber);
}

bool ShellSession::programIsRunning() { return program->isRunning(); }

int ShellSession::waitForProgramExit()
{
    const auto ended = program->waitForExit (startSeconds);
    releaseProgramClientsOnceEnded();
    return ended ? program->exitStatus() : -1;
}

void ShellSession::pauseDisplay() { xvfb->signal (SIGSTOP); }

void ShellSession::resumeDisplay() { xvfb->signal (SIGCONT); }

void ShellSession::killWith (int signalNumber)
{
    holdProgramClients();
    program->signal (signalNumber);
    program->waitForExit (startSeconds);
    releaseProgramClientsOnceEnded();
}

bool ShellSession::jackServerAnswers (const std::string& server) const
{
    return jackServerState (server) == JackServerState::answers;
}

float ShellSession::peakWhilePlayingAPad (const std::string& server)
{
    const auto recording = recordWhile (server, recordingSeconds,
                                        [this]
                                        {
                                            showPads();
                                            clickPad (1);
                                        });
    return recording.getMagnitude (0, recording.getNumSamples());
}

juce::AudioBuffer<float> ShellSession::recordWhile (const std::string& server, int seconds,
                                                    const std::function<void()>& action)
{
    return e2e::recordWhile (server, { std::begin (programOutputs), std::end (programOutputs) }, seconds, action);
}

void ShellSession::showPads()
{
    const auto g = geometryOf (mainWindow);
    click (g.x + editorLeft + padsSwitchX, g.y + editorTop + padsSwitchY);
}

void ShellSession::clickPad (int track)
{
    // The pads stand in the tracks' columns, 46 pixels apart.
    const auto g = geometryOf (mainWindow);
    click (g.x + editorLeft + firstPadX + 46 * (track - 1), g.y + editorTop + firstPadY);
}

int ShellSession::setJackPeriod (int frames)
{
    const JackClientLocks toolClient ({ jackClientOfTool ("jack_bufsize") });
    const std::map<std::string, const char*> server { { "JACK_DEFAULT_SERVER", jackServer.c_str() } };
    const auto log = workFolder.getChildFile ("jack_bufsize.log");

    ChildProcess change ({ "jack_bufsize", std::to_string (frames) }, server, log);
    change.waitForExit (stepSeconds);

    log.deleteFile();
    ChildProcess ask ({ "jack_bufsize" }, server, log);
    ask.waitForExit (stepSeconds);
    return juce::StringArray::fromLines (log.loadFileAsString()).joinIntoString (" ").trim().getTrailingIntValue();
}

void ShellSession::loadStateFile (const juce::File& file)
{
    chooseOptionsItem (3);
    chooseFileInDialog ("Load a saved state", file);

    // The shell remembers the file it loaded, in its settings file within a few seconds.
    if (! waitUntil (stepSeconds, [&] { return settingsFile().loadFileAsString().contains (file.getFullPathName()); }))
        throw std::runtime_error ("the loaded state file was not noted in the settings");
}

void ShellSession::chooseOptionsItem (int index)
{
    openMenuByClicking (optionsButtonX, optionsButtonY, "the Options menu");
    chooseInOpenMenu (index);
}

void ShellSession::openMenuInEditor (int x, int y)
{
    openMenuByClicking (editorLeft + x, editorTop + y, "a menu of the editor");
}

void ShellSession::openMenuByClicking (int x, int y, const char* what)
{
    const auto g = geometryOf (mainWindow);

    for (int attempt = 0; attempt < clickAttempts && ! menuIsOpen(); ++attempt)
    {
        click (g.x + x, g.y + y);
        waitUntil (retrySeconds, [this] { return menuIsOpen(); });
    }

    if (! menuIsOpen())
        throw std::runtime_error (std::string (what) + " did not open");
}

bool ShellSession::menuIsOpen() const { return ! findWindow ("menu").empty(); }

void ShellSession::chooseInOpenMenu (int index)
{
    // The menu opens under the pointer; with the pointer away from it (and JUCE's 20 Hz menu
    // timer having noticed), no item is highlighted and the arrow keys count from the top.
    runTool ({ "xdotool", "mousemove", std::to_string (screenWidth - 1), std::to_string (screenHeight - 1) });
    juce::Thread::sleep (300);

    std::vector<std::string> names (static_cast<size_t> (index), "Down");
    names.push_back ("Return");
    keys (names);

    if (! waitUntil (stepSeconds, [this] { return ! menuIsOpen(); }))
        throw std::runtime_error ("the menu did not close");
}

void ShellSession::chooseFileInDialog (const juce::String& title, const juce::File& file)
{
    std::string dialog;
    if (! waitUntil (stepSeconds, [&] { return ! (dialog = findWindow (title.toStdString())).empty(); }))
        throw std::runtime_error ("no dialog \"" + title.toStdString() + "\"");

    // JUCE's file browser puts the file name box at the bottom of the browser, above the row of
    // buttons: its centre lies 62 pixels above the dialog's lower edge.
    const auto g = geometryOf (dialog);
    click (g.x + g.width / 2 + 10, g.y + g.height - 62);
    runTool ({ "xdotool", "type", "--delay", "10", file.getFullPathName().toStdString() });
    // The first Return moves the browser to the file's folder, the second chooses the file.
    keys ({ "Return" });
    keys ({ "Return" });

    if (! waitUntil (stepSeconds, [&] { return findWindow (title.toStdString()).empty(); }))
        throw std::runtime_error ("the dialog \"" + title.toStdString() + "\" did not close");
}

bool ShellSession::waitUntil (double seconds, const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        juce::Thread::sleep (50);
    }
}

//==================================================================================================
std::string ShellSession::runTool (const std::vector<std::string>& args) const
{
    return outputOf (args, { { "DISPLAY", display.c_str() } }, stepSeconds);
}

std::string ShellSession::findWindow (const std::string& name) const
{
    const auto ids =
        juce::StringArray::fromLines (runTool ({ "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" }));

    for (const auto& id : ids)
        if (id.trim().isNotEmpty())
            return id.trim().toStdString();

    return {};
}

Geometry ShellSession::geometryOf (const std::string& window) const
{
    Geometry g;
    const auto lines = juce::StringArray::fromLines (runTool ({ "xdotool", "getwindowgeometry", "--shell", window }));

    for (const auto& line : lines)
    {
        const auto value = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        if (line.startsWith ("X="))
            g.x = value;
        if (line.startsWith ("Y="))
            g.y = value;
        if (line.startsWith ("WIDTH="))
            g.width = value;
        if (line.startsWith ("HEIGHT="))
            g.height = value;
    }

    if (g.width == 0 || g.height == 0)
        throw std::runtime_error ("no geometry for window " + window);

    return g;
}

void ShellSession::click (int x, int y) const
{
    runTool ({ "xdotool", "mousemove", std::to_string (x), std::to_string (y) });
    runTool ({ "xdotool", "click", "1" });
}

void ShellSession::keys (const std::vector<std::string>& names) const
{
    std::vector<std::string> args { "xdotool", "key", "--delay", "60" };
    args.insert (args.end(), names.begin(), names.end());
    runTool (args);
}
} // namespace orvanta::e2e
