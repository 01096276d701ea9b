#pragma once
#include <string>

#include <wx/string.h>

#include "platform/files/FileRead.h"
#include "platform/files/FileResult.h"

// Files and folders of this account's alone: a private folder with its files, and the account's
// own temporary folder.

/// Makes this account's private folder strFolder (a name, not a path) inside strParent, mode 0700,
/// when missing; a folder of another account, one others may enter, or a link in its place is
/// refused.
FileResult MakePrivateFolder(const wxString& strParent, const wxString& strFolder);

/// Writes a file only this account can read: strFolder (a name, not a path) inside strParent is
/// this account's private folder, made with mode 0700 when missing; a folder of another account,
/// one others may enter, or a link in its place is refused. The file is made exclusively with
/// mode 0600 (a left-over of that name removed first) and never through a link.
FileResult WritePrivateFile(const wxString& strParent, const wxString& strFolder, const wxString& strName,
                            const std::string& bytes);

/// Reads and removes a file WritePrivateFile wrote: refused unless the folder is as it makes it and
/// the file a regular file of this account that nobody else may read or write.
FileResult TakePrivateFile(const wxString& strParent, const wxString& strFolder, const wxString& strName,
                           std::string& bytes, size_t nLimit = kSettingsFileLimit);

/// Removes a file from this account's private folder, when both are there and the folder is as
/// WritePrivateFile makes it.
void RemovePrivateFile(const wxString& strParent, const wxString& strFolder, const wxString& strName);

/// This account's own temporary folder, with a trailing "/": $XDG_RUNTIME_DIR when it names a
/// folder of this account that nobody else may enter, else a folder made once per process with
/// mkdtemp in the system's temporary folder. A shared folder such as /tmp is never the answer,
/// so another account cannot take a name there first.
FileResult AccountTempFolder(wxString& strFolder);

/// Removes the folder AccountTempFolder made with mkdtemp, with the folders and files this process
/// made in it; anything else in it (and so the folder) stays, no link is followed, and a folder put
/// in its place is left alone. For the end of the program; nothing when no folder was made.
void RemoveAccountTempFolder();

/// Records a file or folder made exclusively at strPath (open as fd) when it lies in the folder
/// AccountTempFolder made, so that RemoveAccountTempFolder removes it. For the file layer's writers.
void RememberMadeInTemp(const wxString& strPath, int fd);
