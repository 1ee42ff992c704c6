// Screening of XML text before JUCE's parser reads it.
//
// juce::XmlDocument is written for documents its own program wrote: on some texts it loops for
// ever, recurses until the stack overflows, or takes time that grows with the square of the text.
// Every XML text that comes from outside (a state block, either settings file) passes these
// checks first; what this program writes passes every one of them.

#include "XmlTextScreening.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
// The documents this program writes nest a few levels (a settings file holding a device set-up
// nests four). juce::XmlDocument, the XmlElement and ValueTree conversions, copies and destructors
// all recurse once per level, so an arbitrarily deep document would overflow the stack; one
// deeper than orvanta::xmltext::maxNestingDepth is refused.
using orvanta::xmltext::maxElements;
using orvanta::xmltext::maxNestingDepth;
using orvanta::xmltext::maxReferenceWork;

//==================================================================================================
// Well-formed UTF-8 (RFC 3629: shortest form, no surrogates, nothing above U+10FFFF). XML
// text must be; and JUCE's UTF-8 pointer steps over a multi-byte sequence by its lead byte
// alone, so a truncated sequence before the end of the text would make the parser read past it.
bool isUtf8 (const juce::uint8* text, size_t length) noexcept
{
    size_t i = 0;

    while (i < length)
    {
        const auto lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extraBytes = 0;
        juce::uint32 codePoint = 0, smallest = 0;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extraBytes = 1;
            codePoint = lead & 0x1fu;
            smallest = 0x80;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extraBytes = 2;
            codePoint = lead & 0x0fu;
            smallest = 0x800;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extraBytes = 3;
            codePoint = lead & 0x07u;
            smallest = 0x10000;
        }
        else
        {
            return false;
        }

        if (length - i <= extraBytes)
            return false;

        for (size_t k = 1; k <= extraBytes; ++k)
        {
            const auto next = text[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extraBytes + 1;
    }

    return true;
}

//==================================================================================================
char asciiLowerCase (char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; }

/** `word` in lower case. */
bool containsIgnoringCase (const char* text, size_t length, const char* word) noexcept
{
    const auto wordLength = std::strlen (word);

    for (size_t i = 0; i + wordLength <= length; ++i)
    {
        size_t k = 0;

        while (k < wordLength && asciiLowerCase (text[i + k]) == word[k])
            ++k;

        if (k == wordLength)
            return true;
    }

    return false;
}

// In XML an "&" begins a reference that ends with ";". Where there is no ";" after it, JUCE's
// parser searches for one to the end of the text, and in character data it then does the same
// from the next "&": a run of them takes time that grows with its square (minutes for a
// megabyte). Such an "&" is not XML, and the last "&" of a text tells whether there is one.
bool hasUnterminatedReference (const char* text, size_t length) noexcept
{
    const auto* end = text + length;
    const auto lastAmpersand = std::find (std::make_reverse_iterator (end), std::make_reverse_iterator (text), '&');

    if (lastAmpersand == std::make_reverse_iterator (text))
        return false;

    const auto* afterIt = lastAmpersand.base();
    return std::find (afterIt, end, ';') == end;
}

// JUCE's parser builds an attribute's value piece by piece (each reference, and each run of text
// between them), and every piece appended measures and copies the whole value so far: the time
// grows with the number of references times the value's length (seconds for a few thousand
// references in megabytes of text). The sum of that work over every attribute value is bounded;
// this program writes a handful of references at most. Without measuring each value, every
// value may be taken to hold every "&" of the text and be as long as the text.
juce::uint64 mostReferenceWork (const char* text, size_t length) noexcept
{
    const auto references = static_cast<juce::uint64> (std::count (text, text + length, '&'));
    return orvanta::xmltext::referenceWork (references, length);
}

// In element content, JUCE's parser skips a processing instruction, finds text after it, goes back
// to read that text from where it stood, stops at the instruction's "<" and starts again: an
// element holding "<?p?>text" is never done with. This program writes no processing instruction
// but the XML declaration; one after the root element has begun is refused. (The search starts
// at the first "<" that opens no declaration, instruction or comment: where the root begins, or
// before.)
bool hasInstructionInsideElements (const char* text, size_t length) noexcept
{
    const auto* end = text + length;

    for (const auto* p = text; p + 1 < end; ++p)
    {
        if (*p == '<' && p[1] != '?' && p[1] != '!')
        {
            const char instruction[] { '<', '?' };
            return std::search (p, end, std::begin (instruction), std::end (instruction)) != end;
        }
    }

    return false;
}

// A document type declaration costs JUCE's parser time without bound: it resolves entities
// recursively (for some texts again and again until the stack overflows), replaces every "%x;" of
// the declaration after a search through all of it (minutes for a few hundred kilobytes, at every
// read), and when it parses a file (rather than a string) it reads the outside file a declaration
// names. This program never writes one; a text that holds one anywhere is refused.
bool hasDocumentTypeDeclaration (const char* text, size_t length) noexcept
{
    return containsIgnoringCase (text, length, "<!doctype");
}

//==================================================================================================
/*  Finds how deeply the elements of a document nest and how much reference work its attribute
    values take, without recursion and without allocating.

    For text in the plain form that juce::XmlElement::writeTo produces (declaration, comments,
    processing instructions, elements with quoted attributes, character data with the predefined
    and numeric character references, CDATA sections), it follows juce::XmlDocument's own reading
    and gives the exact depth and work. It gives up on anything else (a document type
    declaration, a bare "&" or "<", markup inside a tag, references in other forms), because
    JUCE's lenient reading of such text can nest where a plain reading would not, and can run an
    attribute value on past where a plain reading ends it. Any byte above 0x7f counts as part of a
    name: JUCE's writer writes the names it read (Unicode letters among them) as they are, and
    where JUCE itself would end a name earlier, it stops reading the document with an error.
*/
struct PlainReading
{
    size_t depth = 0, elements = 0;
    juce::uint64 referenceWork = 0;
};

class PlainXmlReader
{
public:
    PlainXmlReader (const char* text, size_t length) noexcept
        : p (text)
        , end (text + length)
    {
    }

    /** The deepest nesting, the number of elements and the reference work of the attribute
        values up to the end of the root element, or nothing when the text leaves the plain form.
        Stops early, with a depth above the limit, once the limit is passed. */
    std::optional<PlainReading> read() noexcept
    {
        if (! skipSpaceAndMisc())
            return {};

        size_t depth = 0, deepestSoFar = 0, elements = 0;
        const auto reading = [&] { return PlainReading { deepestSoFar, elements, work }; };

        for (;;)
        {
            bool isEmptyElement = false;

            if (! readStartTag (isEmptyElement))
                return {};

            deepestSoFar = juce::jmax (deepestSoFar, depth + 1);
            ++elements;

            if (deepestSoFar > maxNestingDepth)
                return reading();

            if (! isEmptyElement)
                ++depth;

            // Content up to the next start tag; the document ends with its root's closing tag.
            for (;;)
            {
                if (depth == 0)
                    return reading();

                if (! skipCharacterData())
                    return {};

                if (startsWith ("<!--"))
                {
                    if (! skipPast (4, "-->"))
                        return {};
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! skipPast (9, "]]>"))
                        return {};
                }
                else if (startsWith ("<?"))
                {
                    if (! skipPast (2, "?>"))
                        return {};
                }
                else if (startsWith ("</"))
                {
                    p += 2;

                    if (! skipName())
                        return {};

                    skipSpace();

                    if (p == end || *p != '>')
                        return {};

                    ++p;
                    --depth;
                }
                else
                {
                    break;
                }
            }
        }
    }

    /** Just past the ">" or "/>" that ends the root element's start tag, or nothing when the text
        before it or the tag itself leaves the plain form. */
    std::optional<size_t> endOfRootStartTag() noexcept
    {
        const auto* start = p;
        bool isEmptyElement = false;

        if (! skipSpaceAndMisc() || ! readStartTag (isEmptyElement))
            return {};

        return static_cast<size_t> (p - start);
    }

private:
    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == ':' || c == '.' || static_cast<unsigned char> (c) >= 0x80;
    }

    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    bool startsWith (const char* prefix) const noexcept
    {
        const auto prefixLength = std::strlen (prefix);
        return static_cast<size_t> (end - p) >= prefixLength && std::memcmp (p, prefix, prefixLength) == 0;
    }

    /** Skips the opening of `openingLength` characters and everything up to and including `terminator`. */
    bool skipPast (size_t openingLength, const char* terminator) noexcept
    {
        p += openingLength;

        for (; p != end; ++p)
        {
            if (startsWith (terminator))
            {
                p += std::strlen (terminator);
                return true;
            }
        }

        return false;
    }

    void skipSpace() noexcept
    {
        while (p != end && isSpace (*p))
            ++p;
    }

    bool skipName() noexcept
    {
        const auto* start = p;

        while (p != end && isNameChar (*p))
            ++p;

        return p != start;
    }

    // Blanks, comments and processing instructions (the declaration is one), as JUCE skips them
    // before the root element.
    bool skipSpaceAndMisc() noexcept
    {
        for (;;)
        {
            skipSpace();

            if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    /** At "&": one of the five predefined references or a numeric one, each a single character. */
    bool skipReference() noexcept
    {
        ++p;

        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWith (name))
            {
                p += std::strlen (name);
                return true;
            }
        }

        if (p == end || *p != '#')
            return false;

        ++p;
        const auto isHex = p != end && (*p == 'x' || *p == 'X');

        if (isHex)
            ++p;

        const auto maxDigits = isHex ? 8 : 12;
        int digits = 0;

        for (; p != end && *p != ';'; ++p, ++digits)
        {
            const auto c = asciiLowerCase (*p);
            const auto isDigit = (c >= '0' && c <= '9') || (isHex && c >= 'a' && c <= 'f');

            if (! isDigit || digits == maxDigits)
                return false;
        }

        if (p == end || digits == 0)
            return false;

        ++p;
        return true;
    }

    bool skipQuotedValue() noexcept
    {
        const auto quote = *p++;
        const auto* start = p;
        juce::uint64 references = 0;

        while (p != end && *p != quote)
        {
            if (*p == '<')
                return false;

            if (*p == '&')
            {
                if (! skipReference())
                    return false;

                ++references;
            }
            else
            {
                ++p;
            }
        }

        if (p == end)
            return false;

        work += orvanta::xmltext::referenceWork (references, static_cast<juce::uint64> (p - start));
        ++p;
        return true;
    }

    /** At "<": the tag name, the attributes and the closing ">" or "/>". */
    bool readStartTag (bool& isEmptyElement) noexcept
    {
        if (p == end || *p != '<')
            return false;

        ++p;

        if (! skipName())
            return false;

        for (;;)
        {
            const auto* beforeSpace = p;
            skipSpace();

            if (p == end)
                return false;

            if (*p == '>')
            {
                ++p;
                return true;
            }

            if (*p == '/')
            {
                if (end - p < 2 || p[1] != '>')
                    return false;

                p += 2;
                isEmptyElement = true;
                return true;
            }

            // name = "value", separated from what precedes it by a blank
            if (p == beforeSpace || ! skipName())
                return false;

            skipSpace();

            if (p == end || *p != '=')
                return false;

            ++p;
            skipSpace();

            if (p == end || (*p != '"' && *p != '\''))
                return false;

            if (! skipQuotedValue())
                return false;
        }
    }

    /** Text up to the next "<". */
    bool skipCharacterData() noexcept
    {
        while (p != end && *p != '<')
        {
            if (*p == '&')
            {
                if (! skipReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        return p != end;
    }

    const char* p;
    const char* const end;
    juce::uint64 work = 0;
};

// Every element and every level that juce::XmlDocument enters starts at a "<" of the text, so
// their number bounds the depth and the number of elements of any text, and mostReferenceWork
// bounds the work of any text; a plain text is measured exactly, and only when those bounds are
// not enough.
orvanta::xmltext::Fault structureFault (const char* text, size_t length) noexcept
{
    using orvanta::xmltext::Fault;

    const auto openings = static_cast<size_t> (std::count (text, text + length, '<'));
    const auto mayNestTooDeeply = openings > maxNestingDepth;
    const auto mayHaveTooManyElements = openings > maxElements;
    const auto mayTakeTooLong = mostReferenceWork (text, length) > maxReferenceWork;

    if (! mayNestTooDeeply && ! mayTakeTooLong)
        return Fault::none;

    const auto reading = PlainXmlReader (text, length).read();

    if (! reading)
        return mayNestTooDeeply ? Fault::nestedTooDeeply : Fault::tooManyReferences;
    if (reading->depth > maxNestingDepth)
        return Fault::nestedTooDeeply;
    if (mayHaveTooManyElements && reading->elements > maxElements)
        return Fault::tooManyElements;
    if (reading->referenceWork > maxReferenceWork)
        return Fault::tooManyReferences;

    return Fault::none;
}

} // namespace

namespace orvanta::xmltext
{
Fault screen (const char* text, size_t length, size_t maxLength) noexcept
{
    if (length > maxLength)
        return Fault::tooLong;
    if (! isWellFormedUtf8 (text, length))
        return Fault::illFormedUtf8;
    if (hasUnterminatedReference (text, length))
        return Fault::unterminatedReference;
    if (hasInstructionInsideElements (text, length))
        return Fault::instructionInsideElement;
    if (hasDocumentTypeDeclaration (text, length))
        return Fault::documentTypeDeclaration;

    return structureFault (text, length);
}

bool isWellFormedUtf8 (const char* text, size_t length) noexcept
{
    return isUtf8 (reinterpret_cast<const juce::uint8*> (text), length);
}

const char* describe (Fault fault) noexcept
{
    switch (fault)
    {
        case Fault::none: return "readable";
        case Fault::tooLong: return "too long";
        case Fault::illFormedUtf8: return "not UTF-8 text";
        case Fault::unterminatedReference: return "an \"&\" without \";\"";
        case Fault::tooManyReferences: return "too many references for its length";
        case Fault::instructionInsideElement: return "a processing instruction inside an element";
        case Fault::documentTypeDeclaration: return "a document type declaration";
        case Fault::nestedTooDeeply: return "elements nested too deeply";
        case Fault::tooManyElements: return "too many elements";
    }

    return "unreadable";
}

std::optional<size_t> endOfRootStartTag (const char* text, size_t length) noexcept
{
    return PlainXmlReader (text, length).endOfRootStartTag();
}
} // namespace orvanta::xmltext
