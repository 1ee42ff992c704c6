// A state block is outside input (the settings file, any file the user loads). Whatever it holds,
// reading it must not crash, hang, read out of bounds or allocate without bound, and must leave
// the processor working; documents the program writes still restore exactly.

#include "StateTestSupport.h"

#include <cstring>
#include <functional>
#include <limits>
#include <optional>

using namespace orvanta::test;

namespace
{
class OutsideInput : public FreshProcessor
{
protected:
    /** The fresh document with master volume 1.1, effects all on, track 1 on note 50. */
    std::unique_ptr<juce::XmlElement> baseDocument()
    {
        MultiOutSynth source;
        switchAllEffectsOn (source);
        parameter (source, "level").setValueNotifyingHost (parameter (source, "level").convertTo0to1 (1.1f));
        source.keyMapTrack = 1;
        source.chosenNote = 50;
        source.changenote();
        return documentOf (source);
    }

    static juce::XmlElement& paramElement (juce::XmlElement& xml, const juce::String& id)
    {
        auto* element = xml.getChildByAttribute ("id", id);
        if (element == nullptr)
            throw std::runtime_error (("no PARAM " + id).toStdString());
        return *element;
    }

    /** A document's text with more content at the end of its root element. */
    static std::string withContent (std::string text, const std::string& content)
    {
        text.insert (text.rfind ("</OrvantaTrial>"), content);
        return text;
    }

    static std::string documentText (const juce::XmlElement& xml) { return singleLineText (xml).toStdString(); }

    // A block that is read restores track 1's note 50; one that is refused leaves 36.
    void expectRead (bool read)
    {
        EXPECT_EQ (synth.assignedNote[0].load(), read ? 50 : 36);
        EXPECT_FLOAT_EQ (valueOf (synth, "level"), read ? 1.1f : 0.75f);
        EXPECT_TRUE (rendersFiniteSound (synth));
    }
};

float rangeStart (MultiOutSynth& synth, const char* id) { return parameter (synth, id).getNormalisableRange().start; }
float rangeEnd (MultiOutSynth& synth, const char* id) { return parameter (synth, id).getNormalisableRange().end; }
float defaultOf (MultiOutSynth& synth, const char* id)
{
    auto& p = parameter (synth, id);
    return p.convertFrom0to1 (p.getDefaultValue());
}

const std::atomic<float>* floatMirror (MultiOutSynth& synth, const juce::String& id)
{
    auto& p = synth.pluginParameters;
    if (id == "level")
        return &p.level;
    if (id == "high")
        return &p.high;
    if (id == "notch")
        return &p.notch;
    if (id == "reverb")
        return &p.rev;
    if (id == "vol1")
        return &p.vol1;
    return nullptr;
}
} // namespace

//==================================================================================================
// A MIDI note is 0 to 127; a "note" outside that range keeps the track's current note (it cannot
// be a note, and as a bit of the sound's note set it would allocate without bound), while the
// rest of the document, the track's note name included, is read as usual.
TEST_F (OutsideInput, NoteOutsideMidiRangeKeepsTheTracksNote)
{
    const struct
    {
        const char* text;
        std::optional<int> note; // nothing: the track keeps its note
    } cases[] {
        { "0", 0 },           { "35", 35 },          { "84", 84 },          { "127", 127 },
        { "1e3", 1 }, // JUCE's integer conversion stops at the first non-digit
        { "abc", 0 },         { "-1", {} },          { "128", {} },         { "1000000", {} },
        { "2147483647", {} }, { "-2147483648", {} }, { "99999999999", {} }, { "-99999999999", {} },
        { "4294967336", 40 }, // JUCE's conversion wraps modulo 2^32
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        MultiOutSynth other;
        auto xml = baseDocument();
        xml->setAttribute ("note3", c.text);
        xml->setAttribute ("tec3", "X");
        restore (other, blockWithText (singleLineText (*xml)));

        const auto expected = c.note.value_or (41);
        EXPECT_EQ (other.assignedNote[3].load(), expected);
        EXPECT_EQ (other.trackNote[3].load(), expected);
        EXPECT_TRUE (trackPlaysOnlyNote (other, 3, expected));
        EXPECT_EQ (other.noteName[3], "X");
        EXPECT_EQ (other.assignedNote[0].load(), 50);
        EXPECT_FLOAT_EQ (valueOf (other, "level"), 1.1f);
        EXPECT_TRUE (rendersFiniteSound (other));
        EXPECT_EQ (documentOf (other)->getStringAttribute ("note3"), juce::String (expected));
    }
}

