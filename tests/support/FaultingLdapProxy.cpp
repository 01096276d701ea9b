/*
 * Relays LDAP connections between a client and a real controller and falsifies the answer of one
 * chosen search on the way. An accept thread starts a relay thread per client; the relay does
 * StartTLS on both sides, then cuts the decrypted streams into whole BER messages and passes them
 * through a per-connection filter. The filter spots the search in the client's request, remembers
 * its message id and rewrites what the controller sends under that id. The relays share the
 * proxy's atomic counters, and take one mutex to record sockets and errors.
 */
#include "support/FaultingLdapProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <gnutls/gnutls.h>

#include "support/BerTree.h"
#include "support/LoopbackListener.h"
#include "support/PeerEnv.h"

namespace
{
// LDAP operations are tagged as application class, constructed, which is 0x60 plus the operation's
// number: 3 gives 0x63, 19 gives 0x73 and 23 gives 0x77. The controls are context tag 0,
// constructed, hence 0xa0.
constexpr unsigned char kSearchRequest = 0x63;
constexpr unsigned char kSearchEntry = 0x64;
constexpr unsigned char kSearchDone = 0x65;
constexpr unsigned char kSearchReference = 0x73;
constexpr unsigned char kExtendedRequest = 0x77;
constexpr unsigned char kControls = 0xa0;
constexpr const char* kStartTlsOid = "1.3.6.1.4.1.1466.20037";
constexpr const char* kPagedResultsOid = "1.2.840.113556.1.4.319";

// "/x/ca.crt" gives "/x" and a bare "ca.crt" gives ".". "/ca.crt" gives an empty string, which
// still works because callers add "/" before the file name.
std::string CaFolder()
{
    const std::string ca = PeerValue("TQB_CA_CERT");
    const size_t slash = ca.rfind('/');
    return slash == std::string::npos ? std::string(".") : ca.substr(0, slash);
}

// The sizes are compared first because strcasecmp stops at a NUL byte: without that, a binary
// value with an embedded NUL could match a shorter text.
bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// An LDAPMessage: its id, its operation and its controls, if any.
BerNode Message(const BerNode& id, BerNode op)
{
    BerNode message;
    message.tag = 0x30;
    message.children = {id, std::move(op)};
    return message;
}

// An LDAPResult of that operation: the code, no matched DN, the diagnostic.
BerNode Result(unsigned char tag, int nCode, const std::string& diagnostic)
{
    BerNode op;
    op.tag = tag;
    op.children = {BerPrimitive(0x0a, BerIntegerValue(nCode)), BerPrimitive(0x04, ""),
                   BerPrimitive(0x04, diagnostic)};
    return op;
}

// A whole LDAP message read off a plain socket; empty when the peer closed first.
std::string ReadPlainMessage(int fd)
{
    // TCP may split a message anywhere, so bytes are gathered until the BER length says that one
    // is whole. A receive error gives the same empty string as a close.
    std::string pending;
    while (WholeBerLength(pending) == 0)
    {
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return std::string();
        pending.append(buf, static_cast<size_t>(n));
    }
    return pending;
}

// A partial send counts as failure and is not resumed. MSG_NOSIGNAL turns a write to a closed peer
// into an error, where SIGPIPE would end the test process.
bool SendPlain(int fd, const std::string& bytes)
{
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Takes a numeric IPv4 address only, since inet_pton resolves no names. The caller owns the socket
// returned; on failure it is closed here and -1 comes back.
int ConnectTo(const std::string& address, int nPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(nPort));
    if (fd >= 0 && ::inet_pton(AF_INET, address.c_str(), &to.sin_addr) == 1 &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}
}

struct FaultingLdapProxy::Credentials
{
    gnutls_certificate_credentials_t server = nullptr; ///< the controller's certificate, to the client
    gnutls_certificate_credentials_t client = nullptr; ///< the test CA, to check the controller's
    std::string error;

