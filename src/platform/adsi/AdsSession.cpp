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
                       std::function<bool()> stopRequested)
    : m_strServer(strServer), m_strUser(strUser), m_strPassword(strPassword),
      m_stopRequested(std::move(stopRequested))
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
    hr = LdapConnection::Open(path, m_strUser, m_strPassword, m_connection, m_stopRequested);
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

HRESULT AdsSession::Change(const wxString& strDN, const std::function<HRESULT(AdsObject&)>& change)
{
    const bool bWasOpen = static_cast<bool>(m_connection);
    std::unique_ptr<AdsObject> object;
    HRESULT hr = Bind(strDN, object);
    if (SUCCEEDED(hr))
        hr = change(*object);
    if (!IsServerDown(hr) || !bWasOpen)
        return hr;
    // A connection that served before and then dropped (the server restarted, a network blip):
    // a new one, once. Each change replaces values or names its object, so running again one
    // that reached the server before the drop does no harm; at worst it fails as already done.
    object.reset();
    m_connection.reset();
    hr = Bind(strDN, object);
    return SUCCEEDED(hr) ? change(*object) : hr;
}
