#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "TorvikQuellbrook/frame/DesktopSettings.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace
{
/// A listening socket at the path, as a session bus keeps one; closed with the object.
class BusSocket
{
public:
    explicit BusSocket(const std::string& strPath) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        strPath.copy(address.sun_path, sizeof address.sun_path - 1);
        m_bMade = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(m_fd, 1) == 0;
    }
    ~BusSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BusSocket(const BusSocket&) = delete;
    BusSocket& operator=(const BusSocket&) = delete;
    bool IsMade() const { return m_bMade; }

private:
    int m_fd;
    bool m_bMade = false;
};

std::string Backend()
{
    const char* szValue = std::getenv("GSETTINGS_BACKEND");
    return szValue ? szValue : "(unset)";
}
}

TEST(DesktopSettings, GtkSettingsGoToMemoryOnlyWhereNoSessionBusIsFound)
{
    TempFolder temp;
    ASSERT_TRUE(temp.IsMade());
    const std::string strWithBus = temp.Path("with-bus");
    const std::string strWithFile = temp.Path("with-file");
    ASSERT_EQ(::mkdir(strWithBus.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(strWithFile.c_str(), 0700), 0);
    BusSocket bus(strWithBus + "/bus");
    ASSERT_TRUE(bus.IsMade());
    std::ofstream(strWithFile + "/bus") << "not a socket";

    const struct
    {
        const char* what;
        const char* address;    // DBUS_SESSION_BUS_ADDRESS, nullptr: unset
        std::string runtimeDir; // XDG_RUNTIME_DIR, "": unset
        const char* backend;    // GSETTINGS_BACKEND before, nullptr: unset
        bool reachable;
        const char* backendAfter;
    } cases[] = {
        {"a bus address", "unix:path=/run/user/1000/bus", "", nullptr, true, "(unset)"},
        {"the runtime folder's bus", nullptr, strWithBus, nullptr, true, "(unset)"},
        {"no bus at all", nullptr, "", nullptr, false, "memory"},
        {"an empty address", "", "", nullptr, false, "memory"},
        {"a runtime folder whose bus is a plain file", nullptr, strWithFile, nullptr, false, "memory"},
        {"a runtime folder without a bus", nullptr, temp.Path("missing"), nullptr, false, "memory"},
        {"a backend the user named", nullptr, "", "dconf", false, "dconf"},
        {"an empty backend", nullptr, "", "", false, "memory"},
    };
    for (const auto& c : cases)
    {
        ScopedEnvironment env;
        if (c.address)
            env.Set("DBUS_SESSION_BUS_ADDRESS", c.address);
        else
            env.Unset("DBUS_SESSION_BUS_ADDRESS");
        if (c.runtimeDir.empty())
            env.Unset("XDG_RUNTIME_DIR");
        else
            env.Set("XDG_RUNTIME_DIR", c.runtimeDir);
        if (c.backend)
            env.Set("GSETTINGS_BACKEND", c.backend);
        else
            env.Unset("GSETTINGS_BACKEND");
        EXPECT_EQ(SessionBusReachable(), c.reachable) << c.what;
        KeepGtkSettingsInMemoryWithoutSessionBus();
        EXPECT_EQ(Backend(), c.backendAfter) << c.what;
    }
}
