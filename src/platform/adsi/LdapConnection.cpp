#include "platform/adsi/LdapConnection.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ldap.h>
#include <poll.h>
#include <sys/socket.h>
#include <strings.h>
#include <sys/time.h>

#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/LdapSettings.h"
#include "platform/process/NetworkWaits.h"
#include "platform/text/SecretText.h"

namespace
{
// The last step cut off on this thread, until it is named or another step begins.
thread_local wxString t_strCutStep;

std::chrono::milliseconds ReplyLimit()
{
    return NetworkWaitLimits().m_ldapReply;
}

timeval OperationTimeout()
{
    const auto ms = ReplyLimit().count();
    return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
}

wxString Seconds(std::chrono::milliseconds span)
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

HRESULT Fail(LDAP* ld, int nLdapResult, const char* pszDiagnostic)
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

// libldap bounds the connect and every wait for an answer, but not the TLS handshake of LDAPS:
// against a server that takes the connection and then says nothing, it retries its read for
// ever; and a wait for an answer that comes a byte at a time restarts on every byte. A layer
// under the TLS layer waits at most the reply limit for the socket before each read or write,
// and no read or write goes on once the step has run out: either fails it outright, which ends
// the handshake (or the answer). The wait goes in short slices, so that a stop ends it too.
constexpr int kStopSliceMilliseconds = static_cast<int>(kStopLookInterval.count());

bool SocketReady(Sockbuf_IO_Desc* sbiod, short nEvents)
{
    int fd = -1;
    if (ber_sockbuf_ctrl(sbiod->sbiod_sb, LBER_SB_OPT_GET_FD, &fd) != 1 || fd < 0)
        return true; // nothing to wait on: let the layer below answer
    const auto* connection = static_cast<const LdapConnection*>(sbiod->sbiod_pvt);
    const auto deadline = std::chrono::steady_clock::now() + ReplyLimit();
    pollfd p{fd, nEvents, 0};
    int n;
    for (;;)
    {
        if (connection ? connection->StopRequested() : ProgramStopRequested())
        {
            errno = ECANCELED;
            return false;
        }
        if (connection && connection->StepRanOut())
        {
            errno = ETIMEDOUT;
            return false;
        }
        n = poll(&p, 1, kStopSliceMilliseconds);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 0 || std::chrono::steady_clock::now() >= deadline)
            break;
    }
    if (n == 0)
        errno = ETIMEDOUT;
    return n != 0;
}

ber_slen_t TimedRead(Sockbuf_IO_Desc* sbiod, void* buf, ber_len_t len)
{
    return SocketReady(sbiod, POLLIN) ? LBER_SBIOD_READ_NEXT(sbiod, buf, len) : -1;
}

// Written here rather than by the layer below, so that a write to a connection the server has
// closed fails with EPIPE instead of raising SIGPIPE, which would end the whole program.
ber_slen_t TimedWrite(Sockbuf_IO_Desc* sbiod, void* buf, ber_len_t len)
{
    if (!SocketReady(sbiod, POLLOUT))
        return -1;
    int fd = -1;
    if (ber_sockbuf_ctrl(sbiod->sbiod_sb, LBER_SB_OPT_GET_FD, &fd) != 1 || fd < 0)
        return LBER_SBIOD_WRITE_NEXT(sbiod, buf, len);
    return send(fd, buf, len, MSG_NOSIGNAL);
}

int PassControl(Sockbuf_IO_Desc* sbiod, int nOption, void* arg)
{
    return LBER_SBIOD_CTRL_NEXT(sbiod, nOption, arg);
}

// The layer keeps the connection it serves, for its stop check.
int SetUpTimedIo(Sockbuf_IO_Desc* sbiod, void* arg)
{
    sbiod->sbiod_pvt = arg;
    return 0;
}

Sockbuf_IO g_timedIo = {SetUpTimedIo, nullptr, PassControl, TimedRead, TimedWrite, nullptr};

int OnConnected(LDAP*, Sockbuf* sb, LDAPURLDesc*, sockaddr*, ldap_conncb* ctx)
{
    // Just above the socket, below the TLS layer (whose level is LBER_SBIOD_LEVEL_TRANSPORT).
    return ber_sockbuf_add_io(sb, &g_timedIo, LBER_SBIOD_LEVEL_PROVIDER + 1, ctx->lc_arg);
}

void OnClosing(LDAP*, Sockbuf*, ldap_conncb*) {}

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
    const timeval tvOperation = OperationTimeout();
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

