#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/directory/DomainConnection.h"

namespace
{
/// A TCP listener on a free loopback port that can tell whether anyone connected.
class Listener
{
public:
    Listener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(m_fd, 4) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_nPort = ntohs(addr.sin_port);
    }
    ~Listener() { close(m_fd); }
    int Port() const { return m_nPort; }
    bool SomeoneConnected() const
    {
        pollfd p{m_fd, POLLIN, 0};
        return poll(&p, 1, 200) > 0;
    }

private:
    int m_fd = -1;
    int m_nPort = 0;
};

}

TEST(DomainConnection, BindErrorTextTellsRefusedCredentialsFromEverythingElse)
{
    EXPECT_EQ(BindErrorText(static_cast<HRESULT>(0x8007052E)), " Invalid credential !");
    for (DWORD hr : {0x8007203Au, 0x80072030u, 0x80070775u, 0x80005000u, 0x80004005u, 0x80070005u})
        EXPECT_EQ(BindErrorText(static_cast<HRESULT>(hr)), " Domain either does not exist or could not be contacted !")
            << std::hex << hr;
}

TEST(DomainConnection, EmptyConnectionValuesFailAtOnceWithNothingSent)
{
    Listener listener;
    ASSERT_NE(listener.Port(), 0);
    const wxString server = wxString::Format("127.0.0.1:%d", listener.Port());
    struct
    {
        wxString server, user, password;
        const char* text;
    } cases[] = {
        {"", "QUELLBROOK\\Administrator", "pw", " Domain either does not exist or could not be contacted !"},
        {server, "", "pw", " Invalid credential !"},
        {server, "QUELLBROOK\\Administrator", "", " Invalid credential !"},
        {"", "", "", " Domain either does not exist or could not be contacted !"},
    };
    for (const auto& c : cases)
    {
        wxString error;
        EXPECT_FALSE(TestDomainBind({c.server, c.user, c.password}, error));
        EXPECT_EQ(error, c.text) << c.server << " / " << c.user;
    }
    EXPECT_FALSE(listener.SomeoneConnected());
}
