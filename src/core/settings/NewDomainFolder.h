#pragma once
#include <wx/string.h>

#include "core/directory/DomainAccount.h"

// A new domain's folder under "info/" with its settings subfolders, its connection file and the
// default templates. Apart from DomainFolder.h, which the connection file's reader needs below it.

inline const wxString DOMAIN_EXISTS_TEXT = "\nDomain already exists in software.";
inline const wxString NETBIOS_NAME_UNREAD_TEXT = "The NetBIOS name of the domain could not be read.";
inline const wxString FOLDER_NOT_CREATED_TEXT = "The domain folder could not be created:\n";

/// How creating a domain folder ended.
enum class DomainFolderOutcome
{
    Created,
    AlreadyExists,      ///< a folder of that name (in any case) is there; nothing written
    NameUnread,         ///< the directory gave no NetBIOS name; nothing written
    NameUnsafe,         ///< the name could not be a folder name; nothing written
    PasswordUnprotected,///< the machine key could not protect the password; nothing written
    FolderNotCreated,   ///< nothing written
    ConnectionNotWritten///< the folder was made but holds no connection file; it was removed again
};

struct DomainFolderResult
{
    DomainFolderOutcome m_outcome = DomainFolderOutcome::Created;
    wxString m_strFolder;  ///< the new folder's path when created
    wxString m_strMessage; ///< what to tell the user; empty when created
};

/// Creates "info/" when missing, then the domain folder named strNetBIOSName with its seven
/// subfolders, its connection file (the name in upper case, the account with the password
/// protected) and the default templates.
[[nodiscard]] DomainFolderResult CreateDomainFolder(const wxString& strNetBIOSName, const DomainAccount& account);
