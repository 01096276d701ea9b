#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackListener.h"

/// A server that takes every connection and never says a word: a free port on the given loopback
/// address (127.0.0.x), each connection held open until the port goes.
class SilentPort
{
public:
    explicit SilentPort(const std::string& address) : m_strAddress(address)
    {
        m_nPort = ListenOnLoopback(m_fd, address.c_str(), 16);
        if (m_nPort == 0)
            return;
        m_thread = std::thread([this] {
            for (;;)
            {
                const int client = ::accept(m_fd, nullptr, nullptr);
                if (client < 0)
                    return;
                ++m_nConnections;
                m_clients.push_back(client);
            }
        });
    }
    ~SilentPort()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        for (const int client : m_clients)
            ::close(client);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    /// 0 when the port could not be made.
    int Port() const { return m_nPort; }
    int Connections() const { return m_nConnections; }
    /// "address:port", as a connection file names its server.
    std::string Server() const { return m_strAddress + ":" + std::to_string(m_nPort); }

private:
    std::string m_strAddress;
    int m_fd = -1;
    int m_nPort = 0;
    std::atomic<int> m_nConnections{0};
    std::vector<int> m_clients; ///< the accepting thread's until it ends
    std::thread m_thread;
};
