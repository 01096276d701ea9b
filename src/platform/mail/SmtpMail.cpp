#include "platform/mail/SmtpMail.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include <vmime/vmime.hpp>

#include "platform/files/FileRead.h"
#include "platform/mail/SmtpConnectionWatch.h"
#include "platform/mail/VmimeSetup.h"
#include "platform/process/NetworkWaits.h"

const char kSystemRootCaFile[] = "/etc/ssl/certs/ca-certificates.crt";

// Apart from composing the mail (MailMessage.h): the connection, the logon, the certificate check
// and the failure told in words.

namespace
{
using X509Ptr = vmime::shared_ptr<vmime::security::cert::X509Certificate>;

class AccountAuthenticator : public vmime::security::sasl::defaultSASLAuthenticator
{
public:
    AccountAuthenticator(std::string strUser, std::string strPassword)
        : m_strUser(std::move(strUser)), m_strPassword(std::move(strPassword))
    {
    }
    const vmime::string getUsername() const override { return m_strUser; }
    const vmime::string getPassword() const override { return m_strPassword; }

private:
    std::string m_strUser;
    std::string m_strPassword;
};

// The certificates of the PEM files (a bundle holds many) that vouch for the chain's last one,
// imported one at a time and kept only when they do: the system bundle's roots take some 4 MB once
// imported, and a hundred mails going at once held them each. A file that cannot be read adds no
// root, so a server it should have vouched for fails the verification.
std::vector<X509Ptr> LoadRoots(const std::vector<wxString>& files, const X509Ptr& last)
{
    static const std::string kBegin = "-----BEGIN CERTIFICATE-----";
    static const std::string kEnd = "-----END CERTIFICATE-----";
    std::vector<X509Ptr> roots;
    for (const wxString& file : files)
    {
        std::string pem;
        if (!ReadFileBytes(file, pem))
            continue;
        for (size_t at = pem.find(kBegin); at != std::string::npos; at = pem.find(kBegin, at))
        {
            const size_t stop = pem.find(kEnd, at);
            if (stop == std::string::npos)
                break;
            const size_t length = stop + kEnd.size() - at;
            // The same test the verifier makes of its roots.
            if (X509Ptr cert = vmime::security::cert::X509Certificate::import(
                    reinterpret_cast<const vmime::byte_t*>(pem.data() + at), length);
                cert && last && last->verify(cert))
                roots.push_back(cert);
            at = stop;
        }
    }
    return roots;
}

// The system's verifier, given for each chain only the roots that can vouch for it.
class ChainRootsVerifier : public vmime::security::cert::certificateVerifier
{
public:
    explicit ChainRootsVerifier(std::vector<wxString> files) : m_files(std::move(files)) {}
    void verify(vmime::shared_ptr<vmime::security::cert::certificateChain> chain,
                const vmime::string& hostname) override
    {
        X509Ptr last;
        if (chain && chain->getCount() > 0)
            last = vmime::dynamicCast<vmime::security::cert::X509Certificate>(chain->getAt(chain->getCount() - 1));
        auto verifier = vmime::make_shared<vmime::security::cert::defaultCertificateVerifier>();
        verifier->setX509RootCAs(LoadRoots(m_files, last));
        verifier->verify(chain, hostname);
    }

private:
    std::vector<wxString> m_files;
};

// Ends the send before the message's end goes when a stop came while the message went: the server
// then has no mail. Once the end is sent, a stop waits for the server's answer instead (see
// ConnectionWatch::Cancelled).
class StopBeforeDataEnd : public vmime::utility::progressListener
{
public:
    explicit StopBeforeDataEnd(ConnectionWatch& state) : m_state(state) {}
    void start(const size_t) override { EndIfCancelled(); }
    void progress(const size_t, const size_t) override { EndIfCancelled(); }
    void stop(const size_t) override { EndIfCancelled(); }

private:
    void EndIfCancelled()
    {
        if (m_state.Cancelled())
            throw vmime::exception("the send was stopped before the end of the message");
    }
    ConnectionWatch& m_state;
};

// True when every CR and LF of the bytes is one of a CRLF pair.
bool OnlyCrlfLineEnds(const std::string& bytes)
{
    for (size_t at = bytes.find_first_of("\r\n"); at != std::string::npos; at = bytes.find_first_of("\r\n", at + 2))
        if (bytes.compare(at, 2, "\r\n") != 0)
            return false;
    return true;
}

wxString HostAndPort(const SmtpServer& server)
{
    return wxString::Format("%s:%d", server.m_strHost, server.m_nPort);
}

// The reason of a failed send in words: the server's reply where there is one.
wxString DescribeFailure(const SmtpServer& server, const vmime::exception& e, const std::string& strLastReply,
                         bool bTimedOut, const char* pszCutStep)
{
    using namespace vmime::exceptions;
    if (pszCutStep)
        return wxString::Format("The SMTP server %s kept sending without ending its answer to %s for %g s.",
                                HostAndPort(server), pszCutStep,
                                static_cast<double>(NetworkWaitLimits().m_smtpStep.count()) / 1000.0);
    if (dynamic_cast<const vmime::security::cert::certificateException*>(&e))
        return wxString::Format("The certificate of the SMTP server %s is not trusted: %s", HostAndPort(server),
                                FromVmime(e.what()));
    if (const auto* cmd = dynamic_cast<const command_error*>(&e))
        return wxString::Format("The SMTP server %s refused %s: %s", HostAndPort(server), FromVmime(cmd->command()),
                                FromVmime(cmd->response()));
    if (const auto* auth = dynamic_cast<const authentication_error*>(&e))
    {
        // vmime's text for a refused SASL logon names no reason; the server's last reply does.
        const bool bServerRefused = !strLastReply.empty() && (strLastReply[0] == '4' || strLastReply[0] == '5');
        return wxString::Format("The SMTP server %s refused the logon: %s", HostAndPort(server),
                                FromVmime(bServerRefused ? strLastReply : auth->response()));
    }
    if (const auto* greeting = dynamic_cast<const connection_greeting_error*>(&e))
        return wxString::Format("The SMTP server %s did not greet: %s", HostAndPort(server),
                                FromVmime(greeting->response()));
    if (dynamic_cast<const connection_error*>(&e))
    {
        // vmime words a failed name lookup itself, after its call's name.
        const std::string strWhat = e.what();
        const size_t colon = strWhat.find(": ");
        if (strWhat.compare(0, 11, "getaddrinfo") == 0 && colon != std::string::npos)
            return wxString::Format("The name of the SMTP server %s cannot be looked up: %s", HostAndPort(server),
                                    FromVmime(strWhat.substr(colon + 2)));
        // vmime's own detail of a failed connect names the wrong cause (a refused port reads "timed
        // out"); whether a wait ran out is known here.
        if (bTimedOut)
            return wxString::Format("The SMTP server %s did not take the connection in time.", HostAndPort(server));
        return wxString::Format("Cannot connect to the SMTP server %s: the connection was refused or the server "
                                "cannot be reached.",
                                HostAndPort(server));
    }
    if (dynamic_cast<const operation_timed_out*>(&e))
        return wxString::Format(strLastReply.empty() ? "The SMTP server %s did not answer in time (or its name "
                                                       "could not be looked up in time)."
                                                     : "The SMTP server %s did not answer in time.",
                                HostAndPort(server));
    // vmime reads a connection the server closed as ENOTCONN, "not connected".
    if (dynamic_cast<const socket_exception*>(&e))
        return std::string(e.what()).compare(0, 8, "ENOTCONN") == 0
                   ? wxString::Format("The SMTP server %s closed the connection.", HostAndPort(server))
                   : wxString::Format("The connection to the SMTP server %s was lost: %s", HostAndPort(server),
                                      FromVmime(e.what()));
    if (dynamic_cast<const tls_exception*>(&e))
        return wxString::Format("The TLS connection to the SMTP server %s failed: %s", HostAndPort(server),
                                FromVmime(e.what()));
    wxString text = FromVmime(e.what());
    for (const vmime::exception* other = e.other(); other; other = other->other())
        text += " " + FromVmime(other->what());
    return wxString::Format("Sending through the SMTP server %s failed: %s", HostAndPort(server), text);
}

// Why a send may not start; empty when it may.
wxString RefusedSend(const SmtpServer& server, bool bHasRecipient)
{
    if (server.m_strHost.empty())
        return "No SMTP server is set.";
    if (server.m_nPort < 1 || server.m_nPort > 65535)
        return wxString::Format("The SMTP port %d is not a port number.", server.m_nPort);
    if (server.m_bAuthenticate && server.m_security == SmtpSecurity::None)
        return wxString::Format(
            "The connection to the SMTP server %s would not be encrypted; the password is not sent in clear.",
            HostAndPort(server));
    if (server.m_bPrivateContent && server.m_security == SmtpSecurity::None)
        return wxString::Format(
            "The connection to the SMTP server %s would not be encrypted; the mail holds passwords and is not sent "
            "in clear.",
            HostAndPort(server));
    if (!bHasRecipient)
        return "The mail has no recipient.";
    return wxString();
}

// A transport to the server, set up for the send: its security, its logon, its waits watched by
// state and its certificate verified against the server's roots.
vmime::shared_ptr<vmime::net::transport> ConfiguredTransport(const SmtpServer& server,
                                                              const std::shared_ptr<ConnectionWatch>& state)
{
    const bool bStartTls = server.m_security == SmtpSecurity::StartTls;
    vmime::utility::url url(server.m_security == SmtpSecurity::ImplicitTls ? "smtps" : "smtp",
                            LenientUtf8(server.m_strHost), server.m_nPort);
    auto session = vmime::net::session::create();
    vmime::shared_ptr<vmime::net::transport> transport = session->getTransport(
        url, vmime::make_shared<AccountAuthenticator>(server.m_bAuthenticate ? LenientUtf8(server.m_strUser) : "",
                                                      server.m_bAuthenticate ? LenientUtf8(server.m_strPassword) : ""));
    transport->setProperty("connection.tls", bStartTls);
    transport->setProperty("connection.tls.required", bStartTls);
    transport->setProperty("options.need-authentication", server.m_bAuthenticate);
    transport->setProperty("options.sasl", true);
    transport->setProperty("options.sasl.fallback", false);
    // The message goes after DATA, whose end is one line the watch sees, never in chunks.
    transport->setProperty("options.chunking", false);

    state->m_greetingTimeout = std::chrono::seconds(std::max(server.m_nGreetingTimeout, 0));
    state->m_silentUntil = server.m_silentUntil;
    state->m_stop = server.m_stop.AndProgram();
    state->BeginStep("its greeting");
    transport->setTimeoutHandlerFactory(WatchTimeouts(state));
    transport->setTracerFactory(WatchTraces(state));

    transport->setCertificateVerifier(vmime::make_shared<ChainRootsVerifier>(server.m_rootCaFiles));
    return transport;
}

// The failure of a send vmime ended with e, as the watch saw the connection.
SmtpResult SendFailure(const SmtpServer& server, const vmime::exception& e, ConnectionWatch& state,
                       const vmime::shared_ptr<vmime::net::transport>& transport)
{
    std::string strLastReply;
    const char* pszCutStep = nullptr;
    {
        const std::lock_guard<std::mutex> lock(state.m_mutex);
        strLastReply = state.m_strLastReply;
        if (state.m_bStepCut)
            pszCutStep = state.m_pszStep;
    }
    const bool bCancelled = state.Cancelled();
    const bool bSilent = !state.m_bGreeted && server.m_silentUntil != std::chrono::steady_clock::time_point() &&
                         std::chrono::steady_clock::now() >= server.m_silentUntil;
    const wxString strError = bCancelled ? wxString("The mail was cancelled.")
                              : bSilent  ? wxString::Format("The SMTP server %s did not answer in time.", HostAndPort(server))
                                         : DescribeFailure(server, e, strLastReply, state.m_bTimedOut, pszCutStep);
    try
    {
        // A server that never answered, or never ended an answer, would keep QUIT waiting too.
        if (transport && transport->isConnected() && !bCancelled && !bSilent && !pszCutStep)
            transport->disconnect();
    }
    catch (...)
    {
    }
    SmtpResult result = SmtpResult::Failure(strError);
    // A server that refused the mail while a stop waited for its answer is not tried again either.
    result.m_bGivenUp = bCancelled || bSilent || state.StopAsked();
    result.m_bServerSpoke = state.m_bGreeted;
    return result;
}
}

