// Screening of a settings file before JUCE reads it: every damaged kind is set aside under
// "<name>.damaged" (kept byte for byte, no older file overwritten, one line naming it), and every
// file that JUCE reads safely stays where it is. Also the processor's own settings file, which
// its constructor screens.

#include "SettingsFileTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using orvanta::settingsfile::Outcome;
using orvanta::test::repeated;
using orvanta::test::ScopedTemporaryHome;
using orvanta::test::SettingsScreening;
using orvanta::test::settingsWith;
using orvanta::test::value;

namespace
{
const std::string& declaration = orvanta::test::settingsDeclaration;

/** What the shell writes: a device set-up as a child element and a state in Base64. */
std::string typicalSettings()
{
    juce::MemoryBlock state;
    {
        MultiOutSynth synth;
        synth.getStateInformation (state);
    }

    return settingsWith ("  <VALUE name=\"audioSetup\">\n    <DEVICESETUP deviceType=\"JACK\" "
                         "audioOutputDeviceName=\"system\" audioDeviceRate=\"44100.0\"/>\n  </VALUE>\n" +
                         value ("filterState", state.toBase64Encoding().toStdString()) + value ("windowX", "141") +
                         value ("lastStateFile", "/home/u/k\xc3\xa4sten &amp; drums.state"));
}

struct DamagedCase
{
    const char* name;
    std::function<std::string()> bytes;
};

const DamagedCase damagedCases[] {
    { "processing instruction inside an element", [] { return settingsWith (value ("a", "1") + "<?p?>text"); } },
    { "200000 nested elements", [] { return settingsWith (repeated ("<a>", 200000)); } },
    { "entity declarations",
      [] { return declaration + "<!DOCTYPE PROPERTIES [<!ENTITY e \"&xe;\">]>\n<PROPERTIES a=\"&e;\"/>\n"; } },
    { "ill-formed UTF-8", [] { return settingsWith (value ("windowX", "1\xc3(")); } },
    { "an & without ;", [] { return settingsWith ("<a>" + repeated ("&", 1000) + "</a>"); } },
    { "a document type declaration naming an outside file",
      [] { return declaration + "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\">\n<PROPERTIES a=\"&x;\"/>\n"; } },
    // JUCE's compressed binary form: its size once decompressed has no bound. (The zlib header and
    // the zero byte after it are text enough to pass as XML that JUCE would not parse.)
    { "compressed binary settings",
      [] { return std::string ("CPRP\x78\x01\x00\x00\xff\xff", 8) + repeated ("\x03\x00", 100); } },
    { "longer than 8 MB", [] { return settingsWith (value ("big", std::string (9 * 1024 * 1024, 'x'))); } },
    { "a value holding an instruction inside an element",
      [] { return settingsWith (value ("audioSetup", "&lt;a&gt;&lt;?p?&gt;text&lt;/a&gt;")); } },
    { "a value holding 300 nested elements",
      [] { return settingsWith (value ("audioSetup", "  " + repeated ("&lt;a&gt;", 300))); } },
    { "a value of 300000 references", [] { return settingsWith (value ("x", repeated ("&amp;", 300000))); } },
    { "a root start tag that ends after the first 8 KB",
      [] { return declaration + "<PROPERTIES a=\"" + repeated ("\xc3\xa4", 5000) + "\">\n</PROPERTIES>\n"; } },
    { "markup after a vertical tab (a blank to JUCE)",
      [] { return "\x0b" + settingsWith (value ("a", "1") + "<?p?>text").substr (declaration.size()); } },
    { "JUCE's binary form with a value holding an instruction inside an element",
      []
      {
          const auto path = juce::File::createTempFile ("settings");
          juce::PropertiesFile::Options options;
          options.storageFormat = juce::PropertiesFile::storeAsBinary;
          {
              juce::PropertiesFile settings (path, options);
              settings.setValue ("audioSetup", "<a><?p?>text</a>");
              settings.saveIfNeeded();
          }
          juce::MemoryBlock block;
          path.loadFileAsData (block);
          path.deleteFile();
          return std::string (static_cast<const char*> (block.getData()), block.getSize());
      } },
    { "a comment before the root running past the first 8 KB",
      [] { return "<!-- " + repeated ("\xe2\x82\xac", 3000) + " -->" + settingsWith (""); } },
};

struct SafeCase
{
    const char* name;
    std::function<std::string()> bytes;
};

const SafeCase safeCases[] {
    { "empty", [] { return std::string(); } },
    { "a settings file as the shell writes it", typicalSettings },
    { "cut short", [] { return typicalSettings().substr (0, typicalSettings().size() / 2); } },
    { "text that is not XML", [] { return std::string ("these are not the settings you are looking for\n"); } },
    { "a long text that is not XML", [] { return repeated ("not xml at all; ", 2000); } },
    { "a byte order mark", [] { return "\xef\xbb\xbf" + typicalSettings(); } },
    { "a state of a megabyte", [] { return settingsWith (value ("filterState", std::string (1400 * 1024, 'A'))); } },
    { "a value that is not a document", [] { return settingsWith (value ("lastStateFile", "/tmp/a&lt;b&amp;c")); } },
    { "comments and instructions before the root",
      [] {
          return declaration + "<!-- kept --><?pi data?>\n" +
                 settingsWith (value ("x", "1")).substr (declaration.size());
      } },
    { "binary bytes that do not begin with <", [] { return std::string ("\x01\x02 \xfe\xff\x80<?p?>\xc3(&", 14); } },
    { "bytes after a zero byte", [] { return typicalSettings() + std::string (1, '\0') + "\xff\xfe<?p?>"; } },
};
} // namespace

