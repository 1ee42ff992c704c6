// The keys and values of a settings file as juce::PropertiesFile reads them, without
// juce::PropertiesFile: it files each value with a search through the keys before it, which
// takes time that grows with the square of their number (minutes for a hundred thousand), and
// the screening must know them before JUCE reads the file.

#include "SettingsFileEntries.h"
#include "XmlTextScreening.h"
#include "XmlWrittenMeasure.h"

#include <cstring>

namespace
{
/** Reads JUCE's binary form as its reader does: a little-endian count (0 when fewer than four
    bytes are left), then up to that many pairs while any byte is left, each string ending at a
    zero byte or at the end. */
class BinaryReader
{
public:
    BinaryReader (const char* bytes, size_t size) noexcept
        : p (bytes)
        , end (bytes + size)
    {
    }

    int readCount() noexcept
    {
        if (end - p < 4)
        {
            p = end;
            return 0;
        }

        const auto count = static_cast<int> (juce::ByteOrder::littleEndianInt (p));
        p += 4;
        return count;
    }

    bool isExhausted() const noexcept { return p == end; }

    /** The next string, or nothing when it is not UTF-8. */
    std::optional<juce::String> readString()
    {
        const auto* zero = static_cast<const char*> (std::memchr (p, 0, static_cast<size_t> (end - p)));
        const auto* stringEnd = zero != nullptr ? zero : end;
        const auto length = static_cast<size_t> (stringEnd - p);

        if (! orvanta::xmltext::isWellFormedUtf8 (p, length))
            return {};

        auto text = juce::String::fromUTF8 (p, static_cast<int> (length));
        p = zero != nullptr ? zero + 1 : end;
        return text;
    }

private:
    const char* p;
    const char* const end;
};
} // namespace

namespace orvanta::settingsfile
{
std::optional<std::vector<Entry>> entriesOfBinary (const char* bytes, size_t size, size_t atMost)
{
    BinaryReader reader (bytes, size);
    std::vector<Entry> entries;

    for (auto count = reader.readCount(); --count >= 0 && ! reader.isExhausted() && entries.size() < atMost;)
    {
        auto key = reader.readString();
        auto value = reader.readString();

        if (! key || ! value)
            return {};

        if (key->isNotEmpty())
            entries.push_back ({ std::move (*key), std::move (*value) });
    }

    return entries;
}

std::optional<std::vector<Entry>> entriesOfXml (const juce::String& text)
{
    std::vector<Entry> entries;
    const auto document = juce::parseXMLIfTagMatches (text, "PROPERTIES");

    if (document == nullptr)
        return entries;

    // A VALUE holding an element (or text) holds it as JUCE writes it on one line; otherwise
    // its "val".
    for (const auto* element : document->getChildWithTagNameIterator ("VALUE"))
    {
        const auto key = element->getStringAttribute ("name");

        if (key.isEmpty())
            continue;

        const auto* child = element->getFirstChildElement();

        if (child != nullptr && ! orvanta::xmltext::canBeWrittenOnOneLine (*child))
            return {};

        entries.push_back ({ key, child != nullptr
                                      ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                      : element->getStringAttribute ("val") });
    }

    return entries;
}
} // namespace orvanta::settingsfile
