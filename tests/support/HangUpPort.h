#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

/// A port on 127.0.0.1 that counts the connections made to it and hangs up on each at once.
class HangUpPort
{
public:
    HangUpPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 8) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_nPort = ntohs(addr.sin_port);
        m_thread = std::thread([this] {
            for (;;)
            {
                const int client = ::accept(m_fd, nullptr, nullptr);
                if (client < 0)
                    return;
                ++m_nConnections;
                ::close(client);
            }
        });
    }
    ~HangUpPort()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    HangUpPort(const HangUpPort&) = delete;
    HangUpPort& operator=(const HangUpPort&) = delete;

    int Port() const { return m_nPort; }
    int Connections() const { return m_nConnections; }

private:
    int m_fd = -1;
    int m_nPort = 0;
    std::atomic<int> m_nConnections{0};
    std::thread m_thread;
};
