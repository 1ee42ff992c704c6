#include "QuitSignalDecision.h"

#include <csignal>

namespace orvanta::app
{
bool QuitSignalDecision::isQuitSignal (int signalNumber) noexcept { return bitOf (signalNumber) != 0; }

unsigned QuitSignalDecision::bitOf (int signalNumber) noexcept
{
    switch (signalNumber)
    {
        case SIGINT: return 1u;
        case SIGTERM: return 2u;
#ifdef SIGHUP // not on every system
        case SIGHUP: return 4u;
#endif
        default: return 0u;
    }
}

void QuitSignalDecision::begin (const int* ignoredAtStart, int numIgnored) noexcept
{
    unsigned bits = 0;
    for (int i = 0; i < numIgnored; ++i)
        bits |= bitOf (ignoredAtStart[i]);

    ignoredBits.store (bits);
    firstRequestAt.store (noRequest);
}

bool QuitSignalDecision::takes (int signalNumber) const noexcept
{
    const auto bit = bitOf (signalNumber);
    return bit != 0 && (ignoredBits.load() & bit) == 0;
}

QuitSignalResponse QuitSignalDecision::respond (int signalNumber, std::int64_t nowMilliseconds) noexcept
{
    if (! takes (signalNumber))
        return QuitSignalResponse::nothing;

    // Two signals may arrive at the same moment on two threads: exactly one of them is the first.
    auto first = noRequest;
    if (firstRequestAt.compare_exchange_strong (first, nowMilliseconds))
        return QuitSignalResponse::saveAndQuit;

    // `first` now holds the time of the request that is under way.
    if (signalNumber != SIGINT && signalNumber != SIGTERM)
        return QuitSignalResponse::nothing; // SIGHUP

    return nowMilliseconds - first >= burstMilliseconds ? QuitSignalResponse::endAtOnce : QuitSignalResponse::nothing;
}
} // namespace orvanta::app
