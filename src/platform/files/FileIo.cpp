/*
 * Reads, writes, replaces, lists and removes files by first walking to the parent folder and then
 * acting on the last name through that folder's open descriptor, so that a path changed meanwhile
 * does not redirect the call. The walk also tells, in m_bData, whether the path lies below the
 * program folder; there links are refused and the program's own file modes apply. Two records,
 * each under its own mutex, remember by device and inode what this process made: one checks files
 * opened again by path, the other tells RemoveAccountTempFolder what it may delete. That removal
 * belongs at the end, as it also forgets the temporary folder. Failures are returned as a
 * FileResult, with errno saved before any cleanup that could change it.
 */
#include "platform/files/FileIo.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "platform/files/NativePath.h"

namespace
{
// Temporary names start with a dot so that they are hidden, and carry a marker so that a listing
// can tell a leftover from a file of the system.
const char kTempMarker[] = ".tqbtmp-";

// Avoids a double slash when the folder already ends in one. An empty folder gives a path from the
// root.
wxString Joined(const wxString& strFolder, const wxString& strName)
{
    return strFolder.EndsWith("/") ? strFolder + strName : strFolder + "/" + strName;
}

wxString ErrorText(const wxString& strWhat, const wxString& strPath, int nErrno)
{
    return SystemErrorText(strWhat, strPath, nErrno);
}

// Goes on after a short write: if 4 of 10 bytes are taken, p moves by 4 and 6 are left. An
// interrupted call is repeated. On false, errno still holds the reason, so callers read it before
// doing anything else.
bool WriteAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0)
    {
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

mode_t CurrentUmask()
{
    // Read rather than set and restore: umask() changes the whole process, other threads included.
    FILE* f = std::fopen("/proc/self/status", "r");
    // The fallback when the status file cannot be opened or has no such line.
    mode_t mask = 022;
    if (!f)
        return mask;
    char line[256];
    while (std::fgets(line, sizeof line, f))
    {
        unsigned int value = 0;
        // The blank in the format matches whatever white space follows the colon, and %o reads the
        // value as octal.
        if (std::sscanf(line, "Umask: %o", &value) == 1)
        {
            mask = static_cast<mode_t>(value);
            break;
        }
    }
    std::fclose(f);
    return mask;
}

// The files this process made exclusively below the program folder, by their path there: opened
// again, each must still be the same file, so that one swapped meanwhile (for a hard link to
// another file, say) is not read, attached or written.
struct MadeFile
{
    // Both numbers are needed: an inode number is unique only within its device.
    dev_t m_dev;
    ino_t m_ino;
};
std::mutex g_madeFilesLock;
// Created on first use, so it does not depend on the order in which global objects are set up. The
// reference may be used only while g_madeFilesLock is held.
std::map<std::string, MadeFile>& MadeFiles()
{
    static std::map<std::string, MadeFile> files;
    return files;
}

// Called after an exclusive creation, with the descriptor still open, so that the identity
// recorded is that of the file made and not of whatever the path leads to later. An earlier entry
// for the same path is overwritten.
void RememberMadeFile(const WalkedPath& walked, int fd)
{
    struct stat st{};
    if (!walked.m_bData || ::fstat(fd, &st) != 0)
        return;
    std::lock_guard<std::mutex> lock(g_madeFilesLock);
    MadeFiles()[walked.m_key] = MadeFile{st.st_dev, st.st_ino};
}

// Needed whenever the program itself replaces or removes the file; a stale entry would make the
// next file of that name be refused. Erasing a path that was never recorded does nothing.
void ForgetMadeFile(const WalkedPath& walked)
{
    std::lock_guard<std::mutex> lock(g_madeFilesLock);
    MadeFiles().erase(walked.m_key);
}

// A path without an entry passes: the record covers only what this process made, and files from
// earlier runs are not in it.
bool IsTheMadeFile(const WalkedPath& walked, const struct stat& st)
{
    if (!walked.m_bData)
        return true;
    std::lock_guard<std::mutex> lock(g_madeFilesLock);
    const auto found = MadeFiles().find(walked.m_key);
    return found == MadeFiles().end() || (found->second.m_dev == st.st_dev && found->second.m_ino == st.st_ino);
}

// The private temporary folder this process made with mkdtemp (see AccountTempFolder), and what
// the process made in it exclusively, by device and inode: at exit exactly these are removed.
struct MadeTemp
{
    wxString m_strFolder; ///< with a trailing "/"; empty when none was made
    // The identity of the folder itself, compared before it is used again and before it is
    // emptied.
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    // Holds folders as well as files, since OpenPrivateFolder records the folders it makes.
    std::vector<MadeFile> m_inside;
};
// Guards TheMadeTemp. The mutex is not recursive, so RememberMadeInTemp must not be called by code
// that already holds it.
std::mutex g_madeTempLock;
MadeTemp& TheMadeTemp()
{
    static MadeTemp made;
    return made;
}

void RememberMadeInTemp(const wxString& strPath, int fd)
{
    struct stat st{};
    const std::lock_guard<std::mutex> lock(g_madeTempLock);
    MadeTemp& made = TheMadeTemp();
    // The recorded folder ends in "/", so a sibling whose name merely begins with the same letters
    // does not match. With no folder recorded, nothing is remembered.
    if (made.m_strFolder.empty() || !strPath.StartsWith(made.m_strFolder) || ::fstat(fd, &st) != 0)
        return;
    made.m_inside.push_back(MadeFile{st.st_dev, st.st_ino});
}

// Goes by identity and not by name: an entry renamed since still counts, and a foreign one under a
// known name does not.
bool IsMadeInTemp(const MadeTemp& made, const struct stat& st)
{
    for (const MadeFile& file : made.m_inside)
        if (file.m_dev == st.st_dev && file.m_ino == st.st_ino)
            return true;
    return false;
}

// Removes, below the open folder fd, what the process made there; anything else stays.
void RemoveMadeBelow(int fd, const MadeTemp& made)
{
    for (const std::string& name : FolderEntryNames(fd))
    {
        struct stat st{};
        // The entry itself is looked at, not the target of a link. A link has an inode of its own,
        // so one pointing at a recorded file is left alone.
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !IsMadeInTemp(made, st))
            continue;
        if (S_ISDIR(st.st_mode))
        {
            // The name could have come to mean another folder since fstatat, so the opened folder
            // is compared with what was seen before anything below it is removed.
            CFileDescriptor inner(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            struct stat opened{};
            if (!inner.IsOpen() || ::fstat(inner.Get(), &opened) != 0 || opened.st_ino != st.st_ino ||
                opened.st_dev != st.st_dev)
                continue;
            // The contents go first, because AT_REMOVEDIR succeeds only on an empty folder.
            RemoveMadeBelow(inner.Get(), made);
            (void)::unlinkat(fd, name.c_str(), AT_REMOVEDIR); // stays when something else is in it
        }
        else if (S_ISREG(st.st_mode))
            (void)::unlinkat(fd, name.c_str(), 0);
    }
}

FileResult NotTheMadeFile(const wxString& strPath)
{
    return FileResult::Failure(
        wxString::Format("\"%s\" is refused: it is no longer the file this program made there.", strPath));
}

// Opens the walked name, never through a link; the result must be a regular file (bRegularOnly)
// that, if this program made it, is still that file.
FileResult OpenWalked(const WalkedPath& walked, const wxString& strPath, int nFlags, mode_t mode, bool bRegularOnly,
                      CFileDescriptor& file)
{
    // O_NOFOLLOW makes a link as the last name fail the open; O_NOCTTY keeps a terminal device
    // from becoming the controlling terminal of the process.
    const int flags = nFlags | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    file.Reset(::openat(walked.m_folder.Get(), walked.m_name.c_str(), flags, mode));
    if (!file.IsOpen())
    {
        const int err = errno;
        // A missing or already existing name is an ordinary outcome and gets the plain system
        // text; other errors are explained by WalkRefusal.
        if (err != ENOENT && err != EEXIST)
            return FileResult::Failure(WalkRefusal(walked.m_folder.Get(), walked.m_name, strPath, err, false));
        return FileResult::Failure(ErrorText((nFlags & O_CREAT) ? "Cannot create" : "Cannot open", strPath, err));
    }
    struct stat st{};
    // The checks below use the open descriptor, so they judge the very object the caller will
    // receive, even if the name is changed at the same moment.
    if (::fstat(file.Get(), &st) != 0)
    {
        const int err = errno;
        file.Reset();
        return FileResult::Failure(ErrorText("Cannot open", strPath, err));
    }
    if (bRegularOnly && !S_ISREG(st.st_mode))
    {
        file.Reset();
        return FileResult::Failure(wxString::Format("\"%s\" is refused: it is not a regular file.", strPath));
    }
    // With O_EXCL the file has only just been made, so an entry still held for an earlier file at
    // this path must not be compared with it.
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
    // Success with file still closed means that the name was already there. Callers must test
    // IsOpen and then open the existing file through OpenWalked, with its checks.
    if (!file.IsOpen())
        return errno == EEXIST ? FileResult::Success() : FileResult::Failure(ErrorText("Cannot create", strPath, errno));
    if (::fchmod(file.Get(), kDataFileMode) != 0)
    {
        const int err = errno;
        file.Reset();
        return FileResult::Failure(ErrorText("Cannot set the mode of", strPath, err));
    }
    return FileResult::Success();
}

// Reads an open regular file whole.
FileResult ReadOpenFile(int fd, const wxString& strPath, std::string& bytes, size_t nLimit)
{
    bytes.clear();
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return FileResult::Failure(ErrorText("Cannot read", strPath, errno));
    // kReadFlags lets a FIFO or a device be opened, so the kind is settled here before the first
    // read.
    if (!S_ISREG(st.st_mode))
        return FileResult::Failure(wxString::Format("\"%s\" is not a regular file.", strPath));
    auto tooLarge = [&] {
        bytes.clear();
        return FileResult::Failure(
            wxString::Format("\"%s\" is damaged: it is larger than %zu bytes.", strPath, nLimit));
    };
    // An oversized file is turned away before memory is reserved for it. A file of exactly nLimit
    // bytes is accepted.
    if (static_cast<unsigned long long>(st.st_size) > nLimit)
        return tooLarge();
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    // Reads until read returns 0 rather than counting down from st_size, since the file may change
    // length meanwhile. With a limit of 100, 90 bytes held and 20 more read, the test below ends
    // in tooLarge.
    for (;;)
    {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            const int err = errno;
            bytes.clear();
            return FileResult::Failure(ErrorText("Cannot read", strPath, err));
        }
        if (bytes.size() + static_cast<size_t>(n) > nLimit) // it grew while being read
            return tooLarge();
        bytes.append(buf, static_cast<size_t>(n));
    }
    return FileResult::Success();
}