void CollectEntry(LDAP* ld, LDAPMessage* msg, LdapEntry& entry)
{
    // The entry's strings are kept and assigned over: a search hands every row the same entry,
    // so a row's values reuse the last row's buffers instead of being allocated again.
    entry.m_strDN.clear();
    size_t nAttributes = 0;
    BerElement* ber = nullptr;
    berval bv{};
    if (ldap_get_dn_ber(ld, msg, &ber, &bv) != LDAP_SUCCESS)
    {
        entry.m_attributes.clear();
        if (ber)
            ber_free(ber, 0);
        return;
    }
    entry.m_strDN.assign(bv.bv_val, bv.bv_len);
    BerVarray values = nullptr;
    for (int rc = ldap_get_attribute_ber(ld, msg, ber, &bv, &values); rc == LDAP_SUCCESS;
         rc = ldap_get_attribute_ber(ld, msg, ber, &bv, &values))
    {
        if (!bv.bv_val)
            break;
        if (nAttributes == entry.m_attributes.size())
            entry.m_attributes.emplace_back();
        LdapAttribute& attribute = entry.m_attributes[nAttributes++];
        attribute.m_strName.assign(bv.bv_val, bv.bv_len);
        size_t nValues = 0;
        if (values)
        {
            for (BerVarray v = values; v->bv_val; ++v)
            {
                if (nValues == attribute.m_values.size())
                    attribute.m_values.emplace_back();
                attribute.m_values[nValues++].assign(v->bv_val, v->bv_len);
            }
            ber_memfree(values);
            values = nullptr;
        }
        attribute.m_values.resize(nValues);
    }
    entry.m_attributes.resize(nAttributes);
    ber_free(ber, 0);
}

std::vector<char*> AttributeArray(std::vector<std::string>& attributes)
{
    std::vector<char*> array;
    for (std::string& a : attributes)
        array.push_back(&a[0]);
    array.push_back(nullptr);
    return array;
}
}

const LdapAttribute* LdapEntry::Find(const std::string& strName) const
{
    for (const LdapAttribute& a : m_attributes)
        if (strcasecmp(a.m_strName.c_str(), strName.c_str()) == 0)
            return &a;
    return nullptr;
}

LdapConnection::LdapConnection(LDAP* ld, const wxString& strServer, std::function<bool()> stopRequested)
    : m_ld(ld), m_strServer(strServer), m_stopRequested(std::move(stopRequested)),
      m_callbacks(new ldap_conncb{OnConnected, OnClosing, this})
{
}

bool LdapConnection::StopRequested() const
{
    return ProgramStopRequested() || (m_stopRequested && m_stopRequested());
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
                                    m_strServer, m_pszStep, Seconds(m_stepLimit));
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
                             std::shared_ptr<LdapConnection>& connection, std::function<bool()> stopRequested)
{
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
        return Fail(nullptr, LDAP_LOCAL_ERROR, "the LDAP settings could not be read apart from the working folder");
    }

    const std::string strUri = std::string(path.UsesLdaps() ? "ldaps://" : "ldap://") + Utf8(path.m_strHost) + ":" +
                               std::to_string(path.m_nPort);
    LDAP* ld = nullptr;
    int rc = ldap_initialize(&ld, strUri.c_str());
    if (rc != LDAP_SUCCESS || !ld)
    {
        WipeSecret(strSecret);
        return Fail(nullptr, rc != LDAP_SUCCESS ? rc : LDAP_LOCAL_ERROR, nullptr);
    }
    std::shared_ptr<LdapConnection> opened(new LdapConnection(ld, path.m_strServer, std::move(stopRequested)));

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
    bStopped = false;
    const auto deadline = std::chrono::steady_clock::now() + ReplyLimit();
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

namespace
{
// Why ldap_result gave no message: its time-out (0), or the handle's result code.
int NoAnswerResult(LDAP* ld, int nType, LDAPMessage* msg)
{
    if (msg)
        ldap_msgfree(msg);
    int rc = LDAP_TIMEOUT;
    if (nType < 0)
        ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &rc);
    return rc == LDAP_SUCCESS ? LDAP_OTHER : rc;
}