SmtpResult SendSmtpMail(const SmtpServer& server, const MailContent& content)
{
    const wxString strRefused = RefusedSend(server, !content.m_to.empty() || !content.m_cc.empty());
    if (!strRefused.empty())
        return SmtpResult::Failure(strRefused);
    MailMessage message;
    wxString strError;
    if (!BuildMailMessage(content, message, strError))
        return SmtpResult::Failure(strError);
    return SendMailMessage(server, message);
}

SmtpResult SendMailMessage(const SmtpServer& server, const MailMessage& message)
{
    const wxString strRefused = RefusedSend(server, !message.m_recipients.empty());
    if (!strRefused.empty())
        return SmtpResult::Failure(strRefused);
    const std::string& bytes = message.m_strBytes;
    // Relays hardened against SMTP smuggling refuse a bare CR or LF, and so does this kit.
    if (!OnlyCrlfLineEnds(bytes) || bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        return SmtpResult::Failure("The mail is not sent: it holds a line end other than CRLF, which mail servers "
                                   "refuse.");

    InitVmime();
    vmime::shared_ptr<vmime::net::transport> transport;
    const auto state = std::make_shared<ConnectionWatch>();
    try
    {
        vmime::mailboxList recipients;
        for (const wxString& recipient : message.m_recipients)
            recipients.appendMailbox(vmime::make_shared<vmime::mailbox>(vmime::emailAddress(LenientUtf8(recipient))));
        // The CRLF of the last line is the one the end-of-data mark begins with.
        vmime::utility::inputStreamStringAdapter data(bytes, 0, bytes.size() - 2);
        transport = ConfiguredTransport(server, state);
        transport->connect();
        StopBeforeDataEnd stopBeforeEnd(*state);
        transport->send(vmime::mailbox(vmime::emailAddress(LenientUtf8(message.m_strFrom))), recipients, data,
                        bytes.size() - 2, &stopBeforeEnd);
    }
    catch (const vmime::exception& e)
    {
        return SendFailure(server, e, *state, transport);
    }
    catch (const std::exception& e)
    {
        return SmtpResult::Failure(wxString::Format("Sending through the SMTP server %s failed: %s", HostAndPort(server),
                                                    FromVmime(e.what())));
    }
    // The server took the mail with its answer to the data: how the goodbye goes (a stop, a server
    // that hangs up) changes nothing of that, and a mail counted as failed would go again.
    try
    {
        transport->disconnect();
    }
    catch (const std::exception&)
    {
    }
    return SmtpResult::Sent();
}