// O_NONBLOCK so that opening a FIFO with no writer returns at once; a regular file ignores it.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK;

FileResult ReadWalked(const WalkedPath& walked, const wxString& strPath, std::string& bytes, size_t nLimit)
{
    // The kind of file is not tested on opening (false), because ReadOpenFile makes that test
    // itself.
    CFileDescriptor file;
    if (FileResult opened = OpenWalked(walked, strPath, kReadFlags, 0, false, file); !opened)
        return opened;
    return ReadOpenFile(file.Get(), strPath, bytes, nLimit);
}

// Writes all bytes to an open file and closes it.
FileResult WriteAndClose(CFileDescriptor& file, const std::string& bytes, const wxString& strPath)
{
    if (!WriteAll(file.Get(), bytes))
        return FileResult::Failure(ErrorText("Cannot write", strPath, errno));
    // A delayed write error may be reported only by close, so its result counts as part of the
    // write. Release gives the descriptor up first, so that it is not closed a second time.
    if (::close(file.Release()) != 0)
        return FileResult::Failure(ErrorText("Cannot write", strPath, errno));
    return FileResult::Success();
}

// A random name for a temporary file beside strName.
std::string TemporaryName(const std::string& name, unsigned nTry)
{
    // Process id, a counter shared by all threads and the number of the try make the name
    // distinct. For "a.txt" in process 42 the first is ".a.txt.tqbtmp-42-0-0", the form
    // IsReplaceTemporaryName recognises.
    static std::atomic<unsigned> counter{0};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%d-%u-%u", static_cast<int>(::getpid()), counter++, nTry);
    return "." + name + kTempMarker + suffix;
}

