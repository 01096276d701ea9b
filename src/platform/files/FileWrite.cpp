#include "platform/files/FileWrite.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/PrivateFiles.h"

// Apart from reading: every way a file here is changed (replaced whole, appended to, written in
// place) and the data folders made, each keeping a reader from seeing half of a change.

namespace
{
// Temporary names start with a dot so that they are hidden, and carry a marker so that a listing
// can tell a leftover from a file of the system.
const char kTempMarker[] = ".tqbtmp-";

mode_t CurrentUmask()
{
    // Read rather than set and restore: umask() changes the whole process, other threads included.
    FILE* f = std::fopen("/proc/self/status", "r");
    mode_t mask = 022;
    if (!f)
        return mask;
    char line[256];
    while (std::fgets(line, sizeof line, f))
    {
        unsigned int value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1)
        {
            mask = static_cast<mode_t>(value);
            break;
        }
    }
    std::fclose(f);
    return mask;
}

// Writes all bytes to an open file and closes it.
FileResult WriteAndClose(CFileDescriptor& file, const std::string& bytes, const wxString& strPath)
{
    if (!WriteAll(file.Get(), bytes))
        return FileResult::Failure(SystemErrorText("Cannot write", strPath, errno));
    if (::close(file.Release()) != 0)
        return FileResult::Failure(SystemErrorText("Cannot write", strPath, errno));
    return FileResult::Success();
}

// A random name for a temporary file beside strName.
std::string TemporaryName(const std::string& name, unsigned nTry)
{
    static std::atomic<unsigned> counter{0};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%d-%u-%u", static_cast<int>(::getpid()), counter++, nTry);
    return "." + name + kTempMarker + suffix;
}

int DataGroupId()
{
    std::vector<char> buf(16384);
    struct group grp{};
    struct group* found = nullptr;
    if (::getgrnam_r(kDataGroup, &grp, buf.data(), buf.size(), &found) == 0 && found)
        return static_cast<int>(found->gr_gid);
    return -1;
}
}

