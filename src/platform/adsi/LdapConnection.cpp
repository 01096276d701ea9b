#include "platform/adsi/LdapConnection.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ldap.h>
#include <poll.h>
#include <sys/time.h>

#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/DirectoryThread.h"
#include "platform/adsi/LdapSettings.h"
#include "platform/process/NetworkWaits.h"
#include "platform/text/SecretText.h"

namespace
{
// The last step cut off on this thread, until it is named or another step begins.
thread_local wxString t_strCutStep;

wxString SecondsText(std::chrono::milliseconds span)
{
    return wxString::Format("%g s", static_cast<double>(span.count()) / 1000.0);
}

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

wxString Diagnostic(LDAP* ld, const char* pszGiven)
{
    if (pszGiven && *pszGiven)
        return wxString::FromUTF8(pszGiven);
    char* pszDiag = nullptr;
    wxString strDiag;
    if (ld && ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &pszDiag) == LDAP_OPT_SUCCESS && pszDiag)
    {
        strDiag = wxString::FromUTF8(pszDiag);
        ldap_memfree(pszDiag);
    }
    return strDiag;
}

// The HRESULT of a failed libldap call, with its diagnostic recorded as the thread's extended error.
HRESULT RecordFailure(LDAP* ld, int nLdapResult, const char* pszDiagnostic)
{
    wxString strDiag = Diagnostic(ld, pszDiagnostic);
    // A failure of the client side (no connection, TLS refused, time-out) is told by libldap's
    // own words for the code, which say more than its diagnostic does.
    if (nLdapResult < 0)
        strDiag = wxString::FromUTF8(ldap_err2string(nLdapResult)) + (strDiag.empty() ? "" : ": " + strDiag);
    const HRESULT hr = HResultFromLdap(nLdapResult, strDiag);
    ADsSetLastError(HRESULT_FACILITY(hr) == 7 ? HRESULT_CODE(hr) : static_cast<DWORD>(hr), strDiag,
                    strDiag.empty() ? wxString() : wxString(kAdsProviderName));
    return hr;
}

// A new handle does not carry the file names of the system's TLS settings (ldap.conf,
// LDAPTLS_CACERT), only the shared context; a context of its own needs them given again.
int CopyTlsSetting(LDAP* ld, int nOption)
{
    char* pszValue = nullptr;
    if (ldap_get_option(nullptr, nOption, &pszValue) != LDAP_OPT_SUCCESS || !pszValue)
        return LDAP_OPT_SUCCESS;
    const int rc = ldap_set_option(ld, nOption, pszValue);
    ldap_memfree(pszValue);
    return rc;
}

// Every option that keeps a connection from hanging or going out in clear, set per handle.
int SetConnectionOptions(LDAP* ld, ldap_conncb* callbacks)
{
    const int nVersion = LDAP_VERSION3;
    const timeval tvConnect{kLdapConnectTimeoutSeconds, 0};
    const timeval tvOperation = LdapOperationTimeout();
    const int nRequireCert = LDAP_OPT_X_TLS_DEMAND;
    const int nNewContextIsServer = 0;
    int rc = ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &nVersion);
    if (rc == LDAP_OPT_SUCCESS)
        rc = ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    if (rc == LDAP_OPT_SUCCESS)
        rc = ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &tvConnect);
    if (rc == LDAP_OPT_SUCCESS)
        rc = ldap_set_option(ld, LDAP_OPT_TIMEOUT, &tvOperation);
    if (rc == LDAP_OPT_SUCCESS)
        rc = ldap_set_option(ld, LDAP_OPT_CONNECT_CB, callbacks);
    for (const int nOption : {LDAP_OPT_X_TLS_CACERTFILE, LDAP_OPT_X_TLS_CACERTDIR, LDAP_OPT_X_TLS_CRLFILE,
                              LDAP_OPT_X_TLS_CIPHER_SUITE})
        if (rc == LDAP_OPT_SUCCESS)
            rc = CopyTlsSetting(ld, nOption);
    int nProtocolMin = 0;
    if (rc == LDAP_OPT_SUCCESS && ldap_get_option(nullptr, LDAP_OPT_X_TLS_PROTOCOL_MIN, &nProtocolMin) ==
                                      LDAP_OPT_SUCCESS && nProtocolMin > 0)
        rc = ldap_set_option(ld, LDAP_OPT_X_TLS_PROTOCOL_MIN, &nProtocolMin);
    if (rc == LDAP_OPT_SUCCESS)
        rc = ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &nRequireCert);
    // A context of its own, so the settings above are the ones this connection's handshake uses.
    if (rc == LDAP_OPT_SUCCESS)
        rc = ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &nNewContextIsServer);
    return rc == LDAP_OPT_SUCCESS ? LDAP_SUCCESS : LDAP_LOCAL_ERROR;
}
}

