#pragma once
#include <string>

#include <wx/string.h>

#include "platform/files/FileResult.h"
#include "platform/files/FolderWalk.h"
#include "platform/files/WalkedFile.h"

// Writing files and making data folders by the walk of FolderWalk.h (see WalkedFile.h for what
// every open checks).

/// Passed as a mode: below the program folder the file gets kDataFileMode and the group kDataGroup
/// whatever was there; elsewhere it keeps the mode of the file replaced (a new one 0666 less the
/// umask).
constexpr int kKeepFileMode = -1;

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

/// Whether a file name is that of a temporary file ReplaceFileBytes makes; one can be left over by a
/// crash, and folder listings skip such names.
bool IsReplaceTemporaryName(const wxString& strName);

/// Makes a data folder when missing: mode kDataFolderMode and the group kDataGroup when it exists
/// (files made in it then take that group). A folder already there is left as it is; a link or a
/// file in its place is a failure.
FileResult MakeDataFolder(const wxString& strPath);
