#pragma once
#include <chrono>
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/mail/MailMessage.h"
#include "platform/process/StopToken.h"

// Sending one mail over SMTP, on vmime. The server's certificate is always verified against the
// root certificates the caller names, and a password never goes over a connection that is not TLS.

/// How the connection to the SMTP server is secured.
enum class SmtpSecurity
{
    None,       ///< in clear
    StartTls,   ///< STARTTLS, required: a server that does not offer it fails the send
    ImplicitTls ///< TLS from the first byte
};

/// The server to send through and the account to log on with.
struct SmtpServer
{
    wxString m_strHost;
    int m_nPort = 25;
    SmtpSecurity m_security = SmtpSecurity::None;
    bool m_bAuthenticate = false;
    /// The mail itself holds passwords: like a logon, it never goes over a connection in clear.
    bool m_bPrivateContent = false;
    wxString m_strUser;
    wxString m_strPassword;
    /// PEM files whose certificates are the roots a server certificate must chain to.
    std::vector<wxString> m_rootCaFiles;
    /// Seconds to wait for the server's first bytes after connecting; 0: as long as for any other
    /// answer. A server that waits for TLS from the first byte never greets a client that waits
    /// for its greeting, so a short wait lets the caller move on to implicit TLS soon.
    int m_nGreetingTimeout = 0;
    /// Set: a server that has said nothing by then is given up on, whatever the waits above; the
    /// caller's one limit for every attempt at one mail until the server has said something.
    std::chrono::steady_clock::time_point m_silentUntil{};
    /// The caller's stop (a flag another thread sets): the send stops at its next wait, as it
    /// does when the program is being stopped.
    StopToken m_stop;
};

/// Sent, or not sent with the reason in words (the server's reply or what failed).
struct [[nodiscard]] SmtpResult
{
    bool m_bSent = false;
    wxString m_strError;
    /// The server said nothing by m_silentUntil, or the send was cancelled: another attempt at
    /// the same mail would wait in vain.
    bool m_bGivenUp = false;
    /// The server said something before the send failed: it is there, and another attempt gets
    /// its own waits.
    bool m_bServerSpoke = false;

    static SmtpResult Sent() { return SmtpResult{true, wxString(), false, true}; }
    static SmtpResult Failure(const wxString& strError) { return SmtpResult{false, strError, false, false}; }
    explicit operator bool() const { return m_bSent; }
};

/// Builds the mail and sends it; never throws. Every wait for the server has a time-out (the
/// greeting's own when it is set, else 30 s without a byte) and every step (the greeting, each
/// command with its answer, the data) one of 2 minutes, so neither a silent server nor one that
/// keeps talking ends the send with anything but a failure. See NetworkWaits.h.
SmtpResult SendSmtpMail(const SmtpServer& server, const MailContent& content);

/// Sends a built message byte for byte, as SendSmtpMail does. One that holds a CR or LF outside a
/// CRLF is not sent: relays refuse it.
SmtpResult SendMailMessage(const SmtpServer& server, const MailMessage& message);

/// The system's bundle of trusted root certificates.
extern const char kSystemRootCaFile[];
