#pragma once
#include <wx/string.h>

// The checks of a domain's entries (domain or server, user name, password, and where it is
// edited the server), shared by the add-domain page and the domain settings dialog.

inline const wxString ENTER_SERVER_TEXT = "Please enter server name\\IP.";
inline const wxString ENTER_DOMAIN_TEXT = "Please enter domain name.";
inline const wxString ENTER_USER_TEXT = "Please enter user name.";
inline const wxString USER_FORMAT_TEXT = "Please enter user name in given format.";
/// The two accepted user-name forms, as the format message's second line and the hint show them.
inline const wxString USER_FORMS_TEXT = "DOMAIN\\username or username@domain.com";
inline const wxString ENTER_PASSWORD_TEXT = "Please enter password.";

/// The field a failed check is about.
enum class DomainEntryField
{
    None,
    Server,
    Domain,
    User,
    UserFormat,
    Password
};

/// The entries after trimming, and the first check that failed.
struct DomainEntryCheck
{
    DomainEntryField m_failed = DomainEntryField::None;
    wxString m_strMessage;
    wxString m_strServer, m_strDomain, m_strUser, m_strPassword; ///< trimmed at both ends
    explicit operator bool() const { return m_failed == DomainEntryField::None; }
};

/// Trims the entries and checks, in order: the server (only with bCheckServer), the domain, the
/// user name, that the user name holds "@" or "\" anywhere, the password. strFormatLead goes
/// between the format message's line feed and the two forms.
DomainEntryCheck CheckDomainEntries(const wxString& strDomain, const wxString& strUser, const wxString& strPassword,
                                    const wxString& strServer, bool bCheckServer,
                                    const wxString& strFormatLead = wxString());
