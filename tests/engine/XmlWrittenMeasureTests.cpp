// Measuring what JUCE's XML writer writes: the measure agrees with the text the writer actually
// writes (its length, its line breaks, the reference work of its attribute values as the
// screening reckons it, its depth and elements), in the one-line form and in the indented one.

#include "XmlTextScreening.h"
#include "XmlWrittenMeasure.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using orvanta::xmltext::WrittenMeasure;

/** The measure, taken from the written text itself: an attribute value lies between two quotes
    (the writer escapes every quote inside one), an element opens at "<" followed by a name. */
WrittenMeasure measureOfText (const std::string& text)
{
    WrittenMeasure m;
    m.length = text.size();
    size_t depth = 0;

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (c == '"')
        {
            const auto end = text.find ('"', i + 1);
            const auto valueText = text.substr (i + 1, end - i - 1);
            const auto references = static_cast<juce::uint64> (std::count (valueText.begin(), valueText.end(), '&'));
            m.referenceWork += orvanta::xmltext::referenceWork (references, valueText.size());
            i = end;
        }
        else if (c == '\n')
        {
            ++m.lineBreaks;
        }
        else if (c == '<' && text[i + 1] == '/')
        {
            --depth;
        }
        else if (c == '<' && text[i + 1] != '?' && text[i + 1] != '!')
        {
            m.depth = juce::jmax (m.depth, ++depth);
            ++m.elements;
        }
        else if (c == '/' && text[i + 1] == '>')
        {
            --depth;
        }
    }

    return m;
}

void expectSameMeasure (const WrittenMeasure& measured, const WrittenMeasure& expected)
{
    EXPECT_EQ (measured.length, expected.length);
    EXPECT_EQ (measured.lineBreaks, expected.lineBreaks);
    EXPECT_EQ (measured.referenceWork, expected.referenceWork);
    EXPECT_EQ (measured.depth, expected.depth);
    EXPECT_EQ (measured.elements, expected.elements);
}

struct ElementCase
{
    const char* name;
    std::function<std::unique_ptr<juce::XmlElement>()> element;
};

const ElementCase elementCases[] {
    { "attributes that the writer escapes",
      []
      {
          auto e = std::make_unique<juce::XmlElement> ("A");
          e->setAttribute ("q", "say \"hi\" & <go> 'now'\n\t\x01");
          e->setAttribute ("u", juce::String (juce::CharPointer_UTF8 ("k\xc3\xa4sten \xf0\x9f\xa5\x81 \xe2\x82\xac")));
          e->setAttribute ("plain", "abc def");
          return e;
      } },
    { "many attributes that the writer wraps onto lines of their own",
      []
      {
          auto e = std::make_unique<juce::XmlElement> ("ElementWithALongName");
          for (int i = 0; i < 40; ++i)
              e->setAttribute ("attribute" + juce::String (i), juce::String::repeatedString ("v<", i));
          return e;
      } },
    { "nested elements with text",
      []
      {
          auto e = std::make_unique<juce::XmlElement> ("R");
          auto* level = e.get();
          for (int i = 0; i < 30; ++i)
          {
              level = level->createNewChildElement ("L" + juce::String (i));
              level->setAttribute ("i", i);
              level->createNewChildElement ("Leaf")->setAttribute ("x", "&");
              level->addTextElement ("text \"" + juce::String (i) + "\" <&>\r\n");
              level->createNewChildElement ("AfterText")->addTextElement ("more");
          }
          return e;
      } },
    { "names outside ASCII",
      []
      {
          const auto name = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9l\xc3\xa9ment"));
          auto e = std::make_unique<juce::XmlElement> (name);
          e->createNewChildElement (name)->setAttribute (juce::Identifier (name), name);
          return e;
      } },
    { "an empty element", [] { return std::make_unique<juce::XmlElement> ("E"); } },
};
} // namespace

TEST (XmlWrittenMeasure, AgreesWithTheWrittenText)
{
    const std::pair<const char*, juce::XmlElement::TextFormat> formats[] {
        { "one line", juce::XmlElement::TextFormat().singleLine() },
        { "indented", juce::XmlElement::TextFormat() },
        { "indented, no declaration", juce::XmlElement::TextFormat().withoutHeader() },
    };

    for (const auto& c : elementCases)
    {
        SCOPED_TRACE (c.name);
        const auto element = c.element();

        for (const auto& [formatName, format] : formats)
        {
            SCOPED_TRACE (formatName);
            const auto text = element->toString (format).toStdString();
            expectSameMeasure (orvanta::xmltext::measureWritten (*element, format), measureOfText (text));
        }
    }
}

// A value the caller will write in place of a shorter one counts at the length given, in the
// length and in the reference work; a longer one counts as it is.
TEST (XmlWrittenMeasure, CountsEveryValueAtTheShortestLengthGiven)
{
    juce::XmlElement element ("A");
    element.setAttribute ("short", "1");
    element.setAttribute ("long", juce::String::repeatedString ("x", 40));
    element.setAttribute ("refs", "<<");

    const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    const auto plain = orvanta::xmltext::measureWritten (element, format);
    const auto padded = orvanta::xmltext::measureWritten (element, format, 32);

    EXPECT_EQ (padded.length, plain.length + (32 - 1) + (32 - 8));
    EXPECT_EQ (plain.referenceWork, 1u + 40u + 5u * 8u);
    EXPECT_EQ (padded.referenceWork, 32u + 40u + 5u * 32u);
}

// Indentation grows with the depth; it is counted, never written, so measuring an element whose
// text would take fifty megabytes takes no time and no memory for the text.
TEST (XmlWrittenMeasure, CountsIndentationWithoutWritingIt)
{
    const auto root = juce::parseXML ("<R>" + juce::String::repeatedString ("<a>", 250) +
                                      juce::String::repeatedString ("<b/>", 100000) +
                                      juce::String::repeatedString ("</a>", 250) + "</R>");
    ASSERT_NE (root, nullptr);

    const auto measure = orvanta::xmltext::measureWritten (*root, {});
    EXPECT_GT (measure.length, 100000u * 500u);
    EXPECT_EQ (measure.depth, 252u);
    EXPECT_EQ (measure.elements, 100251u);
}

// JUCE's writer writes an element that follows text as though the text were indented: on one
// line it then ends a line with a null pointer (and the program with it) before a child element,
// after the last one, or before an attribute once the line is long. Such elements are found.
TEST (XmlWrittenMeasure, FindsWhatJuceCannotWriteOnOneLine)
{
    const struct
    {
        const char* text;
        bool canBeWritten;
    } cases[] {
        { "<a><b><c/></b><d x=\"1\" y=\"2\"/></a>", true },
        { "<a>text<b/>text<c x=\"1\">only text</c></a>", true },
        { "<a><b>text<c/></b>text</a>", true },
        { "<a>text<b><c/></b></a>", false },
        { "<a>text<b>t<c/>t</b></a>", false },
        { "<a><b><c>text<d><e/></d></c></b></a>", false },
        { "<a>text<b x=\"a long attribute value of more than sixty characters in all\" y=\"2\"/></a>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto element = juce::parseXML (c.text);
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (orvanta::xmltext::canBeWrittenOnOneLine (*element), c.canBeWritten);

        // What it accepts, JUCE writes on one line, and reads back as it was.
        if (c.canBeWritten)
        {
            const auto line = element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
            EXPECT_TRUE (juce::parseXML (line)->isEquivalentTo (element.get(), false));
        }
    }
}
