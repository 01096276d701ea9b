/*
 * Checks when GTK's settings are sent to the memory backend because no session bus can be reached.
 * The test first builds the places a bus may be looked for: a live socket, a plain file, a socket
 * file whose server has gone and an abstract name. Each case then sets or unsets the three
 * environment variables, asks SessionBusReachable, calls KeepGtkSettingsInMemoryWithoutSessionBus
 * and reads GSETTINGS_BACKEND back. The live sockets must stay open until the last case is done.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <optional>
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
    /// bAbstract: in the abstract namespace, as dbus-daemon's "unix:abstract=" addresses are.
    explicit BusSocket(const std::string& strPath, bool bAbstract = false) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name starts after a zero byte, so the copy begins at index 1 and the cleared
        // address supplies the zero. The limit of two bytes less than the array leaves room for
        // that byte and for an ending zero.
        strPath.copy(address.sun_path + (bAbstract ? 1 : 0), sizeof address.sun_path - 2);
        // In the abstract namespace each byte within the length belongs to the name, trailing
        // zeros too. The length therefore ends with the name; with the whole structure the socket
        // would be bound under another name than the address gives.
        const auto nLength = bAbstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + strPath.size())
                                       : static_cast<socklen_t>(sizeof address);
        m_bMade = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), nLength) == 0 &&
                  ::listen(m_fd, 1) == 0;
    }
    // Closing does not remove the socket's file. The case of a server that has gone relies on
    // that.
    ~BusSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    BusSocket(const BusSocket&) = delete;
    BusSocket& operator=(const BusSocket&) = delete;
    bool IsMade() const { return m_bMade; }

private:
    int m_fd;
    bool m_bMade = false;
};

std::string Backend()
{
    // getenv gives null for an unset variable. "(unset)" keeps that apart from a variable that is
    // set but empty, which the last case starts from.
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
    // The stream is a temporary and closes at the end of the statement, so the file is there
    // before the cases run.
    std::ofstream(strWithFile + "/bus") << "not a socket";
    // A socket whose server has gone: the file is left, nobody listens.
    const std::string strGone = temp.Path("gone");
    ASSERT_EQ(::mkdir(strGone.c_str(), 0700), 0);
    {
        // The inner block ends the object, and with it the listening, before the cases start.
        BusSocket gone(strGone + "/bus");
        ASSERT_TRUE(gone.IsMade());
    }
    // Abstract names lie outside the temporary folder and are shared with other processes, so the
    // process id keeps this one apart.
    const std::string strAbstract = "tqb-bus-test-" + std::to_string(::getpid());
    BusSocket abstractBus(strAbstract, true);
    ASSERT_TRUE(abstractBus.IsMade());
    const std::string strAtBus = "unix:path=" + strWithBus + "/bus";
    const std::string strAtNothing = "unix:path=" + temp.Path("missing") + "/bus";

    const struct
    {
        const char* what;
        // No value and an empty text are separate cases: the first leaves the variable unset, the
        // second sets it to nothing.
        std::optional<std::string> address; // DBUS_SESSION_BUS_ADDRESS, none: unset
        std::string runtimeDir; // XDG_RUNTIME_DIR, "": unset
        const char* backend;    // GSETTINGS_BACKEND before, nullptr: unset
        bool reachable;
        const char* backendAfter;
    } cases[] = {
        {"a bus address", strAtBus, "", nullptr, true, "(unset)"},
        {"an address with a guid after the path", strAtBus + ",guid=0123456789abcdef", "", nullptr, true, "(unset)"},
        {"an abstract bus address", "unix:abstract=" + strAbstract + ",guid=00ff", "", nullptr, true, "(unset)"},
        {"an address of no socket", strAtNothing, "", nullptr, false, "memory"},
        {"an address of a plain file", "unix:path=" + strWithFile + "/bus", "", nullptr, false, "memory"},
        {"an address whose server has gone", "unix:path=" + strGone + "/bus", "", nullptr, false, "memory"},
        {"an abstract address nobody listens at", "unix:abstract=" + strAbstract + "-none", "", nullptr, false,
         "memory"},
        // An address of no socket is not looked past to the runtime folder's bus: GLib does not either.
        {"an address of no socket beside a runtime bus", strAtNothing, strWithBus, nullptr, false, "memory"},
        {"a second address that answers", strAtNothing + ";" + strAtBus, "", nullptr, true, "(unset)"},
        {"the runtime folder named by the address", std::string("unix:runtime=yes"), strWithBus, nullptr, true,
         "(unset)"},
        {"an address over the network, left to GLib", std::string("tcp:host=localhost,port=1"), "", nullptr, true,
         "(unset)"},
        {"the runtime folder's bus", std::nullopt, strWithBus, nullptr, true, "(unset)"},
        {"no bus at all", std::nullopt, "", nullptr, false, "memory"},
        {"an empty address", std::string(), "", nullptr, false, "memory"},
        {"a runtime folder whose bus is a plain file", std::nullopt, strWithFile, nullptr, false, "memory"},
        {"a runtime folder whose bus's server has gone", std::nullopt, strGone, nullptr, false, "memory"},
        {"a runtime folder without a bus", std::nullopt, temp.Path("missing"), nullptr, false, "memory"},
        {"a backend the user named", std::nullopt, "", "dconf", false, "dconf"},
        {"an empty backend", std::nullopt, "", "", false, "memory"},
    };
    for (const auto& c : cases)
    {
        // All three variables are set or unset in each case, so neither the desktop the test runs
        // on nor the case before decides the result.
        ScopedEnvironment env;
        if (c.address)
            env.Set("DBUS_SESSION_BUS_ADDRESS", *c.address);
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
        // Asked before the backend is changed. The two answers differ on purpose for "dconf": no
        // bus is reachable, yet a backend that was named is kept, while an empty one gives way to
        // "memory".
        EXPECT_EQ(SessionBusReachable(), c.reachable) << c.what;
        KeepGtkSettingsInMemoryWithoutSessionBus();
        EXPECT_EQ(Backend(), c.backendAfter) << c.what;
    }
}
