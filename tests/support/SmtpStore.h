#pragma once
#include <string>
#include <vector>

/// One message the test mail server received, as its store records it.
struct SmtpStoredMessage
{
    std::string id;                   ///< orders the messages ("000001" came first)
    std::string mode;                 ///< the listener that took it: "plain", "starttls-auth", ...
    int port = 0;
    bool tls = false;                 ///< TLS was active when the data was sent
    std::string authLogin;            ///< the AUTH login; empty when the client did not log on
    std::string mailFrom;
    std::vector<std::string> rcptTos;
    std::string raw;                  ///< the message data as received, CRLF line ends
};

/// One AUTH command the server saw, whether or not it succeeded.
struct SmtpAuthEvent
{
    std::string mode;
    int port = 0;
    bool tls = false;                 ///< false: the client offered credentials in clear
    std::string mechanism;
    std::string login;                ///< empty when the exchange never reached the login
    bool success = false;
};

/// Reads the folder the test mail server stores into (tests/peers/smtp_server.py).
/// A malformed record throws std::runtime_error, which fails the test that reads it.
class SmtpStore
{
public:
    explicit SmtpStore(std::string folder);

    /// The store the peer scripts exported (TQB_SMTP_STORE).
    static SmtpStore FromPeerEnv();

    /// Every stored message, oldest first.
    std::vector<SmtpStoredMessage> Messages() const;

    /// Every AUTH command, in the order they came.
    std::vector<SmtpAuthEvent> AuthEvents() const;

    /// Removes every message and AUTH record; the server keeps running.
    void Clear() const;

private:
    std::string m_strFolder;
};
