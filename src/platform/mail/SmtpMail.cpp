#include "platform/mail/SmtpMail.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vmime/contentTypeField.hpp>
#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/utility/encoder/qpEncoder.hpp>
#include <vmime/vmime.hpp>

#include "platform/process/NetworkWaits.h"
#include "platform/files/FileIo.h"

const char kSystemRootCaFile[] = "/etc/ssl/certs/ca-certificates.crt";

namespace
{
using X509Ptr = vmime::shared_ptr<vmime::security::cert::X509Certificate>;

// As vmime decides whether a name is fully qualified.
bool IsQualifiedName(const std::string& name)
{
    if (name.size() >= 9 && strncasecmp(name.c_str(), "localhost", 9) == 0)
        return false;
    const size_t dot = name.find('.');
    return dot != std::string::npos && dot > 0 && dot != name.size() - 1;
}

// The canonical name of the machine's short host name, looked up once per process beside the
// caller: a resolver that never answers keeps only its own thread.
struct HostNameLookup
{
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bDone = false;
    bool m_bWaited = false;
    std::string m_strCanonical;
};

constexpr std::chrono::seconds kHostNameLookupWait(2);

std::string LookedUpHostName(const std::string& strShort)
{
    static const std::shared_ptr<HostNameLookup> lookup = [&strShort] {
        auto state = std::make_shared<HostNameLookup>();
        std::thread([state, strShort] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_CANONNAME;
            addrinfo* info = nullptr;
            std::string canonical;
            if (::getaddrinfo(strShort.c_str(), nullptr, &hints, &info) == 0)
            {
                for (const addrinfo* at = info; at; at = at->ai_next)
                    if (at->ai_canonname && IsQualifiedName(at->ai_canonname))
                    {
                        canonical = at->ai_canonname;
                        break;
                    }
                ::freeaddrinfo(info);
            }
            const std::lock_guard<std::mutex> guard(state->m_mutex);
            state->m_strCanonical = canonical;
            state->m_bDone = true;
            state->m_done.notify_all();
        }).detach();
        return state;
    }();
    std::unique_lock<std::mutex> guard(lookup->m_mutex);
    // Only the first mail waits, and only a little; the later ones take what is known by then.
    if (!lookup->m_bWaited)
    {
        lookup->m_bWaited = true;
        lookup->m_done.wait_for(guard, kHostNameLookupWait, [&] { return lookup->m_bDone; });
    }
    return lookup->m_strCanonical.empty() ? strShort : lookup->m_strCanonical;
}

// vmime names this machine in EHLO and in a Message-ID after its host name, and looks a short host
// name up for its canonical form on every call, unbounded: on a network whose DNS does not answer
// every mail waited for it several times. Here the short name stands in until the one lookup has
// answered, as it does in vmime when the lookup fails.
class BoundedHostNameHandler : public vmime::platforms::posix::posixHandler
{
public:
    const vmime::string getHostName() const override
    {
        char name[256] = {};
        (void)::gethostname(name, sizeof(name) - 1);
        const std::string strShort = name[0] ? name : "localhost";
        return IsQualifiedName(strShort) ? strShort : LookedUpHostName(strShort);
    }
};

void InitVmime()
{
    static std::once_flag once;
    std::call_once(once, [] { vmime::platform::setHandler<BoundedHostNameHandler>(); });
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
// of every wait is the greeting's own until then), its last reply line, which vmime's logon
// failure leaves out, and the step in hand. vmime restarts its wait on every byte that comes, so
// each step (the greeting, each command with its answer, the data) has a limit of its own too,
// which a server that keeps sending without ending its answer cannot put off. Sent lines are not
// kept: they hold the logon.
struct ConnectionWatch
{
    std::atomic<bool> m_bGreeted{false};
    /// A wait ran out: what failed then failed for want of an answer.
    std::atomic<bool> m_bTimedOut{false};
    /// The step's own limit ran out.
    std::atomic<bool> m_bStepCut{false};
    std::chrono::seconds m_greetingTimeout{0};
    std::chrono::steady_clock::time_point m_silentUntil{};
    const std::atomic<bool>* m_pCancel = nullptr;
    std::mutex m_mutex;
    std::string m_strLastReply;
    std::chrono::steady_clock::time_point m_stepEnd = std::chrono::steady_clock::time_point::max();
    const char* m_pszStep = "its greeting";

    void BeginStep(const char* pszStep)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pszStep = pszStep;
        m_stepEnd = std::chrono::steady_clock::now() + NetworkWaitLimits().m_smtpStep;
    }
    bool InStep(const char* pszStep)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_pszStep == pszStep;
    }
    bool StepRanOut()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return std::chrono::steady_clock::now() >= m_stepEnd;
    }
    bool Cancelled() const { return ProgramStopRequested() || (m_pCancel && m_pCancel->load()); }
};

