#include "core/settings/ResetAccountList.h"

#include "core/directory/DirectoryWrites.h"
#include "core/settings/DomainFolder.h"
#include "platform/files/FileWrite.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/SettingsFile.h"
#include "platform/files/ProgramLayout.h"

wxString SetRandomPwdFilePath(const wxString& strFolderName)
{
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
    return ResetAccountList::Read(strFolderName).CanReset(strObjectGuid);
}

ResetAccountList ResetAccountList::Read(const wxString& strFolderName)
{
    ResetAccountList list;
    const wxString strPath = SetRandomPwdFilePath(strFolderName);
    CSettingsFile file;
    if (strPath.empty() || !file.Read(strPath))
        return list;
    // A line that is no GUID (an empty one, a torn one) lists nobody, and keeps nobody after it off the list.
    for (const wxString& strLine : file.GetLines())
        if (!GuidBase(strLine).empty())
            list.Add(strLine);
    return list;
}

bool ResetAccountList::CanReset(const wxString& strObjectGuid) const
{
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
