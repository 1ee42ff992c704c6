// The limits of a state document: documents that JUCE would take long to read, or that the
// processor would write back beyond what the reader accepts, are refused within a second or two;
// documents at the limits are read within a second or two; and the largest documents accepted,
// written back by the processor, restore identically and fit the shell's settings file.

#include "SettingsFileTestSupport.h"
#include "StateTestSupport.h"

#include <functional>

using namespace orvanta::test;

namespace
{
class StateLimits : public FreshProcessor
{
protected:
    /** The fresh document's text with `more` added to the root element's attributes (and kit 35,
        whose reload changes nothing, so that the names read stay). */
    static std::string withRootAttributes (const std::string& more)
    {
        auto text = freshText();
        text.insert (text.find ("<OrvantaTrial") + 13, more);
        return text;
    }

    /** The fresh document's text with `content` at the end of its root element. */
    static std::string withContent (const std::string& content)
    {
        auto text = freshText();
        text.insert (text.rfind ("</OrvantaTrial>"), content);
        return text;
    }

    static std::string freshText()
    {
        MultiOutSynth source;
        auto xml = documentOf (source);
        xml->setAttribute ("reskit", 35);
        return singleLineText (*xml).toStdString();
    }
};

/** `count` references "&lt;" spread evenly through an attribute value of `length` bytes. */
std::string spreadReferences (size_t count, size_t length)
{
    std::string text;
    const auto gap = (length - 4 * count) / (count + 1);
    for (size_t i = 0; i < count; ++i)
        text += std::string (gap, 'x') + "&lt;";
    return text + std::string (length - text.size(), 'x');
}

struct TextCase
{
    const char* name;
    std::function<std::string()> text;
};
} // namespace

