/*
 * Binds to a domain's directory server with a stored or typed account and works out which domain
 * that server holds. ReadDomainSettings supplies the account from the connection file, and
 * TestDomainBind tries it out. GetDomainNameFromPartitions goes from a typed name to a server,
 * reads its naming contexts from rootDSE and passes them to GetDomainNetBIOSName. Steps are
 * chained on one HRESULT, so the first failure skips the later steps and is the one turned into
 * text.
 */
#include "TorvikQuellbrook/directory/DomainConnection.h"

#include <memory>

#include "TorvikQuellbrook/directory/PasswordCodec.h"
#include "TorvikQuellbrook/shell/DomainFolder.h"
#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsPath.h"
#include "platform/adsi/DcLocator.h"
#include "platform/files/SettingsFile.h"

namespace
{
// The first value of an attribute as text.
HRESULT GetText(AdsObject& object, const wxString& strAttribute, wxString& strText)
{
    // An attribute may carry several values; only the first is used. On failure strText keeps what
    // it held, so callers test the result before relying on it.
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

bool ReadDomainSettings(const wxString& strDomainName, wxString& strDomain, wxString& strUser,
                        wxString& strPassword, wxString& strServer)
{
    const wxString strFolder = ResolveDomainFolder(strDomainName);
    if (strFolder.empty())
        return false;
    CSettingsFile file;
    if (!file.Read(ConnectionFilePath(strFolder)))
        return false;
    // line() counts from 0. Only the third line is stored in encoded form; if it cannot be
    // decoded, UnscrambleText yields an empty password and this function still returns true.
    strDomain = file.line(0);
    strUser = file.line(1);
    strPassword = UnscrambleText(file.line(2));
    strServer = file.line(3);
    return true;
}

bool TestDomainBind(const wxString& /*strDomain*/, const wxString& strUser, const wxString& strPassword,
                    const wxString& strServer, wxString& strError)
{
    std::unique_ptr<AdsObject> rootDSE;
    HRESULT hr = OpenSecure("LDAP://" + strServer + "/rootDSE", strUser, strPassword, rootDSE);
    wxString strNamingContext;
    if (SUCCEEDED(hr))
        hr = GetText(*rootDSE, "defaultNamingContext", strNamingContext);
    std::unique_ptr<AdsObject> domain;
    // Opening rootDSE is not enough: the account must also open the domain object itself, whose
    // name is known only after rootDSE has been read.
    if (SUCCEEDED(hr))
        hr = OpenSecure(BuildAdsPath(strServer, strNamingContext), strUser, strPassword, domain);
    if (FAILED(hr))
    {
        strError = BindErrorText(hr);
        return false;
    }
    return true;
}

wxString BindErrorText(HRESULT hr)
{
    return hr == HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE) ? kInvalidCredentialText : kDomainNotContactedText;
}

bool GetDomainNameFromPartitions(const wxString& strTypedName, const wxString& strUser, const wxString& strPassword,
                                 wxString& strNetBIOSName, wxString& strServer, wxString& strError)
{
    wxString strFound = strTypedName;
    wxString strDcName;
    // 0 means the locator found a primary controller. Any other result is no error here: the typed
    // text is then used as the server name.
    if (DsGetPdcName(strTypedName, strDcName) == 0)
    {
        strFound = strDcName;
        // The locator returns the name with leading backslashes, so "\\DC1" becomes "DC1" before
        // it goes into an LDAP path.
        strFound.Replace("\\", "");
    }

    std::unique_ptr<AdsObject> rootDSE;
    HRESULT hr = OpenSecure("LDAP://" + strFound + "/rootDSE", strUser, strPassword, rootDSE);
    wxString strConfiguration, strDefault;
    if (SUCCEEDED(hr))
        hr = GetText(*rootDSE, "ConfigurationNamingContext", strConfiguration);
    if (SUCCEEDED(hr))
        hr = GetText(*rootDSE, "DefaultNamingContext", strDefault);
    std::unique_ptr<AdsObject> configuration;
    // The opened object is not read. Binding it makes an unreachable configuration container an
    // error here, whereas GetDomainNetBIOSName would only give back an empty name.
    if (SUCCEEDED(hr))
        hr = OpenSecure(BuildAdsPath(strFound, strConfiguration), strUser, strPassword, configuration);
    if (FAILED(hr))
    {
        strError = BindErrorText(hr);
        return false;
    }

    const wxString strName = GetDomainNetBIOSName(BuildAdsPath(strFound, "CN=Partitions," + strConfiguration),
                                                  strDefault, strUser, strPassword);
    // An empty name means that no cross-reference was found, which still counts as success, so it
    // must bypass the check that refuses empty names.
    if (!strName.empty() && !IsSafeDomainFolderName(strName))
    {
        strError = kUnsafeNetBIOSNameText;
        return false;
    }
    // Both outputs are written only after the last check, so a false return leaves the caller's
    // values as they were.
    strNetBIOSName = strName;
    strServer = strFound;
    return true;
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
    // Both sides are lowered, so "DC=Corp,DC=Local" matches "dc=corp,dc=local".
    const wxString strWanted = strDefaultNamingContext.Lower();
    wxString strResult;
    std::unique_ptr<AdsObject> child;
    // The walk goes on after a match, so a later match would replace an earlier one. Children
    // lacking either attribute are passed over.
    while (children->Next(child) == S_OK)
    {
        wxString strContext, strName;
        if (SUCCEEDED(GetText(*child, "nCName", strContext)) && strContext.Lower() == strWanted &&
            SUCCEEDED(GetText(*child, "nETBIOSName", strName)))
            strResult = strName;
    }
    return strResult;
}

bool IsSafeDomainFolderName(const wxString& strName)
{
    // "." and ".." would name the current and the parent folder instead of a new one.
    if (strName.empty() || strName.length() > 15 || strName == "." || strName == "..")
        return false;
    return strName.find_first_of("\\/:*?\"<>|`") == wxString::npos;
}
