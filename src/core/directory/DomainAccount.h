#pragma once
#include <wx/string.h>

/// A domain's account as it is stored and bound with: the server to talk to and the logon,
/// the user name in either form the directory accepts (DOMAIN\user or user@domain).
struct DomainAccount
{
    wxString m_strServer;
    wxString m_strUser;
    wxString m_strPassword;
};
