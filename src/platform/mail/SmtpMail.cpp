#include "platform/mail/SmtpMail.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/vmime.hpp>

#include "platform/files/FileIo.h"

const char kSystemRootCaFile[] = "/etc/ssl/certs/ca-certificates.crt";

namespace
{
using X509Ptr = vmime::shared_ptr<vmime::security::cert::X509Certificate>;

void InitVmime()
{
    static std::once_flag once;
    std::call_once(once, [] { vmime::platform::setHandler<vmime::platforms::posix::posixHandler>(); });
}

// wxString's own conversion gives up on a whole text for one lone surrogate (which a damaged
// settings file can hold); here such a character becomes U+FFFD and the rest stays.
std::string Utf8(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        unsigned long c = (*it).GetValue();
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

wxString FromVmime(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

// What the tracer sees of one connection: whether the server has said anything yet (the time-out
// of every wait is the greeting's own until then) and its last reply line, which vmime's logon
// failure leaves out. Sent lines are not kept: they hold the logon.
constexpr std::chrono::seconds kAnswerTimeout(30);

struct ConnectionWatch
{
    std::atomic<bool> m_bGreeted{false};
    std::chrono::seconds m_greetingTimeout{0};
    std::chrono::steady_clock::time_point m_silentUntil{};
    const std::atomic<bool>* m_pCancel = nullptr;
    std::mutex m_mutex;
    std::string m_strLastReply;
};

class WatchTimeoutHandler : public vmime::net::timeoutHandler
{
public:
    explicit WatchTimeoutHandler(std::shared_ptr<ConnectionWatch> state) : m_state(std::move(state)) {}

    bool isTimeOut() override
    {
        if (m_state->m_pCancel && m_state->m_pCancel->load())
            return true;
        if (!m_state->m_bGreeted && m_state->m_silentUntil != std::chrono::steady_clock::time_point() &&
            std::chrono::steady_clock::now() >= m_state->m_silentUntil)
            return true;
        const bool bShort = !m_state->m_bGreeted && m_state->m_greetingTimeout.count() > 0;
        const auto limit = bShort ? m_state->m_greetingTimeout : kAnswerTimeout;
        return std::chrono::steady_clock::now() - m_start >= limit;
    }
    void resetTimeOut() override { m_start = std::chrono::steady_clock::now(); }
    bool handleTimeOut() override { return false; }

private:
    std::shared_ptr<ConnectionWatch> m_state;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

class WatchTimeoutFactory : public vmime::net::timeoutHandlerFactory
{
public:
    explicit WatchTimeoutFactory(std::shared_ptr<ConnectionWatch> state) : m_state(std::move(state)) {}
    vmime::shared_ptr<vmime::net::timeoutHandler> create() override
    {
        return vmime::make_shared<WatchTimeoutHandler>(m_state);
    }

private:
    std::shared_ptr<ConnectionWatch> m_state;
};

class WatchTracer : public vmime::net::tracer
{
public:
    explicit WatchTracer(std::shared_ptr<ConnectionWatch> state) : m_state(std::move(state)) {}
    void traceReceiveBytes(const size_t count, const vmime::string&) override
    {
        if (count > 0)
            m_state->m_bGreeted = true;
    }
    void traceReceive(const vmime::string& line) override
    {
        m_state->m_bGreeted = true;
        const std::lock_guard<std::mutex> lock(m_state->m_mutex);
        m_state->m_strLastReply = line;
    }
    void traceSend(const vmime::string&) override {}

private:
    std::shared_ptr<ConnectionWatch> m_state;
};

class WatchTracerFactory : public vmime::net::tracerFactory
{
public:
    explicit WatchTracerFactory(std::shared_ptr<ConnectionWatch> state) : m_state(std::move(state)) {}
    vmime::shared_ptr<vmime::net::tracer> create(vmime::shared_ptr<vmime::net::service>, const int) override
    {
        return vmime::make_shared<WatchTracer>(m_state);
    }

private:
    std::shared_ptr<ConnectionWatch> m_state;
};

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

// Every certificate of the PEM files (a bundle holds many). A file that cannot be read adds no
// root, so a server it should have vouched for fails the verification.
std::vector<X509Ptr> LoadRoots(const std::vector<wxString>& files)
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
            if (X509Ptr cert = vmime::security::cert::X509Certificate::import(
                    reinterpret_cast<const vmime::byte_t*>(pem.data() + at), length))
                roots.push_back(cert);
            at = stop;
        }
    }
    return roots;
}

vmime::mediaType AttachmentType(const wxString& strName)
{
    const wxString ext = strName.AfterLast('.').Lower();
    if (strName.Find('.') == wxNOT_FOUND)
        return vmime::mediaType(vmime::mediaTypes::APPLICATION, vmime::mediaTypes::APPLICATION_OCTET_STREAM);
    if (ext == "pdf")
        return vmime::mediaType("application/pdf");
    if (ext == "html" || ext == "htm")
        return vmime::mediaType("text/html");
    if (ext == "csv")
        return vmime::mediaType("text/csv");
    if (ext == "txt")
        return vmime::mediaType("text/plain");
    return vmime::mediaType(vmime::mediaTypes::APPLICATION, vmime::mediaTypes::APPLICATION_OCTET_STREAM);
}

// Builds the message; on failure (an attachment that cannot be read) returns null with the reason.
vmime::shared_ptr<vmime::message> BuildMessage(const MailContent& content, wxString& strError)
{
    vmime::messageBuilder builder;
    builder.setExpeditor(vmime::mailbox(vmime::emailAddress(Utf8(content.m_strFrom))));
    for (const wxString& to : content.m_to)
        builder.getRecipients().appendAddress(vmime::make_shared<vmime::mailbox>(vmime::emailAddress(Utf8(to))));
    for (const wxString& cc : content.m_cc)
        builder.getCopyRecipients().appendAddress(
            vmime::make_shared<vmime::mailbox>(vmime::emailAddress(Utf8(cc))));
    builder.setSubject(*vmime::text::newFromString(Utf8(content.m_strSubject), vmime::charsets::UTF_8));

    const auto body = vmime::make_shared<vmime::stringContentHandler>(Utf8(content.m_strBody));
    if (content.m_bHtmlBody)
    {
        builder.constructTextPart(vmime::mediaType(vmime::mediaTypes::TEXT, vmime::mediaTypes::TEXT_HTML));
        auto part = vmime::dynamicCast<vmime::htmlTextPart>(builder.getTextPart());
        part->setCharset(vmime::charsets::UTF_8);
        part->setText(body);
    }
    else
    {
        builder.getTextPart()->setCharset(vmime::charsets::UTF_8);
        builder.getTextPart()->setText(body);
    }

    for (const wxString& path : content.m_attachmentPaths)
    {
        std::string bytes;
        const FileResult read = ReadFileBytes(path, bytes, kMailAttachmentLimit);
        if (!read)
        {
            strError = wxString::Format("Cannot attach the file: %s", read.m_strError);
            return nullptr;
        }
        const wxString name = path.AfterLast('/');
        builder.appendAttachment(vmime::make_shared<vmime::fileAttachment>(
            vmime::make_shared<vmime::stringContentHandler>(bytes), vmime::word(Utf8(name), vmime::charsets::UTF_8),
            AttachmentType(name)));
    }
    return builder.construct();
}

wxString Where(const SmtpServer& server)
{
    return wxString::Format("%s:%d", server.m_strHost, server.m_nPort);
}

// The reason of a failed send in words: the server's reply where there is one.
wxString DescribeFailure(const SmtpServer& server, const vmime::exception& e, const std::string& strLastReply)
{
    using namespace vmime::exceptions;
    if (dynamic_cast<const vmime::security::cert::certificateException*>(&e))
        return wxString::Format("The certificate of the SMTP server %s is not trusted: %s", Where(server),
                                FromVmime(e.what()));
    if (const auto* cmd = dynamic_cast<const command_error*>(&e))
        return wxString::Format("The SMTP server %s refused %s: %s", Where(server), FromVmime(cmd->command()),
                                FromVmime(cmd->response()));
    if (const auto* auth = dynamic_cast<const authentication_error*>(&e))
    {
        // vmime's text for a refused SASL logon names no reason; the server's last reply does.
        const bool bServerRefused = !strLastReply.empty() && (strLastReply[0] == '4' || strLastReply[0] == '5');
        return wxString::Format("The SMTP server %s refused the logon: %s", Where(server),
                                FromVmime(bServerRefused ? strLastReply : auth->response()));
    }
    if (const auto* greeting = dynamic_cast<const connection_greeting_error*>(&e))
        return wxString::Format("The SMTP server %s did not greet: %s", Where(server),
                                FromVmime(greeting->response()));
    // vmime's own detail of a failed connect names the wrong cause (a refused port reads "timed out").
    if (dynamic_cast<const connection_error*>(&e))
        return wxString::Format("Cannot connect to the SMTP server %s.", Where(server));
    if (dynamic_cast<const operation_timed_out*>(&e))
        return wxString::Format("The SMTP server %s did not answer in time.", Where(server));
    if (dynamic_cast<const tls_exception*>(&e))
        return wxString::Format("The TLS connection to the SMTP server %s failed: %s", Where(server),
                                FromVmime(e.what()));
    wxString text = FromVmime(e.what());
    for (const vmime::exception* other = e.other(); other; other = other->other())
        text += " " + FromVmime(other->what());
    return wxString::Format("Sending through the SMTP server %s failed: %s", Where(server), text);
}
}

