#pragma once
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/files/FileResult.h"

// The data folders below the program folder can be written by every member of the data group, so
// every name there may have been planted. Paths below the program folder are therefore reached by
// descriptor from the program folder, one component at a time, and a link or anything but a folder
// on the way stops the walk with a named error. Paths elsewhere (a file the user chose) are opened
// as the user named them.

/// A descriptor that closes itself.
class CFileDescriptor
{
public:
    CFileDescriptor() = default;
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() { Reset(); }
    CFileDescriptor(CFileDescriptor&& other) noexcept : m_fd(other.Release()) {}
    CFileDescriptor& operator=(CFileDescriptor&& other) noexcept;
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

/// The folder holding a path's last component, open, and that component's name.
struct WalkedPath
{
    CFileDescriptor m_folder;
    std::string m_name;
    /// Whether the path lies below the program folder (and was walked from it).
    bool m_bData = false;
    /// The folder walked from and the components below it, joined by "/"; the path itself elsewhere.
    std::string m_key;
    /// When the walk failed, the system's error of the step that failed.
    int m_nErrno = 0;
};

/// Opens the folder that holds strPath's last component: below the program folder by the walk,
/// elsewhere by its path. "." and ".." are refused below the program folder, so that a name cannot
/// lead the walk out of it.
FileResult WalkToParent(const wxString& strPath, WalkedPath& walked);

/// As WalkToParent, walking strRelative from the folder strBase whatever strBase is.
FileResult WalkToParentBelow(const wxString& strBase, const wxString& strRelative, WalkedPath& walked);

/// The reason a component that could not be opened is refused: a link, something that is not a
/// folder (bFolder) or not a regular file, or the system's word.
wxString WalkRefusal(int nFolder, const std::string& name, const wxString& strShown, int nErrno, bool bFolder);

/// The names in an open folder, "." and ".." left out, all read before the caller changes the
/// folder; empty when it cannot be listed. The descriptor stays the caller's.
std::vector<std::string> FolderEntryNames(int nFolderFd);

/// The system's word on a path: "Cannot open "<path>": <reason>".
wxString SystemErrorText(const wxString& strWhat, const wxString& strPath, int nErrno);
