#include "platform/adsi/AdsPath.h"

namespace
{
const wxString kPrefix = "LDAP://";

bool IsHostChar(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

// Reads a backslash and the character after it as one pair, so "a\/b" becomes "a/b" while "a\,b"
// and "a\\b" stay as they are. A lone backslash at the end is kept.
wxString UnescapeDN(const wxString& strEscaped)
{
    wxString strDN;
    for (size_t i = 0; i < strEscaped.length(); ++i)
    {
        const wxUniChar c = strEscaped[i];
        if (c == '\\' && i + 1 < strEscaped.length())
        {
            if (strEscaped[i + 1] != '/')
                strDN += c;
            strDN += strEscaped[++i];
        }
        else
        {
            strDN += c;
        }
    }
    return strDN;
}
}

HRESULT ParseAdsPath(const wxString& strPath, AdsPath& path)
{
    // Cleared first so that a refused path leaves nothing of an earlier parse behind.
    path = AdsPath();
    if (!strPath.StartsWith(kPrefix))
        return E_ADS_BAD_PATHNAME;
    const wxString strRest = strPath.Mid(kPrefix.length());
    const int nSlash = strRest.Find('/');
    const wxString strServer = nSlash == wxNOT_FOUND ? strRest : strRest.Left(nSlash);
    const wxString strObject = nSlash == wxNOT_FOUND ? wxString() : strRest.Mid(nSlash + 1);

    wxString strHost = strServer;
    const int nColon = strServer.Find(':');
    if (nColon != wxNOT_FOUND)
    {
        strHost = strServer.Left(nColon);
        const wxString strPort = strServer.Mid(nColon + 1);
        unsigned long nPort = 0;
        // The length bounds the number before it is converted; "70000" gets past that and fails on
        // the range.
        if (strPort.empty() || strPort.length() > 5 || !strPort.IsNumber() || !strPort.ToULong(&nPort) ||
            nPort == 0 || nPort > 65535)
            return E_ADS_BAD_PATHNAME;
        path.m_nPort = static_cast<int>(nPort);
    }
    if (strHost.empty())
        return E_ADS_BAD_PATHNAME;
    for (const wxUniChar c : strHost)
        if (!IsHostChar(c))
            return E_ADS_BAD_PATHNAME;

    path.m_strServer = strServer;
    path.m_strHost = strHost;
    if (strObject.CmpNoCase("rootDSE") == 0)
        path.m_bRootDSE = true;
    else
        path.m_strDN = UnescapeDN(strObject);
    return S_OK;
}

wxString EscapeDNForPath(const wxString& strDN)
{
    wxString strEscaped;
    for (size_t i = 0; i < strDN.length(); ++i)
    {
        const wxUniChar c = strDN[i];
        if (c == '\\' && i + 1 < strDN.length())
        {
            // An LDAP escape stays as it is; only a bare "/" needs the path's escape.
            strEscaped += c;
            strEscaped += strDN[++i];
        }
        else if (c == '/')
        {
            strEscaped += "\\/";
        }
        else
        {
            strEscaped += c;
        }
    }
    return strEscaped;
}

wxString BuildAdsPath(const wxString& strServer, const wxString& strDN)
{
    return kPrefix + strServer + "/" + EscapeDNForPath(strDN);
}

// A backslash skips the character after it and a quoted stretch hides its commas: "CN=a\,b,DC=x"
// gives "CN=a\,b" and "DC=x". strParentDN is written last, so it may be the same string as strDN;
// strRDN may not.
void SplitDN(const wxString& strDN, wxString& strRDN, wxString& strParentDN)
{
    bool bQuoted = false;
    for (size_t i = 0; i < strDN.length(); ++i)
    {
        const wxUniChar c = strDN[i];
        if (c == '\\')
            ++i;
        else if (c == '"')
            bQuoted = !bQuoted;
        else if (c == ',' && !bQuoted)
        {
            strRDN = strDN.Left(i);
            strParentDN = strDN.Mid(i + 1);
            return;
        }
    }
    strRDN = strDN;
    strParentDN.clear();
}
