#pragma once
#include <vector>

#include <wx/string.h>

#include "core/directory/DomainAccount.h"
#include "platform/files/FileResult.h"
#include "platform/files/SettingsRead.h"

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

/// Reads the connection file of a domain folder, following no symbolic link below "info/". Missing
/// when there is no such file at all (an empty folder, a domain that has none, reads so too, with no
/// reason); Damaged when it cannot be read or is not whole: four lines, the domain not empty (the
/// server's line feed may be there or not). The reason names the path and why. A caller
/// that keeps the settings elsewhere wipes the password left in the result.
SettingsRead<ConnectionSettings> ReadConnectionFile(const wxString& strDomainFolder);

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