    // Stops at the first step that fails and leaves its reason in error, which the proxy's
    // constructor checks before it listens. The trust file call returns the number of certificates
    // loaded, so 0 is a failure too.
    Credentials(const std::string& certName)
    {
        const std::string folder = CaFolder();
        if (gnutls_certificate_allocate_credentials(&server) != GNUTLS_E_SUCCESS ||
            gnutls_certificate_allocate_credentials(&client) != GNUTLS_E_SUCCESS)
            error = "no credentials";
        else if (gnutls_certificate_set_x509_key_file(server, (folder + "/" + certName + ".crt").c_str(),
                                                      (folder + "/" + certName + ".key").c_str(),
                                                      GNUTLS_X509_FMT_PEM) != GNUTLS_E_SUCCESS)
            error = "the certificate " + certName + " in " + folder + " cannot be read";
        else if (gnutls_certificate_set_x509_trust_file(client, (folder + "/ca.crt").c_str(), GNUTLS_X509_FMT_PEM) <= 0)
            error = "the test CA in " + folder + " cannot be read";
    }
    // Either pointer may still be null when the constructor stopped early, so each is freed only
    // if it was allocated.
    ~Credentials()
    {
        if (server)
            gnutls_certificate_free_credentials(server);
        if (client)
            gnutls_certificate_free_credentials(client);
    }
};

/// One side of a relayed connection once StartTLS is done: whole LDAP messages in and out.
class TlsSide
{
public:
    // Borrows the socket and owns only the TLS session, so the socket stays open when this object
    // goes. m_bMade records whether there is a session to release.
    TlsSide(int fd, unsigned flags) : m_fd(fd) { m_bMade = gnutls_init(&m_session, flags | GNUTLS_NO_SIGNAL) == GNUTLS_E_SUCCESS; }
    ~TlsSide()
    {
        if (m_bMade)
            gnutls_deinit(m_session);
    }
    TlsSide(const TlsSide&) = delete;
    TlsSide& operator=(const TlsSide&) = delete;

    // A checkedHost makes the handshake itself verify the peer's certificate against the trusted
    // CA and that name. The side facing the client passes an empty one, as there the proxy is the
    // TLS server. Non-fatal results, such as an interruption, are retried until the handshake ends
    // either way.
    bool Handshake(gnutls_certificate_credentials_t credentials, const std::string& checkedHost)
    {
        if (!m_bMade || gnutls_set_default_priority(m_session) != GNUTLS_E_SUCCESS ||
            gnutls_credentials_set(m_session, GNUTLS_CRD_CERTIFICATE, credentials) != GNUTLS_E_SUCCESS)
            return false;
        if (!checkedHost.empty())
            gnutls_session_set_verify_cert(m_session, checkedHost.c_str(), 0);
        gnutls_transport_set_int(m_session, m_fd);
        int rc;
        do
            rc = gnutls_handshake(m_session);
        while (rc < 0 && gnutls_error_is_fatal(rc) == 0);
        return rc == GNUTLS_E_SUCCESS;
    }
    /// True when a message may be waiting: decrypted bytes held, or the socket readable.
    bool HasPending() const { return gnutls_record_check_pending(m_session) > 0; }
    int Fd() const { return m_fd; }
    /// Reads what the socket has; false when the peer closed or the connection failed.
    bool Read()
    {
        char buf[16384];
        ssize_t n;
        do
            n = gnutls_record_recv(m_session, buf, sizeof buf);
        while (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED);
        if (n <= 0)
            return false;
        // A message may span several TLS records, and one record may hold several messages, so the
        // bytes are kept here until TakeMessage finds a whole one.
        m_pending.append(buf, static_cast<size_t>(n));
        return true;
    }
    /// The next whole message read, or false.
    bool TakeMessage(std::string& message)
    {
        // A length of 0 means the message is still incomplete, and the bytes stay for the next
        // Read. Otherwise just that message is cut off, and what follows it is left for the next
        // call.
        const size_t n = WholeBerLength(m_pending);
        if (n == 0)
            return false;
        message = m_pending.substr(0, n);
        m_pending.erase(0, n);
        return true;
    }
    bool Send(const std::string& bytes)
    {
        // gnutls may accept only part of the data, up to one record at a time, so the rest is sent
        // from where the last call stopped.
        for (size_t nSent = 0; nSent < bytes.size();)
        {
            const ssize_t n = gnutls_record_send(m_session, bytes.data() + nSent, bytes.size() - nSent);
            if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED)
                continue;
            if (n <= 0)
                return false;
            nSent += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
    gnutls_session_t m_session = nullptr;
    bool m_bMade = false;
    std::string m_pending;
};

/// The cut as one relayed connection plays it.
class FaultingLdapProxy::Connection
{
public:
    // The filter lives on the relay thread's stack, and the proxy's destructor joins that thread,
    // so the reference stays valid throughout.
    Connection(FaultingLdapProxy& proxy) : m_proxy(proxy) {}