TEST_F (SettingsScreening, EachDamagedKindIsSetAsideWhole)
{
    for (const auto& c : damagedCases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = c.bytes();
        fileWith (bytes);

        EXPECT_EQ (screen(), Outcome::setAside);
        EXPECT_FALSE (file.exists());
        ASSERT_TRUE (beside (".damaged").existsAsFile());
        EXPECT_TRUE (bytesOf (beside (".damaged")) == bytes) << "the damaged file is kept byte for byte";

        // One line on the report names the file and where it went.
        const auto text = report.str();
        EXPECT_EQ (std::count (text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE (text.find ("\"" + file.getFullPathName().toStdString() + "\""), std::string::npos) << text;
        EXPECT_NE (text.find (beside (".damaged").getFullPathName().toStdString()), std::string::npos) << text;

        // JUCE then starts the settings from nothing and saves them normally.
        {
            juce::PropertiesFile settings (file, {});
            EXPECT_TRUE (settings.getAllProperties().getAllKeys().isEmpty());
            settings.setValue ("windowX", 7);
            EXPECT_TRUE (settings.saveIfNeeded());
        }
        EXPECT_EQ (juce::PropertiesFile (file, {}).getIntValue ("windowX"), 7);

        file.deleteFile();
        beside (".damaged").deleteFile();
    }
}

TEST_F (SettingsScreening, FilesJuceReadsSafelyStayWhereTheyAre)
{
    for (const auto& c : safeCases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = c.bytes();
        fileWith (bytes);

        EXPECT_EQ (screen(), Outcome::readable);
        EXPECT_TRUE (bytesOf (file) == bytes);
        EXPECT_FALSE (beside (".damaged").exists());
        EXPECT_TRUE (report.str().empty()) << report.str();
    }
}

TEST_F (SettingsScreening, SettingsThatJuceWroteStayReadable)
{
    for (const auto format : { juce::PropertiesFile::storeAsXML, juce::PropertiesFile::storeAsBinary })
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = format;
        {
            juce::PropertiesFile settings (file, options);
            settings.setValue ("filterState", juce::String::repeatedString ("AbC+/9", 1000));
            settings.setValue ("lastStateFile", "/tmp/<a & b>.state");
            auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
            setup->setAttribute ("deviceType", "ALSA");
            settings.setValue ("audioSetup", setup.get());
            ASSERT_TRUE (settings.saveIfNeeded());
        }

        EXPECT_EQ (screen(), Outcome::readable) << report.str();
        EXPECT_EQ (juce::PropertiesFile (file, options).getValue ("lastStateFile"), "/tmp/<a & b>.state");
        file.deleteFile();
    }
}

// An older damaged file keeps its name: the next one takes the first free ".damaged-N".
TEST_F (SettingsScreening, AnOlderDamagedFileIsNeverOverwritten)
{
    const auto damaged = settingsWith (value ("a", "1") + "<?p?>text");
    ASSERT_TRUE (beside (".damaged").replaceWithText ("older"));
    ASSERT_TRUE (beside (".damaged-2").replaceWithText ("older 2"));

    const char* const expectedNames[] { ".damaged-1", ".damaged-3", ".damaged-4" };
    for (const auto* name : expectedNames)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (orvanta::settingsfile::nameForDamaged (file), beside (name));
        fileWith (damaged);
        EXPECT_EQ (screen(), Outcome::setAside);
        EXPECT_TRUE (bytesOf (beside (name)) == damaged);
    }

    EXPECT_EQ (beside (".damaged").loadFileAsString(), "older");
    EXPECT_EQ (beside (".damaged-2").loadFileAsString(), "older 2");
}

