#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

/// A listening socket on a free port of a loopback address (127.0.0.1 unless another is given): its
/// port, with the socket in fd (-1 when none could be made); 0 when it could not be made to listen.
inline int ListenOnLoopback(int& fd, const char* pszAddress = "127.0.0.1", int nBacklog = 8)
{
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    socklen_t len = sizeof addr;
    if (fd < 0 || ::inet_pton(AF_INET, pszAddress, &addr.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, nBacklog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

/// A port of 127.0.0.1 that nobody listens on: a connection to it is refused. 0 when none was found.
inline int ClosedLoopbackPort()
{
    int fd = -1;
    const int nPort = ListenOnLoopback(fd);
    if (fd >= 0)
        ::close(fd);
    return nPort;
}