    /// The client's message as it goes on to the controller.
    std::string FromClient(const std::string& bytes)
    {
        // Messages other than searches, and those that cannot be parsed, go on byte for byte.
        // Searches are serialized anew, since their controls may have changed.
        BerNode message;
        if (!ParseBer(bytes, message) || message.children.size() < 2 || message.children[1].tag != kSearchRequest)
            return bytes;
        // The counter moves only when AsksFor holds, and it belongs to the proxy, so matches on
        // different connections add up. With nRequest 2, the first matching request brings it to 1
        // and passes; the second brings it to 2 and is the one faulted.
        if (AsksFor(message.children[1], m_proxy.m_cut.asksFor) &&
            ++m_proxy.m_nMatching == m_proxy.m_cut.nRequest)
        {
            // The controller repeats the request's message id in its answers, so these raw bytes
            // are enough to recognize them. The entry count and the end flag start afresh for this
            // answer.
            m_cutId = message.children[0].value;
            m_nPassed = 0;
            m_bEnded = false;
            // This fault acts on the request, so it is counted here, and only if there was a
            // paging control to remove.
            if (m_proxy.m_cut.fault == LdapFault::PagingIgnored && RemovePaging(message))
                ++m_proxy.m_nCuts;
        }
        // The size is checked again because RemovePaging may just have dropped the whole controls
        // element.
        if (m_proxy.m_settings.nPageSize > 0 && message.children.size() > 2 && message.children[2].tag == kControls)
            SetPageSize(message.children[2], m_proxy.m_settings.nPageSize);
        return SerializeBer(message);
    }

    /// The controller's message as it goes on to the client (empty: none goes).
    std::string FromController(const std::string& bytes)
    {
        BerNode message;
        if (!ParseBer(bytes, message) || message.children.size() < 2)
            return bytes;
        const unsigned char op = message.children[1].tag;
        if (!m_cutId.empty() && message.children[0].value == m_cutId)
        {
            switch (m_proxy.m_cut.fault)
            {
            case LdapFault::ResultCode:
            case LdapFault::UnreadablePaging:
                return CutAnswer(message, op);
            case LdapFault::PagingIgnored:
                // The answer itself is not spoiled; the id is only forgotten at its end. Leaving
                // the switch lets its entries still reach the value replacement below.
                if (op == kSearchDone)
                    m_cutId.clear();
                break;
            default:
                return SpoiledAnswer(message, op);
            }
        }
        if (op == kSearchEntry && !m_proxy.m_settings.valuesReplaced.empty())
        {
            ReplaceValues(message.children[1]);
            return SerializeBer(message);
        }
        return bytes;
    }

private:
    static bool AsksFor(const BerNode& search, const std::string& attribute)
    {
        // A search request has eight fields and the last, index 7, is the list of attributes asked
        // for. An empty asksFor matches nothing, so such a proxy faults no search.
        if (search.children.size() < 8 || attribute.empty())
            return false;
        for (const BerNode& asked : search.children[7].children)
            if (SameText(asked.value, attribute))
                return true;
        return false;
    }

    static bool IsPaging(const BerNode& control)
    {
        return !control.children.empty() && control.children[0].value == kPagedResultsOid;
    }

    // Takes the paging control off a request or a search's end; false when it had none.
    static bool RemovePaging(BerNode& message)
    {
        if (message.children.size() < 3 || message.children[2].tag != kControls)
            return false;
        std::vector<BerNode>& controls = message.children[2].children;
        const size_t nBefore = controls.size();
        controls.erase(std::remove_if(controls.begin(), controls.end(), IsPaging), controls.end());
        // Worked out before the controls element is erased, because that erase destroys the vector
        // the reference names. An emptied list is removed with its element, so that no controls
        // field without a control is sent.
        const bool bRemoved = controls.size() != nBefore;
        if (controls.empty())
            message.children.erase(message.children.begin() + 2);
        return bRemoved;
    }

