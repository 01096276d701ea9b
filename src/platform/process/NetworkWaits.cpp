/*
 * Scales the default network waits by a percentage taken from the environment, and holds the
 * process-wide stop flag that waiting loops poll.
 */
#include "platform/process/NetworkWaits.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace
{
// Lock-free, so that a signal handler may set it.
std::atomic<bool> g_bStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

int WaitPercent(const char* pszPercent)
{
    // strtol would skip leading blanks and accept a sign, so " 50" and "+50" are turned away here
    // and give 100.
    if (!pszPercent || !std::isdigit(static_cast<unsigned char>(*pszPercent)))
        return 100;
    char* pszEnd = nullptr;
    errno = 0;
    const long nPercent = std::strtol(pszPercent, &pszEnd, 10);
    // An overflowing number shows only in errno, trailing text as in "50x" only in pszEnd.
    if (errno != 0 || *pszEnd != '\0' || nPercent < 1 || nPercent > 100)
        return 100;
    return static_cast<int>(nPercent);
}

std::chrono::milliseconds Part(std::chrono::milliseconds full, int nPercent)
{
    // Multiplied first: 15000 ms at 50 gives 7500 ms, while nPercent / 100 alone would truncate to
    // 0.
    return full * nPercent / 100;
}
}

NetworkWaits NetworkWaitsAt(const char* pszPercent)
{
    NetworkWaits waits;
    const int nPercent = WaitPercent(pszPercent);
    waits.m_ldapReply = Part(waits.m_ldapReply, nPercent);
    waits.m_ldapBind = Part(waits.m_ldapBind, nPercent);
    waits.m_ldapOperation = Part(waits.m_ldapOperation, nPercent);
    waits.m_smtpReply = Part(waits.m_smtpReply, nPercent);
    waits.m_smtpStep = Part(waits.m_smtpStep, nPercent);
    return waits;
}

const NetworkWaits& NetworkWaitLimits()
{
    static const NetworkWaits limits = NetworkWaitsAt(std::getenv("TORVIKQB_NETWORK_WAIT_PERCENT"));
    return limits;
}

void RequestProgramStop()
{
    g_bStopRequested.store(true);
}

bool ProgramStopRequested()
{
    return g_bStopRequested.load();
}
