/*
 * Makes sure a domain has usable email settings before the caller goes on. The file is read first;
 * unless its state is Ok, the user gets a message and then the settings dialog, whose outcome
 * becomes the result.
 */
#include "TorvikQuellbrook/settingspages/EmailSettingsGuard.h"

#include "TorvikQuellbrook/settingspages/CEmailSetting_Add_Modify.h"
#include "core/settings/EmailSettingsFile.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/text/ShownText.h"

bool EnsureEmailSettings(wxWindow* pPage, const wxString& strDomainFolder)
{
    SettingsRead<EmailSettings> read = ReadEmailSettings(strDomainFolder);
    if (read.m_state == SettingsFileState::Ok)
    {
        // Only the state matters here, so the password that was read along with it is wiped at
        // once.
        read.m_value.WipePassword();
        return true;
    }
    CEmailSetting_Add_Modify settings(nullptr, strDomainFolder);
    if (read.m_state == SettingsFileState::Damaged)
    {
        TqbMessageBox(MSG_EMAIL_SETTINGS_DAMAGED + ShownLine(read.m_strReason) + MSG_EMAIL_SETTINGS_DAMAGED_END,
                      wxOK | wxICON_WARNING, pPage);
        // Prefills the dialog with what was read, so the user corrects the damaged file's values
        // instead of typing them all again.
        const EmailSettings& damaged = read.m_value;
        settings.m_strServer = damaged.m_strServer;
        settings.m_strPort = damaged.m_strPort;
        settings.m_nAuthentication = damaged.m_bAuthentication ? 1 : 0;
        settings.m_strUserName = damaged.m_strUserName;
        settings.m_strPassword = damaged.m_strPassword;
        settings.m_nSSL = damaged.m_bSSL ? 1 : 0;
        settings.m_strSender = damaged.m_strSender;
        read.m_value.WipePassword();
    }
    else
        TqbMessageBox(MSG_EMAIL_NOT_CONFIGURED, wxOK, pPage);
    return settings.ShowModal() == wxID_OK;
}