std::vector<wxString> SplitAddressList(const wxString& strList)
{
    std::vector<wxString> addresses;
    wxString piece;
    for (wxString::const_iterator it = strList.begin();; ++it)
    {
        const bool bEnd = it == strList.end();
        if (bEnd || *it == ';' || *it == ',')
        {
            piece.Trim(true).Trim(false);
            if (!piece.empty())
                addresses.push_back(piece);
            piece.clear();
            if (bEnd)
                break;
        }
        else
            piece += *it;
    }
    return addresses;
}

bool FormatMailMessage(const MailContent& content, std::string& bytes, wxString& strError)
{
    InitVmime();
    try
    {
        const vmime::shared_ptr<vmime::message> message = BuildMessage(content, strError);
        if (!message)
            return false;
        std::string out;
        vmime::utility::outputStreamStringAdapter stream(out);
        vmime::generationContext context(vmime::generationContext::getDefaultContext());
        message->generate(context, stream);
        stream.flush();
        bytes.swap(out);
        return true;
    }
    catch (const vmime::exception& e)
    {
        strError = wxString::Format("The mail cannot be composed: %s", FromVmime(e.what()));
        return false;
    }
}

SmtpResult SendSmtpMail(const SmtpServer& server, const MailContent& content)
{
    if (server.m_strHost.empty())
        return SmtpResult::Failure("No SMTP server is set.");
    if (server.m_nPort < 1 || server.m_nPort > 65535)
        return SmtpResult::Failure(wxString::Format("The SMTP port %d is not a port number.", server.m_nPort));
    if (server.m_bAuthenticate && server.m_security == SmtpSecurity::None)
        return SmtpResult::Failure(wxString::Format(
            "The connection to the SMTP server %s would not be encrypted; the password is not sent in clear.",
            Where(server)));
    if (server.m_bPrivateContent && server.m_security == SmtpSecurity::None)
        return SmtpResult::Failure(wxString::Format(
            "The connection to the SMTP server %s would not be encrypted; the mail holds passwords and is not sent "
            "in clear.",
            Where(server)));
    if (content.m_to.empty() && content.m_cc.empty())
        return SmtpResult::Failure("The mail has no recipient.");

    InitVmime();
    vmime::shared_ptr<vmime::net::transport> transport;
    const auto state = std::make_shared<ConnectionWatch>();
    try
    {
        wxString strError;
        const vmime::shared_ptr<vmime::message> message = BuildMessage(content, strError);
        if (!message)
            return SmtpResult::Failure(strError);

        const bool bStartTls = server.m_security == SmtpSecurity::StartTls;
        vmime::utility::url url(server.m_security == SmtpSecurity::ImplicitTls ? "smtps" : "smtp",
                                Utf8(server.m_strHost), server.m_nPort);
        auto session = vmime::net::session::create();
        transport = session->getTransport(
            url, vmime::make_shared<AccountAuthenticator>(server.m_bAuthenticate ? Utf8(server.m_strUser) : "",
                                                          server.m_bAuthenticate ? Utf8(server.m_strPassword) : ""));
        transport->setProperty("connection.tls", bStartTls);
        transport->setProperty("connection.tls.required", bStartTls);
        transport->setProperty("options.need-authentication", server.m_bAuthenticate);
        transport->setProperty("options.sasl", true);
        transport->setProperty("options.sasl.fallback", false);

        state->m_greetingTimeout = std::chrono::seconds(std::max(server.m_nGreetingTimeout, 0));
        state->m_silentUntil = server.m_silentUntil;
        state->m_pCancel = server.m_pCancel;
        transport->setTimeoutHandlerFactory(vmime::make_shared<WatchTimeoutFactory>(state));
        transport->setTracerFactory(vmime::make_shared<WatchTracerFactory>(state));

        auto verifier = vmime::make_shared<vmime::security::cert::defaultCertificateVerifier>();
        verifier->setX509RootCAs(LoadRoots(server.m_rootCaFiles));
        transport->setCertificateVerifier(verifier);

        transport->connect();
        transport->send(message);
        transport->disconnect();
        return SmtpResult::Sent();
    }
    catch (const vmime::exception& e)
    {
        std::string strLastReply;
        {
            const std::lock_guard<std::mutex> lock(state->m_mutex);
            strLastReply = state->m_strLastReply;
        }
        const bool bCancelled = server.m_pCancel && server.m_pCancel->load();
        const bool bSilent = !state->m_bGreeted && server.m_silentUntil != std::chrono::steady_clock::time_point() &&
                             std::chrono::steady_clock::now() >= server.m_silentUntil;
        const wxString strError = bCancelled ? wxString("The mail was cancelled.")
                                  : bSilent  ? wxString::Format("The SMTP server %s did not answer in time.", Where(server))
                                             : DescribeFailure(server, e, strLastReply);
        try
        {
            // A server that never answered would keep QUIT waiting too.
            if (transport && transport->isConnected() && !bCancelled && !bSilent)
                transport->disconnect();
        }
        catch (...)
        {
        }
        SmtpResult result = SmtpResult::Failure(strError);
        result.m_bGivenUp = bCancelled || bSilent;
        return result;
    }
    catch (const std::exception& e)
    {
        return SmtpResult::Failure(wxString::Format("Sending through the SMTP server %s failed: %s", Where(server),
                                                    FromVmime(e.what())));
    }
}
