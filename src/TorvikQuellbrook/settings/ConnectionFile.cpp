/*
 * Stores and loads one domain's connection settings as a file of four lines: domain, user,
 * scrambled password, server. Reading takes the lines by position and unscrambles the password.
 * Writing scrambles the password first, then passes it to a function that expects it in stored
 * form already.
 */
#include "TorvikQuellbrook/settings/ConnectionFile.h"

#include "TorvikQuellbrook/directory/PasswordCodec.h"
#include "TorvikQuellbrook/settings/DomainFolder.h"
#include "platform/files/SettingsFile.h"

namespace
{
constexpr int kFileMode = kDataFileMode;
}

wxString ConnectionFilePath(const wxString& strDomainFolder)
{
    return strDomainFolder + "/AdsSetting/" + kAdsSettingFileName;
}

FileResult ReadConnectionLines(const wxString& strDomainFolder, CSettingsFile& file)
{
    const wxString strInfo = GetInfoFolder();
    // A folder that starts with the info folder is read as root plus relative path: for root
    // /info/ and folder /info/CORP the relative part begins CORP/AdsSetting/.
    if (!strDomainFolder.StartsWith(strInfo))
        return file.Read(ConnectionFilePath(strDomainFolder));
    return file.ReadBelow(strInfo, strDomainFolder.Mid(strInfo.length()) + "/AdsSetting/" + kAdsSettingFileName);
}

bool ReadConnectionFile(const wxString& strDomainFolder, ConnectionSettings& settings)
{
    CSettingsFile file;
    // settings is filled only after a successful read, so a failure leaves the caller's values as
    // they were.
    if (strDomainFolder.empty() || !ReadConnectionLines(strDomainFolder, file))
        return false;
    settings.m_strDomain = file.line(0);
    settings.m_account.m_strUser = file.line(1);
    settings.m_account.m_strPassword = UnscrambleText(file.line(2));
    settings.m_account.m_strServer = file.line(3);
    return true;
}

bool ReadDomainSettings(const wxString& strDomainName, ConnectionSettings& settings)
{
    return ReadConnectionFile(ResolveDomainFolder(strDomainName), settings);
}

bool WriteStoredConnectionFile(const wxString& strDomainFolder, const wxString& strDomain, const DomainAccount& account,
                               const wxString& strStoredPassword, wxString& strError)
{
    if (!IsSafeDomainFolderName(strDomain))
    {
        strError = wxString(kUnsafeNetBIOSNameText).Strip(wxString::both);
        return false;
    }
    const wxString strPath = ConnectionFilePath(strDomainFolder);
    // The order of these lines must match the indexes 0 to 3 that ReadConnectionFile uses.
    const FileResult result = WriteSettingsFile(
        strPath, {strDomain.Upper(), account.m_strUser, strStoredPassword, account.m_strServer}, false, kFileMode);
    if (!result)
    {
        strError = CONNECTION_NOT_WRITTEN_TEXT + strPath;
        return false;
    }
    return true;
}

bool WriteConnectionFile(const wxString& strDomainFolder, const wxString& strDomain, const DomainAccount& account,
                         wxString& strError)
{
    const wxString strStored = ScrambleText(account.m_strPassword);
    // An empty result for a password that is not empty counts as failure; returning here leaves an
    // existing file untouched.
    if (strStored.empty() && !account.m_strPassword.empty())
    {
        strError = PASSWORD_NOT_PROTECTED_TEXT;
        return false;
    }
    return WriteStoredConnectionFile(strDomainFolder, strDomain, account, strStored, strError);
}
