/*
 * Tests whether a domain can be reached and bound with an account, and reads its basic facts:
 * naming context, controller time, server object and NetBIOS name. The session-based functions go
 * through ReadRootValues, which reads the root object in one request and leaves it to them to
 * judge missing values. GetDomainNameFromPartitions works without a session: it picks a server,
 * reads two naming contexts from the root object, then finds the domain's short name among the
 * children of the Partitions container. Failures meant for the user are reduced to two texts by
 * BindErrorText.
 */
#include "core/directory/DomainConnection.h"

#include <memory>
#include <vector>

#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsPath.h"
#include "platform/adsi/AdsSession.h"
#include "platform/adsi/DcLocator.h"

namespace
{
// The first value of an attribute as text.
HRESULT GetText(AdsObject& object, const wxString& strAttribute, wxString& strText)
{
    AdsValues values;
    const HRESULT hr = object.Get(strAttribute, values);
    if (SUCCEEDED(hr))
        strText = values.front().m_strText;
    return hr;
}

HRESULT OpenSecure(const wxString& strPath, const wxString& strUser, const wxString& strPassword,
                   std::unique_ptr<AdsObject>& object)
{
    return ADsOpenObject(strPath, strUser, strPassword, ADS_SECURE_AUTHENTICATION, object);
}
}

bool TestDomainBind(const DomainAccount& account, wxString& strError)
{
    AdsSession session(account.m_strServer, account.m_strUser, account.m_strPassword);
    return TestDomainBind(session, strError);
}

namespace
{
// What the root object gives, read in one request: the naming context, the controller's time
// when pNow is given (invalid when it answers without one of that form) and the DN of its server
// object when pServerName is given (empty when it has none).
HRESULT ReadRootValues(AdsSession& session, wxString& strNamingContext, CDateTime* pNow,
                       wxString* pServerName = nullptr)
{
    // The outputs are reset before anything is sent, so after a failure they hold no values from
    // an earlier call.
    strNamingContext.clear();
    if (pNow)
        *pNow = CDateTime::Invalid();
    if (pServerName)
        pServerName->clear();
    std::vector<wxString> asked = {"defaultNamingContext"};
    if (pNow)
        asked.push_back("currentTime");
    if (pServerName)
        asked.push_back("serverName");
    // A missing attribute does not fail the call: the result is that of the bind and the request,
    // and the output stays empty or invalid. Callers that need a value must check for it
    // themselves.
    return session.Run([&] {
        std::unique_ptr<AdsObject> rootDSE;
        HRESULT hr = session.BindRootDSE(rootDSE);
        if (SUCCEEDED(hr))
            hr = rootDSE->GetInfoEx(asked);
        AdsValues values;
        if (SUCCEEDED(hr) && SUCCEEDED(rootDSE->Get("defaultNamingContext", values)))
            strNamingContext = values.front().m_strText;
        if (SUCCEEDED(hr) && pNow && SUCCEEDED(rootDSE->Get("currentTime", values)) && !values.empty())
            *pNow = CDateTime::FromGeneralizedTime(values.front().m_strText);
        if (SUCCEEDED(hr) && pServerName && SUCCEEDED(rootDSE->Get("serverName", values)) && !values.empty())
            *pServerName = values.front().m_strText;
        return hr;
    });
}
}

HRESULT ReadNamingContext(AdsSession& session, wxString& strNamingContext, wxString* pServerName)
{
    return ReadRootValues(session, strNamingContext, nullptr, pServerName);
}

HRESULT ReadControllerTime(AdsSession& session, CDateTime& now)
{
    wxString strNamingContext;
    const HRESULT hr = ReadRootValues(session, strNamingContext, &now);
    // A controller that answered without a usable time is turned into a failure here, so success
    // means that now is valid.
    return SUCCEEDED(hr) && !now.IsValid() ? E_ADS_PROPERTY_NOT_FOUND : hr;
}