//==================================================================================================
// JUCE limits a restored value to the parameter's range, so infinities become the range's ends;
// a value that reads as NaN gets the parameter's default, as a PARAM without "value" does.
// Either way the parameter, its mirror, the audio and the next document stay finite, and the
// rest of the document is read.
TEST_F (OutsideInput, NonFiniteParameterValuesEndFiniteAndInRange)
{
    enum class Expect
    {
        start,
        end,
        defaultValue
    };
    const struct
    {
        const char* id;
        const char* text; // nullptr: no "value" attribute at all
        Expect expect;
    } cases[] {
        { "level", "nan", Expect::defaultValue },
        { "level", "NaN", Expect::defaultValue },
        { "level", "-nan", Expect::defaultValue },
        { "level", " nan(0x1)", Expect::defaultValue },
        { "level", nullptr, Expect::defaultValue },
        { "level", "inf", Expect::end },
        { "level", "-inf", Expect::start },
        { "level", "1e999", Expect::end },
        { "level", "-1e999", Expect::start },
        { "level", "1e39", Expect::end },
        // Exponents of ten digits and more (JUCE's own reading would overflow an int).
        { "level", "1e9999999999", Expect::end },
        { "level", "-1e9999999999", Expect::start },
        { "level", "1e-9999999999", Expect::start },
        { "level", "0e99999999999", Expect::start },
        { "level", "1e999999999", Expect::end },
        { "notch", " +7.5E+000000000000000099999999999", Expect::end },
        { "high", "5.e-99999999999999999999", Expect::start },
        { "high", "nan", Expect::defaultValue },
        { "high", "inf", Expect::end },
        { "high", "-inf", Expect::start },
        { "notch", "nan", Expect::defaultValue },
        { "notch", "1e999", Expect::end },
        { "reverb", "nan", Expect::defaultValue },
        { "reverb", "inf", Expect::end },
        { "vol1", "nan", Expect::defaultValue },
        { "vol1", "-inf", Expect::start },
        { "pitch1", "nan", Expect::defaultValue },
        { "pitch1", "inf", Expect::end },
        { "pitch1", "-1e999", Expect::start },
        { "hpf", "nan", Expect::defaultValue },
        { "ef3", "inf", Expect::end },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + (c.text != nullptr ? c.text : "(none)"));
        MultiOutSynth other;
        auto xml = baseDocument();
        auto& element = paramElement (*xml, c.id);
        if (c.text != nullptr)
            element.setAttribute ("value", c.text);
        else
            element.removeAttribute ("value");
        restore (other, blockWithText (singleLineText (*xml)));

        const auto expected = c.expect == Expect::start ? rangeStart (other, c.id)
                              : c.expect == Expect::end ? rangeEnd (other, c.id)
                                                        : defaultOf (other, c.id);
        EXPECT_FLOAT_EQ (valueOf (other, c.id), expected);
        if (const auto* mirror = floatMirror (other, c.id))
        {
            EXPECT_FLOAT_EQ (mirror->load(), expected);
        }
        if (juce::String (c.id) == "pitch1")
        {
            EXPECT_EQ (other.pluginParameters.pit1.load(), static_cast<int> (expected));
        }

        // The rest of the document is read: master volume (unless it is the case), note, switches.
        if (juce::String (c.id) != "level")
        {
            EXPECT_FLOAT_EQ (valueOf (other, "level"), 1.1f);
        }
        EXPECT_EQ (other.assignedNote[0].load(), 50);
        EXPECT_EQ (other.pluginParameters.isRev.load(), true);
        const auto rendered = renderBlock (other);
        EXPECT_TRUE (rendered.finite);
        EXPECT_EQ (rendered.audible, valueOf (other, "level") > 0.0f);

        const auto later = documentOf (other);
        const auto written = paramElement (*later, c.id).getDoubleAttribute ("value", -12345.0);
        EXPECT_TRUE (std::isfinite (written));
    }
}

