/*
 * Keeps a per-domain text file of account GUIDs and answers whether an account is absent from it.
 * AppendResetAccount changes only the file and Add only the list in memory, so a pass that holds a
 * list must call both to keep them in step. GUIDs are appended as given; letter case is evened out
 * in memory.
 */
#include "core/settings/ResetAccountList.h"

#include "core/directory/DirectoryWrites.h"
#include "core/settings/DomainFolder.h"
#include "platform/files/FileWrite.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/SettingsFile.h"
#include "platform/files/ProgramLayout.h"

wxString SetRandomPwdFilePath(const wxString& strFolderName)
{
    // Refused before any folder is made, so a bad name leaves nothing on disk. Read comes through
    // here too, which means that even a lookup creates the two folders.
    if (!IsSafeDomainFolderName(strFolderName))
        return wxString();
    const wxString strTemp = ProgramFolderPath(GetProgramFolder(), {kTempDataFolder});
    const wxString strMailData = ProgramFolderPath(GetProgramFolder(), {kTempDataFolder, kMailDataFolder});
    (void)MakeDataFolder(strTemp);
    (void)MakeDataFolder(strMailData);
    return strMailData + "/" + strFolderName + "SetRandomPwdFile";
}

bool CanResetPassword(const wxString& strFolderName, const wxString& strObjectGuid)
{
    return ResetAccountList::Read(strFolderName).m_value.CanReset(strObjectGuid);
}

SettingsRead<ResetAccountList> ResetAccountList::Read(const wxString& strFolderName)
{
    const wxString strPath = SetRandomPwdFilePath(strFolderName);
    if (strPath.empty())
        return SettingsRead<ResetAccountList>::Missing();
    const SettingsRead<CSettingsFile> file = ReadSettingsFile(strPath);
    // Passes on why the file was not read, so the caller can tell a list that does not exist yet
    // from one that is damaged.
    if (!file)
        return file.NotRead<ResetAccountList>();
    ResetAccountList list;
    // A line that is no GUID (an empty one, a torn one) lists nobody, and keeps nobody after it off the list.
    for (const wxString& strLine : file.m_value.GetLines())
        if (!GuidBase(strLine).empty())
            list.Add(strLine);
    return SettingsRead<ResetAccountList>::Read(std::move(list));
}

bool ResetAccountList::CanReset(const wxString& strObjectGuid) const
{
    // Must fold the text exactly as Add does, or a listed GUID in another letter case would be
    // missed and the account reset again.
    return m_guids.count(strObjectGuid.Upper().utf8_string()) == 0;
}

void ResetAccountList::Add(const wxString& strObjectGuid)
{
    m_guids.insert(strObjectGuid.Upper().utf8_string());
}

FileResult AppendResetAccount(const wxString& strFolderName, const wxString& strObjectGuid)
{
    const wxString strPath = SetRandomPwdFilePath(strFolderName);
    if (strPath.empty())
        return FileResult::Failure("Not a domain folder name: " + strFolderName);
    return AppendSettingsLine(strPath, strObjectGuid, true);
}
