#include "NumberText.h"

#include <cmath>
#include <limits>

namespace orvanta::numbertext
{
std::optional<double> valueWithOverlongExponent (const juce::String& text)
{
    // The form JUCE reads: blanks, a sign, digits with at most one point, "e", a sign, digits.
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto isNegative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    bool anyDigit = false, anyNonZeroDigit = false, point = false;

    for (;; ++p)
    {
        const auto c = *p;

        if (c >= '0' && c <= '9')
        {
            anyDigit = true;
            anyNonZeroDigit = anyNonZeroDigit || c != '0';
        }
        else if (c == '.' && ! point)
        {
            point = true;
        }
        else
        {
            break;
        }
    }

    if (! anyDigit || (*p != 'e' && *p != 'E'))
        return {};

    ++p;
    const auto isNegativeExponent = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    // JUCE skips the exponent's leading zeros before it starts accumulating.
    while (*p == '0')
        ++p;

    int exponentDigits = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        ++exponentDigits;

    if (exponentDigits < 10)
        return {};

    if (isNegativeExponent || ! anyNonZeroDigit)
        return isNegative ? -0.0 : 0.0;

    return isNegative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

double doubleFromText (const juce::String& text)
{
    if (const auto number = valueWithOverlongExponent (text))
        return *number;

    return text.getDoubleValue();
}

float floatFromText (const juce::String& text)
{
    // From halfway between the largest float and 2^128 on, a double rounds to a float infinity.
    // The conversion is spelt out: a double beyond the float range has no float value in C++.
    constexpr double firstToRoundToInfinity = 0x1.ffffffp127;
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    const auto value = doubleFromText (text);

    if (std::isnan (value))
        return 0.0f;

    if (value >= firstToRoundToInfinity)
        return infinity;

    if (value <= -firstToRoundToInfinity)
        return -infinity;

    return static_cast<float> (value);
}
} // namespace orvanta::numbertext
