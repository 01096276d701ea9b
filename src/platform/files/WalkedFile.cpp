/*
 * Works on a name inside a parent folder that WalkToParent has already opened, so the last step
 * acts on that open folder and not on a path resolved a second time. OpenWalked and OpenOwnFile
 * open first and then fstat the descriptor, so their checks concern the very file that was opened,
 * and close it again when a check fails. A process-wide map under a mutex keeps the device and
 * inode of made files: RememberMadeFile fills it, OpenWalked and StatPath compare against it, and
 * RemoveFile drops the entry before it unlinks.
 */
#include "platform/files/WalkedFile.h"

#include <cerrno>
#include <map>
#include <mutex>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// Apart from reading and writing: every open of a name the walk reached makes the same checks (no
// link followed, the kind of file, a file this process made still that file), and the readers, the
// writers and the private files all open through them.

wxString JoinedPath(const wxString& strFolder, const wxString& strName)
{
    // The folder "/" with "a" gives "/a", not "//a"; an empty folder gives "/a" too, an absolute
    // path.
    return strFolder.EndsWith("/") ? strFolder + strName : strFolder + "/" + strName;
}

bool WriteAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0)
    {
        // write may take fewer bytes than it was given: when 4 of 10 are taken, p moves on by 4
        // and the next round offers the other 6.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

namespace
{
// The files this process made exclusively below the program folder, by their path there: opened
// again, each must still be the same file, so that one swapped meanwhile (for a hard link to
// another file, say) is not read, attached or written.
struct MadeFile
{
    dev_t m_dev;
    ino_t m_ino;
};
std::mutex g_madeFilesLock;
// Hands out the map without locking, so a caller holds g_madeFilesLock for as long as it uses the
// reference or an iterator from it.
std::map<std::string, MadeFile>& MadeFiles()
{
    static std::map<std::string, MadeFile> files;
    return files;
}

bool IsTheMadeFile(const WalkedPath& walked, const struct stat& st)
{
    // RememberMadeFile records nothing outside the program folder, so there is nothing to compare.
    if (!walked.m_bData)
        return true;
    std::lock_guard<std::mutex> lock(g_madeFilesLock);
    const auto found = MadeFiles().find(walked.m_key);
    // A name without a record passes: the proof covers files this process made, not ones found
    // there. The inode is compared together with the device because its number is unique only
    // within one device.
    return found == MadeFiles().end() || (found->second.m_dev == st.st_dev && found->second.m_ino == st.st_ino);
}

FileResult NotTheMadeFile(const wxString& strPath)
{
    return FileResult::Failure(
        wxString::Format("\"%s\" is refused: it is no longer the file this program made there.", strPath));
}

// Opens a folder to list it, by the walk below the program folder.
FileResult OpenFolderToList(const wxString& strPath, CFileDescriptor& folder)
{
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    // Outside the program folder the listed folder may itself be a link; below it, O_NOFOLLOW
    // makes the open fail on one.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (walked.m_bData ? O_NOFOLLOW : 0);
    folder.Reset(::openat(walked.m_folder.Get(), walked.m_name.c_str(), flags));
    if (!folder.IsOpen())
        return FileResult::Failure(WalkRefusal(walked.m_folder.Get(), walked.m_name, strPath, errno, true));
    return FileResult::Success();
}

// Sees a link only when the mode comes from a stat that does not follow links, as in
// ListFolderEntries.
PathKind KindOfMode(mode_t mode)
{
    if (S_ISLNK(mode))
        return PathKind::Link;
    if (S_ISDIR(mode))
        return PathKind::Folder;
    return S_ISREG(mode) ? PathKind::RegularFile : PathKind::Other;
}

bool IsSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}

FileResult HasAnotherName(const wxString& strPath)
{
    return FileResult::Failure(wxString::Format("\"%s\" is refused: it has another name.", strPath));
}

void RememberMadeFile(const WalkedPath& walked, int fd)
{
    // The identity comes from the open descriptor, not from the name, so a file swapped in under
    // the name since the open cannot be recorded by mistake.
    struct stat st{};
    if (!walked.m_bData || ::fstat(fd, &st) != 0)
        return;
    std::lock_guard<std::mutex> lock(g_madeFilesLock);
    MadeFiles()[walked.m_key] = MadeFile{st.st_dev, st.st_ino};
}

void ForgetMadeFile(const WalkedPath& walked)
{
    std::lock_guard<std::mutex> lock(g_madeFilesLock);
    // Erasing a key that is not there does nothing, so this may be called for a name that was
    // never recorded.
    MadeFiles().erase(walked.m_key);
}

// Opens the walked name, never through a link; the result must be a regular file (bRegularOnly)
// that, if this program made it, is still that file.
FileResult OpenWalked(const WalkedPath& walked, const wxString& strPath, int nFlags, mode_t mode, bool bRegularOnly,
                      CFileDescriptor& file)
{
    // O_CLOEXEC keeps the descriptor out of programs started later, and O_NOCTTY keeps a terminal
    // opened by this name from becoming the controlling one.
    const int flags = nFlags | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    file.Reset(::openat(walked.m_folder.Get(), walked.m_name.c_str(), flags, mode));
    if (!file.IsOpen())
    {
        const int err = errno;
        // A missing name, or one already there under O_EXCL, is an ordinary answer and gets the
        // plain system text; other errors, such as ELOOP for a link, are worded by WalkRefusal.
        if (err != ENOENT && err != EEXIST)
            return FileResult::Failure(WalkRefusal(walked.m_folder.Get(), walked.m_name, strPath, err, false));
        return FileResult::Failure(SystemErrorText((nFlags & O_CREAT) ? "Cannot create" : "Cannot open", strPath, err));
    }
    struct stat st{};
    if (::fstat(file.Get(), &st) != 0)
    {
        // Kept before Reset, since closing the descriptor may change errno.
        const int err = errno;
        file.Reset();
        return FileResult::Failure(SystemErrorText("Cannot open", strPath, err));
    }
    if (bRegularOnly && !S_ISREG(st.st_mode))
    {
        file.Reset();
        return FileResult::Failure(wxString::Format("\"%s\" is refused: it is not a regular file.", strPath));
    }
    // Only regular files are held to one name, as a folder's link count is commonly above 1.
    if (walked.m_bData && S_ISREG(st.st_mode) && st.st_nlink != 1)
    {
        file.Reset();
        return HasAnotherName(strPath);
    }
    // A file just made with O_EXCL is new, so a record left from an earlier file of that name
    // could not match and would refuse it wrongly.
    if (!(nFlags & O_EXCL) && !IsTheMadeFile(walked, st))
    {
        file.Reset();
        return NotTheMadeFile(strPath);
    }
    return FileResult::Success();
}

// Makes the walked name exclusively when missing (so a link in its place is never created
// through), mode kDataFileMode whatever the umask; file stays closed when the name is there.
FileResult CreateDataFileIfMissing(const WalkedPath& walked, const wxString& strPath, int nFlags,
                                   CFileDescriptor& file)
{
    file.Reset(::openat(walked.m_folder.Get(), walked.m_name.c_str(),
                        nFlags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kDataFileMode));
    // Success alone does not mean a file was made; the caller tells the two cases apart by whether
    // file is open.
    if (!file.IsOpen())
        return errno == EEXIST ? FileResult::Success() : FileResult::Failure(SystemErrorText("Cannot create", strPath, errno));
    // The umask cuts the mode given to openat: under 022, 0660 becomes 0640 and the group could
    // not write. fchmod is not subject to it.
    if (::fchmod(file.Get(), kDataFileMode) != 0)
    {
        const int err = errno;
        file.Reset();
        return FileResult::Failure(SystemErrorText("Cannot set the mode of", strPath, err));
    }
    return FileResult::Success();
}

FileResult StatPath(const wxString& strPath, PathInfo& info)
{
    // Reset first, so a missing name or a failure leaves Missing with size and time 0, not an
    // earlier answer.
    info = PathInfo();
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
    {
        // A folder on the way that is not there: nothing by that name either.
        if (walked.m_nErrno == ENOENT)
            return FileResult::Success();
        return walk;
    }
    struct stat st{};
    if (::fstatat(walked.m_folder.Get(), walked.m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    {
        if (errno == ENOENT)
            return FileResult::Success();
        return FileResult::Failure(SystemErrorText("Cannot look at", strPath, errno));
    }
    // A regular file that no longer matches its record is reported as Other, so a caller that asks
    // for RegularFile does not take it.
    if (S_ISLNK(st.st_mode))
        info.m_kind = PathKind::Link;
    else if (S_ISDIR(st.st_mode))
        info.m_kind = PathKind::Folder;
    else if (S_ISREG(st.st_mode))
        info.m_kind = IsTheMadeFile(walked, st) ? PathKind::RegularFile : PathKind::Other;
    else
        info.m_kind = PathKind::Other;
    // For a link these are the link's own values; its size is the length of the target text.
    info.m_nSize = static_cast<long long>(st.st_size);
    info.m_modified = st.st_mtime;
    return FileResult::Success();
}

FileResult RemoveFile(const wxString& strPath)
{
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    // Dropped before the unlink: afterwards another thread could already have made and recorded
    // the name anew, and that new record would be lost.
    ForgetMadeFile(walked);
    if (::unlinkat(walked.m_folder.Get(), walked.m_name.c_str(), 0) != 0 && errno != ENOENT)
        return FileResult::Failure(SystemErrorText("Cannot remove", strPath, errno));
    return FileResult::Success();
}

FileResult ListFolder(const wxString& strPath, std::vector<wxString>& names)
{
    names.clear();
    CFileDescriptor folder;
    if (FileResult opened = OpenFolderToList(strPath, folder); !opened)
        return opened;
    // On success the stream takes over the descriptor, hence the Release below; on failure folder
    // still owns it.
    DIR* dir = ::fdopendir(folder.Get());
    if (!dir)
        return FileResult::Failure(SystemErrorText("Cannot list the folder", strPath, errno));
    (void)folder.Release(); // closedir closes it
    while (const dirent* entry = ::readdir(dir))
    {
        // Copied at once, since the entry may be overwritten by the next readdir.
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(wxString(name.c_str(), wxConvFile));
    }
    ::closedir(dir);
    return FileResult::Success();
}

FileResult ListFolderEntries(const wxString& strPath, std::vector<FolderEntry>& entries)
{
    entries.clear();
    CFileDescriptor folder;
    if (FileResult opened = OpenFolderToList(strPath, folder); !opened)
        return opened;
    // Each kind is looked up in the same open folder the names came from, so a folder replaced
    // under this path meanwhile cannot mix the two.
    for (std::string& name : FolderEntryNames(folder.Get()))
    {
        struct stat st{};
        // A name gone since the listing is left out.
        if (::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            entries.push_back({std::move(name), KindOfMode(st.st_mode)});
    }
    return FileResult::Success();
}

FileResult OpenOwnFile(const WalkedPath& walked, const wxString& strPath, CFileDescriptor& file, bool& bRefused)
{
    bRefused = false;
    // Without O_EXCL or O_TRUNC an existing file is opened with its content and mode kept; 0600
    // applies only to one made here.
    file.Reset(::openat(walked.m_folder.Get(), walked.m_name.c_str(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    if (!file.IsOpen())
    {
        const int err = errno;
        // With O_CREAT a missing name would have been made, so ENOENT points to the folder, not to
        // something standing at the name.
        bRefused = err != ENOENT;
        return FileResult::Failure(WalkRefusal(walked.m_folder.Get(), walked.m_name, strPath, err, false));
    }
    // Another account's file, a hard link to a file kept elsewhere or a device is never written.
    struct stat st{};
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    {
        file.Reset();
        bRefused = true;
        return FileResult::Failure(
            wxString::Format("\"%s\" is refused: it is not a regular file of this account's alone.", strPath));
    }
    if (st.st_nlink != 1)
    {
        file.Reset();
        bRefused = true;
        return HasAnotherName(strPath);
    }
    return FileResult::Success();
}

FileResult OpenWalkedForRead(const WalkedPath& walked, const wxString& strPath, CFileDescriptor& file)
{
    // The mode is 0 because kReadFlags creates nothing. A FIFO, which O_NONBLOCK opens without
    // waiting, is then turned away by the regular-file check.
    return OpenWalked(walked, strPath, kReadFlags, 0, true, file);
}

FileResult OpenWalkedFolder(const WalkedPath& walked, const wxString& strPath, CFileDescriptor& folder,
                            bool& bRefused)
{
    folder.Reset(::openat(walked.m_folder.Get(), walked.m_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    bRefused = false;
    if (folder.IsOpen())
        return FileResult::Success();
    const int err = errno;
    // Other errors, such as a missing name or no permission, leave bRefused clear.
    bRefused = err == ELOOP || err == ENOTDIR;
    return FileResult::Failure(WalkRefusal(walked.m_folder.Get(), walked.m_name, strPath, err, true));
}

FileResult MakeNewPrivateFileIn(const CFileDescriptor& folder, const std::string& name, const wxString& strPath,
                                CFileDescriptor& file)
{
    (void)::unlinkat(folder.Get(), name.c_str(), 0);
    // The unlink's result can be ignored: if the old name is still there, O_EXCL makes this fail
    // with EEXIST instead of reusing it.
    file.Reset(::openat(folder.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.IsOpen())
        return FileResult::Failure(SystemErrorText("Cannot create", strPath, errno));
    if (::fchmod(file.Get(), 0600) != 0)
    {
        // Both the close and the unlink may change errno, so the reason is kept first.
        const int err = errno;
        file.Reset();
        (void)::unlinkat(folder.Get(), name.c_str(), 0);
        return FileResult::Failure(SystemErrorText("Cannot set the mode of", strPath, err));
    }
    return FileResult::Success();
}

bool IsNameOf(const WalkedPath& walked, const CFileDescriptor& file)
{
    // While the descriptor is open its inode number cannot pass to another file, so equal numbers
    // prove the same file. A link put at the name shows its own inode and does not match, and a
    // failed stat counts as no.
    struct stat mine{};
    struct stat now{};
    return ::fstat(file.Get(), &mine) == 0 &&
           ::fstatat(walked.m_folder.Get(), walked.m_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           IsSameFile(mine, now);
}

void RemoveNameOf(const WalkedPath& walked, const CFileDescriptor& file)
{
    // Only the name goes; the open file stays usable through its descriptor until that is closed.
    if (IsNameOf(walked, file))
        (void)::unlinkat(walked.m_folder.Get(), walked.m_name.c_str(), 0);
}
