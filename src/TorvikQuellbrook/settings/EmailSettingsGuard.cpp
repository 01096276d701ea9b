/*
 * Lets a page go on only when the domain's e-mail settings file exists or the user has just saved
 * one.
 */
#include "TorvikQuellbrook/settings/EmailSettingsGuard.h"

#include "TorvikQuellbrook/settings/CEmailSetting_Add_Modify.h"
#include "TorvikQuellbrook/settings/EmailSettingsFile.h"
#include "TorvikQuellbrook/shell/TqbMessageBox.h"

bool EnsureEmailSettings(wxWindow* pPage, const wxString& strDomainFolder)
{
    // States other than Missing pass without a message.
    if (ReadEmailSettings(strDomainFolder).m_state != EmailSettingsState::Missing)
        return true;
    TqbMessageBox(MSG_EMAIL_NOT_CONFIGURED, wxOK, pPage);
    CEmailSetting_Add_Modify settings(nullptr, strDomainFolder);
    return settings.ShowModal() == wxID_OK;
}
