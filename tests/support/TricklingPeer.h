#pragma once
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackListener.h"

/// A server on a loopback address that plays one part with every connection made to it, each on
/// a thread of its own: the part reads what the client sends and answers as a misbehaving server
/// does (a byte at a time, late, or not at all). The parts end when the peer goes.
class TricklingPeer
{
public:
    /// What the parts have done so far, over every connection: where a test's client stands in the
    /// conversation, seen from the peer's side.
    struct Progress
    {
        std::atomic<int> m_nSends{0}; ///< pieces sent whole
        std::atomic<int> m_nHeard{0}; ///< pieces of the client's read whole
        std::atomic<int> m_nEnded{0}; ///< parts that have returned
    };

    /// What a part is given: its connection, and waits that end early when the peer goes.
    class Connection
    {
    public:
        Connection(int fd, const std::atomic<bool>& bEnding, Progress& progress)
            : m_fd(fd), m_bEnding(bEnding), m_progress(progress)
        {
        }
        /// False when the peer is going or the client has closed.
        bool Send(const std::string& bytes)
        {
            size_t nSent = 0;
            while (nSent < bytes.size())
            {
                const ssize_t n = ::send(m_fd, bytes.data() + nSent, bytes.size() - nSent, MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                nSent += static_cast<size_t>(n);
            }
            ++m_progress.m_nSends;
            return !m_bEnding;
        }
        /// What the client sent up to and with the first occurrence of the end mark, or up to the
        /// first read when the mark is empty; empty when the client closed or the peer is going.
        std::string ReadUntil(const std::string& end)
        {
            for (;;)
            {
                const size_t at = end.empty() ? (m_pending.empty() ? std::string::npos : m_pending.size())
                                              : m_pending.find(end);
                if (at != std::string::npos)
                {
                    const size_t n = end.empty() ? at : at + end.size();
                    std::string taken = m_pending.substr(0, n);
                    m_pending.erase(0, n);
                    ++m_progress.m_nHeard;
                    return taken;
                }
                pollfd p{m_fd, POLLIN, 0};
                const int nReady = ::poll(&p, 1, 100);
                if (m_bEnding)
                    return std::string();
                if (nReady <= 0)
                    continue;
                char buf[4096];
                const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
                if (n <= 0)
                    return std::string();
                m_pending.append(buf, static_cast<size_t>(n));
            }
        }
        /// Waits the span; false when the peer is going.
        bool Pause(std::chrono::milliseconds span)
        {
            const auto end = std::chrono::steady_clock::now() + span;
            while (std::chrono::steady_clock::now() < end)
            {
                if (m_bEnding)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return !m_bEnding;
        }
        /// The bytes sent one at a time, a pause before each; then, when bForever, the last byte
        /// again and again until the client or the peer goes.
        void Trickle(const std::string& bytes, std::chrono::milliseconds gap, bool bForever)
        {
            for (size_t i = 0; bForever || i < bytes.size(); ++i)
                if (!Pause(gap) || !Send(bytes.substr(std::min(i, bytes.size() - 1), 1)))
                    return;
        }

        int Fd() const { return m_fd; }
        bool Ending() const { return m_bEnding; }

    private:
        int m_fd;
        const std::atomic<bool>& m_bEnding;
        Progress& m_progress;
        std::string m_pending;
    };
    using Part = std::function<void(Connection&)>;

    TricklingPeer(const std::string& address, Part part) : m_strAddress(address), m_part(std::move(part))
    {
        m_nPort = ListenOnLoopback(m_fd, address.c_str(), 16);
        if (m_nPort == 0)
            return;
        m_acceptor = std::thread([this] {
            for (;;)
            {
                const int client = ::accept(m_fd, nullptr, nullptr);
                if (client < 0)
                    return;
                ++m_nConnections;
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_clients.push_back(client);
                m_parts.emplace_back([this, client] {
                    Connection connection(client, m_bEnding, m_progress);
                    m_part(connection);
                    ++m_progress.m_nEnded;
                });
            }
        });
    }
    ~TricklingPeer()
    {
        m_bEnding = true;
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (std::thread& part : m_parts)
            part.join();
        for (const int client : m_clients)
            ::close(client);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TricklingPeer(const TricklingPeer&) = delete;
    TricklingPeer& operator=(const TricklingPeer&) = delete;

    /// 0 when the port could not be made.
    int Port() const { return m_nPort; }
    int Connections() const { return m_nConnections; }
    const Progress& Done() const { return m_progress; }
    /// "address:port", as a connection file names its server.
    std::string Server() const { return m_strAddress + ":" + std::to_string(m_nPort); }

private:
    std::string m_strAddress;
    Part m_part;
    int m_fd = -1;
    int m_nPort = 0;
    std::atomic<int> m_nConnections{0};
    std::atomic<bool> m_bEnding{false};
    Progress m_progress;
    std::mutex m_mutex;
    std::vector<int> m_clients;
    std::vector<std::thread> m_parts; ///< the acceptor's until it ends
    std::thread m_acceptor;
};
