#include "core/settings/DomainFolderBind.h"

#include "core/directory/DomainConnection.h"

DomainFolderBind BindDomainFolder(const wxString& strDomainFolder)
{
    DomainFolderBind bind;
    if (strDomainFolder.empty() || !ReadConnectionFile(strDomainFolder, bind.m_settings))
        bind.m_settings = ConnectionSettings();
    bind.m_bBound = TestDomainBind(bind.m_settings.m_account, bind.m_strError);
    return bind;
}