LdapConnection::LdapConnection(LDAP* ld, const wxString& strServer, StopToken stop,
                               std::shared_ptr<const StopToken> pScoped)
    : m_ld(ld), m_strServer(strServer), m_stop(stop), m_pScoped(std::move(pScoped)), m_callbacks(TimedIoCallbacks(this))
{
}

bool LdapConnection::StopRequested() const
{
    return ProgramStopRequested() || DirectoryStopRequestedOnThisThread() || m_stop.StopRequested() ||
           (m_pScoped && m_pScoped->StopRequested());
}

void LdapConnection::BeginStep(std::chrono::milliseconds limit, const char* pszStep)
{
    m_stepLimit = limit;
    m_pszStep = pszStep;
    m_stepEnd = std::chrono::steady_clock::now() + limit;
    m_strStepCut.clear();
    t_strCutStep.clear();
}

bool LdapConnection::StepRanOut() const
{
    if (!m_strStepCut.empty())
        return true;
    if (std::chrono::steady_clock::now() < m_stepEnd)
        return false;
    // A server that keeps sending never lets the reply limit run out: only the step's does.
    m_strStepCut = wxString::Format("the server %s kept sending without ending its answer to the %s for %s",
                                    m_strServer, m_pszStep, SecondsText(m_stepLimit));
    t_strCutStep = m_strStepCut;
    return true;
}

wxString WithCutStep(const wxString& strError)
{
    if (t_strCutStep.empty())
        return strError;
    wxString strText = strError;
    strText.Trim(true);
    const bool bStop = strText.EndsWith(".");
    if (bStop)
        strText.RemoveLast();
    strText += " (" + t_strCutStep + ")" + (bStop ? "." : "");
    t_strCutStep.clear();
    return strText;
}

HRESULT LdapConnection::Open(const AdsPath& path, const wxString& strUser, const wxString& strPassword,
                             std::shared_ptr<LdapConnection>& connection, StopToken stop,
                             std::shared_ptr<const StopToken> pScoped)
{
    CheckDirectoryCallAllowed("opening a connection to the directory");
    connection.reset();
    ADsSetLastError(0, wxString(), wxString());
    // A text that does not convert is no user name or password either.
    const std::string strBindUser = Utf8(strUser);
    std::string strSecret = Utf8(strPassword);
    if (strBindUser.empty() || strSecret.empty())
    {
        WipeSecret(strSecret);
        return HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE);
    }
    if (!LdapSettingsReadApart())
    {
        WipeSecret(strSecret);
        return RecordFailure(nullptr, LDAP_LOCAL_ERROR, "the LDAP settings could not be read apart from the working folder");
    }

    const std::string strUri = std::string(path.UsesLdaps() ? "ldaps://" : "ldap://") + Utf8(path.m_strHost) + ":" +
                               std::to_string(path.m_nPort);
    LDAP* ld = nullptr;
    int rc = ldap_initialize(&ld, strUri.c_str());
    if (rc != LDAP_SUCCESS || !ld)
    {
        WipeSecret(strSecret);
        return RecordFailure(nullptr, rc != LDAP_SUCCESS ? rc : LDAP_LOCAL_ERROR, nullptr);
    }
    std::shared_ptr<LdapConnection> opened(new LdapConnection(ld, path.m_strServer, stop, std::move(pScoped)));

    // The connect, StartTLS, the handshake and the bind are one step; libldap connects lazily, on
    // the first request.
    opened->BeginStep(NetworkWaitLimits().m_ldapBind, "bind");
    rc = SetConnectionOptions(ld, opened->m_callbacks.get());
    if (rc == LDAP_SUCCESS && !path.UsesLdaps())
        rc = opened->StartTls();
    if (rc == LDAP_SUCCESS)
        rc = opened->SimpleBind(strBindUser, strSecret);
    WipeSecret(strSecret);
    if (opened->StopRequested())
        return E_ABORT;
    if (rc != LDAP_SUCCESS)
        return opened->Failure(rc);
    connection = std::move(opened);
    return S_OK;
}

int LdapConnection::WaitForResult(int nMsgId, int nAll, LDAPMessage** msg, bool& bStopped) const
{
    CheckDirectoryCallAllowed("waiting for the directory's answer");
    bStopped = false;
    const auto deadline = std::chrono::steady_clock::now() + LdapReplyLimit();
    for (;;)
    {
        if (StopRequested())
        {
            bStopped = true;
            return 0;
        }
        timeval tv{0, kStopSliceMilliseconds * 1000};
        const int nType = ldap_result(m_ld, nMsgId, nAll, &tv, msg);
        // A step that ran out while the reads waited ends the wait as a time-out does.
        if (nType != 0 || std::chrono::steady_clock::now() >= deadline || StepRanOut())
            return nType;
    }
}

int LdapConnection::AwaitAnswer(int nMsgId)
{
    LDAPMessage* msg = nullptr;
    bool bStopped = false;
    const int nType = WaitForResult(nMsgId, LDAP_MSG_ALL, &msg, bStopped);
    if (bStopped || nType == 0)
        ldap_abandon_ext(m_ld, nMsgId, nullptr, nullptr);
    if (bStopped)
    {
        if (msg)
            ldap_msgfree(msg);
        return LDAP_USER_CANCELLED;
    }
    return AnswerOf(m_ld, nType, msg);
}

