#include "core/settings/DomainFolderBind.h"

#include "core/directory/DomainConnection.h"
#include "platform/text/SecretText.h"

DomainFolderBind BindDomainFolder(const wxString& strDomainFolder)
{
    DomainFolderBind bind;
    // Not read, the settings are empty and the bind says why.
    SettingsRead<ConnectionSettings> read = ReadConnectionFile(strDomainFolder);
    bind.m_settings = read.m_value;
    WipeSecret(read.m_value.m_account.m_strPassword);
    bind.m_bBound = TestDomainBind(bind.m_settings.m_account, bind.m_strError);
    return bind;
}
