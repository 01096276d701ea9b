#pragma once
#include <ctime>
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/files/FileResult.h"
#include "platform/files/FolderWalk.h"

// Every function here reaches a path below the program folder by the walk of FolderWalk.h: no
// link is followed there, a file must be a regular file and a folder a folder, and a file this
// program made exclusively is proved the same file (device and inode) whenever it is opened again.

/// Passed as a mode: keep the mode of the file replaced (a new file gets kDataFileMode below the
/// program folder, 0666 less the umask elsewhere).
constexpr int kKeepFileMode = -1;

/// The most a settings file may hold; a larger one is taken as damaged.
constexpr size_t kSettingsFileLimit = 4 * 1024 * 1024;

/// Reads a whole regular file of at most nLimit bytes. It is opened without blocking and checked on
/// the open file, so a FIFO, a device or a folder fails at once instead of hanging or filling memory;
/// a file over the limit fails as damaged. On failure nothing is kept.
FileResult ReadFileBytes(const wxString& strPath, std::string& bytes, size_t nLimit = kSettingsFileLimit);

/// Opens a regular file for reading, without blocking, by the same walk as ReadFileBytes: for a
/// caller that needs the descriptor itself (asking for a lock on it, say) rather than the bytes.
FileResult OpenFileForRead(const wxString& strPath, CFileDescriptor& file);

/// As ReadFileBytes, for the file strRelative below the folder strBase: no symbolic link is followed
/// anywhere below strBase, so a link planted in a data folder cannot make another file read.
FileResult ReadFileBytesBelow(const wxString& strBase, const wxString& strRelative, std::string& bytes,
                              size_t nLimit = kSettingsFileLimit);

/// Replaces a file whole: the bytes go to a temporary file in the same folder, which is flushed to
/// disk and renamed over the old one, so a reader sees the old file or the new one, never half of
/// one. On failure the old file is untouched and the temporary file is gone.
FileResult ReplaceFileBytes(const wxString& strPath, const std::string& bytes, int nMode = kKeepFileMode);

/// Appends bytes at the end of a file, in one write, whole or not at all (see AppendToOpenFile for
/// lineEnd). Without bCreate a missing file is a failure; a file it creates has mode kDataFileMode
/// whatever the umask. A link or anything but a regular file is refused.
FileResult AppendFileBytes(const wxString& strPath, const std::string& bytes, bool bCreate,
                           const std::string& lineEnd = std::string());

/// Opens a file for appending as AppendFileBytes does, to write to it later through
/// AppendToOpenFile: a log that must be there before what it records is done.
FileResult OpenFileForAppend(const wxString& strPath, bool bCreate, CFileDescriptor& file);
/// Appends whole or not at all: a write cut short (a full disk) is cut back to the size before it.
/// With lineEnd (the line feed as the file encodes it), a file that does not end in it first gets
/// one, after zero bytes that complete its last code unit, so that the bytes start a line.
FileResult AppendToOpenFile(const CFileDescriptor& file, const std::string& bytes, const wxString& strPath,
                            const std::string& lineEnd = std::string());

/// How WriteFileBytes opens its file.
enum class FileCreation
{
    CreateOrTruncate, ///< an existing file is emptied and keeps its mode
    NewPrivate,       ///< the file must not exist yet; it is made with mode 0600
    NewData           ///< the file must not exist yet; it is made with mode kDataFileMode, never through a link
};

/// Writes a file in place (no temporary file), as report files are written.
FileResult WriteFileBytes(const wxString& strPath, const std::string& bytes, FileCreation creation);

/// Opens a file for writing (and reading back) as WriteFileBytes does; CreateOrTruncate empties a
/// regular file only, and below the program folder refuses a link or another kind of file.
FileResult OpenFileForWrite(const wxString& strPath, FileCreation creation, CFileDescriptor& file);

/// What a name is, never following a link.
enum class PathKind
{
    Missing,
    Folder,
    RegularFile,
    Link,
    Other ///< a FIFO, a socket or a device
};

struct PathInfo
{
    PathKind m_kind = PathKind::Missing;
    long long m_nSize = 0;
    std::time_t m_modified = 0;
};

/// Looks at a name without following it; a folder on the way that is missing gives Missing.
FileResult StatPath(const wxString& strPath, PathInfo& info);

/// Removes a file (a link as the link); a missing one is no failure.
FileResult RemoveFile(const wxString& strPath);

/// The names in a folder, "." and ".." left out, in no order.
FileResult ListFolder(const wxString& strPath, std::vector<wxString>& names);

/// One name in a folder as ListFolderEntries gives it: the name's bytes as stored, and what the
/// name is by its mode, never followed.
struct FolderEntry
{
    std::string m_name;
    PathKind m_kind = PathKind::Other;
};

/// The names in a folder with their kinds, "." and ".." left out, in no order. The bytes stay as
/// they are, so that a name that is not valid UTF-8 can still be told apart and named.
FileResult ListFolderEntries(const wxString& strPath, std::vector<FolderEntry>& entries);

/// Opens the walked name, or makes it with mode 0600, as a file of this account's alone: the name
/// is not followed, a FIFO is never waited on, and another account's file, a second name of a file
/// kept elsewhere or anything but a regular file is refused with its reason, bRefused set (left
/// clear when the folder itself has gone). For a lock, whose name is checked again once locked.
FileResult OpenOwnFile(const WalkedPath& walked, const wxString& strPath, CFileDescriptor& file, bool& bRefused);

/// Opens the walked name for reading, without blocking and never through a link: a regular file
/// only. For a caller that must look at the folder it was found in as well (whose owner, say).
[[nodiscard]] FileResult OpenWalkedForRead(const WalkedPath& walked, const wxString& strPath, CFileDescriptor& file);

/// Opens the walked name as a folder, never through a link; bRefused is set when a link or
/// something that is not a folder stands in its place.
[[nodiscard]] FileResult OpenWalkedFolder(const WalkedPath& walked, const wxString& strPath, CFileDescriptor& folder,
                                          bool& bRefused);

/// Makes the file name in the open folder anew, exclusively and never through a link, mode 0600
/// whatever the umask; a left-over of that name is removed first. strPath names it in errors.
[[nodiscard]] FileResult MakeNewPrivateFileIn(const CFileDescriptor& folder, const std::string& name,
                                              const wxString& strPath, CFileDescriptor& file);

/// Whether the walked name still gives the open file: it was neither removed nor replaced since.
bool IsNameOf(const WalkedPath& walked, const CFileDescriptor& file);

/// Removes the walked name when it still gives the open file; a name replaced since is left to
/// whoever replaced it.
void RemoveNameOf(const WalkedPath& walked, const CFileDescriptor& file);

/// Whether a file name is that of a temporary file ReplaceFileBytes makes; one can be left over by a
/// crash, and folder listings skip such names.
bool IsReplaceTemporaryName(const wxString& strName);

/// The group the data folders belong to when it exists (the administrators and the service).
constexpr const char* kDataGroup = "torvikqb";
/// Modes of what is made in the data folders, whatever the umask: the group may add, replace and
/// remove files (a whole-file replace needs write access to the folder), nobody else may look.
constexpr int kDataFolderMode = 02770;
constexpr int kDataFileMode = 0660;

/// Makes a data folder when missing: mode kDataFolderMode and the group kDataGroup when it exists
/// (files made in it then take that group). A folder already there is left as it is; a link or a
/// file in its place is a failure.
FileResult MakeDataFolder(const wxString& strPath);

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