FileResult ReplaceFileBytes(const wxString& strPath, const std::string& bytes, int nMode)
{
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
        return walk;
    const int folder = walked.m_folder.Get();

    struct stat old{};
    const bool bOldExists =
        ::fstatat(folder, walked.m_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);

    CFileDescriptor file;
    std::string tempName;
    for (unsigned nTry = 0; nTry < 100 && !file.IsOpen(); ++nTry)
    {
        tempName = TemporaryName(walked.m_name, nTry);
        // Mode 0600 while it is being written.
        file.Reset(::openat(folder, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.IsOpen() && errno != EEXIST)
            break;
    }
    if (!file.IsOpen())
        return FileResult::Failure(SystemErrorText("Cannot create a temporary file for", strPath, errno));

    // Below the program folder whatever was there may have been planted, so its mode and group say
    // nothing: what replaces it gets the data folders' own.
    const bool bKeepOld = nMode == kKeepFileMode && bOldExists && !walked.m_bData;
    mode_t mode;
    if (nMode != kKeepFileMode)
        mode = static_cast<mode_t>(nMode);
    else if (bKeepOld)
        mode = old.st_mode & 07777;
    else
        mode = walked.m_bData ? kDataFileMode : 0666 & ~CurrentUmask();

    auto fail = [&](const wxString& strWhat, int err) {
        file.Reset();
        ::unlinkat(folder, tempName.c_str(), 0);
        return FileResult::Failure(SystemErrorText(strWhat, strPath, err));
    };

    if (walked.m_bData)
    {
        if (const int gid = DataGroupId(); gid >= 0)
            (void)::fchown(file.Get(), static_cast<uid_t>(-1), static_cast<gid_t>(gid)); // else the account's stays
    }
    else if (bKeepOld && old.st_gid != getegid())
        (void)::fchown(file.Get(), static_cast<uid_t>(-1), old.st_gid); // keep the group's access when allowed
    if (::fchmod(file.Get(), mode) != 0)
        return fail("Cannot set the mode of", errno);
    if (!WriteAll(file.Get(), bytes))
        return fail("Cannot write", errno);
    if (::fsync(file.Get()) != 0)
        return fail("Cannot flush", errno);
    if (::close(file.Release()) != 0)
        return fail("Cannot write", errno);
    // A link in the file's place is replaced as the link; what it pointed to is untouched.
    if (::renameat(folder, tempName.c_str(), folder, walked.m_name.c_str()) != 0)
        return fail("Cannot replace", errno);
    ForgetMadeFile(walked);
    ::fsync(folder); // the rename is done; this only makes it last through a power cut
    return FileResult::Success();
}

FileResult AppendFileBytes(const wxString& strPath, const std::string& bytes, bool bCreate,
                           const std::string& lineEnd)
{
    CFileDescriptor file;
    if (FileResult opened = OpenFileForAppend(strPath, bCreate, file); !opened)
        return opened;
    if (FileResult written = AppendToOpenFile(file, bytes, strPath, lineEnd); !written)
        return written;
    if (::close(file.Release()) != 0)
        return FileResult::Failure(SystemErrorText("Cannot write", strPath, errno));
    return FileResult::Success();
}

FileResult AppendToOpenFile(const CFileDescriptor& file, const std::string& bytes, const wxString& strPath,
                            const std::string& lineEnd)
{
    const int fd = file.Get();
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return FileResult::Failure(SystemErrorText("Cannot write", strPath, errno));
    std::string whole;
    const std::string* pBytes = &bytes;
    if (!lineEnd.empty() && st.st_size > 0)
    {
        // A file that does not end in a line end holds a torn line: what follows starts a line of its
        // own, on a whole code unit, instead of being glued onto it.
        const size_t nUnit = lineEnd.size();
        std::string tail(nUnit, '\0');
        const off_t nTailAt = st.st_size >= static_cast<off_t>(nUnit) ? st.st_size - static_cast<off_t>(nUnit) : 0;
        const ssize_t nRead = ::pread(fd, &tail[0], nUnit, nTailAt);
        if (nRead < 0)
            return FileResult::Failure(SystemErrorText("Cannot read", strPath, errno));
        const size_t nOdd = static_cast<size_t>(st.st_size) % nUnit;
        if (nOdd != 0 || tail != lineEnd)
        {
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
    FileResult failed = FileResult::Failure(SystemErrorText("Cannot write", strPath, err));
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
                return FileResult::Failure(SystemErrorText("Cannot create", strPath, errno));
            return FileResult::Success();
        }
        if (FileResult made = CreateDataFileIfMissing(walked, strPath, O_RDWR, file); !made || file.IsOpen())
            return made;
        FileResult opened = OpenWalked(walked, strPath, O_RDWR | O_NONBLOCK, 0, true, file);
        if (!opened)
            return opened;
        if (::ftruncate(file.Get(), 0) != 0)
        {
            const int err = errno;
            file.Reset();
            return FileResult::Failure(SystemErrorText("Cannot write", strPath, err));
        }
        return FileResult::Success();
    }
    const mode_t mode = creation == FileCreation::NewPrivate ? 0600 : kDataFileMode;
    if (FileResult made = OpenWalked(walked, strPath, O_RDWR | O_CREAT | O_EXCL, mode, true, file); !made)
        return made;
    // The mode of a new file must not depend on the umask of whoever runs the program.
    if (::fchmod(file.Get(), mode) != 0)
    {
        const int err = errno;
        file.Reset();
        ::unlinkat(walked.m_folder.Get(), walked.m_name.c_str(), 0);
        return FileResult::Failure(SystemErrorText("Cannot set the mode of", strPath, err));
    }
    RememberMadeFile(walked, file.Get());
    RememberMadeInTemp(strPath, file.Get());
    return FileResult::Success();
}

FileResult WriteFileBytes(const wxString& strPath, const std::string& bytes, FileCreation creation)
{
    CFileDescriptor file;
    if (FileResult opened = OpenFileForWrite(strPath, creation, file); !opened)
        return opened;
    return WriteAndClose(file, bytes, strPath);
}

bool IsReplaceTemporaryName(const wxString& strName)
{
    return strName.StartsWith(".") && strName.Find(kTempMarker) != wxNOT_FOUND;
}

FileResult MakeDataFolder(const wxString& strPath)
{
    wxString strFolder = strPath;
    while (strFolder.size() > 1 && strFolder.EndsWith("/"))
        strFolder.RemoveLast();
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strFolder, walked); !walk)
        return walk;
    const int parent = walked.m_folder.Get();
    const bool bMade = ::mkdirat(parent, walked.m_name.c_str(), 0700) == 0;
    if (!bMade && errno != EEXIST)
        return FileResult::Failure(SystemErrorText("Cannot create the folder", strPath, errno));
    CFileDescriptor folder(
        ::openat(parent, walked.m_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.IsOpen())
        return FileResult::Failure(WalkRefusal(parent, walked.m_name, strPath, errno, true));
    if (!bMade)
        return FileResult::Success(); // a folder already there is left as it is
    if (const int gid = DataGroupId(); gid >= 0)
        (void)::fchown(folder.Get(), static_cast<uid_t>(-1), static_cast<gid_t>(gid)); // else the account's stays
    // Set after the group, whose change may clear the set-group-ID bit.
    if (::fchmod(folder.Get(), kDataFolderMode) != 0)
        return FileResult::Failure(SystemErrorText("Cannot set the mode of", strPath, errno));
    return FileResult::Success();
}
