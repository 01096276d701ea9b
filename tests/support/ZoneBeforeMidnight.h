#pragma once
#include <cstdio>
#include <ctime>
#include <string>

/// "TZ=..." of a time zone in which the local time is now four seconds before midnight (rounded
/// down to the second): a program started in it starts on one day and has its first passes on the
/// next. POSIX zones count west of Greenwich, so "-" is east: local = UTC + offset.
inline std::string ZoneFourSecondsBeforeMidnight()
{
    const long nUtc = static_cast<long>(std::time(nullptr) % 86400);
    const long nOffset = ((86400 - 4 - nUtc) % 86400 + 86400) % 86400;
    char zone[32];
    std::snprintf(zone, sizeof zone, "TZ=TQB-%02ld:%02ld:%02ld", nOffset / 3600, nOffset / 60 % 60, nOffset % 60);
    return zone;
}