//==================================================================================================
// Each of these would take JUCE long to read (a declaration: seconds for every few hundred
// kilobytes; references: seconds for a few thousand in a megabyte) or allocate without bound,
// or the processor would write it back longer or costlier than the reader accepts, so that it
// could not be restored again. Each is refused at once and changes nothing.
TEST_F (StateLimits, CostlyDocumentsAreRefusedWithinASecondOrTwo)
{
    const TextCase cases[] {
        { "a declaration of 320 KB",
          []
          {
              auto text = freshText();
              text.insert (text.find ("<OrvantaTrial"),
                           "<!DOCTYPE OrvantaTrial [ " + repeated ("%x; ", 80 * 1024) + "]>");
              text.replace (text.find ("\"Kick1\""), 7, "\"&e;\"");
              return text;
          } },
        // (2 * 600 + 1) * 1000 KB is above the bound.
        { "600 references in an attribute of 1000 KB",
          [] { return withContent ("<Long v=\"" + spreadReferences (600, 1000 * 1024) + "\"/>"); } },
        // Written back, every quote becomes "&quot;": six megabytes.
        { "a megabyte of quotes in single quotes",
          []
          {
              const auto text = withRootAttributes (" q=''");
              return withRootAttributes (" q='" + std::string (1024 * 1024 - text.size(), '"') + "'");
          } },
        // Written back, every letter becomes "&#233;".
        { "400000 letters outside ASCII",
          [] { return withRootAttributes (" name=\"" + repeated ("\xc3\xa9", 400000) + "\""); } },
        // The processor adds its 26 attributes to the root: 4097, one more than the reader takes.
        { "a root of 4071 more attributes",
          []
          {
              std::string attributes;
              for (int i = 0; i < 4071; ++i)
                  attributes += " a" + std::to_string (i) + "=\"\"";
              return withRootAttributes (attributes);
          } },
        // The processor adds a PARAM element for each parameter without one.
        { "65536 elements besides the parameters'",
          []
          {
              auto text = freshText();
              const auto start = text.find ("<PARAM"), end = text.rfind ("</OrvantaTrial>");
              return text.substr (0, start) + repeated ("<X/>", 65535) + text.substr (end);
          } },
        // JUCE's tree would hold it as a binary property, which the processor writes as
        // "base64:inst0" besides its own "inst0".
        { "one of the processor's own attributes in JUCE's binary form",
          []
          {
              auto text = freshText();
              text.replace (text.find ("inst0="), 6, "base64:inst0=");
              text.replace (text.find ("\"Kick1\""), 7, "\"3.QUJD\"");
              return text;
          } },
        { "a block stating two gigabytes", [] { return withContent ("<X base64:y=\"2000000000.ABCD\"/>"); } },
        { "a block stating a negative size", [] { return withContent ("<X base64:y=\"-1.ABCD\"/>"); } },
        { "a parameter value stating two gigabytes",
          []
          {
              auto text = freshText();
              const auto param = text.find ("<PARAM id=\"level\"");
              text.replace (text.find ("value=", param), 6, "base64:value=");
              text.replace (text.find ("\"", text.find ("base64:value=", param)) + 1, 0, "2000000000.");
              return text;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = c.text();
        ASSERT_LE (text.size(), orvanta::stateblock::maxTextLength);

        MultiOutSynth other;
        const Snapshot before (other);
        EXPECT_LT (secondsFor ([&] { restore (other, blockWithBytes (text)); }), generousSeconds);
        before.expectSame (other);
    }
}

// As large as the reader's limits allow in one respect each: read within a second or two, and
// written back as read.
TEST_F (StateLimits, DocumentsAtTheLimitsAreReadWithinASecondOrTwo)
{
    const TextCase cases[] {
        // (2 * 450 + 1) * 1000 KB is below the bound.
        { "450 references in an attribute of 1000 KB",
          [] { return withContent ("<Long v=\"" + spreadReferences (450, 1000 * 1024) + "\"/>"); } },
        { "an attribute of 1000 KB",
          [] { return withContent ("<Long v=\"" + std::string (1000 * 1024, 'x') + "\"/>"); } },
        { "65000 elements", [] { return withContent (repeated ("<X/>", 65000)); } },
        { "4000 more attributes on the root",
          []
          {
              std::string attributes;
              for (int i = 0; i < 4000; ++i)
                  attributes += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
              return withRootAttributes (attributes);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = c.text();

        MultiOutSynth other;
        EXPECT_LT (secondsFor ([&] { restore (other, blockWithBytes (text)); }), generousSeconds);
        EXPECT_EQ (other.currentKit, 35) << "the document was read";
        EXPECT_EQ (textOf (stateOf (other)).toStdString(), text);
    }
}

//==================================================================================================
// For each way a document can grow when the processor writes it back (quotes in single quotes
// become "&quot;", letters outside ASCII numeric references, a document without PARAM elements
// or the processor's own attributes gains them), and for a document simply long, the largest one
// the reader accepts is found. The block the processor writes from it is within the reader's
// limits, restores identically, and saved as the shell saves it (with its other values at their
// largest), the settings file is accepted at the next start.
TEST_F (StateLimits, TheLargestAcceptedDocumentsAreSavedAndRestoredAgain)
{
    const struct
    {
        const char* name;
        std::function<std::string (size_t)> textOf;
        size_t refused; // a size that is refused
    } shapes[] {
        { "quotes in single quotes", [] (size_t n) { return withRootAttributes (" q='" + std::string (n, '"') + "'"); },
          100000 },
        { "letters outside ASCII",
          [] (size_t n) { return withRootAttributes (" name=\"" + repeated ("\xc3\xa9", n) + "\""); }, 100000 },
        { "nothing but a long attribute",
          [] (size_t n)
          {
              return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OrvantaTrial reskit=\"35\" v=\"" +
                     std::string (n, 'x') + "\"/>";
          },
          1024 * 1024 },
        { "a long attribute", [] (size_t n) { return withContent ("<Long v=\"" + std::string (n, 'x') + "\"/>"); },
          1024 * 1024 },
    };

    const auto fresh = stateOf (synth);

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);

        // A document that is read changes what the processor writes; one that is refused does not.
        const auto isAccepted = [&] (size_t n)
        {
            restore (synth, blockWithBytes (shape.textOf (n)));
            const auto accepted = stateOf (synth) != fresh;
            restore (synth, fresh);
            return accepted;
        };

        ASSERT_TRUE (isAccepted (0));
        ASSERT_FALSE (isAccepted (shape.refused));

        size_t accepted = 0, refused = shape.refused;
        while (refused - accepted > 1)
        {
            const auto middle = accepted + (refused - accepted) / 2;
            (isAccepted (middle) ? accepted : refused) = middle;
        }

        MultiOutSynth first;
        restore (first, blockWithBytes (shape.textOf (accepted)));
        const auto written = stateOf (first);
        EXPECT_LE (written.getSize() - 9, orvanta::stateblock::maxTextLength);

        MultiOutSynth second;
        restore (second, written);
        EXPECT_EQ (stateOf (second), written) << "restores identically (" << accepted << ")";

        const auto settings = home.path().getChildFile ("App.settings");
        saveAsTheShellAtItsLargest (settings, written.toBase64Encoding());
        std::ostringstream report;
        EXPECT_EQ (orvanta::settingsfile::screen (settings, report), orvanta::settingsfile::Outcome::readable)
            << report.str();
    }
}
