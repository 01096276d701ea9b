/*
 * Switches GSettings to its in-memory backend when no session bus is found and no backend was
 * chosen.
 */
#include "TorvikQuellbrook/shell/DesktopSettings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace
{
bool IsSet(const char* szName)
{
    // A variable that is set but empty counts as not set.
    const char* szValue = std::getenv(szName);
    return szValue && *szValue;
}
}

bool SessionBusReachable()
{
    if (IsSet("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    if (!IsSet("XDG_RUNTIME_DIR"))
        return false;
    struct stat bus {};
    const std::string strBus = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
    // The path must be a socket; an ordinary file named "bus" does not count.
    return ::stat(strBus.c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

void KeepGtkSettingsInMemoryWithoutSessionBus()
{
    if (IsSet("GSETTINGS_BACKEND") || SessionBusReachable())
        return;
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
}
