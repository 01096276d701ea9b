#include "TorvikQuellbrook/frame/DesktopSettings.h"

#include <cstdlib>
#include <string>

#include "platform/files/FileIo.h"

namespace
{
bool IsSet(const char* szName)
{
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
    // A bus is a socket, which the file layer tells only as neither a folder, a file nor a link.
    PathInfo bus;
    const wxString strBus = wxString::FromUTF8(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
    return StatPath(strBus, bus) && bus.m_kind == PathKind::Other;
}

void KeepGtkSettingsInMemoryWithoutSessionBus()
{
    if (IsSet("GSETTINGS_BACKEND") || SessionBusReachable())
        return;
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
}