bool TestDomainBind(AdsSession& session, wxString& strError, CDateTime* pControllerTime)
{
    wxString strNamingContext;
    // The controller's time is a by-product: when it is missing the test can still pass, so a
    // caller giving pControllerTime must check IsValid. A missing naming context does fail the
    // test, as there is then no domain object to bind.
    HRESULT hr = ReadRootValues(session, strNamingContext, pControllerTime);
    if (SUCCEEDED(hr) && strNamingContext.empty())
        hr = E_ADS_PROPERTY_NOT_FOUND;
    // Read once, which proves the domain's own object is there to be bound.
    if (SUCCEEDED(hr))
        hr = session.Run([&] {
            std::unique_ptr<AdsObject> domain;
            const HRESULT hrBind = session.Bind(strNamingContext, domain);
            return SUCCEEDED(hrBind) ? domain->GetInfoEx({}) : hrBind;
        });
    if (FAILED(hr))
    {
        strError = BindErrorText(hr);
        return false;
    }
    return true;
}

wxString BindErrorText(HRESULT hr)
{
    // Only a refused logon gets the credentials text; any other code, a missing naming context
    // included, reads as a domain not contacted.
    return hr == HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE) ? kInvalidCredentialText : kDomainNotContactedText;
}

DomainLookup GetDomainNameFromPartitions(const DomainAccount& account)
{
    const wxString& strUser = account.m_strUser;
    const wxString& strPassword = account.m_strPassword;
    wxString strFound = account.m_strServer;
    wxString strDcName;
    // The server given stays in use when no primary controller is found. A name such as "\\DC1"
    // loses its backslashes, because "DC1" is what the LDAP path needs.
    if (DsGetPdcName(account.m_strServer, strDcName) == 0)
    {
        strFound = strDcName;
        strFound.Replace("\\", "");
    }

    DomainLookup lookup;
    std::unique_ptr<AdsObject> rootDSE;
    HRESULT hr = OpenSecure("LDAP://" + strFound + "/rootDSE", strUser, strPassword, rootDSE);
    wxString strConfiguration, strDefault;
    // Each step runs only if the one before succeeded, so hr holds the first failure. The
    // configuration object is bound only to prove that it can be reached; nothing is read from it.
    if (SUCCEEDED(hr))
        hr = GetText(*rootDSE, "ConfigurationNamingContext", strConfiguration);
    if (SUCCEEDED(hr))
        hr = GetText(*rootDSE, "DefaultNamingContext", strDefault);
    std::unique_ptr<AdsObject> configuration;
    if (SUCCEEDED(hr))
        hr = OpenSecure(BuildAdsPath(strFound, strConfiguration), strUser, strPassword, configuration);
    if (FAILED(hr))
    {
        lookup.m_hr = hr;
        lookup.m_strError = BindErrorText(hr);
        return lookup;
    }
    // An empty NetBIOS name does not make the lookup fail: the server is still returned, and the
    // caller has to check the name.
    lookup.m_strNetBIOSName = GetDomainNetBIOSName(BuildAdsPath(strFound, "CN=Partitions," + strConfiguration),
                                                   strDefault, strUser, strPassword);
    lookup.m_strServer = strFound;
    return lookup;
}

wxString GetDomainNetBIOSName(const wxString& strPartitionsPath, const wxString& strDefaultNamingContext,
                              const wxString& strUser, const wxString& strPassword)
{
    std::unique_ptr<AdsObject> partitions;
    if (FAILED(OpenSecure(strPartitionsPath, strUser, strPassword, partitions)))
        return wxString();
    std::unique_ptr<AdsEnumerator> children;
    if (FAILED(partitions->BuildEnumerator(children)))
        return wxString();
    // Both names are lowered before comparing, since letter case does not matter in a DN:
    // "DC=Corp,DC=local" matches "dc=corp,dc=local".
    const wxString strWanted = strDefaultNamingContext.Lower();
    wxString strResult;
    std::unique_ptr<AdsObject> child;
    while (children->Next(child) == S_OK)
    {
        wxString strContext, strName;
        // Children without nCName, or with another domain's, are passed over. The loop does not
        // stop at a match, so a later match would replace an earlier one; with none the result is
        // empty, as after a failed bind.
        if (SUCCEEDED(GetText(*child, "nCName", strContext)) && strContext.Lower() == strWanted &&
            SUCCEEDED(GetText(*child, "nETBIOSName", strName)))
            strResult = strName;
    }
    return strResult;
}
