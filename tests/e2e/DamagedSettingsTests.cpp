// A damaged settings file (the shell's or the processor's own) never stops the real program: the
// window appears as usual, the file sits beside as "<name>.damaged", the program plays, and it
// saves its state normally at quit.

#include "SessionStates.h"
#include "ShellSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

using namespace orvanta::e2e;

namespace
{
std::string repeated (const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";

struct DamagedKind
{
    const char* name;
    std::function<std::string()> bytes;
};

// Each of these made JUCE's parser hang, overflow its stack or read past its text at every start.
const DamagedKind damagedKinds[] {
    { "InstructionInsideAnElement",
      [] { return declaration + "<PROPERTIES>\n  <VALUE name=\"windowX\" val=\"10\"/><?p?>text\n</PROPERTIES>\n"; } },
    { "NestingOf200000Elements", [] { return declaration + "<PROPERTIES>" + repeated ("<a>", 200000); } },
    { "EntityResolvedInsideItself",
      []
      {
          return declaration + "<!DOCTYPE PROPERTIES [<!ENTITY e \"&xe;\">]>\n<PROPERTIES>\n"
                               "  <VALUE name=\"windowX\" val=\"&e;\"/>\n</PROPERTIES>\n";
      } },
    { "AttributeOf400000References",
      []
      {
          return declaration + "<PROPERTIES>\n  <VALUE name=\"x\" val=\"" + repeated ("&lt;a&gt;", 200000) +
                 "\"/>\n</PROPERTIES>\n";
      } },
    // JUCE steps over a multi-byte sequence by its lead byte alone: past the end of the text.
    { "Utf8SequenceCutAtTheEnd",
      [] { return declaration + "<PROPERTIES>\n  <VALUE name=\"windowX\" val=\"10\"/>\n</PROPERTIES>\n\xf0"; } },
};

enum class Damaged
{
    shellSettings,
    processorSettings
};

using Case = std::tuple<Damaged, int>;

class DamagedSettings : public ::testing::TestWithParam<Case>
{
protected:
    orvanta::test::ScopedTemporaryHome testHome;
    ShellSession session;
};

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    const auto [file, kind] = info.param;
    return std::string (file == Damaged::shellSettings ? "Shell" : "Processor") + "_" +
           damagedKinds[static_cast<size_t> (kind)].name;
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    if (! file.replaceWithData (bytes.data(), bytes.size()))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}
} // namespace

TEST_P (DamagedSettings, AreSetAsideAndTheProgramStartsPlaysAndSaves)
{
    const auto [damaged, kind] = GetParam();
    const auto bytes = damagedKinds[static_cast<size_t> (kind)].bytes();

    // With the processor's file damaged, the shell's settings still carry a changed set-up.
    const auto changed = stateWith (changedSetup);
    if (damaged == Damaged::processorSettings)
        session.writeSettingsWithState (changed);

    const auto file = damaged == Damaged::shellSettings ? session.settingsFile() : session.processorSettingsFile();
    const juce::File setAside (file.getFullPathName() + ".damaged");
    writeBytes (file, bytes);

    session.startProgram(); // the window appears within the usual time, or this throws

    ASSERT_TRUE (setAside.existsAsFile());
    EXPECT_TRUE (bytesOf (setAside) == bytes) << "the damaged file is kept as it was";
    EXPECT_TRUE (session.programOutput().contains ("\"" + file.getFullPathName() + "\"")) << session.programOutput();
    if (damaged == Damaged::processorSettings)
    {
        EXPECT_EQ (file.getSize(), 0) << "a fresh, empty settings file of the processor's own";
    }

    EXPECT_GT (session.peakWhilePlayingAPad (session.jackServerName()), 0.001f) << "a pad is heard";

    ASSERT_TRUE (session.quitWithCloseButton());
    const auto saved = session.savedState();
    const auto expected = damaged == Damaged::shellSettings ? freshState() : changed;
    EXPECT_EQ (saved, expected) << (damaged == Damaged::shellSettings ? "the set-up starts from its defaults"
                                                                      : "the shell's settings were read as usual");
}

INSTANTIATE_TEST_SUITE_P (Kinds, DamagedSettings,
                          ::testing::Combine (::testing::Values (Damaged::shellSettings, Damaged::processorSettings),
                                              ::testing::Range (0, static_cast<int> (std::size (damagedKinds)))),
                          caseName);
