/*
 * One background thread accepts in a loop until the destructor shuts the listening socket down,
 * and its atomic count can be read from the test's thread meanwhile.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "support/LoopbackListener.h"

/// A port on 127.0.0.1 that counts the connections made to it and hangs up on each at once.
class HangUpPort
{
public:
    HangUpPort()
    {
        m_nPort = ListenOnLoopback(m_fd);
        if (m_nPort == 0)
            return;
        m_thread = std::thread([this] {
            for (;;)
            {
                const int client = ::accept(m_fd, nullptr, nullptr);
                if (client < 0)
                    return;
                // Counted before the close, so a client that has seen the hang-up is already in
                // the count.
                ++m_nConnections;
                ::close(client);
            }
        });
    }
    ~HangUpPort()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        // The shutdown makes a blocked accept fail, which ends the thread; closing waits for the
        // join so that accept cannot meet a reused descriptor.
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