// Reading a pipe would wait for a writer and a device may never end: anything but a regular file
// is set aside (a link to one is renamed itself; what it points to is not touched).
TEST_F (SettingsScreening, SomethingOtherThanAFileIsSetAside)
{
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (screen(), Outcome::setAside);
    EXPECT_FALSE (file.exists());
    beside (".damaged").deleteFile();

    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, false));
    EXPECT_EQ (screen(), Outcome::setAside);
    EXPECT_TRUE (beside (".damaged").isSymbolicLink());
    EXPECT_FALSE (file.exists() || file.isSymbolicLink());
}

// Nothing to screen: a missing file (also behind a dangling link) and a folder in the file's
// place, which JUCE cannot read either, are left alone and nothing is created.
TEST_F (SettingsScreening, MissingOrUnreadableFilesAreLeftAlone)
{
    EXPECT_EQ (screen(), Outcome::readable);
    EXPECT_FALSE (file.exists());

    ASSERT_TRUE (home.path().getChildFile ("nowhere").createSymbolicLink (file, false));
    EXPECT_EQ (screen(), Outcome::readable);
    EXPECT_TRUE (file.isSymbolicLink());
    ASSERT_TRUE (file.deleteFile());

    ASSERT_TRUE (file.createDirectory());
    EXPECT_EQ (screen(), Outcome::readable);
    EXPECT_TRUE (file.isDirectory());

    EXPECT_FALSE (beside (".damaged").exists());
    EXPECT_TRUE (report.str().empty()) << report.str();
}

//==================================================================================================
// The processor reads its own settings file in its constructor (again at every "Reset to default
// state"): a damaged one is set aside, a fresh empty one takes its place, and the processor works.
TEST (ProcessorSettingsScreening, ADamagedFileIsSetAsideAndTheProcessorStarts)
{
    ScopedTemporaryHome home;
    const auto file = home.path().getChildFile (".config/OrvantaTrial/OrvantaTrial.settings");
    const auto damaged = "<PROPERTIES>" + repeated ("<a>", 200000);
    ASSERT_TRUE (file.create().wasOk());
    ASSERT_TRUE (file.replaceWithText (damaged));

    MultiOutSynth synth;
    EXPECT_EQ (synth.trackName[0], "Kick1");
    EXPECT_EQ (synth.appProperties.getUserSettings()->getFile(), file);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);
    EXPECT_EQ (juce::File (file.getFullPathName() + ".damaged").loadFileAsString().toStdString(), damaged);
}

// JUCE would read the whole of a huge file into memory; it is set aside after a bounded read.
TEST_F (SettingsScreening, AHugeFileIsSetAsideWithoutBeingReadWhole)
{
    const juce::int64 size = juce::int64 (16) << 30;
    ASSERT_EQ (::truncate (fileWith ("").getFullPathName().toRawUTF8(), size), 0); // sparse: zero bytes

    EXPECT_EQ (screen(), Outcome::setAside);
    EXPECT_EQ (beside (".damaged").getSize(), size);
}
