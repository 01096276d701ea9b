#pragma once
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/TricklingPeer.h"

/// A plain mail server (no STARTTLS) that answers every command at once but the data's end, which
/// it answers as one that scans a message before it answers does: once the whole message is in,
/// and once let, a second later; with no reply it says nothing more. The hooks run when DATA comes
/// (before its 354) and when the message's end comes; the messages it took go to the list.
class LateDataAnswer
{
public:
    explicit LateDataAnswer(std::string strReply = "250 OK queued\r\n") : m_strReply(std::move(strReply)) {}

    std::function<void()> m_atData = [] {};
    std::function<void()> m_atDataEnd = [] {};
    /// Set: the answer to the data's end goes a second later.
    std::atomic<bool> m_bLet{false};

    /// The messages whose end came.
    size_t Taken()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_taken.size();
    }

    TricklingPeer::Part Part()
    {
        return [this](TricklingPeer::Connection& c) {
            if (!c.Send("220 scan.test ESMTP\r\n"))
                return;
            for (;;)
            {
                const std::string line = c.ReadUntil("\r\n");
                if (line.empty())
                    return;
                std::string verb = line.substr(0, 4);
                std::transform(verb.begin(), verb.end(), verb.begin(),
                               [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
                std::string reply = "250 OK\r\n";
                if (verb == "EHLO" || verb == "HELO")
                    reply = "250 scan.test\r\n";
                else if (verb == "QUIT")
                    reply = "221 bye\r\n";
                else if (verb == "DATA")
                {
                    m_atData();
                    if (!c.Send("354 go on\r\n"))
                        return;
                    const std::string data = c.ReadUntil("\r\n.\r\n");
                    if (data.empty())
                        return;
                    {
                        const std::lock_guard<std::mutex> lock(m_mutex);
                        m_taken.push_back(data);
                    }
                    m_atDataEnd();
                    while (!m_bLet)
                        if (!c.Pause(std::chrono::milliseconds(20)))
                            return;
                    if (!c.Pause(std::chrono::seconds(1)))
                        return;
                    if (m_strReply.empty())
                    {
                        // Silent until the client goes.
                        while (!c.ReadUntil("").empty())
                        {
                        }
                        return;
                    }
                    reply = m_strReply;
                }
                if (!c.Send(reply) || verb == "QUIT")
                    return;
            }
        };
    }

private:
    std::string m_strReply;
    std::mutex m_mutex;
    std::vector<std::string> m_taken;
};
