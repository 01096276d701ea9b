#include "core/settings/NewDomainFolder.h"

#include "core/directory/PasswordCodec.h"
#include "core/settings/AlertTemplateFile.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolder.h"
#include "platform/files/FileWrite.h"
#include "platform/files/FolderTree.h"
#include "platform/files/WalkedFile.h"
#include "platform/files/ProgramLayout.h"

namespace
{
// Whether anything at all (a folder, a file, a link) already has the name.
bool IsNameTaken(const wxString& strPath)
{
    PathInfo info;
    return StatPath(strPath, info) && info.m_kind != PathKind::Missing;
}
}

DomainFolderResult CreateDomainFolder(const wxString& strNetBIOSName, const DomainAccount& account)
{
    DomainFolderResult result;
    if (strNetBIOSName.empty())
        return {DomainFolderOutcome::NameUnread, wxString(), NETBIOS_NAME_UNREAD_TEXT};
    if (!IsSafeDomainFolderName(strNetBIOSName))
        return {DomainFolderOutcome::NameUnsafe, wxString(), wxString(kUnsafeNetBIOSNameText).Strip(wxString::both)};

    const wxString strInfo = GetInfoFolder().BeforeLast('/');
    if (!MakeDataFolder(strInfo))
        return {DomainFolderOutcome::FolderNotCreated, wxString(), FOLDER_NOT_CREATED_TEXT + strInfo};
    if (!ResolveDomainFolder(strNetBIOSName).empty() || IsNameTaken(GetInfoFolder() + strNetBIOSName))
        return {DomainFolderOutcome::AlreadyExists, wxString(), strNetBIOSName + DOMAIN_EXISTS_TEXT};
    // Protected before anything is made, so a failure leaves nothing behind.
    const wxString strStored = ScrambleText(account.m_strPassword);
    if (strStored.empty())
        return {DomainFolderOutcome::PasswordUnprotected, wxString(), PASSWORD_NOT_PROTECTED_TEXT};

    const wxString strFolder = GetInfoFolder() + strNetBIOSName;
    if (!MakeDataFolder(strFolder))
        return {DomainFolderOutcome::FolderNotCreated, wxString(), FOLDER_NOT_CREATED_TEXT + strFolder};
    for (const wxString& strSub : DOMAIN_SUBFOLDERS)
        (void)MakeDataFolder(strFolder + "/" + strSub);

    if (const FileResult written = WriteStoredConnectionFile(strFolder, strNetBIOSName, account, strStored); !written)
    {
        // A folder without its connection file would block a later add and give no tab.
        DeleteFolderTree(strFolder);
        return {DomainFolderOutcome::ConnectionNotWritten, wxString(), written.m_strError};
    }
    // The defaults are conveniences: one that cannot be written does not stop the domain.
    (void)WriteAlertTemplateFile(AlertTemplateFilePath(strFolder, DEFAULT_EMAIL_TEMPLATE1), DEFAULT_EMAIL_TEMPLATE1,
                                 DEFAULT_EMAIL_TEMPLATE1_COLUMNS);
    (void)WriteAlertTemplateFile(AlertTemplateFilePath(strFolder, DEFAULT_EMAIL_TEMPLATE2), DEFAULT_EMAIL_TEMPLATE2,
                                 DEFAULT_EMAIL_TEMPLATE2_COLUMNS);
    (void)ReplaceFileBytes(DomainFolderPath(strFolder, {kActionSettingFolder, DEFAULT_ACTION_TEMPLATE}),
                           std::string(), kDataFileMode);
    result.m_strFolder = strFolder;
    return result;
}
