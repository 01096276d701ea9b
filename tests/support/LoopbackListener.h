#pragma once
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

/// A listening socket on a port of a loopback address, a free one when nPort is 0: its port, with
/// the socket in fd (-1 when none could be made); 0 when it could not be made to listen. A port
/// given is taken even while an earlier test's connections to it linger.
inline int ListenOnLoopbackPort(int& fd, const char* pszAddress, int nPort, int nBacklog = 8)
{
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    socklen_t len = sizeof addr;
    const int nReuse = 1;
    if (fd < 0 || ::inet_pton(AF_INET, pszAddress, &addr.sin_addr) != 1 ||
        (nPort != 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &nReuse, sizeof nReuse) != 0) ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, nBacklog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

/// A listening socket on a free port of a loopback address (127.0.0.1 unless another is given), as
/// ListenOnLoopbackPort.
inline int ListenOnLoopback(int& fd, const char* pszAddress = "127.0.0.1", int nBacklog = 8)
{
    return ListenOnLoopbackPort(fd, pszAddress, 0, nBacklog);
}

/// A port that takes connections (the system completes them) and never accepts or answers one: a
/// server that has hung, or one that can tell whether anyone connected.
class LoopbackListener
{
public:
    /// On a free port of 127.0.0.1, or on the given loopback address and port.
    explicit LoopbackListener(const char* pszAddress = "127.0.0.1", int nPort = 0)
        : m_nPort(ListenOnLoopbackPort(m_fd, pszAddress, nPort))
    {
    }
    ~LoopbackListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool IsListening() const { return m_nPort != 0; }
    /// 0 when it could not be made to listen.
    int Port() const { return m_nPort; }
    /// Whether a connection waits to be accepted, waiting up to nWaitMs for one.
    bool HasConnection(int nWaitMs = 0) const
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, nWaitMs) == 1;
    }

private:
    int m_fd = -1;
    int m_nPort = 0;
};

/// A port of 127.0.0.1 that nobody listens on: a connection to it is refused. 0 when none was found.
inline int ClosedLoopbackPort()
{
    int fd = -1;
    const int nPort = ListenOnLoopback(fd);
    if (fd >= 0)
        ::close(fd);
    return nPort;
}