// The group's id, or -1 when it does not exist or cannot be looked up; MakeDataFolder then leaves
// the group alone. The lookup uses a buffer of its own instead of the C library's shared one.
int DataGroup()
{
    std::vector<char> buf(16384);
    struct group grp{};
    struct group* found = nullptr;
    if (::getgrnam_r(kDataGroup, &grp, buf.data(), buf.size(), &found) == 0 && found)
        return static_cast<int>(found->gr_gid);
    return -1;
}
}

FileResult ReadFileBytes(const wxString& strPath, std::string& bytes, size_t nLimit)
{
    bytes.clear();
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    // Below the program folder the stricter ReadWalked is used instead, which follows no link and
    // checks the record of made files.
    if (!walked.m_bData)
    {
        // A file the user named (a certificate bundle, say) may be reached through links.
        CFileDescriptor file(::openat(walked.m_folder.Get(), walked.m_name.c_str(), kReadFlags | O_CLOEXEC | O_NOCTTY));
        if (!file.IsOpen())
            return FileResult::Failure(ErrorText("Cannot open", strPath, errno));
        return ReadOpenFile(file.Get(), strPath, bytes, nLimit);
    }
    return ReadWalked(walked, strPath, bytes, nLimit);
}

FileResult OpenFileForRead(const wxString& strPath, CFileDescriptor& file)
{
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    // The caller receives the bare descriptor, so the test for a regular file has to be made here
    // (true) and cannot be left to the reading.
    return OpenWalked(walked, strPath, kReadFlags, 0, true, file);
}

FileResult ReadFileBytesBelow(const wxString& strBase, const wxString& strRelative, std::string& bytes, size_t nLimit)
{
    bytes.clear();
    WalkedPath walked;
    if (FileResult walk = WalkToParentBelow(strBase, strRelative, walked); !walk)
        return walk;
    // The walk has already fixed the folder and the name; the joined path serves only for the
    // texts of errors.
    return ReadWalked(walked, Joined(strBase, strRelative), bytes, nLimit);
}

