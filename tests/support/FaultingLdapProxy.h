#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A controller that enforces its query limits, or answers in part, played by a proxy in front of a
// real one: it takes the client's StartTLS itself with that controller's test certificate (so the
// client's check of the certificate holds), talks StartTLS to the controller, and passes every
// message on but the answer of the search it was told to fault: that one it ends with a result
// code of its choosing after as many entries as it was told, as a server ends a search that passed
// one of its limits, or it spoils as the fault says.

/// How the proxy spoils the answer of the search it faults.
enum class LdapFault
{
    ResultCode,       ///< ends after the entries with the result code
    UnreadablePaging, ///< ends after the entries with success and a paging answer that cannot be read
    WithoutPaging,    ///< its end goes on without the paging answer (the server's end otherwise)
    PagingIgnored,    ///< the request goes on without its paging control: the server answers whole
    WithoutGuid,      ///< each entry after the first nEntries goes without its objectGUID
    LastLogonValue,   ///< each entry after the first nEntries has its lastLogon put as value
    EachEntryTwice,   ///< each entry after the first nEntries goes twice
};

/// Which search the proxy faults, where, and how.
struct LdapCut
{
    /// The search is one whose request asks for this attribute (letter case ignored).
    std::string asksFor;
    /// Which of those requests, counted over the proxy's life: 1 the first, 2 the one after it (a
    /// paged search's second page).
    int nRequest = 1;
    /// Entries of that request's answer passed on before the end.
    int nEntries = 0;
    /// The result the search ends with.
    int nResultCode = 4;
    /// What becomes of that answer.
    LdapFault fault = LdapFault::ResultCode;
    /// LastLogonValue: the value put.
    std::string value = std::string();
};

/// What the proxy does besides the cut.
struct LdapProxySettings
{
    /// A paged search's page size put for the client's (0: the client's own), so that a test can
    /// reach later pages of a small directory.
    int nPageSize = 0;
    /// Attribute values of every entry put for others (the whole value, letter case ignored): how
    /// a test points the client at a controller's proxy.
    std::vector<std::pair<std::string, std::string>> valuesReplaced;
};

/// The diagnostic text of the result a cut search ends with.
constexpr const char* kProxyCutDiagnostic = "cut by the test's proxy";

class FaultingLdapProxy
{
public:
    /// In front of the controller at the address (its port 389), on a free port of the same
    /// address, with the certificate and key named certName in the peers' CA folder (that of
    /// TQB_CA_CERT), which the client's and the proxy's checks trust.
    FaultingLdapProxy(const std::string& address, const std::string& certName, LdapCut cut,
                      LdapProxySettings settings = {});
    ~FaultingLdapProxy();
    FaultingLdapProxy(const FaultingLdapProxy&) = delete;
    FaultingLdapProxy& operator=(const FaultingLdapProxy&) = delete;

    /// 0 when the proxy could not be made.
    int Port() const { return m_nPort; }
    /// "address:port", as a connection file or a controller's host name gives a server.
    std::string Server() const { return m_strAddress + ":" + std::to_string(m_nPort); }
    /// Searches cut or faulted so far.
    int Cuts() const { return m_nCuts; }
    /// Requests that asked for the cut's attribute so far.
    int MatchingRequests() const { return m_nMatching; }
    /// Why a connection could not be relayed, the latest; empty when none failed.
    std::string LastError() const;

    struct Credentials;
    class Connection;

private:
    void Accept();
    void Relay(int client);
    void Fail(const std::string& why);

    std::string m_strAddress;
    LdapCut m_cut;
    LdapProxySettings m_settings;
    std::unique_ptr<Credentials> m_credentials;
    int m_fd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bEnding{false};
    std::atomic<int> m_nCuts{0};
    std::atomic<int> m_nMatching{0};
    mutable std::mutex m_mutex; // guards what follows
    std::string m_strLastError;
    std::vector<int> m_fds; ///< the relayed connections' sockets, shut when the proxy goes
    std::vector<std::thread> m_relays;
    std::thread m_acceptor;
};

/// The test domain's two controllers behind proxies: DC1's, which a connection names (Dc1Server),
/// and DC2's, which DC1's puts in the controller list in place of DC2's host name, so that the
/// last-logon pass asks DC2 through it. Either may cut a search.
struct ProxiedControllers
{
    ProxiedControllers(const LdapCut& dc1Cut, const LdapCut& dc2Cut, int nPageSize);

    bool Made() const { return dc1.Port() != 0 && dc2.Port() != 0; }
    int Cuts() const { return dc1.Cuts() + dc2.Cuts(); }
    std::string Errors() const { return dc1.LastError() + dc2.LastError(); }

    FaultingLdapProxy dc2;
    FaultingLdapProxy dc1;
};