//==================================================================================================
// juce::XmlDocument, ValueTree::fromXml, createXml and the destructors recurse once per level of
// nesting; an absurdly deep document is refused instead of overflowing the stack, in whatever
// form it is written.
TEST_F (OutsideInput, AbsurdlyDeepDocumentIsRefused)
{
    const int depth = 100000;
    const struct
    {
        const char* name;
        std::string before, opening, closing, after;
    } forms[] {
        { "plain elements", "", "<a>", "</a>", "" },
        { "elements with attributes", "", "<a b=\"c\">", "</a >", "" },
        { "a blank after each <", "", "< a>", "</a>", "" },
        { "never closed", "", "<a>", "", "" },
        { "inside an entity name", "&", "<a>", "", ";" },
    };

    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.name);
        std::string inner = form.before;
        for (int i = 0; i < depth; ++i)
            inner += form.opening;
        for (int i = 0; i < depth; ++i)
            inner += form.closing;
        inner += form.after;

        MultiOutSynth other;
        const Snapshot before (other);
        restore (other, blockWithBytes (withContent (documentText (*baseDocument()), inner)));
        before.expectSame (other);
    }
}

// Nesting that a hand edit might add is kept, as are many siblings.
TEST_F (OutsideInput, ModeratelyNestedAndManySiblingElementsAreKept)
{
    std::string nested, siblings;
    for (int i = 0; i < 40; ++i)
        nested += "<level" + std::to_string (i) + " n=\"" + std::to_string (i) + "\">";
    for (int i = 40; --i >= 0;)
        nested += "</level" + std::to_string (i) + ">";
    for (int i = 0; i < 1000; ++i)
        siblings += "<S i=\"" + std::to_string (i) + "\"/>";

    restore (synth, blockWithBytes (withContent (documentText (*baseDocument()), nested + siblings)));
    expectRead (true);

    const auto later = documentOf (synth);
    const auto* element = later->getChildByName ("level0");
    for (int i = 1; i < 40 && element != nullptr; ++i)
        element = element->getChildByName ("level" + juce::String (i));
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getIntAttribute ("n"), 39);

    int siblingCount = 0;
    for (auto* child : later->getChildWithTagNameIterator ("S"))
        EXPECT_EQ (child->getIntAttribute ("i"), siblingCount++);
    EXPECT_EQ (siblingCount, 1000);
}