    static void SetPageSize(BerNode& controls, int nPageSize)
    {
        for (BerNode& control : controls.children)
        {
            if (control.children.empty() || control.children[0].value != kPagedResultsOid)
                continue;
            // The value is the control's last child, since an optional criticality flag may stand
            // between it and the OID. It is an octet string holding BER of its own: the page size,
            // then the cookie. Only the size is replaced and the cookie goes back unchanged, so
            // the controller can continue from the right page.
            BerNode& value = control.children.back();
            BerNode paging;
            if (value.tag != 0x04 || !ParseBer(value.value, paging) || paging.children.empty())
                continue;
            paging.children[0].value = BerIntegerValue(nPageSize);
            value.value = SerializeBer(paging);
        }
    }

    // The cut search's answer: its entries up to the count, then the limit's result in place of
    // the rest; nothing after that.
    std::string CutAnswer(const BerNode& message, unsigned char op)
    {
        const bool bAnswer = op == kSearchEntry || op == kSearchReference || op == kSearchDone;
        // Once the false end has gone out, the controller's remaining messages for this search are
        // swallowed. Its real end is swallowed as well, and forgetting the id there ends the cut.
        if (m_bEnded || !bAnswer)
        {
            if (op == kSearchDone)
                m_cutId.clear();
            return std::string();
        }
        // With nEntries 2, two entries pass and m_nPassed goes from 0 to 2; the third entry falls
        // through and is replaced by the end. With 0, the first entry already is. References pass
        // without being counted.
        if (op == kSearchEntry && m_nPassed < m_proxy.m_cut.nEntries)
        {
            ++m_nPassed;
            return SerializeBer(message);
        }
        if (op == kSearchReference)
            return SerializeBer(message);
        // Reached by the first entry over the count, or by the controller's own end if it had
        // fewer entries. In the second case nothing more will follow under this id, so it is
        // forgotten at once.
        m_bEnded = true;
        if (op == kSearchDone)
            m_cutId.clear();
        ++m_proxy.m_nCuts;
        if (m_proxy.m_cut.fault != LdapFault::UnreadablePaging)
            return SerializeBer(
                Message(message.children[0], Result(kSearchDone, m_proxy.m_cut.nResultCode, kProxyCutDiagnostic)));
        // A paged-results answer whose value is no BER element at all.
        BerNode done = Message(message.children[0], Result(kSearchDone, 0, ""));
        BerNode control;
        control.tag = 0x30;
        // In BER, 0x30 opens a sequence and 0x85 announces five length bytes, but none follow, so
        // a reader runs out of input. The control around it is well formed, so only its value
        // fails to parse.
        control.children = {BerPrimitive(0x04, kPagedResultsOid), BerPrimitive(0x04, std::string("\x30\x85", 2))};
        BerNode controls;
        controls.tag = kControls;
        controls.children = {control};
        done.children.push_back(controls);
        return SerializeBer(done);
    }

