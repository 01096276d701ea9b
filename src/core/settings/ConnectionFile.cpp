/*
 * Converts between a domain folder's four-line connection file and ConnectionSettings. Lines are
 * known by position alone, so the reader and the writer must keep the same order.
 * ReadConnectionFile and GetConfiguredDomains both fetch the lines through ReadConnectionLines,
 * but only the former also tests that the file is whole. On the way out, WriteConnectionFile
 * scrambles the password and passes it to WriteStoredConnectionFile, which checks the domain name
 * and writes.
 */
#include "core/settings/ConnectionFile.h"

#include "core/directory/PasswordCodec.h"
#include "core/settings/DomainFolder.h"
#include "platform/files/SettingsFile.h"
#include "platform/files/ProgramLayout.h"

namespace
{
constexpr int kFileMode = kDataFileMode;
// Domain, user, stored password, server.
constexpr size_t kConnectionLines = 4;

// The lines of a domain folder's connection file, following no symbolic link below "info/".
FileResult ReadConnectionLines(const wxString& strDomainFolder, CSettingsFile& file)
{
    const wxString strInfo = GetInfoFolder();
    // A folder outside the info folder has no part below it to walk, so its file is read by its
    // full path.
    if (!strDomainFolder.StartsWith(strInfo))
        return file.Read(ConnectionFilePath(strDomainFolder));
    // GetInfoFolder ends with a slash, so cutting its length leaves a relative path: for the
    // folder CORP what remains is "CORP", and the file's path below the info folder is built from
    // that.
    return file.ReadBelow(strInfo,
                          DomainFolderPath(strDomainFolder.Mid(strInfo.length()), {kAdsSettingFolder, kAdsSettingFileName}));
}

// Why the lines are not those of a whole file; empty when they are.
wxString ConnectionFileDamage(const CSettingsFile& file)
{
    if (file.GetLineCount() != kConnectionLines)
        return wxString::Format("it holds %zu lines, not %zu", file.GetLineCount(), kConnectionLines);
    if (file.line(0).empty())
        return "its domain line is empty";
    return wxString();
}
}

wxString ConnectionFilePath(const wxString& strDomainFolder)
{
    return DomainFolderPath(strDomainFolder, {kAdsSettingFolder, kAdsSettingFileName});
}

SettingsRead<ConnectionSettings> ReadConnectionFile(const wxString& strDomainFolder)
{
    // Built in place: the password is copied nowhere on the way out.
    SettingsRead<ConnectionSettings> result;
    if (strDomainFolder.empty())
        return result;
    CSettingsFile file;
    const FileResult read = ReadConnectionLines(strDomainFolder, file);
    if (!read)
    {
        PathInfo info;
        // Missing needs a stat that worked and found nothing. If the stat itself fails, the state
        // is Damaged, so a file that cannot be reached is not taken for one that was never made.
        const bool bGone = StatPath(ConnectionFilePath(strDomainFolder), info) && info.m_kind == PathKind::Missing;
        result.m_state = bGone ? SettingsFileState::Missing : SettingsFileState::Damaged;
        result.m_strReason = read.m_strError;
        return result;
    }
    if (const wxString strWhy = ConnectionFileDamage(file); !strWhy.empty())
    {
        result.m_state = SettingsFileState::Damaged;
        result.m_strReason = DamagedFileText(ConnectionFilePath(strDomainFolder), strWhy);
        return result;
    }
    result.m_state = SettingsFileState::Ok;
    ConnectionSettings& settings = result.m_value;
    settings.m_strDomain = file.line(0);
    settings.m_account.m_strUser = file.line(1);
    settings.m_account.m_strPassword = UnscrambleText(file.line(2));
    settings.m_account.m_strServer = file.line(3);
    return result;
}

FileResult WriteStoredConnectionFile(const wxString& strDomainFolder, const wxString& strDomain,
                                     const DomainAccount& account, const wxString& strStoredPassword)
{
    // Checked before anything is written, so a refused name leaves an existing file as it was. The
    // check also refuses control characters, which could split the domain line and shift the lines
    // after it.
    if (!IsSafeDomainFolderName(strDomain))
        return FileResult::Failure(wxString(kUnsafeNetBIOSNameText).Strip(wxString::both));
    const wxString strPath = ConnectionFilePath(strDomainFolder);
    const FileResult result = WriteSettingsFile(
        strPath, {strDomain.Upper(), account.m_strUser, strStoredPassword, account.m_strServer}, false, kFileMode);
    if (!result)
        return FileResult::Failure(CONNECTION_NOT_WRITTEN_TEXT + strPath);
    return FileResult::Success();
}

FileResult WriteConnectionFile(const wxString& strDomainFolder, const wxString& strDomain,
                               const DomainAccount& account)
{
    const wxString strStored = ScrambleText(account.m_strPassword);
    // An empty result for a password that is not empty means the scrambling failed. An empty
    // password may be stored as an empty line.
    if (strStored.empty() && !account.m_strPassword.empty())
        return FileResult::Failure(PASSWORD_NOT_PROTECTED_TEXT);
    return WriteStoredConnectionFile(strDomainFolder, strDomain, account, strStored);
}

std::vector<ConfiguredDomain> GetConfiguredDomains()
{
    std::vector<ConfiguredDomain> domains;
    for (const wxString& strName : ListDomainFolders())
    {
        // Only the connection file makes a tab: a stray file beside it naming another domain
        // would give a tab whose removal deletes this folder. No link is followed on the way.
        CSettingsFile file;
        // The path is built from GetInfoFolder, so this read takes the branch that follows no
        // link.
        if (ReadConnectionLines(GetInfoFolder() + strName, file))
            domains.push_back(ConfiguredDomain{file.line(0), GetInfoFolder() + strName});
    }
    return domains;
}
