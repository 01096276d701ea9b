#pragma once
#include <string>

#include <wx/string.h>

#include "platform/files/FileResult.h"
#include "platform/files/FolderWalk.h"
#include "platform/files/SettingsRead.h"

// Reading whole files by the walk of FolderWalk.h (see WalkedFile.h for what every open checks).

/// The most a settings file may hold; a larger one is taken as damaged.
constexpr size_t kSettingsFileLimit = 4 * 1024 * 1024;

/// Reads a whole regular file of at most nLimit bytes. It is opened without blocking and checked on
/// the open file, so a FIFO, a device or a folder fails at once instead of hanging or filling memory;
/// a file over the limit fails as damaged. On failure nothing is kept.
FileResult ReadFileBytes(const wxString& strPath, std::string& bytes, size_t nLimit = kSettingsFileLimit);

/// What a read of strPath that failed found: Missing when nothing is there by that name, Damaged for
/// anything else there (a link, a folder, a file too large or not to be opened).
SettingsFileState FailedReadState(const wxString& strPath);

/// The answer of a read of strPath that failed with strReason.
template <class T>
SettingsRead<T> UnreadFile(const wxString& strPath, const wxString& strReason)
{
    return {FailedReadState(strPath), T{}, strReason};
}

/// ReadFileBytes as one read answers it, for the readers of a stored file's format.
SettingsRead<std::string> ReadStoredFileBytes(const wxString& strPath, size_t nLimit = kSettingsFileLimit);

/// Opens a regular file for reading, without blocking, by the same walk as ReadFileBytes: for a
/// caller that needs the descriptor itself (asking for a lock on it, say) rather than the bytes.
FileResult OpenFileForRead(const wxString& strPath, CFileDescriptor& file);

/// As ReadFileBytes, for the file strRelative below the folder strBase: no symbolic link is followed
/// anywhere below strBase, so a link planted in a data folder cannot make another file read.
FileResult ReadFileBytesBelow(const wxString& strBase, const wxString& strRelative, std::string& bytes,
                              size_t nLimit = kSettingsFileLimit);

/// Reads an open descriptor whole, as ReadFileBytes reads its file: a regular file of at most
/// nLimit bytes, also when it grows while being read. For the file layer's private files.
FileResult ReadOpenFile(int fd, const wxString& strPath, std::string& bytes, size_t nLimit);
