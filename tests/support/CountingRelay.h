#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackListener.h"

/// A port on 127.0.0.1 that passes each connection made to it on to a server (bytes both ways,
/// unread), counting the connections; DropAll cuts every connection it carries, as a server that
/// restarts would, LoseAnswer cuts one after the server has answered a request it passed on, and
/// HoldAnswer keeps such an answer back for a while, as a server that stops before it answers. A
/// client that verifies the server's certificate by the address 127.0.0.1 still sees the server's own.
class CountingRelay
{
public:
    CountingRelay(const std::string& strServerAddress, int nServerPort)
    {
        m_server.sin_family = AF_INET;
        m_server.sin_port = htons(static_cast<std::uint16_t>(nServerPort));
        if (inet_pton(AF_INET, strServerAddress.c_str(), &m_server.sin_addr) != 1)
            return;
        m_nPort = ListenOnLoopback(m_fd);
        if (m_nPort == 0)
            return;
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~CountingRelay()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_acceptor.joinable())
            m_acceptor.join();
        DropAll();
        for (std::thread& pump : m_pumps)
            pump.join();
        for (const Pair& pair : m_pairs)
        {
            ::close(pair.m_client);
            ::close(pair.m_server);
        }
        ::close(m_fd);
    }
    CountingRelay(const CountingRelay&) = delete;
    CountingRelay& operator=(const CountingRelay&) = delete;

    int Port() const { return m_nPort; }
    /// Connections taken so far.
    int Connections() const { return m_nConnections; }
    /// Arms a cut: the nRequests-th message the client sends from now is passed on, the server's
    /// answer to it is not: the connection is cut instead, and the next nRefused connections made
    /// are hung up on at once, as by a server on its way down. A message is what one read takes; a
    /// client of a TLS connection sends each request as one.
    void LoseAnswer(int nRequests, int nRefused)
    {
        m_nRefuse = nRefused;
        m_nRequestsLeft = nRequests;
    }
    /// Answers LoseAnswer kept from the client so far.
    int LostAnswers() const { return m_nLost; }
    /// The next nRefused connections made are hung up on at once, as by a server that restarts.
    void RefuseNext(int nRefused) { m_nRefuse = nRefused; }
    /// Arms a hold: the nRequests-th message the client sends from now is passed on, and what the
    /// server sends from then on reaches the client nSeconds after the first of it came, in order;
    /// the client's messages meanwhile go on to the server.
    void HoldAnswer(int nRequests, int nSeconds)
    {
        m_nHoldSeconds = nSeconds;
        m_nHoldRequestsLeft = nRequests;
    }
    /// Arms a hold of every connection from the nConnection-th made (counting from the first ever):
    /// what the server sends on it reaches the client nSeconds after the first of it came, as a
    /// controller that answers one connection and then stalls.
    void HoldFromConnection(int nConnection, int nSeconds)
    {
        m_nHoldSeconds = nSeconds;
        m_nHoldFromConnection = nConnection;
    }
    /// Answers HoldAnswer or HoldFromConnection held back so far.
    int HeldAnswers() const { return m_nHeld; }
    /// Cuts every connection carried now; later ones are carried as before.
    void DropAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Pair& pair : m_pairs)
        {
            ::shutdown(pair.m_client, SHUT_RDWR);
            ::shutdown(pair.m_server, SHUT_RDWR);
        }
    }

private:
    struct Pair
    {
        int m_client;
        int m_server;
    };

    void Accept()
    {
        for (;;)
        {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            ++m_nConnections;
            if (m_nRefuse > 0)
            {
                --m_nRefuse;
                ::close(client);
                continue;
            }
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&m_server), sizeof m_server) != 0)
            {
                ::close(client);
                if (server >= 0)
                    ::close(server);
                continue;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pairs.push_back({client, server});
            const bool bHeld = m_nHoldFromConnection > 0 && m_nConnections >= m_nHoldFromConnection;
            m_pumps.emplace_back([this, client, server, bHeld] { Pump(client, server, bHeld); });
        }
    }

    // Until either side ends (or DropAll shuts both).
    void Pump(int client, int server, bool bHeld)
    {
        bool bAnswerLost = false; // the request whose answer is lost has gone to the server
        bool bHolding = bHeld;    // the request whose answer is held has gone to the server
        std::string held;         // what the server sent while held
        std::chrono::steady_clock::time_point release{};
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buffer[16384];
        for (;;)
        {
            int nWait = -1;
            if (bHolding && !held.empty())
            {
                const auto left = release - std::chrono::steady_clock::now();
                nWait = static_cast<int>(std::max<long long>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
            }
            const int nReady = ::poll(fds, 2, nWait);
            if (nReady < 0)
                return;
            if (bHolding && !held.empty() && std::chrono::steady_clock::now() >= release)
            {
                if (!SendAll(client, held.data(), held.size()))
                    return;
                held.clear();
                bHolding = false;
                ++m_nHeld;
            }
            for (int i = 0; i < 2; ++i)
            {
                if (!fds[i].revents)
                    continue;
                const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0 || (bAnswerLost && fds[i].fd == server))
                {
                    if (n > 0)
                        ++m_nLost;
                    ::shutdown(client, SHUT_RDWR);
                    ::shutdown(server, SHUT_RDWR);
                    return;
                }
                if (fds[i].fd == client && m_nRequestsLeft > 0 && --m_nRequestsLeft == 0)
                    bAnswerLost = true;
                if (fds[i].fd == client && m_nHoldRequestsLeft > 0 && --m_nHoldRequestsLeft == 0)
                    bHolding = true;
                if (bHolding && fds[i].fd == server)
                {
                    if (held.empty())
                        release = std::chrono::steady_clock::now() + std::chrono::seconds(m_nHoldSeconds);
                    held.append(buffer, static_cast<size_t>(n));
                    continue;
                }
                if (!SendAll(fds[1 - i].fd, buffer, static_cast<size_t>(n)))
                    return;
            }
        }
    }

    static bool SendAll(int fd, const char* pBytes, size_t nSize)
    {
        for (size_t sent = 0; sent < nSize;)
        {
            const ssize_t m = ::send(fd, pBytes + sent, nSize - sent, MSG_NOSIGNAL);
            if (m <= 0)
                return false;
            sent += static_cast<size_t>(m);
        }
        return true;
    }

    sockaddr_in m_server{};
    int m_fd = -1;
    int m_nPort = 0;
    std::atomic<int> m_nConnections{0};
    std::atomic<int> m_nRefuse{0};
    std::atomic<int> m_nRequestsLeft{0};
    std::atomic<int> m_nLost{0};
    std::atomic<int> m_nHoldRequestsLeft{0};
    std::atomic<int> m_nHoldSeconds{0};
    std::atomic<int> m_nHoldFromConnection{0};
    std::atomic<int> m_nHeld{0};
    std::mutex m_mutex;
    std::vector<Pair> m_pairs;
    std::vector<std::thread> m_pumps;
    std::thread m_acceptor;
};
