#include "platform/adsi/AdsSession.h"

#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsPath.h"
#include "platform/adsi/LdapConnection.h"
#include "platform/text/SecretText.h"

namespace
{
constexpr DWORD kTimeoutCode = 1460;
}

bool IsServerDown(HRESULT hr)
{
    return hr == HRESULT_FROM_WIN32(ERROR_DS_SERVER_DOWN);
}

AdsSession::AdsSession(const wxString& strServer, const wxString& strUser, const wxString& strPassword,
                       StopToken stop)
    : m_strServer(strServer), m_strUser(strUser), m_strPassword(strPassword), m_stop(stop)
{
}

AdsSession::~AdsSession()
{
    WipeSecret(m_strPassword);
}

HRESULT AdsSession::Open()
{
    if (m_connection)
        return S_OK;
    if (FAILED(m_hrKept))
        return m_hrKept;
    AdsPath path;
    HRESULT hr = ParseAdsPath("LDAP://" + m_strServer + "/RootDSE", path);
    if (FAILED(hr))
        return hr;
    ++m_nOpened;
    // Always the scope's, even when no scope asks one yet: a scope made later must reach this
    // connection too.
    hr = LdapConnection::Open(path, m_strUser, m_strPassword, m_connection, m_stop, m_pScoped);
    if (FAILED(hr) && !IsServerDown(hr) && hr != E_ABORT && hr != HRESULT_FROM_WIN32(kTimeoutCode))
        m_hrKept = hr;
    return hr;
}

HRESULT AdsSession::Bind(const wxString& strDN, std::unique_ptr<AdsObject>& object)
{
    object.reset();
    const HRESULT hr = Open();
    if (FAILED(hr))
        return hr;
    object.reset(new AdsObject(m_connection, strDN, false));
    return S_OK;
}

HRESULT AdsSession::BindRootDSE(std::unique_ptr<AdsObject>& object)
{
    object.reset();
    const HRESULT hr = Open();
    if (FAILED(hr))
        return hr;
    object.reset(new AdsObject(m_connection, wxString(), true));
    return S_OK;
}

HRESULT AdsSession::Run(const std::function<HRESULT()>& work)
{
    const bool bWasOpen = static_cast<bool>(m_connection);
    HRESULT hr = Open();
    if (FAILED(hr))
        return hr;
    const std::shared_ptr<LdapConnection> used = m_connection;
    const int nSentBefore = used->ChangesSent();
    hr = work();
    if (!IsServerDown(hr))
        return hr;
    // Dropped: the next use opens a new connection rather than ask this one again.
    if (m_connection == used)
        m_connection.reset();
    // A change that went out before the drop may have been made, and sent again it would be made
    // twice (a password set twice): what became of it is for the caller to read.
    if (!bWasOpen || used->ChangesSent() != nSentBefore)
        return hr;
    // A connection that served before and dropped before anything of the work changed (the server
    // restarted, a network blip, a kept connection the server let go): a new one, once.
    hr = Open();
    return SUCCEEDED(hr) ? work() : hr;
}

HRESULT AdsSession::Change(const wxString& strDN, const std::function<HRESULT(AdsObject&)>& change)
{
    return Run([&] {
        std::unique_ptr<AdsObject> object;
        const HRESULT hr = Bind(strDN, object);
        return SUCCEEDED(hr) ? change(*object) : hr;
    });
}

AdsSession::StopScope::StopScope(AdsSession& session, StopToken stop)
    : m_session(session), m_previous(*session.m_pScoped)
{
    *m_session.m_pScoped = stop;
}

AdsSession::StopScope::~StopScope()
{
    *m_session.m_pScoped = m_previous;
}

AdsSessions::AdsSessions(const wxString& strUser, const wxString& strPassword)
    : m_strUser(strUser), m_strPassword(strPassword)
{
}

AdsSessions::~AdsSessions()
{
    WipeSecret(m_strPassword);
}

AdsSession& AdsSessions::For(const wxString& strServer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::unique_ptr<AdsSession>& session : m_sessions)
        if (session->Server().CmpNoCase(strServer) == 0)
            return *session;
    // Texts of the session's own: a text's conversion buffers are not for sharing between threads.
    m_sessions.push_back(std::make_unique<AdsSession>(wxString(strServer.wc_str()), wxString(m_strUser.wc_str()),
                                                      wxString(m_strPassword.wc_str())));
    return *m_sessions.back();
}

int AdsSessions::OpenCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int nOpened = 0;
    for (const std::unique_ptr<AdsSession>& session : m_sessions)
        nOpened += session->OpenCount();
    return nOpened;
}
