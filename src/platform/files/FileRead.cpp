/*
 * Loads whole files into memory under a size limit set by the caller. A path is walked to its
 * parent folder, the last name is opened from there, and ReadOpenFile checks and drains the open
 * descriptor. Every byte-reading route ends in that function, and on failure the caller's buffer
 * is left empty. OpenFileForRead stops after the open and hands over the descriptor instead.
 */
#include "platform/files/FileRead.h"

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/WalkedFile.h"

// Apart from writing: a reader needs only the walk's opens and the size limit, and whatever a
// file holds is taken in here, checked on the open file.

// Reads an open regular file whole.
FileResult ReadOpenFile(int fd, const wxString& strPath, std::string& bytes, size_t nLimit)
{
    bytes.clear();
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return FileResult::Failure(SystemErrorText("Cannot read", strPath, errno));
    if (!S_ISREG(st.st_mode))
        return FileResult::Failure(wxString::Format("\"%s\" is not a regular file.", strPath));
    auto tooLarge = [&] {
        bytes.clear();
        return FileResult::Failure(
            wxString::Format("\"%s\" is damaged: it is larger than %zu bytes.", strPath, nLimit));
    };
    // A size equal to nLimit still passes. This early check refuses a large file before memory is
    // reserved for it.
    if (static_cast<unsigned long long>(st.st_size) > nLimit)
        return tooLarge();
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    // Reads to end of file rather than trusting st_size, which may be out of date by now. With a
    // limit of 100000, reads of 65536 and then 40000 bytes would make 105536, so the second is
    // refused before it is appended.
    for (;;)
    {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            // Saved first because later calls may overwrite errno before the message is built.
            const int err = errno;
            bytes.clear();
            return FileResult::Failure(SystemErrorText("Cannot read", strPath, err));
        }
        if (bytes.size() + static_cast<size_t>(n) > nLimit) // it grew while being read
            return tooLarge();
        bytes.append(buf, static_cast<size_t>(n));
    }
    return FileResult::Success();
}

namespace
{
// Leaves bytes untouched if the open fails, so callers must clear it beforehand.
FileResult ReadWalked(const WalkedPath& walked, const wxString& strPath, std::string& bytes, size_t nLimit)
{
    CFileDescriptor file;
    if (FileResult opened = OpenWalked(walked, strPath, kReadFlags, 0, false, file); !opened)
        return opened;
    return ReadOpenFile(file.Get(), strPath, bytes, nLimit);
}
}

FileResult ReadFileBytes(const wxString& strPath, std::string& bytes, size_t nLimit)
{
    // The walk or the open can fail before ReadOpenFile gets to clear old content.
    bytes.clear();
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    if (!walked.m_bData)
    {
        // A file the user named (a certificate bundle, say) may be reached through links.
        CFileDescriptor file(::openat(walked.m_folder.Get(), walked.m_name.c_str(), kReadFlags | O_CLOEXEC | O_NOCTTY));
        if (!file.IsOpen())
            return FileResult::Failure(SystemErrorText("Cannot open", strPath, errno));
        return ReadOpenFile(file.Get(), strPath, bytes, nLimit);
    }
    return ReadWalked(walked, strPath, bytes, nLimit);
}

// Looks at the path again after a failed read. Only a successful look that finds nothing gives
// Missing; a file that exists but can't be read, or a look that itself fails, counts as Damaged.
SettingsFileState FailedReadState(const wxString& strPath)
{
    PathInfo info;
    return StatPath(strPath, info) && info.m_kind == PathKind::Missing ? SettingsFileState::Missing
                                                                        : SettingsFileState::Damaged;
}

SettingsRead<std::string> ReadStoredFileBytes(const wxString& strPath, size_t nLimit)
{
    std::string bytes;
    if (const FileResult read = ReadFileBytes(strPath, bytes, nLimit); !read)
        return UnreadFile<std::string>(strPath, read.m_strError);
    return SettingsRead<std::string>::Read(std::move(bytes));
}

// No size limit is applied here, so a caller that reads from the descriptor must bound it itself.
FileResult OpenFileForRead(const wxString& strPath, CFileDescriptor& file)
{
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    return OpenWalked(walked, strPath, kReadFlags, 0, true, file);
}

FileResult ReadFileBytesBelow(const wxString& strBase, const wxString& strRelative, std::string& bytes, size_t nLimit)
{
    bytes.clear();
    WalkedPath walked;
    if (FileResult walk = WalkToParentBelow(strBase, strRelative, walked); !walk)
        return walk;
    // The joined path lets ReadOpenFile's error texts name the full location, not just the
    // relative part.
    return ReadWalked(walked, JoinedPath(strBase, strRelative), bytes, nLimit);
}
