#pragma once

#include <cstdint>
#include <cstring>

/*  Scans over a block of samples. They look at the bits of each sample, which lets the compiler run
    them over many samples at a time, and they take the same time whatever the samples hold.
*/
namespace orvanta::signal
{
inline std::uint32_t bitsOf (float sample) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &sample, sizeof (bits));
    return bits;
}

/** Every sample is zero (of either sign). */
inline bool isSilent (const float* samples, int numSamples) noexcept
{
    std::uint32_t any = 0;
    for (int i = 0; i < numSamples; ++i)
        any |= bitsOf (samples[i]) & 0x7fffffffu;
    return any == 0;
}

/** No sample is an infinity or a NaN (all exponent bits set). */
inline bool allFinite (const float* samples, int numSamples) noexcept
{
    std::uint32_t nonFinite = 0;
    for (int i = 0; i < numSamples; ++i)
        nonFinite |= (bitsOf (samples[i]) & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
    return nonFinite == 0;
}

/** How many samples at the end are zero (of either sign). */
inline int trailingZeros (const float* samples, int numSamples) noexcept
{
    int count = 0;
    for (int i = numSamples; --i >= 0 && (bitsOf (samples[i]) & 0x7fffffffu) == 0;)
        ++count;
    return count;
}

/** How many samples at the end have a magnitude below `limit` (zero is below any positive limit). */
inline int trailingBelow (const float* samples, int numSamples, float limit) noexcept
{
    int count = 0;
    for (int i = numSamples; --i >= 0 && samples[i] < limit && samples[i] > -limit;)
        ++count;
    return count;
}
} // namespace orvanta::signal
