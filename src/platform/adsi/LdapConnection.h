#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/adsi/AdsPath.h"
#include "platform/adsi/AdsTypes.h"
#include "platform/adsi/LdapMessages.h"
#include "platform/adsi/LdapWaits.h"
#include "platform/process/StopToken.h"

// The layer's inside: one TLS-protected, authenticated libldap connection and the entries read
// through it (a search is LdapSearch.h's). Not for the system's code, which uses AdsObject.

/// Seconds a connection attempt may take, and each request's wait for the server's next answer
/// (shortened for tests of the programs with the other network waits, see NetworkWaits.h).
constexpr int kLdapConnectTimeoutSeconds = 5;
constexpr int kLdapOperationTimeoutSeconds = 15;

/// An open connection: StartTLS (or LDAPS) with the server's certificate verified, then a simple
/// bind. Shared by the objects bound or enumerated through it; closed when the last one goes.
class LdapConnection : public LdapWaitWatch
{
public:
    /// Connects to the path's server and binds. An empty user name or password fails before
    /// anything is sent (an empty password would be an anonymous bind).
    /// stop, and the token pScoped points at when given (which its owner may change while the
    /// connection lives), are asked while the connection waits for the server (the handshake, the
    /// bind, every answer after it): a stop ends the wait with E_ABORT, so that a stop does not
    /// wait for a slow or silent server. Only the TCP connect itself is not cut short.
    static HRESULT Open(const AdsPath& path, const wxString& strUser, const wxString& strPassword,
                        std::shared_ptr<LdapConnection>& connection, StopToken stop = {},
                        std::shared_ptr<const StopToken> pScoped = {});

    ~LdapConnection() override;
    LdapConnection(const LdapConnection&) = delete;
    LdapConnection& operator=(const LdapConnection&) = delete;

    LDAP* Handle() const { return m_ld; }
    /// The server as the path wrote it.
    const wxString& Server() const { return m_strServer; }

    /// The HRESULT of a failed libldap call on this connection; sets the thread's extended error
    /// from the server's diagnostic text (or libldap's own).
    HRESULT Failure(int nLdapResult, const char* pszDiagnostic = nullptr) const;

    /// Sends one change and waits for its answer: send makes the request (an ldap_*_ext call that
    /// gives its message id). A connection that has already dropped takes none, and nothing goes
    /// out; once a request has gone out whole it is counted in ChangesSent, and a drop or a
    /// time-out after that leaves its outcome unknown. The step pszStep has the operation's limit and
    /// ends at the stop (LDAP_USER_CANCELLED). The result code of the answer, or why none came.
    int SendChange(const char* pszStep, const std::function<int(int& nMsgId)>& send);
    /// Changes that went out on this connection so far.
    int ChangesSent() const { return m_nChangesSent; }
    /// Whether the connection still holds its socket and the server has not closed its side:
    /// libldap would otherwise open a connection of its own for the next request, without TLS or bind.
    bool StillConnected() const;

    /// Reads one entry (base scope), with the attributes asked for (empty: all user attributes).
    HRESULT ReadEntry(const std::string& strDN, const std::vector<std::string>& attributes, LdapEntry& entry);

    /// The caller's stop, the waiting thread's DirectoryStopScope, or the program's stop.
    bool StopRequested() const override;
    /// ldap_result for one request within the reply limit, looking for the stop in short slices;
    /// bStopped tells a stop from a time-out (both give 0).
    int WaitForResult(int nMsgId, int nAll, LDAPMessage** msg, bool& bStopped) const;
    /// The answer of a request sent: its result code, LDAP_USER_CANCELLED at a stop. A request
    /// not answered is abandoned.
    int AwaitAnswer(int nMsgId);

    /// A new step of the conversation (one request and its whole answer) with its limit; a step
    /// that runs out fails its reads and writes, and the failure names it.
    void BeginStep(std::chrono::milliseconds limit, const char* pszStep);
    /// True once the step in hand has run out; its reason is kept for the step's failure.
    bool StepRanOut() const override;

private:
    LdapConnection(LDAP* ld, const wxString& strServer, StopToken stop, std::shared_ptr<const StopToken> pScoped);
    int StartTls();
    int SimpleBind(const std::string& strUser, std::string& strSecret);

    LDAP* m_ld;
    wxString m_strServer;
    StopToken m_stop;
    std::shared_ptr<const StopToken> m_pScoped;
    std::chrono::steady_clock::time_point m_stepEnd = std::chrono::steady_clock::time_point::max();
    std::chrono::milliseconds m_stepLimit{0};
    const char* m_pszStep = "";
    mutable wxString m_strStepCut; ///< why the step in hand was cut off; empty while it runs
    std::unique_ptr<ldap_conncb> m_callbacks; ///< must outlive m_ld, which points at it
    int m_nChangesSent = 0;
};