// The result code of a request's answer: what the server said, or why no answer came. The
// server's diagnostic stays on the handle for Fail.
int AnswerOf(LDAP* ld, int nType, LDAPMessage* msg)
{
    if (nType <= 0)
        return NoAnswerResult(ld, nType, msg);
    int nResult = LDAP_SUCCESS;
    const int rc = ldap_parse_result(ld, msg, &nResult, nullptr, nullptr, nullptr, nullptr, 1);
    return rc != LDAP_SUCCESS ? rc : nResult;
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
        return Fail(m_ld, LDAP_TIMEOUT, m_strStepCut.utf8_str());
    return Fail(m_ld, nLdapResult, pszDiagnostic);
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
    timeval tv = OperationTimeout();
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

LdapSearch::LdapSearch(std::shared_ptr<LdapConnection> connection, std::string strBase, int nScope,
                       std::string strFilter, std::vector<std::string> attributes, int nPageSize, bool bTombstone)
    : m_connection(std::move(connection)), m_strBase(std::move(strBase)), m_nScope(nScope),
      m_strFilter(std::move(strFilter)), m_attributes(std::move(attributes)), m_nPageSize(nPageSize),
      m_bTombstone(bTombstone)
{
}

LdapSearch::~LdapSearch()
{
    if (m_nMsgId >= 0)
        ldap_abandon_ext(m_connection->Handle(), m_nMsgId, nullptr, nullptr);
}

HRESULT LdapSearch::Start()
{
    ADsSetLastError(0, wxString(), wxString());
    return SendRequest();
}

HRESULT LdapSearch::SendRequest()
{
    LDAP* ld = m_connection->Handle();
    LDAPControl* pageControl = nullptr;
    LDAPControl showDeleted{};
    std::vector<LDAPControl*> controls;
    if (m_nPageSize > 0)
    {
        berval cookie{static_cast<ber_len_t>(m_cookie.size()), m_cookie.empty() ? nullptr : &m_cookie[0]};
        const int rc = ldap_create_page_control(ld, m_nPageSize, &cookie, 0, &pageControl);
        if (rc != LDAP_SUCCESS)
        {
            m_bDone = true;
            return m_connection->Failure(rc);
        }
        controls.push_back(pageControl);
    }
    if (m_bTombstone)
    {
        // Not critical: a server without deleted objects to show still answers the search.
        showDeleted.ldctl_oid = const_cast<char*>(LDAP_CONTROL_X_SHOW_DELETED);
        showDeleted.ldctl_iscritical = 0;
        controls.push_back(&showDeleted);
    }
    controls.push_back(nullptr);

    std::vector<std::string> names = m_attributes;
    std::vector<char*> array = AttributeArray(names);
    timeval tv = OperationTimeout();
    m_connection->BeginStep(NetworkWaitLimits().m_ldapOperation, "search");
    const int rc = ldap_search_ext(ld, m_strBase.c_str(), m_nScope, m_strFilter.c_str(),
                                   names.empty() ? nullptr : array.data(), 0, controls.data(), nullptr, &tv, 0,
                                   &m_nMsgId);
    if (pageControl)
        ldap_control_free(pageControl);
    if (rc != LDAP_SUCCESS)
    {
        m_nMsgId = -1;
        m_bDone = true;
        return m_connection->Failure(rc);
    }
    return S_OK;
}

HRESULT LdapSearch::Next(LdapEntry& entry)
{
    LDAP* ld = m_connection->Handle();
    while (!m_bDone)
    {
        LDAPMessage* msg = nullptr;
        const int nType = m_connection->WaitForResult(m_nMsgId, LDAP_MSG_ONE, &msg, m_bStopped);
        if (m_bStopped)
        {
            ldap_abandon_ext(ld, m_nMsgId, nullptr, nullptr);
            m_nMsgId = -1;
            m_bDone = true;
            return E_ABORT;
        }
        if (nType <= 0)
        {
            const int rc = NoAnswerResult(ld, nType, msg);
            if (nType == 0)
                ldap_abandon_ext(ld, m_nMsgId, nullptr, nullptr);
            m_nMsgId = -1;
            m_bDone = true;
            return m_connection->Failure(rc);
        }
        if (nType == LDAP_RES_SEARCH_ENTRY)
        {
            CollectEntry(ld, msg, entry);
            ldap_msgfree(msg);
            return S_OK;
        }
        if (nType != LDAP_RES_SEARCH_RESULT)
        {
            ldap_msgfree(msg); // a search reference: referrals are not chased
            continue;
        }

        m_nMsgId = -1;
        ++m_nPages;
        int nResult = LDAP_SUCCESS;
        char* pszDiag = nullptr;
        LDAPControl** serverControls = nullptr;
        const int rc = ldap_parse_result(ld, msg, &nResult, nullptr, &pszDiag, nullptr, &serverControls, 1);
        if (rc != LDAP_SUCCESS)
            nResult = rc;
        std::string cookie;
        if (nResult == LDAP_SUCCESS && m_nPageSize > 0 && serverControls)
        {
            LDAPControl* page = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, serverControls, nullptr);
            ber_int_t nEstimate = 0;
            berval bvCookie{};
            if (page && ldap_parse_pageresponse_control(ld, page, &nEstimate, &bvCookie) == LDAP_SUCCESS)
            {
                if (bvCookie.bv_val)
                    cookie.assign(bvCookie.bv_val, bvCookie.bv_len);
                ber_memfree(bvCookie.bv_val);
            }
        }
        if (serverControls)
            ldap_controls_free(serverControls);

        HRESULT hr = S_ADS_NOMORE_ROWS;
        if (nResult == LDAP_SIZELIMIT_EXCEEDED || nResult == LDAP_ADMINLIMIT_EXCEEDED)
            m_connection->Failure(nResult, pszDiag); // the rows so far stand; the reason is kept
        else if (nResult != LDAP_SUCCESS)
            hr = m_connection->Failure(nResult, pszDiag);
        if (pszDiag)
            ldap_memfree(pszDiag);
        if (hr != S_ADS_NOMORE_ROWS || cookie.empty())
        {
            m_bDone = true;
            return hr;
        }
        m_cookie = std::move(cookie);
        const HRESULT hrSend = SendRequest();
        if (FAILED(hrSend))
            return hrSend;
    }
    return m_bStopped ? E_ABORT : S_ADS_NOMORE_ROWS;
}

std::string EscapeFilterValue(const std::string& strValue)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : strValue)
    {
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c == 0)
        {
            out += '\\';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out;
}
