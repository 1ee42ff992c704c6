#pragma once

// Reading numbers from text without undefined behaviour.
//
// JUCE's number reader (String::getDoubleValue, XmlElement::getDoubleAttribute, var's conversion
// of a string) accumulates a number's exponent in an int without any bound, so a text such as
// "1e9999999999" overflows it: undefined behaviour. It also reads "nan" and "inf" (any case,
// after blanks and a sign) as the non-finite values they name. Texts from outside (a saved
// state, a host's parameter text) go through these functions instead.

#include <juce_core/juce_core.h>

#include <optional>

namespace orvanta::numbertext
{
/** When `text` starts with a number whose exponent has ten digits or more (after leading zeros),
    the value that number stands for: an infinity of its sign, or a zero of its sign for a negative
    exponent or a mantissa of zeros. Nothing for any other text, which JUCE's reader reads safely. */
std::optional<double> valueWithOverlongExponent (const juce::String& text);

/** The leading number of `text` as a float, as JUCE's getFloatValue reads it, with an overlong
    exponent read as the value it stands for. A number beyond the float range ("inf", "1e39", an
    overlong exponent) gives the infinity of its sign, which a parameter's range turns into its end;
    "nan", which names no number, gives 0 like any other text without a leading number. */
float floatFromText (const juce::String& text);

/** The leading number of `text` as JUCE's getDoubleValue reads it (NaN and infinities included),
    with an overlong exponent read as the value it stands for instead of overflowing. */
double doubleFromText (const juce::String& text);
} // namespace orvanta::numbertext