int LdapConnection::StartTls()
{
    int nMsgId = -1;
    int rc = ldap_start_tls(m_ld, nullptr, nullptr, &nMsgId);
    if (rc != LDAP_SUCCESS)
        return rc;
    LDAPMessage* msg = nullptr;
    bool bStopped = false;
    const int nType = WaitForResult(nMsgId, LDAP_MSG_ALL, &msg, bStopped);
    rc = AnswerOf(m_ld, nType, msg);
    if (bStopped || rc != LDAP_SUCCESS)
        return bStopped ? LDAP_USER_CANCELLED : rc;
    return ldap_install_tls(m_ld);
}

int LdapConnection::SimpleBind(const std::string& strUser, std::string& strSecret)
{
    berval cred{static_cast<ber_len_t>(strSecret.size()), &strSecret[0]};
    int nMsgId = -1;
    const int rc = ldap_sasl_bind(m_ld, strUser.c_str(), LDAP_SASL_SIMPLE, &cred, nullptr, nullptr, &nMsgId);
    if (rc != LDAP_SUCCESS)
        return rc;
    LDAPMessage* msg = nullptr;
    bool bStopped = false;
    const int nType = WaitForResult(nMsgId, LDAP_MSG_ALL, &msg, bStopped);
    return bStopped ? LDAP_USER_CANCELLED : AnswerOf(m_ld, nType, msg);
}

LdapConnection::~LdapConnection()
{
    if (m_ld)
        ldap_unbind_ext_s(m_ld, nullptr, nullptr);
}

HRESULT LdapConnection::Failure(int nLdapResult, const char* pszDiagnostic) const
{
    // A step cut off is told by why, not by the lost connection libldap sees; a time-out, so that
    // it is not taken for a dropped connection and sent again.
    if (!m_strStepCut.empty())
        return RecordFailure(m_ld, LDAP_TIMEOUT, m_strStepCut.utf8_str());
    return RecordFailure(m_ld, nLdapResult, pszDiagnostic);
}

bool LdapConnection::StillConnected() const
{
    int fd = -1;
    if (ldap_get_option(m_ld, LDAP_OPT_DESC, &fd) != LDAP_OPT_SUCCESS || fd < 0)
        return false;
    // Between requests the server has nothing to say; a side it has shut (it restarted, or let
    // an idle connection go) shows as a hang-up, whatever it sent before closing.
    pollfd p{fd, static_cast<short>(POLLIN | POLLRDHUP), 0};
    int n;
    do
        n = poll(&p, 1, 0);
    while (n < 0 && errno == EINTR);
    return n <= 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
}

int LdapConnection::SendChange(const char* pszStep, const std::function<int(int& nMsgId)>& send)
{
    if (!StillConnected())
        return LDAP_SERVER_DOWN;
    BeginStep(NetworkWaitLimits().m_ldapOperation, pszStep);
    int nMsgId = -1;
    // libldap fails the call when the request could not go out whole; a server cannot act on part
    // of one.
    const int rc = send(nMsgId);
    if (rc != LDAP_SUCCESS)
        return rc;
    ++m_nChangesSent;
    return AwaitAnswer(nMsgId);
}

HRESULT LdapConnection::ReadEntry(const std::string& strDN, const std::vector<std::string>& attributes,
                                  LdapEntry& entry)
{
    std::vector<std::string> names = attributes;
    std::vector<char*> array = AttributeArray(names);
    timeval tv = LdapOperationTimeout();
    BeginStep(NetworkWaitLimits().m_ldapOperation, "read");
    int nMsgId = -1;
    int rc = ldap_search_ext(m_ld, strDN.c_str(), LDAP_SCOPE_BASE, "(objectClass=*)",
                             names.empty() ? nullptr : array.data(), 0, nullptr, nullptr, &tv, 0, &nMsgId);
    if (rc != LDAP_SUCCESS)
        return Failure(rc);
    LDAPMessage* result = nullptr;
    bool bStopped = false;
    const int nType = WaitForResult(nMsgId, LDAP_MSG_ALL, &result, bStopped);
    if (bStopped || nType == 0)
        ldap_abandon_ext(m_ld, nMsgId, nullptr, nullptr);
    if (bStopped)
        return E_ABORT;
    // The entry is read before the chain goes to AnswerOf, which frees it.
    LDAPMessage* msg = nType > 0 ? ldap_first_entry(m_ld, result) : nullptr;
    if (msg)
        CollectEntry(m_ld, msg, entry);
    rc = AnswerOf(m_ld, nType, result);
    if (rc != LDAP_SUCCESS)
        return Failure(rc);
    if (!msg)
        return Failure(LDAP_NO_SUCH_OBJECT);
    return S_OK;
}
