/*
 * Trims a domain's entries and reports the first one that fails. All four are trimmed before the
 * first check, so the result carries the trimmed values even when a check fails.
 */
#include "core/settings/DomainEntryCheck.h"

DomainEntryCheck CheckDomainEntries(const wxString& strDomain, const wxString& strUser, const wxString& strPassword,
                                    const wxString& strServer, bool bCheckServer, const wxString& strFormatLead)
{
    DomainEntryCheck check;
    check.m_strServer = strServer.Strip(wxString::both);
    check.m_strDomain = strDomain.Strip(wxString::both);
    check.m_strUser = strUser.Strip(wxString::both);
    check.m_strPassword = strPassword.Strip(wxString::both);
    // Returns a copy of the result with the failure filled in, so a check can end the function in
    // one statement.
    auto fail = [&check](DomainEntryField field, const wxString& strMessage) {
        check.m_failed = field;
        check.m_strMessage = strMessage;
        return check;
    };
    if (bCheckServer && check.m_strServer.empty())
        return fail(DomainEntryField::Server, ENTER_SERVER_TEXT);
    if (check.m_strDomain.empty())
        return fail(DomainEntryField::Domain, ENTER_DOMAIN_TEXT);
    if (check.m_strUser.empty())
        return fail(DomainEntryField::User, ENTER_USER_TEXT);
    // With no domain part "jdoe" is refused, while "CORP\jdoe" passes.
    if (check.m_strUser.Find('@') == wxNOT_FOUND && check.m_strUser.Find('\\') == wxNOT_FOUND)
        return fail(DomainEntryField::UserFormat, USER_FORMAT_TEXT + "\n" + strFormatLead + USER_FORMS_TEXT);
    if (check.m_strPassword.empty())
        return fail(DomainEntryField::Password, ENTER_PASSWORD_TEXT);
    return check;
}
