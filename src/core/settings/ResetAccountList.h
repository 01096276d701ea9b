#pragma once
#include <string>
#include <unordered_set>

#include <wx/string.h>

#include "platform/files/FileResult.h"
#include "platform/files/SettingsRead.h"

// The accounts of a domain whose password the scheduler reset, kept in the domain's mail data folder
// so that a later pass does not reset them again.

/// The file listing the accounts (by objectGUID) of a domain folder whose password was reset:
/// program folder + "TempData/TQBKmaildata/" + domain folder name + "SetRandomPwdFile". The two
/// folders are made when missing. Empty for a name that cannot be a folder name.
wxString SetRandomPwdFilePath(const wxString& strFolderName);

/// False when the domain's reset list holds the GUID (letter case ignored; a line that is no GUID,
/// an empty one included, is passed over); true otherwise, also when the list cannot be read.
bool CanResetPassword(const wxString& strFolderName, const wxString& strObjectGuid);

/// The domain's reset list read once, for a pass that asks about every account: reading the
/// file again for each would cost a pass time that grows with the square of the list.
class ResetAccountList
{
public:
    /// What the file lists as CanResetPassword reads it. Missing when there is no list (or the
    /// name cannot be a folder name), Damaged with the reason when it is there but cannot be read;
    /// either way the value lists nobody, and a caller about to reset must not take it as is.
    static SettingsRead<ResetAccountList> Read(const wxString& strFolderName);

    /// CanResetPassword's answer for the list as read, with the accounts added since.
    bool CanReset(const wxString& strObjectGuid) const;
    /// Notes an account whose GUID was appended to the file.
    void Add(const wxString& strObjectGuid);

private:
    std::unordered_set<std::string> m_guids; ///< upper case, UTF-8
};

/// Appends the GUID and a line feed to the domain's reset list, creating it when missing.
FileResult AppendResetAccount(const wxString& strFolderName, const wxString& strObjectGuid);
