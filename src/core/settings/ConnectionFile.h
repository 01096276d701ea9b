#pragma once
#include <vector>

#include <wx/string.h>

#include "core/directory/DomainAccount.h"
#include "platform/files/FileResult.h"

class CSettingsFile;

// A domain's connection file, "info/<domain>/AdsSetting/AdsSettingFile": line 1 the domain,
// 2 the user name, 3 the password in its protected form, 4 the server. The one reader and the
// one writer of that file.

/// The connection file's name.
constexpr const char* kAdsSettingFileName = "AdsSettingFile";

inline const wxString CONNECTION_NOT_WRITTEN_TEXT = "The domain's settings file could not be written:\n";
inline const wxString PASSWORD_NOT_PROTECTED_TEXT =
    "The password could not be protected on this computer, so the domain was not added.";

/// What a connection file holds, the password decoded.
struct ConnectionSettings
{
    wxString m_strDomain;
    DomainAccount m_account;
};

/// The connection file of a domain folder (a path ResolveDomainFolder gave).
wxString ConnectionFilePath(const wxString& strDomainFolder);

/// Reads the lines of a domain folder's connection file, following no symbolic link below "info/".
FileResult ReadConnectionLines(const wxString& strDomainFolder, CSettingsFile& file);

/// Why a connection file's lines are not those of a whole file (four lines, the domain not empty;
/// the server's line feed may be there or not); empty when they are.
wxString ConnectionFileDamage(const CSettingsFile& file);

/// Reads the connection file of a domain folder. False, with settings untouched, when the file
/// cannot be read or is not whole (see ConnectionFileDamage); pstrReason (when given) then gets the
/// path and why, and pbMissing whether there is no such file at all.
[[nodiscard]] bool ReadConnectionFile(const wxString& strDomainFolder, ConnectionSettings& settings,
                                      wxString* pstrReason = nullptr, bool* pbMissing = nullptr);

/// Writes a connection file whole: the domain in upper case, the user, strStoredPassword (already
/// protected) and the server, three line feeds and none after the last line. A failure's reason
/// when the file could not be written.
FileResult WriteStoredConnectionFile(const wxString& strDomainFolder, const wxString& strDomain,
                                     const DomainAccount& account, const wxString& strStoredPassword);

/// The same, protecting account.m_strPassword first; a failure's reason when it cannot be protected.
FileResult WriteConnectionFile(const wxString& strDomainFolder, const wxString& strDomain,
                               const DomainAccount& account);

/// One connection file found under "info/": its first line and the folder it is in.
struct ConfiguredDomain
{
    wxString m_strDomain;
    wxString m_strFolder; ///< the domain folder's path
};

/// The first line of each domain folder's connection file, in the order of ListDomainFolders.
/// Other files in "AdsSetting" are ignored; a file that cannot be read, or is reached through a
/// link, is left out.
std::vector<ConfiguredDomain> GetConfiguredDomains();
