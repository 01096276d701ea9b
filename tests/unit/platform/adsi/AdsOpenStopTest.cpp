#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/adsi/AdsObject.h"

namespace
{
/// A server that takes connections (the system completes them) and never says a word, as a
/// controller that hangs.
class SilentServer
{
public:
    SilentServer(const char* address, int nPort)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(nPort));
        inet_pton(AF_INET, address, &sa.sin_addr);
        const int one = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(m_fd, 4) != 0)
        {
            close(m_fd);
            m_fd = -1;
            return;
        }
        socklen_t len = sizeof sa;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len);
        m_nPort = ntohs(sa.sin_port);
    }
    ~SilentServer()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool IsListening() const { return m_fd >= 0; }
    int Port() const { return m_nPort; }
    /// A connection waits to be accepted: the client is past its connect.
    bool HasConnection() const
    {
        pollfd p{m_fd, POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    }

private:
    int m_fd = -1;
    int m_nPort = 0;
};
}

// Without the stop each case waits for the operation time-out (15 s): the StartTLS answer on an
// ordinary port, the TLS handshake on the global catalog's TLS port.
TEST(AdsOpenStop, StopEndsABindThatWaitsOnASilentServer)
{
    struct Case
    {
        const char* what;
        int nPort;
    };
    for (const Case& c : {Case{"StartTLS answer", 0}, Case{"TLS handshake", 3269}})
    {
        SCOPED_TRACE(c.what);
        SilentServer server("127.0.0.5", c.nPort);
        ASSERT_TRUE(server.IsListening()) << "127.0.0.5:" << c.nPort << " is taken";
        std::atomic<bool> stop{false};
        std::unique_ptr<AdsObject> object;
        const wxString strPath = wxString::Format("LDAP://127.0.0.5:%d/RootDSE", server.Port());
        auto bind = std::async(std::launch::async, [&] {
            return ADsOpenObject(strPath, "QUELLBROOK\\Administrator", "secret", ADS_SECURE_AUTHENTICATION, object,
                                 [&stop] { return stop.load(); });
        });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server.HasConnection() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(server.HasConnection());
        stop = true;
        // Far inside the 15 s a wait that does not hear the stop would take.
        ASSERT_EQ(bind.wait_for(std::chrono::seconds(3)), std::future_status::ready);
        EXPECT_EQ(bind.get(), E_ABORT);
        EXPECT_EQ(object, nullptr);
    }
}
