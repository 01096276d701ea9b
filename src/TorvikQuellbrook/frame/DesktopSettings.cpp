#include "TorvikQuellbrook/frame/DesktopSettings.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <sstream>

#include "platform/files/FileIo.h"

namespace
{
bool IsSet(const char* szName)
{
    const char* szValue = std::getenv(szName);
    return szValue && *szValue;
}

/// The value of a "key=value" field of an address entry's comma-separated fields ("" when absent).
std::string AddressField(const std::string& strFields, const std::string& strKey)
{
    std::istringstream fields(strFields);
    for (std::string strField; std::getline(fields, strField, ',');)
        if (strField.compare(0, strKey.size() + 1, strKey + "=") == 0)
            return strField.substr(strKey.size() + 1);
    return std::string();
}

/// Whether a local socket takes a connection: at a path, or in the abstract namespace (its name
/// after a leading NUL). Without blocking: a bus too busy to accept at once still answers.
bool SocketAnswers(const std::string& strName, bool bAbstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t nStart = bAbstract ? 1 : 0;
    if (strName.empty() || strName.size() + nStart >= sizeof address.sun_path)
        return false;
    strName.copy(address.sun_path + nStart, strName.size());
    const auto nLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + nStart + strName.size() +
                                                (bAbstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bAnswers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), nLength) == 0 || errno == EAGAIN;
    ::close(fd);
    return bAnswers;
}

/// Whether one entry of an address answers; an entry of no local socket counts as answering.
bool EntryAnswers(const std::string& strEntry)
{
    const std::string strUnix = "unix:";
    if (strEntry.compare(0, strUnix.size(), strUnix) != 0)
        return true;
    const std::string strFields = strEntry.substr(strUnix.size());
    if (const std::string strPath = AddressField(strFields, "path"); !strPath.empty())
        return SocketAnswers(strPath, false);
    if (const std::string strAbstract = AddressField(strFields, "abstract"); !strAbstract.empty())
        return SocketAnswers(strAbstract, true);
    if (AddressField(strFields, "runtime") == "yes" && IsSet("XDG_RUNTIME_DIR"))
        return SocketAnswers(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus", false);
    return false;
}
}

bool BusAddressAnswers(const std::string& strAddress)
{
    // GLib tries the entries in order and takes the first that connects.
    std::istringstream entries(strAddress);
    for (std::string strEntry; std::getline(entries, strEntry, ';');)
        if (!strEntry.empty() && EntryAnswers(strEntry))
            return true;
    return false;
}

bool SessionBusReachable()
{
    if (IsSet("DBUS_SESSION_BUS_ADDRESS"))
        return BusAddressAnswers(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
    if (!IsSet("XDG_RUNTIME_DIR"))
        return false;
    // A bus is a socket, which the file layer tells only as neither a folder, a file nor a link.
    PathInfo bus;
    const std::string strBus = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
    return StatPath(wxString::FromUTF8(strBus), bus) && bus.m_kind == PathKind::Other &&
           SocketAnswers(strBus, false);
}

void KeepGtkSettingsInMemoryWithoutSessionBus()
{
    if (IsSet("GSETTINGS_BACKEND") || SessionBusReachable())
        return;
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
}