// Writes a complete temporary file in the same folder and renames it over the name, so a reader
// finds either the old content or the new, never a part. It must be the same folder because a
// rename cannot cross file systems. On a failure up to the rename the temporary file is removed
// and the old file stays.
FileResult ReplaceFileBytes(const wxString& strPath, const std::string& bytes, int nMode)
{
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    const int folder = walked.m_folder.Get();

    struct stat old{};
    // Only a regular file counts as the old one: the mode and group of a link or a folder in its
    // place are not taken over.
    const bool bOldExists =
        ::fstatat(folder, walked.m_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);

    CFileDescriptor file;
    std::string tempName;
    // Another name is tried only when the one chosen exists; any other error ends the loop at
    // once, with errno kept for the message.
    for (unsigned nTry = 0; nTry < 100 && !file.IsOpen(); ++nTry)
    {
        tempName = TemporaryName(walked.m_name, nTry);
        // Mode 0600 while it is being written.
        file.Reset(::openat(folder, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.IsOpen() && errno != EEXIST)
            break;
    }
    if (!file.IsOpen())
        return FileResult::Failure(ErrorText("Cannot create a temporary file for", strPath, errno));

    // A mode given by the caller wins, then the old file's permission bits, then the default for a
    // new file. Outside the program folder that default follows the umask: 0666 with umask 022
    // gives 0644.
    mode_t mode;
    if (nMode != kKeepFileMode)
        mode = static_cast<mode_t>(nMode);
    else if (bOldExists)
        mode = old.st_mode & 07777;
    else
        mode = walked.m_bData ? kDataFileMode : 0666 & ~CurrentUmask();

    // err is passed by value, so the reason is fixed before Reset and unlinkat can overwrite
    // errno.
    auto fail = [&](const wxString& strWhat, int err) {
        file.Reset();
        ::unlinkat(folder, tempName.c_str(), 0);
        return FileResult::Failure(ErrorText(strWhat, strPath, err));
    };

    // The group is changed before fchmod, because changing it may clear the set-user-ID and
    // set-group-ID bits of the mode.
    if (bOldExists && nMode == kKeepFileMode && old.st_gid != getegid())
        (void)::fchown(file.Get(), static_cast<uid_t>(-1), old.st_gid); // keep the group's access when allowed
    if (::fchmod(file.Get(), mode) != 0)
        return fail("Cannot set the mode of", errno);
    if (!WriteAll(file.Get(), bytes))
        return fail("Cannot write", errno);
    // The content must be on the disk before the rename; otherwise a crash could leave the name
    // pointing at an empty or partial file.
    if (::fsync(file.Get()) != 0)
        return fail("Cannot flush", errno);
    if (::close(file.Release()) != 0)
        return fail("Cannot write", errno);
    // A link in the file's place is replaced as the link; what it pointed to is untouched.
    if (::renameat(folder, tempName.c_str(), folder, walked.m_name.c_str()) != 0)
        return fail("Cannot replace", errno);
    // The name now belongs to a new inode, which an entry for the previous file would cause to be
    // refused.
    ForgetMadeFile(walked);
    ::fsync(folder); // the rename is done; this only makes it last through a power cut
    return FileResult::Success();
}

FileResult AppendFileBytes(const wxString& strPath, const std::string& bytes, bool bCreate,
                           const std::string& lineEnd)
{
    // Opens, appends and closes in one go. The two steps can also be called separately by code
    // that keeps a file open over several appends.
    CFileDescriptor file;
    if (FileResult opened = OpenFileForAppend(strPath, bCreate, file); !opened)
        return opened;
    if (FileResult written = AppendToOpenFile(file, bytes, strPath, lineEnd); !written)
        return written;
    if (::close(file.Release()) != 0)
        return FileResult::Failure(ErrorText("Cannot write", strPath, errno));
    return FileResult::Success();
}

FileResult AppendToOpenFile(const CFileDescriptor& file, const std::string& bytes, const wxString& strPath,
                            const std::string& lineEnd)
{
    const int fd = file.Get();
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return FileResult::Failure(ErrorText("Cannot write", strPath, errno));
    std::string whole;
    const std::string* pBytes = &bytes;
    // Without a line end, or for an empty file, there is no torn line to look for and bytes are
    // written as they are.
    if (!lineEnd.empty() && st.st_size > 0)
    {
        // A file that does not end in a line end holds a torn line: what follows starts a line of its
        // own, on a whole code unit, instead of being glued onto it.
        const size_t nUnit = lineEnd.size();
        std::string tail(nUnit, '\0');
        // A file shorter than one line end is read from its start. The rest of tail then stays
        // zero.
        const off_t nTailAt = st.st_size >= static_cast<off_t>(nUnit) ? st.st_size - static_cast<off_t>(nUnit) : 0;
        // pread leaves the file position alone but needs a descriptor opened for reading too, as
        // OpenFileForAppend provides.
        const ssize_t nRead = ::pread(fd, &tail[0], nUnit, nTailAt);
        if (nRead < 0)
            return FileResult::Failure(ErrorText("Cannot read", strPath, errno));
        const size_t nOdd = static_cast<size_t>(st.st_size) % nUnit;
        if (nOdd != 0 || tail != lineEnd)
        {
            // Zero bytes first fill up the broken unit. With a two-byte line end and 7 bytes in
            // the file, nOdd is 1, so one zero byte, the line end and then bytes are written.
            whole.assign(nOdd == 0 ? 0 : nUnit - nOdd, '\0');
            whole += lineEnd;
            whole += bytes;
            pBytes = &whole;
        }
    }
    if (WriteAll(fd, *pBytes))
        return FileResult::Success();
    // A short write (a full disk) is cut off again, so that no torn line stays for the next append.
    const int err = errno;
    FileResult failed = FileResult::Failure(ErrorText("Cannot write", strPath, err));
    // Goes back to the size read on entry. Callers must therefore keep other writers from
    // appending to the file during this call, as their data would be cut off too.
    if (::ftruncate(fd, st.st_size) != 0)
        failed.m_strError += wxString::Format(" (and what was written of it could not be cut off: %s)",
                                              std::strerror(errno));
    return failed;
}

FileResult OpenFileForAppend(const wxString& strPath, bool bCreate, CFileDescriptor& file)
{
    file.Reset();
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    // O_NONBLOCK: a FIFO fails at once instead of holding the pass. Read as well, so that an append
    // can look at how the file ends.
    const int flags = O_RDWR | O_APPEND | O_NONBLOCK;
    if (bCreate)
    {
        if (FileResult made = CreateDataFileIfMissing(walked, strPath, flags, file); !made)
            return made;
    }
    // Reached with file closed when bCreate is false or the name already existed; a file just
    // created is returned without being opened again.
    if (!file.IsOpen())
        return OpenWalked(walked, strPath, flags, 0, true, file);
    return FileResult::Success();
}

FileResult OpenFileForWrite(const wxString& strPath, FileCreation creation, CFileDescriptor& file)
{
    file.Reset();
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    if (creation == FileCreation::CreateOrTruncate)
    {
        if (!walked.m_bData)
        {
            // A file the user chose: written as named, whatever it is.
            file.Reset(::openat(walked.m_folder.Get(), walked.m_name.c_str(),
                                O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
            if (!file.IsOpen())
                return FileResult::Failure(ErrorText("Cannot create", strPath, errno));
            return FileResult::Success();
        }
        // Returns on an error and also when the file was newly made, since a new file is empty
        // already. Only an existing file goes on to be opened and truncated.
        if (FileResult made = CreateDataFileIfMissing(walked, strPath, O_RDWR, file); !made || file.IsOpen())
            return made;
        // Opened without O_TRUNC: the content is cut only after the checks in OpenWalked, so a
        // file that is refused keeps what it holds.
        FileResult opened = OpenWalked(walked, strPath, O_RDWR | O_NONBLOCK, 0, true, file);
        if (!opened)
            return opened;
        if (::ftruncate(file.Get(), 0) != 0)
        {
            const int err = errno;
            file.Reset();
            return FileResult::Failure(ErrorText("Cannot write", strPath, err));
        }
        return FileResult::Success();
    }
    // The remaining kinds of creation demand a new file: O_EXCL makes the call fail when the name
    // is taken, whether by a file or a link.
    const mode_t mode = creation == FileCreation::NewPrivate ? 0600 : kDataFileMode;
    if (FileResult made = OpenWalked(walked, strPath, O_RDWR | O_CREAT | O_EXCL, mode, true, file); !made)
        return made;
    // The mode of a new file must not depend on the umask of whoever runs the program.
    if (::fchmod(file.Get(), mode) != 0)
    {
        const int err = errno;
        file.Reset();
        ::unlinkat(walked.m_folder.Get(), walked.m_name.c_str(), 0);
        return FileResult::Failure(ErrorText("Cannot set the mode of", strPath, err));
    }
    // Only files made exclusively here are recorded. Those from CreateOrTruncate are not, because
    // they may have existed before this process.
    RememberMadeFile(walked, file.Get());
    RememberMadeInTemp(strPath, file.Get());
    return FileResult::Success();
}

FileResult WriteFileBytes(const wxString& strPath, const std::string& bytes, FileCreation creation)
{
    // Writes directly under the final name. Where the old content must survive a failed write,
    // ReplaceFileBytes is the one to use.
    CFileDescriptor file;
    if (FileResult opened = OpenFileForWrite(strPath, creation, file); !opened)
        return opened;
    return WriteAndClose(file, bytes, strPath);
}

FileResult StatPath(const wxString& strPath, PathInfo& info)
{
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
        // A missing name is an answer and not an error: the result is success, with info as
        // PathInfo() sets it.
        if (errno == ENOENT)
            return FileResult::Success();
        return FileResult::Failure(ErrorText("Cannot look at", strPath, errno));
    }
    // A link is reported as such and not followed. A regular file that is no longer the one this
    // process made there is reported as Other, so callers do not take it for their own.
    if (S_ISLNK(st.st_mode))
        info.m_kind = PathKind::Link;
    else if (S_ISDIR(st.st_mode))
        info.m_kind = PathKind::Folder;
    else if (S_ISREG(st.st_mode))
        info.m_kind = IsTheMadeFile(walked, st) ? PathKind::RegularFile : PathKind::Other;
    else
        info.m_kind = PathKind::Other;
    info.m_nSize = static_cast<long long>(st.st_size);
    info.m_modified = st.st_mtime;
    return FileResult::Success();
}

FileResult RemoveFile(const wxString& strPath)
{
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    // Forgotten before the removal, and so also when that fails; the path may then be used again
    // for another file. A name already gone counts as removed, while a folder is not removed by
    // this call.
    ForgetMadeFile(walked);
    if (::unlinkat(walked.m_folder.Get(), walked.m_name.c_str(), 0) != 0 && errno != ENOENT)
        return FileResult::Failure(ErrorText("Cannot remove", strPath, errno));
    return FileResult::Success();
}

namespace
{
// Opens a folder to list it, by the walk below the program folder.
FileResult OpenFolderToList(const wxString& strPath, CFileDescriptor& folder)
{
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    // Only below the program folder is a link refused as the folder itself; elsewhere the user may
    // name a folder through one.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (walked.m_bData ? O_NOFOLLOW : 0);
    folder.Reset(::openat(walked.m_folder.Get(), walked.m_name.c_str(), flags));
    if (!folder.IsOpen())
        return FileResult::Failure(WalkRefusal(walked.m_folder.Get(), walked.m_name, strPath, errno, true));
    return FileResult::Success();
}

// Goes by the mode alone, so unlike StatPath a listing does not consult the record of made files.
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

FileResult ListFolder(const wxString& strPath, std::vector<wxString>& names)
{
    names.clear();
    CFileDescriptor folder;
    if (FileResult opened = OpenFolderToList(strPath, folder); !opened)
        return opened;
    DIR* dir = ::fdopendir(folder.Get());
    // Until fdopendir succeeds the descriptor still belongs to folder, which closes it on this
    // return. Afterwards the directory stream owns it.
    if (!dir)
        return FileResult::Failure(ErrorText("Cannot list the folder", strPath, errno));
    (void)folder.Release(); // closedir closes it
    while (const dirent* entry = ::readdir(dir))
    {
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
    // Each name is looked up in the open folder rather than by path, so the kinds come from the
    // same folder as the names. Links are listed as links.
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
    // Without O_EXCL an existing file is opened and a missing one made with mode 0600. O_NONBLOCK
    // keeps a special file in its place from holding up the open.
    file.Reset(::openat(walked.m_folder.Get(), walked.m_name.c_str(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    if (!file.IsOpen())
    {
        const int err = errno;
        // Since O_CREAT makes a missing file, ENOENT here means that the folder itself has gone.
        // Every other error counts as a refusal.
        bRefused = err != ENOENT;
        return FileResult::Failure(WalkRefusal(walked.m_folder.Get(), walked.m_name, strPath, err, false));
    }
    // Another account's file, a hard link to a file kept elsewhere or a device is never written.
    struct stat st{};
    // st_nlink must be 1, so a file that also has a name elsewhere is turned away. A file just
    // created by the open meets all these conditions.
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
    {
        file.Reset();
        bRefused = true;
        return FileResult::Failure(
            wxString::Format("\"%s\" is refused: it is not a regular file of this account's alone.", strPath));
    }
    return FileResult::Success();
}

FileResult OpenWalkedForRead(const WalkedPath& walked, const wxString& strPath, CFileDescriptor& file)
{
    // For callers that have already walked: a second walk could end in another folder than the
    // first.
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
    // Both errors mean that a link or something other than a folder holds the name. A missing
    // folder, or another failure, leaves bRefused false.
    bRefused = err == ELOOP || err == ENOTDIR;
    return FileResult::Failure(WalkRefusal(walked.m_folder.Get(), walked.m_name, strPath, err, true));
}

FileResult MakeNewPrivateFileIn(const CFileDescriptor& folder, const std::string& name, const wxString& strPath,
                                CFileDescriptor& file)
{
    (void)::unlinkat(folder.Get(), name.c_str(), 0);
    // The old name was removed just before. If something appears in between, O_EXCL makes the open
    // fail instead of using it.
    file.Reset(::openat(folder.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.IsOpen())
        return FileResult::Failure(ErrorText("Cannot create", strPath, errno));
    if (::fchmod(file.Get(), 0600) != 0)
    {
        const int err = errno;
        file.Reset();
        (void)::unlinkat(folder.Get(), name.c_str(), 0);
        return FileResult::Failure(ErrorText("Cannot set the mode of", strPath, err));
    }
    return FileResult::Success();
}

// Compares the open file with what the name stands for now, without following a link. While the
// file is open its inode number cannot be given to another file, so a match is conclusive.
bool IsNameOf(const WalkedPath& walked, const CFileDescriptor& file)
{
    struct stat mine{};
    struct stat now{};
    return ::fstat(file.Get(), &mine) == 0 &&
           ::fstatat(walked.m_folder.Get(), walked.m_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           IsSameFile(mine, now);
}

void RemoveNameOf(const WalkedPath& walked, const CFileDescriptor& file)
{
    // Leaves the name alone when another file has taken it over. The descriptor must still be
    // open, as the comparison needs it.
    if (IsNameOf(walked, file))
        (void)::unlinkat(walked.m_folder.Get(), walked.m_name.c_str(), 0);
}

bool IsReplaceTemporaryName(const wxString& strName)
{
    // Both signs are required: ".a.txt.tqbtmp-42-0-0" matches, while a name with the marker but no
    // leading dot does not.
    return strName.StartsWith(".") && strName.Find(kTempMarker) != wxNOT_FOUND;
}

FileResult MakeDataFolder(const wxString& strPath)
{
    wxString strFolder = strPath;
    // A trailing slash would leave the walk without a last name to create. The root itself keeps
    // its single slash.
    while (strFolder.size() > 1 && strFolder.EndsWith("/"))
        strFolder.RemoveLast();
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strFolder, walked); !walk)
        return walk;
    const int parent = walked.m_folder.Get();
    // Made closed to everyone else and opened up only at the end, when the group is right. errno
    // is read only if mkdirat failed.
    const bool bMade = ::mkdirat(parent, walked.m_name.c_str(), 0700) == 0;
    if (!bMade && errno != EEXIST)
        return FileResult::Failure(ErrorText("Cannot create the folder", strPath, errno));
    // Opened even when the folder already existed, so a link or a file in its place is reported
    // instead of being accepted as the folder.
    CFileDescriptor folder(
        ::openat(parent, walked.m_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.IsOpen())
        return FileResult::Failure(WalkRefusal(parent, walked.m_name, strPath, errno, true));
    if (!bMade)
        return FileResult::Success(); // a folder already there is left as it is
    // A failure to change the group is ignored, for instance when the account does not belong to
    // it.
    if (const int gid = DataGroup(); gid >= 0)
        (void)::fchown(folder.Get(), static_cast<uid_t>(-1), static_cast<gid_t>(gid)); // else the account's stays
    // Set after the group, whose change may clear the set-group-ID bit.
    if (::fchmod(folder.Get(), kDataFolderMode) != 0)
        return FileResult::Failure(ErrorText("Cannot set the mode of", strPath, errno));
    return FileResult::Success();
}

namespace
{
// The account's private folder inside strParent, open; -1 with strError when it is not private.
int OpenPrivateFolder(const wxString& strParent, const wxString& strFolder, bool bMake, FileResult& error)
{
    const wxString strPath = Joined(strParent, strFolder);
    // Below the program folder the parent is reached by the walk, so a link planted in its place is
    // refused; elsewhere (the user's temporary folder) it is opened as named.
    wxString strParentPath = strParent;
    while (strParentPath.size() > 1 && strParentPath.EndsWith("/"))
        strParentPath.RemoveLast();
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strParentPath, walked); !walk)
    {
        error = walk;
        return -1;
    }
    const int parent = ::openat(walked.m_folder.Get(), walked.m_name.c_str(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC | (walked.m_bData ? O_NOFOLLOW : 0));
    if (parent < 0)
    {
        error = FileResult::Failure(WalkRefusal(walked.m_folder.Get(), walked.m_name, strParentPath, errno, true));
        return -1;
    }
    const std::string name = NativePath(strFolder);
    // True only when this call made the folder. A folder that already exists goes on to the same
    // ownership and mode checks below.
    const bool bMade = bMake && ::mkdirat(parent, name.c_str(), 0700) == 0;
    if (bMake && !bMade && errno != EEXIST)
    {
        error = FileResult::Failure(ErrorText("Cannot create the folder", strPath, errno));
        ::close(parent);
        return -1;
    }
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved at once, because closing the parent may overwrite errno.
    const int err = errno;
    ::close(parent);
    if (fd < 0)
    {
        error = FileResult::Failure(ErrorText("Cannot open the folder", strPath, err));
        return -1;
    }
    struct stat st{};
    // No bit may be set for the group or others: 0700 passes, while 0750 leaves 050 and is
    // refused. The check is made on the open folder, so the one judged is the one used.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    {
        ::close(fd);
        error = FileResult::Failure(
            wxString::Format("The folder \"%s\" is refused: it is not this account's own private folder.", strPath));
        return -1;
    }
    // A folder that was there before is not recorded and therefore stays at exit.
    if (bMade)
        RememberMadeInTemp(strPath + "/", fd);
    // The caller owns this descriptor and has to close it on every path.
    return fd;
}
}

FileResult MakePrivateFolder(const wxString& strParent, const wxString& strFolder)
{
    FileResult error;
    // Opening with bMake set both creates the folder and checks an existing one; the descriptor
    // itself is not needed here.
    const int fd = OpenPrivateFolder(strParent, strFolder, true, error);
    if (fd < 0)
        return error;
    ::close(fd);
    return FileResult::Success();
}

FileResult WritePrivateFile(const wxString& strParent, const wxString& strFolder, const wxString& strName,
                            const std::string& bytes)
{
    FileResult error = FileResult::Success();
    const int folder = OpenPrivateFolder(strParent, strFolder, true, error);
    if (folder < 0)
        return error;
    const wxString strPath = Joined(Joined(strParent, strFolder), strName);
    const std::string name = NativePath(strName);
    (void)::unlinkat(folder, name.c_str(), 0); // a left-over of a run that was killed
    // O_EXCL after the removal ensures that the file written is new, with no other holder and no
    // earlier content.
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int err = errno;
    ::close(folder);
    if (fd < 0)
        return FileResult::Failure(ErrorText("Cannot create", strPath, err));
    // Recorded before the first byte is written, so a file left by a failed write can still be
    // removed at exit.
    RememberMadeInTemp(strPath, fd);
    if (::fchmod(fd, 0600) != 0 || !WriteAll(fd, bytes))
    {
        const int errWrite = errno;
        ::close(fd);
        // RemovePrivateFile opens the folder again by name, as the descriptor used above is
        // already closed. The write error was saved first because this call may change errno.
        RemovePrivateFile(strParent, strFolder, strName);
        return FileResult::Failure(ErrorText("Cannot write", strPath, errWrite));
    }
    if (::close(fd) != 0)
    {
        const int errClose = errno;
        RemovePrivateFile(strParent, strFolder, strName);
        return FileResult::Failure(ErrorText("Cannot write", strPath, errClose));
    }
    return FileResult::Success();
}

FileResult TakePrivateFile(const wxString& strParent, const wxString& strFolder, const wxString& strName,
                           std::string& bytes, size_t nLimit)
{
    bytes.clear();
    FileResult error = FileResult::Success();
    // bMake is false: looking for a file must not create the folder.
    const int folder = OpenPrivateFolder(strParent, strFolder, false, error);
    if (folder < 0)
        return error;
    const wxString strPath = Joined(Joined(strParent, strFolder), strName);
    const std::string name = NativePath(strName);
    CFileDescriptor file(::openat(folder, name.c_str(), kReadFlags | O_NOFOLLOW | O_CLOEXEC));
    const int fd = file.Get();
    if (fd < 0)
    {
        const int err = errno;
        ::close(folder);
        return FileResult::Failure(ErrorText("Cannot open", strPath, err));
    }
    struct stat st{};
    // Judged on the open file. One that is refused stays on the disk, because the removal comes
    // only after this test.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    {
        ::close(folder);
        return FileResult::Failure(
            wxString::Format("\"%s\" is refused: it is not a private file of this account.", strPath));
    }
    // Gone from the disk at once; what it holds is read from the open file.
    (void)::unlinkat(folder, name.c_str(), 0);
    ::close(folder);
    // The data lives on until the descriptor is closed. The file can be taken only once: it is
    // gone even when this read fails or meets the limit.
    return ReadOpenFile(fd, strPath, bytes, nLimit);
}

void RemovePrivateFile(const wxString& strParent, const wxString& strFolder, const wxString& strName)
{
    // Serves as cleanup, so a folder that is missing or refused and a file already gone are passed
    // over in silence.
    FileResult error = FileResult::Success();
    const int folder = OpenPrivateFolder(strParent, strFolder, false, error);
    if (folder < 0)
        return;
    (void)::unlinkat(folder, NativePath(strName).c_str(), 0);
    ::close(folder);
}

FileResult AccountTempFolder(wxString& strFolder)
{
    strFolder.clear();
    if (const char* szRuntime = std::getenv("XDG_RUNTIME_DIR"); szRuntime && *szRuntime == '/')
    {
        struct stat st{};
        // lstat refuses a link, and the folder must belong to this account and be closed to
        // others. What is put in it is not recorded for removal, since RememberMadeInTemp matches
        // only the folder made with mkdtemp.
        if (::lstat(szRuntime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) == 0)
        {
            strFolder = wxString::FromUTF8(szRuntime);
            if (!strFolder.EndsWith("/"))
                strFolder += "/";
            return FileResult::Success();
        }
    }
    // Made once per process and kept, unless something removed it since.
    const std::lock_guard<std::mutex> lock(g_madeTempLock);
    MadeTemp& made = TheMadeTemp();
    wxString strBase = wxFileName::GetTempDir();
    if (!strBase.EndsWith("/"))
        strBase += "/";
    struct stat st{};
    // The earlier folder is used again only if it still lies in the current temporary directory,
    // is private to this account and has the same identity. Otherwise the record is dropped, with
    // the list of what was made inside, and a new folder is made.
    if (!made.m_strFolder.empty() &&
        (!made.m_strFolder.StartsWith(strBase) || ::lstat(NativePath(made.m_strFolder).c_str(), &st) != 0 ||
         !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 || st.st_dev != made.m_dev ||
         st.st_ino != made.m_ino))
        made = MadeTemp();
    if (made.m_strFolder.empty())
    {
        // mkdtemp writes the final name over the X characters in place, so it needs a buffer that
        // may be changed. It creates the folder with mode 0700.
        std::string pattern = NativePath(strBase + "TorvikQuellbrook-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            return FileResult::Failure(ErrorText("Cannot create a folder in", strBase, errno));
        CFileDescriptor folder(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.IsOpen() || ::fstat(folder.Get(), &st) != 0)
            return FileResult::Failure(ErrorText("Cannot open the folder", wxString::FromUTF8(pattern.c_str()), errno));
        // Filled in only after every step has succeeded; after a failure the record stays empty
        // and the next call tries again.
        made.m_strFolder = wxString::FromUTF8(pattern.c_str()) + "/";
        made.m_dev = st.st_dev;
        made.m_ino = st.st_ino;
    }
    strFolder = made.m_strFolder;
    return FileResult::Success();
}

void RemoveAccountTempFolder()
{
    const std::lock_guard<std::mutex> lock(g_madeTempLock);
    MadeTemp& made = TheMadeTemp();
    if (made.m_strFolder.empty())
        return;
    wxString strFolder = made.m_strFolder;
    // Without its trailing slash the last part counts as a name, so wxFileName can split it from
    // the parent folder.
    strFolder.RemoveLast();
    const wxFileName name(strFolder);
    CFileDescriptor parent(::open(NativePath(name.GetPath()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::string leaf = NativePath(name.GetFullName());
    // The parent is held open so that the comparison and the final removal both work on the same
    // directory, even if its path changes meanwhile.
    CFileDescriptor folder(parent.IsOpen() ? ::openat(parent.Get(), leaf.c_str(),
                                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                           : -1);
    struct stat st{};
    // Only the very folder made: one put in its place since is left alone.
    if (folder.IsOpen() && ::fstat(folder.Get(), &st) == 0 && st.st_dev == made.m_dev && st.st_ino == made.m_ino)
    {
        RemoveMadeBelow(folder.Get(), made);
        (void)::unlinkat(parent.Get(), leaf.c_str(), AT_REMOVEDIR); // stays when something else is in it
    }
    // Forgotten even if the folder could not be removed. A later AccountTempFolder that needs one
    // makes a new folder.
    made = MadeTemp();
}
