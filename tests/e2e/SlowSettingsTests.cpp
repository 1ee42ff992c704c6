// Settings files that JUCE would take minutes to read, to parse again or to write back (or whose
// reading ends the program) never hold the real program up: its window appears and it quits
// through its close button within the usual time, the file set aside where it must be. And the
// largest state the program accepts, saved as the shell saves it, is read back at the next start.

#include "SessionStates.h"
#include "ShellSession.h"
#include "StateBlockReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>

using namespace orvanta::e2e;

namespace
{
std::string repeated (const std::string& piece, size_t count)
{
    std::string text;
    text.reserve (piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::string settingsWith (const std::string& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

std::string value (const std::string& name, const std::string& text)
{
    return "  <VALUE name=\"" + name + "\" val=\"" + text + "\"/>\n";
}

/** `text` as it stands in an attribute value in double quotes. */
std::string escaped (const std::string& text)
{
    std::string result;
    for (const auto c : text)
        result += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string (1, c);
    return result;
}

std::string manyValues (size_t count)
{
    std::string values;
    for (size_t i = 0; i < count; ++i)
        values += value ("key" + std::to_string (i), "1");
    return values;
}

juce::MemoryBlock stateOf (MultiOutSynth& synth)
{
    juce::MemoryBlock block;
    synth.getStateInformation (block);
    return block;
}

std::string textOf (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

/** The fresh document's text with `more` at the start of its root element's attributes. */
std::string freshTextWith (const std::string& more)
{
    auto text = textOf (freshState());
    text.insert (text.find ("<OrvantaTrial") + 13, more);
    return text;
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    if (! file.replaceWithData (bytes.data(), bytes.size()))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

enum class Expected
{
    setAside,           // the file is set aside, the program starts from its defaults
    readWithoutTheState // the file is read, the state in it is refused
};

struct SlowKind
{
    const char* name;
    bool processorsOwnFile;
    std::function<std::string()> bytes;
    Expected expected;
};

const SlowKind slowKinds[] {
    { "Shell100000Values", false, [] { return settingsWith (manyValues (100000)); }, Expected::setAside },
    { "Shell100000ValuesInJucesBinaryForm", false,
      []
      {
          juce::MemoryOutputStream out;
          out.write ("PROP", 4);
          out.writeInt (100000);
          for (int i = 0; i < 100000; ++i)
          {
              out.writeString ("key" + juce::String (i));
              out.writeString ("1");
          }
          return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
      },
      Expected::setAside },
    { "Processor100000Values", true, [] { return settingsWith (manyValues (100000)); }, Expected::setAside },
    { "DeclarationOf160KBInTheDeviceSetUp", false,
      []
      {
          return settingsWith (value ("audioSetup", escaped ("<!DOCTYPE DEVICESETUP [ " + repeated ("%x; ", 40 * 1024) +
                                                             "]><DEVICESETUP deviceType=\"&e;\"/>")));
      },
      Expected::setAside },
    // Not parsed at start, but at every save.
    { "DeclarationOf160KBInAnotherValue", false,
      []
      {
          return settingsWith (
              value ("notes", escaped ("<!DOCTYPE x [ " + repeated ("%x; ", 40 * 1024) + "]><x a=\"&e;\"/>")));
      },
      Expected::setAside },
    { "ReferencesAtTheFormerLimit", false,
      []
      {
          // 8182 "&lt;" spread through one attribute of 8 MB.
          const size_t count = 8182, length = 8 * 1024 * 1024 - 200;
          std::string text;
          const auto gap = (length - 4 * count) / (count + 1);
          for (size_t i = 0; i < count; ++i)
              text += std::string (gap, 'x') + "&lt;";
          return settingsWith (value ("notes", text + std::string (length - text.size(), 'x')));
      },
      Expected::setAside },
    // JUCE writes the device set-up on one line when it reads the file, and its writer ends the
    // program on an element that follows text and holds an element.
    { "DeviceSetUpThatJuceCannotWriteOnOneLine", false,
      []
      {
          return settingsWith ("  <VALUE name=\"audioSetup\"><DEVICESETUP>text<MIDIINPUT><x/></MIDIINPUT></DEVICESETUP>"
                               "</VALUE>\n");
      },
      Expected::setAside },
    { "DeclarationOf320KBInTheSavedState", false,
      []
      {
          auto text = freshTextWith ("");
          text.insert (text.find ("<OrvantaTrial"), "<!DOCTYPE OrvantaTrial [ " + repeated ("%x; ", 80 * 1024) + "]>");
          text.replace (text.find ("\"Kick1\""), 7, "\"&e;\"");
          return settingsWith (
              value ("filterState", orvanta::test::blockWithBytes (text).toBase64Encoding().toStdString()) +
              value ("notes", "kept"));
      },
      Expected::readWithoutTheState },
};

double secondsFor (const std::function<void()>& action)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    action();
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

class SlowSettings : public ::testing::TestWithParam<int>
{
protected:
    orvanta::test::ScopedTemporaryHome testHome;
    ShellSession session;
};

std::string kindName (const ::testing::TestParamInfo<int>& info)
{
    return slowKinds[static_cast<size_t> (info.param)].name;
}
} // namespace

TEST_P (SlowSettings, NeitherHoldTheWindowNorTheQuitUp)
{
    const auto& kind = slowKinds[static_cast<size_t> (GetParam())];
    const auto bytes = kind.bytes();
    const auto file = kind.processorsOwnFile ? session.processorSettingsFile() : session.settingsFile();
    const juce::File setAside (file.getFullPathName() + ".damaged");
    writeBytes (file, bytes);

    // Both within the usual time, or these fail.
    const auto toWindow = secondsFor ([&] { session.startProgram(); });
    bool quit = false;
    const auto toQuit = secondsFor ([&] { quit = session.quitWithCloseButton(); });
    std::cout << "[ timing ] " << kind.name << ": window after " << toWindow << " s, quit after " << toQuit << " s"
              << std::endl;
    ASSERT_TRUE (quit);

    if (kind.expected == Expected::setAside)
    {
        EXPECT_TRUE (setAside.existsAsFile());
        EXPECT_EQ (setAside.getSize(), static_cast<juce::int64> (bytes.size()));
        EXPECT_TRUE (session.programOutput().contains ("\"" + file.getFullPathName() + "\""))
            << session.programOutput();
    }
    else
    {
        EXPECT_FALSE (setAside.exists());
        EXPECT_EQ (juce::PropertiesFile (file, {}).getValue ("notes"), "kept") << "the settings file was read";
    }

    EXPECT_EQ (session.savedState(), freshState()) << "the processor starts from its defaults";
}

INSTANTIATE_TEST_SUITE_P (Kinds, SlowSettings, ::testing::Range (0, static_cast<int> (std::size (slowKinds))),
                          kindName);

//==================================================================================================
namespace
{
/** The document the processor writes largest among those it accepts: as many quotes in single
    quotes (each written as "&quot;") as its reference work allows, and an attribute as long as
    its length allows. */
std::string largestAcceptedText()
{
    const auto quotes = " q='" + std::string (8000, '"') + "'";
    const auto textOf = [&] (size_t n) { return freshTextWith (quotes + " v=\"" + std::string (n, 'x') + "\""); };

    MultiOutSynth synth;
    const auto fresh = stateOf (synth);
    const auto isAccepted = [&] (size_t n)
    {
        const auto block = orvanta::test::blockWithBytes (textOf (n));
        synth.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        const auto accepted = stateOf (synth) != fresh;
        synth.setStateInformation (fresh.getData(), static_cast<int> (fresh.getSize()));
        return accepted;
    };

    size_t accepted = 0, refused = orvanta::stateblock::maxTextLength;
    while (refused - accepted > 1)
    {
        const auto middle = accepted + (refused - accepted) / 2;
        (isAccepted (middle) ? accepted : refused) = middle;
    }

    return textOf (accepted);
}

/** What a processor writes after reading the block. */
juce::MemoryBlock writtenAfterReading (const juce::MemoryBlock& block)
{
    MultiOutSynth synth;
    synth.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    return stateOf (synth);
}

struct RoundTrip
{
    const char* name;
    std::function<std::string()> text;
    bool isRead;
};

const RoundTrip roundTrips[] {
    { "LargestAcceptedState", largestAcceptedText, true },
    // A megabyte of quotes, six once written back: the reader refuses it, rather than the next
    // start setting the whole settings file aside.
    { "MegabyteOfQuotes",
      []
      {
          const auto room = orvanta::stateblock::maxTextLength - freshTextWith (" q=''").size();
          return freshTextWith (" q='" + std::string (room, '"') + "'");
      },
      false },
};

class StateRoundTrip : public ::testing::TestWithParam<int>
{
protected:
    orvanta::test::ScopedTemporaryHome testHome;
    ShellSession session;
};

std::string roundTripName (const ::testing::TestParamInfo<int>& info)
{
    return roundTrips[static_cast<size_t> (info.param)].name;
}
} // namespace

// The state is saved at quit as the shell saves it (Base64 in the settings file, with the device
// set-up and the window's place), and read back at the next start: the settings file is not set
// aside, and the state restored is the one saved.
TEST_P (StateRoundTrip, AtTheReadersLimitIsReadBackAtTheNextStart)
{
    const auto& trip = roundTrips[static_cast<size_t> (GetParam())];
    const auto block = orvanta::test::blockWithBytes (trip.text());
    session.writeSettingsWithState (block);
    const juce::File setAside (session.settingsFile().getFullPathName() + ".damaged");

    session.startProgram();
    ASSERT_TRUE (session.quitWithCloseButton());
    const auto first = session.savedState();
    EXPECT_EQ (first, trip.isRead ? writtenAfterReading (block) : freshState());
    std::cout << "[ sizes ] " << trip.name << ": state read " << block.getSize() << " bytes, written "
              << first.getSize() << " bytes, settings file " << session.settingsFile().getSize() << " bytes"
              << std::endl;

    session.startProgram();
    ASSERT_TRUE (session.quitWithCloseButton());
    EXPECT_FALSE (setAside.exists()) << session.programOutput();
    EXPECT_EQ (session.savedState(), first);
}

INSTANTIATE_TEST_SUITE_P (States, StateRoundTrip, ::testing::Range (0, static_cast<int> (std::size (roundTrips))),
                          roundTripName);