    // The faulted search's answer, spoiled entry by entry or at its end; counted once.
    std::string SpoiledAnswer(BerNode& message, unsigned char op)
    {
        const LdapCut& cut = m_proxy.m_cut;
        if (op == kSearchDone)
        {
            // The search is over whatever the fault, so later messages are no longer compared with
            // its id. Only WithoutPaging changes the end itself, and it counts only if a paging
            // control was there.
            m_cutId.clear();
            if (cut.fault == LdapFault::WithoutPaging && RemovePaging(message))
                ++m_proxy.m_nCuts;
            return SerializeBer(message);
        }
        if (op != kSearchEntry || message.children[1].children.size() < 2)
            return SerializeBer(message);
        // The proxy's general replacements are made here too, because FromController returns this
        // answer before it reaches its own call.
        ReplaceValues(message.children[1]);
        // With nEntries 1, the first entry compares 0 < 1 and passes; the second compares 1 < 1
        // and is spoiled, like those after it. WithoutPaging is tested first, so all its entries
        // pass.
        if (cut.fault == LdapFault::WithoutPaging || m_nPassed++ < cut.nEntries)
            return SerializeBer(message);
        // m_bEnded here means that spoiling has begun: it keeps an answer with many spoiled
        // entries at one cut, while the entries themselves go on.
        if (!m_bEnded)
            ++m_proxy.m_nCuts;
        m_bEnded = true;
        std::vector<BerNode>& attributes = message.children[1].children[1].children;
        // Builds a predicate for remove_if: an attribute's first child is its name, and its second
        // the set of values.
        const auto named = [](const char* name) {
            return [name](const BerNode& attribute) {
                return !attribute.children.empty() && SameText(attribute.children[0].value, name);
            };
        };
        switch (cut.fault)
        {
        case LdapFault::WithoutGuid:
            attributes.erase(std::remove_if(attributes.begin(), attributes.end(), named("objectGUID")),
                             attributes.end());
            break;
        case LdapFault::LastLogonValue:
        {
            // Any existing attribute goes first, so the entry ends up with exactly one lastLogon
            // holding one value, even if the controller sent none.
            attributes.erase(std::remove_if(attributes.begin(), attributes.end(), named("lastLogon")),
                             attributes.end());
            BerNode values;
            values.tag = 0x31;
            values.children = {BerPrimitive(0x04, cut.value)};
            BerNode attribute;
            attribute.tag = 0x30;
            attribute.children = {BerPrimitive(0x04, "lastLogon"), values};
            attributes.push_back(attribute);
            break;
        }
        case LdapFault::EachEntryTwice:
            // Two complete messages with the same id, sent as one string. The client's BER reader
            // separates them by their lengths.
            return SerializeBer(message) + SerializeBer(message);
        default:
            break;
        }
        return SerializeBer(message);
    }

    void ReplaceValues(BerNode& entry) const
    {
        if (entry.children.size() < 2)
            return;
        // An entry's children are its DN and its attributes; only attribute values are replaced,
        // not the DN.
        for (BerNode& attribute : entry.children[1].children)
        {
            if (attribute.children.size() < 2)
                continue;
            for (BerNode& value : attribute.children[1].children)
                for (const auto& replaced : m_proxy.m_settings.valuesReplaced)
                    if (SameText(value.value, replaced.first))
                        value.value = replaced.second;
        }
    }

    FaultingLdapProxy& m_proxy;
    std::string m_cutId; ///< the message id's contents of the search being cut
    int m_nPassed = 0;
    bool m_bEnded = false;
};

FaultingLdapProxy::FaultingLdapProxy(const std::string& address, const std::string& certName, LdapCut cut,
                                     LdapProxySettings settings)
    : m_strAddress(address), m_cut(std::move(cut)), m_settings(std::move(settings)),
      m_credentials(new Credentials(certName))
{
    // A failure leaves m_nPort at 0, which is how callers learn that the proxy was not made. The
    // accept thread starts last, once the port and the credentials its relays use are ready.
    if (!m_credentials->error.empty())
    {
        Fail(m_credentials->error);
        return;
    }
    m_nPort = ListenOnLoopback(m_fd, address.c_str(), 16);
    if (m_nPort == 0)
        return;
    m_acceptor = std::thread([this] { Accept(); });
}

FaultingLdapProxy::~FaultingLdapProxy()
{
    // The order matters. The flag and the shutdown end the accept loop, and joining it ensures
    // that no relay is added afterwards. Shutting the relayed sockets wakes threads blocked on
    // them. The lock is released before the relays are joined, because they may need it to record
    // a socket or an error. Descriptors are closed last, so that no running thread can use a
    // number the system has given out again.
    m_bEnding = true;
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const int fd : m_fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& relay : m_relays)
        relay.join();
    for (const int fd : m_fds)
        ::close(fd);
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string FaultingLdapProxy::LastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strLastError;
}

void FaultingLdapProxy::Fail(const std::string& why)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strLastError = why;
}

