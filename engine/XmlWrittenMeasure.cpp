// Measuring what JUCE's XML writer writes, without the text.
//
// The program must read back whatever it writes from anything it accepted: a settings file or a
// state block is accepted only when what JUCE would write from it (escaping every non-ASCII
// character and every quote, indenting every level) still passes the screening. The writer is
// run into a stream that only counts: an attribute value is everything between two quotes (the
// writer escapes every quote inside one), and an element opens at a "<" that begins a name, and
// closes at "</" or "/>" (the writer escapes "<" and ">" everywhere else).

#include "XmlWrittenMeasure.h"
#include "XmlTextScreening.h"

#include <vector>

namespace
{
class MeasuringStream final : public juce::OutputStream
{
public:
    explicit MeasuringStream (size_t shortestValueToCount) noexcept
        : shortestValue (shortestValueToCount)
    {
    }

    const orvanta::xmltext::WrittenMeasure& measure() const noexcept { return result; }

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }

    // The writer asks for the position to measure the length of its lines.
    juce::int64 getPosition() override { return static_cast<juce::int64> (written); }

    bool write (const void* data, size_t numBytes) override
    {
        const auto* bytes = static_cast<const char*> (data);

        for (size_t i = 0; i < numBytes; ++i)
            take (bytes[i]);

        return true;
    }

    // Indentation: counted in one step, whatever its length.
    bool writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat) override
    {
        if (numTimesToRepeat == 0)
            return true;

        if (byte != ' ')
            return OutputStream::writeRepeatedByte (byte, numTimesToRepeat);

        written += numTimesToRepeat;
        result.length += numTimesToRepeat;

        if (inValue)
            valueLength += numTimesToRepeat;

        afterLessThan = afterSlash = false;
        return true;
    }

private:
    void take (char c) noexcept
    {
        ++written;
        ++result.length;

        if (inValue)
        {
            if (c == '"')
                endValue();
            else
            {
                ++valueLength;
                valueReferences += c == '&' ? 1 : 0;
            }

            return;
        }

        if (c == '"')
        {
            inValue = true;
            valueLength = valueReferences = 0;
        }
        else if (c == '\n')
        {
            ++result.lineBreaks;
        }
        else if (afterLessThan && c == '/')
        {
            closeElement();
        }
        else if (afterLessThan && c != '?' && c != '!')
        {
            result.depth = juce::jmax (result.depth, ++depth);
            ++result.elements;
        }
        else if (afterSlash && c == '>')
        {
            closeElement();
        }

        afterSlash = c == '/' && ! afterLessThan;
        afterLessThan = c == '<';
    }

    void endValue() noexcept
    {
        inValue = false;

        if (valueLength < shortestValue)
        {
            result.length += shortestValue - valueLength;
            valueLength = shortestValue;
        }

        result.referenceWork += orvanta::xmltext::referenceWork (valueReferences, valueLength);
        afterLessThan = afterSlash = false;
    }

    void closeElement() noexcept
    {
        if (depth > 0)
            --depth;
    }

    const juce::uint64 shortestValue;
    orvanta::xmltext::WrittenMeasure result;
    juce::uint64 written = 0, valueLength = 0, valueReferences = 0;
    size_t depth = 0;
    bool inValue = false, afterLessThan = false, afterSlash = false;
};
} // namespace

namespace orvanta::xmltext
{
WrittenMeasure measureWritten (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format,
                               size_t shortestValue)
{
    MeasuringStream stream (shortestValue);
    element.writeTo (stream, format);
    return stream.measure();
}

bool canBeWrittenOnOneLine (const juce::XmlElement& element)
{
    std::vector<const juce::XmlElement*> pending { &element };

    while (! pending.empty())
    {
        const auto* parent = pending.back();
        pending.pop_back();
        bool followsText = false;

        for (const auto* child : parent->getChildIterator())
        {
            if (child->isTextElement())
            {
                followsText = true;
                continue;
            }

            if (followsText)
            {
                if (child->getNumAttributes() > 1)
                    return false;

                for (const auto* grandChild : child->getChildIterator())
                    if (! grandChild->isTextElement())
                        return false;
            }

            pending.push_back (child);
            followsText = false;
        }
    }

    return true;
}
} // namespace orvanta::xmltext