//==================================================================================================
// An attribute named twice in one element is not XML. JUCE's tree would keep both (also "x" next
// to "base64:x", its form of a binary "x"), answer with the first and write the last, so the
// document written afterwards would say something else than the processor holds; it is refused.
TEST_F (OutsideInput, AttributeNamedTwiceIsRefused)
{
    const struct
    {
        const char* name;
        const char* from;
        const char* to;
    } cases[] {
        { "value of a PARAM", "<PARAM id=\"pitch2\" value=\"0.0\"/>",
          "<PARAM id=\"pitch2\" value=\"5\" value=\"1\"/>" },
        { "id of a PARAM", "<PARAM id=\"pitch2\" value=\"0.0\"/>", "<PARAM id=\"pitch2\" id=\"vol1\" value=\"0.5\"/>" },
        { "binary form of a PARAM value", "<PARAM id=\"pitch2\" value=\"0.0\"/>",
          "<PARAM id=\"pitch2\" base64:value=\"4.ABCD\" value=\"3\"/>" },
        { "root attribute", "note0=\"50\"", "note0=\"50\" note0=\"52\"" },
        { "extra attribute", "reskit=\"2\"", "reskit=\"2\" x=\"1\" x=\"2\"" },
        { "in a nested child", "</OrvantaTrial>", "<A><B c=\"1\" c=\"2\"/></A></OrvantaTrial>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto text = documentText (*baseDocument());
        ASSERT_NE (text.find (c.from), std::string::npos);
        text.replace (text.find (c.from), std::strlen (c.from), c.to);

        MultiOutSynth other;
        const Snapshot before (other);
        restore (other, blockWithBytes (text));
        before.expectSame (other);
    }
}

//==================================================================================================
// juce::XmlDocument resolves references inside a declared entity's text recursively and without
// limit; for some texts it resolves the same entity again and again until the stack overflows.
// This program never writes a document type declaration, so one that declares entities is refused.
TEST_F (OutsideInput, DocumentDeclaringEntitiesIsRefused)
{
    // Eleven levels of ten references each: 10^11 copies of "ha".
    std::string laughs = "<!DOCTYPE OrvantaTrial [<!ENTITY l0 \"ha\">";
    for (int i = 1; i < 12; ++i)
    {
        laughs += "<!ENTITY l" + std::to_string (i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string (i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]>";

    const struct
    {
        const char* name;
        std::string declaration, reference;
    } cases[] {
        { "entity resolved again inside itself", "<!DOCTYPE OrvantaTrial [<!ENTITY e \"&xe;\">]>", "&e;" },
        { "entity naming itself", "<!DOCTYPE OrvantaTrial [<!ENTITY self \"&self;\">]>", "&self;" },
        { "two entities naming each other", "<!DOCTYPE OrvantaTrial [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>", "&a;" },
        { "exponential expansion", laughs, "&l11;" },
        { "entity declared in lower case", "<!DOCTYPE OrvantaTrial [<!entity e \"&xe;\">]>", "&e;" },
        { "markup in an entity", "<!DOCTYPE OrvantaTrial [<!ENTITY m \"<a>&m;</a>\">]>", "&m;" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto text = documentText (*baseDocument());
        text.insert (text.find ("<OrvantaTrial"), c.declaration);
        text.insert (text.find ("\"Kick1\""), c.reference);
        text.insert (text.find ("</OrvantaTrial>"), c.reference);

        MultiOutSynth other;
        const Snapshot before (other);
        restore (other, blockWithBytes (text));
        before.expectSame (other);
    }
}

// Any other declaration is refused too: JUCE's reading of one takes time without bound (every
// "%x;" in it is replaced after a search through all of it), and an external one is never opened:
// an entity defined only in the named file stays unexpanded.
TEST_F (OutsideInput, DocumentTypeDeclarationIsRefusedAndNoFileIsOpened)
{
    const auto dtd = home.path().getChildFile ("state.dtd");
    ASSERT_TRUE (dtd.replaceWithText ("<!ENTITY secret \"from the file\">"));

    for (const auto& declaration : { std::string ("<!DOCTYPE OrvantaTrial>"), std::string ("<!doctype OrvantaTrial>"),
                                     "<!DOCTYPE OrvantaTrial SYSTEM \"" + dtd.getFullPathName().toStdString() + "\">",
                                     std::string ("<!DOCTYPE OrvantaTrial [ %a; %b; ]>") })
    {
        SCOPED_TRACE (declaration);
        auto xml = baseDocument();
        xml->setAttribute ("reskit", 35);
        xml->setAttribute ("inst0", "@");
        auto text = documentText (*xml);
        text.insert (text.find ("<OrvantaTrial"), declaration);
        text.replace (text.find ("\"@\""), 3, "\"&secret;\"");

        MultiOutSynth other;
        const Snapshot before (other);
        restore (other, blockWithBytes (text));
        before.expectSame (other);
        EXPECT_FALSE (other.trackName[0].contains ("from the file")) << other.trackName[0];
    }
}

//==================================================================================================
// JUCE's parser never returns from an element that holds a processing instruction followed by
// text; this program writes none but the declaration, so one inside the root element is refused.
// Before the root element it is read as it stands.
TEST_F (OutsideInput, ProcessingInstructionInsideElementsIsRefused)
{
    const struct
    {
        const char* name;
        const char* content;
    } cases[] {
        { "followed by text", "<?p?>text" },
        { "after a comment, followed by text", "<!-- c --><?p?>text" },
        { "in a child, followed by text", "<A> <?p x?> text</A>" },
        { "followed by an element", "<?p?><A/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MultiOutSynth other;
        const Snapshot before (other);
        restore (other, blockWithBytes (withContent (documentText (*baseDocument()), c.content)));
        before.expectSame (other);
    }

    auto text = documentText (*baseDocument());
    text.insert (text.find ("<OrvantaTrial"), "<?p?><!-- c --><?q r?> ");
    restore (synth, blockWithBytes (text));
    expectRead (true);
}

//==================================================================================================
// XML text must be well-formed UTF-8. JUCE steps over a multi-byte sequence by its lead byte
// alone, so a sequence cut short before the end of the text would make its parser read past the
// text; anything that is not UTF-8 is refused.
TEST_F (OutsideInput, TextThatIsNotUtf8IsRefused)
{
    const struct
    {
        const char* name;
        std::string bytes;
        bool atTheEnd;
    } cases[] {
        { "four-byte lead at the end", "\xf0", true },
        { "four-byte sequence cut short at the end", "\xf0\x9f\xa5", true },
        { "two-byte lead before the closing quote", "\xc3", false },
        { "latin-1 letter", "\xe9t\xe9", false },
        { "lone continuation byte", "\x80", false },
        { "overlong slash", "\xc0\xaf", false },
        { "overlong three-byte form", "\xe0\x80\xaf", false },
        { "surrogate half", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "byte 0xff", "\xff", false },
        { "five-byte form", "\xf8\x88\x80\x80\x80", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto text = documentText (*baseDocument());
        if (c.atTheEnd)
            text += c.bytes;
        else
            text.insert (text.find ("Kick1") + 5, c.bytes);

        MultiOutSynth other;
        const Snapshot before (other);
        restore (other, blockWithBytes (text));
        before.expectSame (other);
    }
}

TEST_F (OutsideInput, Utf8TextIsReadExactly)
{
    const std::string name = "K\xc3\xaf"
                             "ck \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\xa5\x81 \xf4\x8f\xbf\xbf";
    auto xml = baseDocument();
    xml->setAttribute ("reskit", 35);
    auto text = documentText (*xml);
    text.replace (text.find ("\"Kick1\""), 7, "\"" + name + "\"");

    restore (synth, blockWithBytes (text));
    EXPECT_EQ (synth.trackName[0], juce::String (juce::CharPointer_UTF8 (name.c_str())));
    EXPECT_EQ (synth.assignedNote[0].load(), 50);
}

//==================================================================================================
// Long texts: JUCE's parser and writer need time that grows with the square of some counts. A
// text longer than a megabyte, an "&" without a ";" after it (not XML), so many references that
// building attribute values takes a tenth of a second or more, and an element with more than 4096
// attributes are refused; long documents within these bounds are read and kept.
TEST_F (OutsideInput, TextsThatWouldTakeJuceTooLongAreRefused)
{
    std::string attributes;
    for (int i = 0; i < 5000; ++i)
        attributes += " a" + std::to_string (i) + "=\"\"";

    const auto withRootAttributes = [] (std::string text, const std::string& more)
    {
        text.insert (text.find ("<OrvantaTrial") + 13, more);
        return text;
    };

    const struct
    {
        const char* name;
        std::function<std::string (const std::string&)> edit;
    } cases[] {
        { "text longer than a megabyte",
          [] (auto& text) { return withContent (text, "<Long text=\"" + std::string (1100 * 1024, 'x') + "\"/>"); } },
        { "a run of & without ;",
          [] (auto& text) { return withContent (text, "<X>" + std::string (500000, '&') + "</X>"); } },
        // JUCE itself would read this one, as a childless root with x = "&".
        { "an & without ; in a childless root",
          [] (auto& text) { return text.substr (0, text.find ("reskit=\"2\"")) + "reskit=\"2\" x=\"&/>"; } },
        { "200000 references in one attribute",
          [] (auto& text) {
              return withContent (text,
                                  "<X v=\"" + juce::String::repeatedString ("&lt;", 200000).toStdString() + "\"/>");
          } },
        { "5000 attributes on the root", [&] (auto& text) { return withRootAttributes (text, attributes); } },
        { "5000 attributes on a child", [&] (auto& text) { return withContent (text, "<X" + attributes + "/>"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MultiOutSynth other;
        const Snapshot before (other);
        restore (other, blockWithBytes (c.edit (documentText (*baseDocument()))));
        before.expectSame (other);
    }
}

TEST_F (OutsideInput, LongDocumentWithinTheBoundsIsKept)
{
    std::string attributes;
    for (int i = 0; i < 4000; ++i)
        attributes += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    std::string references;
    for (int i = 0; i < 2000; ++i)
        references += "&amp;&#233;";

    auto text = documentText (*baseDocument());
    text.insert (text.find ("<OrvantaTrial") + 13, attributes);
    text = withContent (text, "<Long text=\"" + std::string (750 * 1024, 'x') + "\" refs=\"" + references + "\"/>");
    ASSERT_GT (text.size(), 800u * 1024u);
    ASSERT_LT (text.size(), 1024u * 1024u);

    restore (synth, blockWithBytes (text));
    expectRead (true);
    const auto later = documentOf (synth);
    EXPECT_EQ (later->getStringAttribute ("a3999"), "3999");
    EXPECT_EQ (later->getNumAttributes(), 4000 + 26);
    const auto* element = later->getChildByName ("Long");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("text").length(), 750 * 1024);
    EXPECT_EQ (element->getStringAttribute ("refs").length(), 4000);
}
