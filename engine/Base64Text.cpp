/*
 * Rejects base64 text whose stated size is negative or larger than what its characters can carry.
 */
#include "Base64Text.h"

namespace orvanta::base64text
{
bool statesASizeItsCharactersFill (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');

    if (dot < 0)
        return true;

    const auto size = static_cast<juce::int64> (text.substring (0, dot).getIntValue());
    const auto characters = static_cast<juce::int64> (text.length() - dot - 1);

    // For example, size 3 with 4 characters gives 12 <= 12, which is true.
    return size >= 0 && size * 4 <= characters * 3;
}
} // namespace orvanta::base64text
