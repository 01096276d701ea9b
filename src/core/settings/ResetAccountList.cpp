#include "core/settings/ResetAccountList.h"

#include "core/directory/DirectoryWrites.h"
#include "core/settings/DomainFolder.h"
#include "platform/files/FileWrite.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/SettingsFile.h"

wxString SetRandomPwdFilePath(const wxString& strDomainFolder)
{
    if (!IsSafeDomainFolderName(strDomainFolder))
        return wxString();
    const wxString strTemp = GetProgramFolder() + "TempData";
    const wxString strMailData = strTemp + "/TQBKmaildata";
    (void)MakeDataFolder(strTemp);
    (void)MakeDataFolder(strMailData);
    return strMailData + "/" + strDomainFolder + "SetRandomPwdFile";
}

bool CanResetPassword(const wxString& strDomainFolder, const wxString& strObjectGuid)
{
    return ResetAccountList::Read(strDomainFolder).CanReset(strObjectGuid);
}

ResetAccountList ResetAccountList::Read(const wxString& strDomainFolder)
{
    ResetAccountList list;
    const wxString strPath = SetRandomPwdFilePath(strDomainFolder);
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

FileResult AppendResetAccount(const wxString& strDomainFolder, const wxString& strObjectGuid)
{
    const wxString strPath = SetRandomPwdFilePath(strDomainFolder);
    if (strPath.empty())
        return FileResult::Failure("Not a domain folder name: " + strDomainFolder);
    return AppendSettingsLine(strPath, strObjectGuid, true);
}
