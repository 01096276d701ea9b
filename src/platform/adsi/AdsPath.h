#pragma once
#include <wx/string.h>

#include "platform/adsi/AdsTypes.h"

/// An "LDAP://server[:port]/dn" path taken apart. A path without a distinguished name names the
/// server's default naming context; "rootDSE" (any letter case) names the server's root object.
struct AdsPath
{
    wxString m_strServer; ///< as written, with its port when one was given
    wxString m_strHost;
    int m_nPort = 389;
    bool m_bRootDSE = false;
    wxString m_strDN; ///< with "\/" turned back into "/"; empty for the default naming context

    /// Port 636 (and the global catalog's 3269) is TLS from the start; other ports use StartTLS.
    bool UsesLdaps() const { return m_nPort == 636 || m_nPort == 3269; }
};

/// Parses a path: "LDAP" in capitals, a host of letters, digits, '.', '-' and '_', an optional
/// port 1-65535, then the object. Anything else, a server-less path included, is E_ADS_BAD_PATHNAME.
HRESULT ParseAdsPath(const wxString& strPath, AdsPath& path);

/// A distinguished name as it is written in a path: every "/" escaped as "\/".
wxString EscapeDNForPath(const wxString& strDN);

/// "LDAP://" + server + "/" + the escaped distinguished name.
wxString BuildAdsPath(const wxString& strServer, const wxString& strDN);

/// Splits a distinguished name at its first unescaped comma: the relative name ("CN=x") and the
/// parent's distinguished name (empty for a name of one part).
void SplitDN(const wxString& strDN, wxString& strRDN, wxString& strParentDN);
