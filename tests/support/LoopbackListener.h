#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

/// A listening socket on a free port of 127.0.0.1: its port, with the socket in fd (-1 when none
/// could be made); 0 when it could not be made to listen.
inline int ListenOnLoopback(int& fd)
{
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}