void FaultingLdapProxy::Accept()
{
    for (;;)
    {
        const int client = ::accept(m_fd, nullptr, nullptr);
        if (client < 0)
            return;
        // Held from the check of m_bEnding until the socket and its thread are both recorded, so
        // the destructor's shutdown pass sees either both or neither.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bEnding)
        {
            ::close(client);
            return;
        }
        m_fds.push_back(client);
        m_relays.emplace_back([this, client] { Relay(client); });
    }
}

void FaultingLdapProxy::Relay(int client)
{
    // The client's StartTLS, answered here; the proxy's own to the controller.
    BerNode request;
    // The returns below close no socket: client and server stay in m_fds, and the proxy's
    // destructor closes them.
    if (!ParseBer(ReadPlainMessage(client), request) || request.children.size() < 2 ||
        request.children[1].tag != kExtendedRequest)
        return Fail("the client did not begin with StartTLS");
    BerNode startTls;
    startTls.tag = kExtendedRequest;
    startTls.children = {BerPrimitive(0x80, kStartTlsOid)};
    const int server = ConnectTo(m_strAddress, 389);
    if (server < 0)
        return Fail("the controller at " + m_strAddress + " cannot be reached");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fds.push_back(server);
    }
    BerNode answer;
    // The proxy's own request has message id 1, and result code 0 is success. The client is
    // answered only after this, so a controller that refuses StartTLS leaves the client without a
    // positive answer.
    if (!SendPlain(server, SerializeBer(Message(BerPrimitive(0x02, BerIntegerValue(1)), startTls))) ||
        !ParseBer(ReadPlainMessage(server), answer) || answer.children.size() < 2 ||
        answer.children[1].children.empty() || BerIntegerOf(answer.children[1].children[0].value) != 0)
        return Fail("the controller refused StartTLS");
    // The answer repeats the client's own message id, by which the client matches it to its
    // request.
    if (!SendPlain(client, SerializeBer(Message(request.children[0], Result(0x78, 0, "")))))
        return;
    TlsSide toClient(client, GNUTLS_SERVER);
    TlsSide toServer(server, GNUTLS_CLIENT);
    if (!toClient.Handshake(m_credentials->server, ""))
        return Fail("the client's TLS handshake failed");
    if (!toServer.Handshake(m_credentials->client, m_strAddress))
        return Fail("the controller's TLS handshake failed");

    Connection cut(*this);
    TlsSide* sides[2] = {&toClient, &toServer};
    while (!m_bEnding)
    {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        // gnutls may already hold decrypted bytes that poll cannot see, so waiting is skipped
        // then; revents stays 0 and only the side holding bytes is read. Otherwise the wait lasts
        // at most 50 ms, so that m_bEnding is noticed on idle connections.
        const bool bHeld = toClient.HasPending() || toServer.HasPending();
        if (!bHeld && ::poll(fds, 2, 50) <= 0)
            continue;
        for (int i = 0; i < 2; ++i)
        {
            // A hang-up or an error also leads to Read, which reports it as the end of the relay.
            if (!sides[i]->HasPending() && !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (!sides[i]->Read())
                return;
            std::string message;
            // All whole messages are passed on before the next wait, since bytes already moved
            // into m_pending would not wake poll. Side 0 is the client and side 1 the controller,
            // so 1 - i is the receiver.
            while (sides[i]->TakeMessage(message))
            {
                const std::string passed = i == 0 ? cut.FromClient(message) : cut.FromController(message);
                if (!passed.empty() && !sides[1 - i]->Send(passed))
                    return;
            }
        }
    }
}

// dc2 is declared before dc1 in the struct and so is built first; dc1's settings need the port
// that dc2.Server() reports. Swapping the two members would read dc2 before it exists.
ProxiedControllers::ProxiedControllers(const LdapCut& dc1Cut, const LdapCut& dc2Cut, int nPageSize)
    : dc2(PeerValue("TQB_DC2_ADDR"), "dc2", dc2Cut, {nPageSize, {}}),
      dc1(PeerValue("TQB_DC1_ADDR"), "dc1", dc1Cut, {nPageSize, {{PeerValue("TQB_DC2"), dc2.Server()}}})
{
}
