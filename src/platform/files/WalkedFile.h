#pragma once
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/types.h>

#include <wx/string.h>

#include "platform/files/FileResult.h"
#include "platform/files/FolderWalk.h"

// What is done with a name the walk of FolderWalk.h reached: opened, looked at, listed, removed.
// No link is followed there, a file must be a regular file and a folder a folder, and a file this
// program made exclusively is proved the same file (device and inode) whenever it is opened again.

/// The group the data folders belong to when it exists (the administrators and the service).
constexpr const char* kDataGroup = "torvikqb";
/// Modes of what is made in the data folders, whatever the umask: the group may add, replace and
/// remove files (a whole-file replace needs write access to the folder), nobody else may look.
constexpr int kDataFolderMode = 02770;
constexpr int kDataFileMode = 0660;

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

// The steps the file layer's readers and writers (FileRead.h, FileWrite.h, PrivateFiles.h) share;
// other code opens through them.

/// O_NONBLOCK so that opening a FIFO with no writer returns at once; a regular file ignores it.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK;

/// strName inside strFolder, with one "/" between them.
wxString JoinedPath(const wxString& strFolder, const wxString& strName);

/// Writes all bytes to a descriptor, retrying after a signal; false with errno set on failure.
bool WriteAll(int fd, const std::string& bytes);

/// Opens the walked name with nFlags, never through a link; the result must be a regular file
/// (bRegularOnly) that, if this program made it, is still that file, and below the program folder
/// one of a single name.
FileResult OpenWalked(const WalkedPath& walked, const wxString& strPath, int nFlags, mode_t mode, bool bRegularOnly,
                      CFileDescriptor& file);

/// The refusal of a file with a second name: one kept elsewhere (which a member can link where the
/// kernel lets users link to others' files) would take what is written here, or be read as ours.
FileResult HasAnotherName(const wxString& strPath);

/// Makes the walked name exclusively when missing (so a link in its place is never created
/// through), mode kDataFileMode whatever the umask; file stays closed when the name is there.
FileResult CreateDataFileIfMissing(const WalkedPath& walked, const wxString& strPath, int nFlags,
                                   CFileDescriptor& file);

/// Records a file this process made exclusively below the program folder, so that it is proved
/// the same file whenever it is opened again.
void RememberMadeFile(const WalkedPath& walked, int fd);
/// Drops that record: the name was replaced or removed.
void ForgetMadeFile(const WalkedPath& walked);
