// Reading a state block as outside input: JUCE's binary XML layout, and the text screened before
// JUCE's parser sees it.
//
// A block comes back from the shell's settings file or from any file the user picks. Whatever it
// holds, reading it must neither crash nor hang nor exhaust memory or stack. What this program
// writes passes every check below, so it restores exactly as it was saved (the one exception: a
// hand-edited document near the length limit whose characters the writer escapes could be
// written back longer than the limit).

#include "StateBlockReader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// "VC2!" read as a little-endian 32-bit number, as juce::AudioProcessor::copyXmlToBinary writes it.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
constexpr int headerSize = 8;

// A document of this program is a few kilobytes; a text longer than this is unreadable, which
// bounds the time and memory that JUCE's parser, tree and writer spend on any block.
constexpr size_t maxTextLength = 1024 * 1024;

// The writer copies a tree's properties to XML attributes one by one, each time searching the
// attributes already set, so the time for one element grows with the square of its attribute
// count (a megabyte of attributes on one element takes seconds at every save). This program
// writes at most 26 on one element; an element with more than this is unreadable.
constexpr int maxAttributesPerElement = 4096;

// The document nests two levels (the root and its PARAM elements). juce::XmlDocument, the
// XmlElement and ValueTree conversions, copies and destructors all recurse once per level, so
// an arbitrarily deep document would overflow the stack; one deeper than this is unreadable.
constexpr size_t maxNestingDepth = 256;

//==================================================================================================
// Well-formed UTF-8 (RFC 3629: shortest form, no surrogates, nothing above U+10FFFF). XML
// text must be; and JUCE's UTF-8 pointer steps over a multi-byte sequence by its lead byte
// alone, so a truncated sequence before the end of the text would make the parser read past it.
bool isWellFormedUtf8 (const juce::uint8* text, size_t length) noexcept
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

// juce::XmlDocument resolves references inside the text of an entity declared in a document type
// declaration recursively and without any limit; for some texts (<!ENTITY e "&xe;">) it resolves
// the same entity again and again until the stack overflows. This program never writes a
// document type declaration, so one that declares entities is refused.
bool declaresEntities (const char* text, size_t length) noexcept
{
    return containsIgnoringCase (text, length, "<!doctype") && containsIgnoringCase (text, length, "<!entity");
}

//==================================================================================================
/*  Finds how deeply the elements of a document nest, without recursion and without allocating.

    For text in the plain form that juce::XmlElement::writeTo produces (declaration, comments,
    processing instructions, elements with quoted attributes, character data with the predefined
    and numeric character references, CDATA sections), it follows juce::XmlDocument's own reading
    and gives the exact depth. It gives up on anything else (a document type declaration, a bare
    "&" or "<", markup inside a tag, non-ASCII names), because JUCE's lenient reading of such text
    can nest where a plain reading would not.
*/
class PlainXmlNesting
{
public:
    PlainXmlNesting (const char* text, size_t length) noexcept
        : p (text)
        , end (text + length)
    {
    }

    /** The deepest nesting, or nothing when the text leaves the plain form. Stops early, with a
        depth above the limit, once the limit is passed. */
    std::optional<size_t> deepest() noexcept
    {
        if (! skipSpaceAndMisc())
            return {};

        size_t depth = 0, deepestSoFar = 0;

        for (;;)
        {
            bool isEmptyElement = false;

            if (! readStartTag (isEmptyElement))
                return {};

            deepestSoFar = juce::jmax (deepestSoFar, depth + 1);

            if (deepestSoFar > maxNestingDepth)
                return deepestSoFar;

            if (! isEmptyElement)
                ++depth;

            // Content up to the next start tag; the document ends with its root's closing tag.
            for (;;)
            {
                if (depth == 0)
                    return deepestSoFar;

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

private:
    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == ':' || c == '.';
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

        while (p != end && *p != quote)
        {
            if (*p == '<')
                return false;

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

        if (p == end)
            return false;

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
};

// Every level that juce::XmlDocument enters starts at a "<" of the text, so their number bounds
// the depth of any text; a plain text is measured exactly.
bool isNestedTooDeeply (const char* text, size_t length) noexcept
{
    const auto openings = static_cast<size_t> (std::count (text, text + length, '<'));

    if (openings <= maxNestingDepth)
        return false;

    if (const auto depth = PlainXmlNesting (text, length).deepest())
        return *depth > maxNestingDepth;

    return true;
}

} // namespace

namespace orvanta::stateblock
{
//==================================================================================================
/** The block's document as juce::AudioProcessor::getXmlFromBinary reads it, or nothing when the
    block is too short, carries another magic number or a length of 0 or less, or its text is not
    a document this reader accepts. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    // The length field is unsigned in the layout; a value with the top bit set reads as negative.
    const auto lengthField =
        static_cast<juce::int64> (static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4)));

    if (lengthField <= 0)
        return {};

    // Only the bytes present count, and the text ends at its first zero byte.
    const auto* text = bytes + headerSize;
    const auto available =
        static_cast<size_t> (juce::jmin (lengthField, static_cast<juce::int64> (sizeInBytes - headerSize)));
    const auto searched = juce::jmin (available, maxTextLength + 1);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, searched));
    const auto length = zero != nullptr ? static_cast<size_t> (zero - text) : searched;

    if (length == 0 || length > maxTextLength ||
        ! isWellFormedUtf8 (reinterpret_cast<const juce::uint8*> (text), length) ||
        hasUnterminatedReference (text, length) || hasInstructionInsideElements (text, length) ||
        declaresEntities (text, length) || isNestedTooDeeply (text, length))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (length)));
}

/*  Checks every element's attributes as the tree holds them (as properties). XML allows an
    attribute name once per element; JUCE's parser keeps repeats, and its tree keeps them as two
    properties of one name, as it does for "x" next to "base64:x" (its form of a binary property
    "x"). The tree then answers with the first and the written document with the last, so what
    the processor writes would no longer be what it holds (a PARAM element would save another
    value than its parameter's). Such a document is refused like any malformed one, and so is
    one with an element of more attributes than the writer handles in reasonable time. */
bool hasSoundAttributes (const juce::ValueTree& root)
{
    std::vector<juce::ValueTree> pending { root };
    std::vector<const void*> names;

    while (! pending.empty())
    {
        const auto tree = pending.back();
        pending.pop_back();

        if (tree.getNumProperties() > maxAttributesPerElement)
            return false;

        names.clear();
        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.push_back (tree.getPropertyName (i).getCharPointer().getAddress()); // pooled: one address per name

        std::sort (names.begin(), names.end());
        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return false;

        for (const auto& child : tree)
            pending.push_back (child);
    }

    return true;
}

} // namespace orvanta::stateblock