const char kLogonStep[] = "the logon";

// The step a sent line begins, named by its command; null for a line that is none, which is
// the logon's answer to a challenge after AUTH (and holds its secrets, so nothing of it is kept).
const char* StepOf(const std::string& strLine)
{
    static const char* const kCommands[] = {"EHLO", "HELO", "STARTTLS", "MAIL", "RCPT", "DATA", "QUIT", "RSET"};
    for (const char* pszCommand : kCommands)
    {
        const size_t n = std::strlen(pszCommand);
        if (strLine.size() >= n && strncasecmp(strLine.c_str(), pszCommand, n) == 0 &&
            (strLine.size() == n || strLine[n] == ' ' || strLine[n] == '\r'))
            return pszCommand;
    }
    if (strncasecmp(strLine.c_str(), "AUTH", 4) == 0)
        return kLogonStep;
    if (strLine == ".")
        return "the data";
    return nullptr;
}

class WatchTimeoutHandler : public vmime::net::timeoutHandler
{
public:
    explicit WatchTimeoutHandler(std::shared_ptr<ConnectionWatch> state) : m_state(std::move(state)) {}

    bool isTimeOut() override
    {
        if (m_state->Cancelled())
            return true;
        if (m_state->StepRanOut())
        {
            m_state->m_bStepCut = true;
            return true;
        }
        if (!m_state->m_bGreeted && m_state->m_silentUntil != std::chrono::steady_clock::time_point() &&
            std::chrono::steady_clock::now() >= m_state->m_silentUntil)
            return true;
        const bool bShort = !m_state->m_bGreeted && m_state->m_greetingTimeout.count() > 0;
        const auto limit = bShort ? std::chrono::duration_cast<std::chrono::milliseconds>(m_state->m_greetingTimeout)
                                  : NetworkWaitLimits().m_smtpReply;
        if (std::chrono::steady_clock::now() - m_start < limit)
            return false;
        m_state->m_bTimedOut = true;
        return true;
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
    void traceSend(const vmime::string& line) override
    {
        // What vmime traces besides commands (its own notes) begins no step, but in the logon.
        const char* pszStep = StepOf(line);
        if (pszStep || m_state->InStep(kLogonStep))
            m_state->BeginStep(pszStep ? pszStep : kLogonStep);
    }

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

// The charset a text file's bytes are in as far as they show it: a byte-order mark, else UTF-8
// when they are valid UTF-8 (plain ASCII included); empty when they show none.
std::string TextCharset(const std::string& bytes)
{
    if (bytes.compare(0, 2, "\xff\xfe") == 0 || bytes.compare(0, 2, "\xfe\xff") == 0)
        return "utf-16";
    if (wxConvUTF8.ToWChar(nullptr, 0, bytes.data(), bytes.size()) != wxCONV_FAILED)
        return "utf-8";
    return std::string();
}

// A file's bytes as an attachment, in base64 whatever they hold, so they arrive unchanged; a text
// file says its charset, or a reader decodes it as ASCII.
class FileBytesAttachment : public vmime::defaultAttachment
{
public:
    FileBytesAttachment(const std::string& bytes, const vmime::mediaType& type, std::string strCharset,
                        const vmime::word& name)
        : vmime::defaultAttachment(vmime::make_shared<vmime::stringContentHandler>(bytes),
                                   vmime::encoding(vmime::encodingTypes::BASE64), type, vmime::text(), name),
          m_strCharset(std::move(strCharset))
    {
    }

protected:
    void generatePart(vmime::shared_ptr<vmime::bodyPart> part) const override
    {
        vmime::defaultAttachment::generatePart(part);
        if (!m_strCharset.empty())
            vmime::dynamicCast<vmime::contentTypeField>(part->getHeader()->ContentType())
                ->setCharset(vmime::charset(m_strCharset));
    }

private:
    std::string m_strCharset;
};

vmime::shared_ptr<vmime::attachment> Attachment(const std::string& bytes, const wxString& strName)
{
    vmime::mediaType type = AttachmentType(strName);
    std::string strCharset;
    if (type.getType() == vmime::mediaTypes::TEXT)
    {
        strCharset = TextCharset(bytes);
        // Text in no charset it shows would be read as ASCII; as bytes it is at least kept whole.
        if (strCharset.empty())
            type = vmime::mediaType(vmime::mediaTypes::APPLICATION, vmime::mediaTypes::APPLICATION_OCTET_STREAM);
    }
    return vmime::make_shared<FileBytesAttachment>(bytes, type, strCharset,
                                                   vmime::word(Utf8(strName), vmime::charsets::UTF_8));
}

// The text in quoted-printable with a hard line break (CRLF) for each of its line ends (CRLF, LF
// or CR alone): no other CR or LF reaches the wire, and no line is longer than 76 bytes.
std::string QuotedPrintableText(const std::string& text)
{
    vmime::utility::encoder::qpEncoder encoder;
    encoder.getProperties()["maxlinelength"] = 76;
    std::string out;
    vmime::utility::outputStreamStringAdapter stream(out);
    for (size_t start = 0;;)
    {
        const size_t end = text.find_first_of("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        vmime::utility::inputStreamStringAdapter in(line);
        encoder.encode(in, stream);
        if (end == std::string::npos)
            break;
        stream.write("\r\n", 2);
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    stream.flush();
    return out;
}

// The domain of an address when it can stand after the "@" of a Message-ID; empty otherwise.
std::string MessageIdDomain(const std::string& strAddress)
{
    const size_t at = strAddress.rfind('@');
    if (at == std::string::npos)
        return std::string();
    const std::string domain = strAddress.substr(at + 1);
    const bool bWord = !domain.empty() && domain.front() != '.' && domain.back() != '.' &&
                       std::all_of(domain.begin(), domain.end(), [](unsigned char c) {
                           return std::isalnum(c) || c == '-' || c == '.';
                       });
    return bWord ? domain : std::string();
}

// Builds the message; on failure (an attachment that cannot be read) returns null with the reason.
vmime::shared_ptr<vmime::message> BuildMessage(const MailContent& content, wxString& strError)
{
    vmime::messageBuilder builder;
    const std::string strFrom = Utf8(content.m_strFrom);
    builder.setExpeditor(vmime::mailbox(vmime::emailAddress(strFrom)));
    for (const wxString& to : content.m_to)
        builder.getRecipients().appendAddress(vmime::make_shared<vmime::mailbox>(vmime::emailAddress(Utf8(to))));
    for (const wxString& cc : content.m_cc)
        builder.getCopyRecipients().appendAddress(
            vmime::make_shared<vmime::mailbox>(vmime::emailAddress(Utf8(cc))));
    builder.setSubject(*vmime::text::newFromString(Utf8(content.m_strSubject), vmime::charsets::UTF_8));

    // Already encoded, so vmime takes it as it is instead of choosing 7bit for ASCII text.
    const auto body = vmime::make_shared<vmime::stringContentHandler>(
        QuotedPrintableText(Utf8(content.m_strBody)), vmime::encoding(vmime::encodingTypes::QUOTED_PRINTABLE));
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
        builder.appendAttachment(Attachment(bytes, path.AfterLast('/')));
    }
    const vmime::shared_ptr<vmime::message> message = builder.construct();
    // vmime names the machine after the "@", which is no domain of the sender's.
    const std::string domain = MessageIdDomain(strFrom);
    if (!domain.empty())
        message->getHeader()->MessageId()->setValue(
            vmime::messageId(vmime::messageId::generateId().getLeft(), domain));
    return message;
}

// True when every CR and LF of the bytes is one of a CRLF pair.
bool OnlyCrlfLineEnds(const std::string& bytes)
{
    for (size_t at = bytes.find_first_of("\r\n"); at != std::string::npos; at = bytes.find_first_of("\r\n", at + 2))
        if (bytes.compare(at, 2, "\r\n") != 0)
            return false;
    return true;
}

wxString Where(const SmtpServer& server)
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
                                Where(server), pszCutStep,
                                static_cast<double>(NetworkWaitLimits().m_smtpStep.count()) / 1000.0);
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
    if (dynamic_cast<const connection_error*>(&e))
    {
        // vmime words a failed name lookup itself, after its call's name.
        const std::string strWhat = e.what();
        const size_t colon = strWhat.find(": ");
        if (strWhat.compare(0, 11, "getaddrinfo") == 0 && colon != std::string::npos)
            return wxString::Format("The name of the SMTP server %s cannot be looked up: %s", Where(server),
                                    FromVmime(strWhat.substr(colon + 2)));
        // vmime's own detail of a failed connect names the wrong cause (a refused port reads "timed
        // out"); whether a wait ran out is known here.
        if (bTimedOut)
            return wxString::Format("The SMTP server %s did not take the connection in time.", Where(server));
        return wxString::Format("Cannot connect to the SMTP server %s: the connection was refused or the server "
                                "cannot be reached.",
                                Where(server));
    }
    if (dynamic_cast<const operation_timed_out*>(&e))
        return wxString::Format(strLastReply.empty() ? "The SMTP server %s did not answer in time (or its name "
                                                       "could not be looked up in time)."
                                                     : "The SMTP server %s did not answer in time.",
                                Where(server));
    // vmime reads a connection the server closed as ENOTCONN, "not connected".
    if (dynamic_cast<const socket_exception*>(&e))
        return std::string(e.what()).compare(0, 8, "ENOTCONN") == 0
                   ? wxString::Format("The SMTP server %s closed the connection.", Where(server))
                   : wxString::Format("The connection to the SMTP server %s was lost: %s", Where(server),
                                      FromVmime(e.what()));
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

bool BuildMailMessage(const MailContent& content, MailMessage& message, wxString& strError)
{
    InitVmime();
    try
    {
        const vmime::shared_ptr<vmime::message> built = BuildMessage(content, strError);
        if (!built)
            return false;
        std::string bytes;
        vmime::utility::outputStreamStringAdapter stream(bytes);
        vmime::generationContext context(vmime::generationContext::getDefaultContext());
        built->generate(context, stream);
        stream.flush();
        if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
            bytes += "\r\n";
        message.m_strBytes.swap(bytes);
        message.m_strFrom = content.m_strFrom;
        message.m_recipients = content.m_to;
        message.m_recipients.insert(message.m_recipients.end(), content.m_cc.begin(), content.m_cc.end());
        return true;
    }
    catch (const vmime::exception& e)
    {
        strError = wxString::Format("The mail cannot be composed: %s", FromVmime(e.what()));
        return false;
    }
}

namespace
{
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
            Where(server));
    if (server.m_bPrivateContent && server.m_security == SmtpSecurity::None)
        return wxString::Format(
            "The connection to the SMTP server %s would not be encrypted; the mail holds passwords and is not sent "
            "in clear.",
            Where(server));
    if (!bHasRecipient)
        return "The mail has no recipient.";
    return wxString();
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
            recipients.appendMailbox(vmime::make_shared<vmime::mailbox>(vmime::emailAddress(Utf8(recipient))));
        // The CRLF of the last line is the one the end-of-data mark begins with.
        vmime::utility::inputStreamStringAdapter data(bytes, 0, bytes.size() - 2);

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
        state->BeginStep("its greeting");
        transport->setTimeoutHandlerFactory(vmime::make_shared<WatchTimeoutFactory>(state));
        transport->setTracerFactory(vmime::make_shared<WatchTracerFactory>(state));

        transport->setCertificateVerifier(vmime::make_shared<ChainRootsVerifier>(server.m_rootCaFiles));

        transport->connect();
        transport->send(vmime::mailbox(vmime::emailAddress(Utf8(message.m_strFrom))), recipients, data,
                        bytes.size() - 2);
        transport->disconnect();
        return SmtpResult::Sent();
    }
    catch (const vmime::exception& e)
    {
        std::string strLastReply;
        const char* pszCutStep = nullptr;
        {
            const std::lock_guard<std::mutex> lock(state->m_mutex);
            strLastReply = state->m_strLastReply;
            if (state->m_bStepCut)
                pszCutStep = state->m_pszStep;
        }
        const bool bCancelled = state->Cancelled();
        const bool bSilent = !state->m_bGreeted && server.m_silentUntil != std::chrono::steady_clock::time_point() &&
                             std::chrono::steady_clock::now() >= server.m_silentUntil;
        const wxString strError = bCancelled ? wxString("The mail was cancelled.")
                                  : bSilent  ? wxString::Format("The SMTP server %s did not answer in time.", Where(server))
                                             : DescribeFailure(server, e, strLastReply, state->m_bTimedOut, pszCutStep);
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
        result.m_bGivenUp = bCancelled || bSilent;
        result.m_bServerSpoke = state->m_bGreeted;
        return result;
    }
    catch (const std::exception& e)
    {
        return SmtpResult::Failure(wxString::Format("Sending through the SMTP server %s failed: %s", Where(server),
                                                    FromVmime(e.what())));
    }
}
