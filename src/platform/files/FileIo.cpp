#include "platform/files/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "platform/NativePath.h"

namespace
{
// Temporary names start with a dot so that they are hidden, and carry a marker so that a listing
// can tell a leftover from a file of the system.
const char kTempMarker[] = ".tqbtmp-";

// The path as the system takes it, converted as wxFile converts; empty when it has no such form.

wxString Joined(const wxString& strFolder, const wxString& strName)
{
    return strFolder.EndsWith("/") ? strFolder + strName : strFolder + "/" + strName;
}

wxString ErrorText(const wxString& strWhat, const wxString& strPath, int nErrno)
{
    return wxString::Format("%s \"%s\": %s", strWhat, strPath, wxString::FromUTF8(std::strerror(nErrno)));
}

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

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // the rename is done; this only makes it last through a power cut
    ::close(fd);
}
}

// Reads an open file whole; the file is closed whatever happens.
static FileResult ReadOpenFile(int fd, const wxString& strPath, std::string& bytes, size_t nLimit)
{
    bytes.clear();
    struct stat st{};
    if (::fstat(fd, &st) != 0)
    {
        const int err = errno;
        ::close(fd);
        return FileResult::Failure(ErrorText("Cannot read", strPath, err));
    }
    if (!S_ISREG(st.st_mode))
    {
        ::close(fd);
        return FileResult::Failure(wxString::Format("\"%s\" is not a regular file.", strPath));
    }
    auto tooLarge = [&] {
        ::close(fd);
        bytes.clear();
        return FileResult::Failure(
            wxString::Format("\"%s\" is damaged: it is larger than %zu bytes.", strPath, nLimit));
    };
    if (static_cast<unsigned long long>(st.st_size) > nLimit)
        return tooLarge();
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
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
            ::close(fd);
            bytes.clear();
            return FileResult::Failure(ErrorText("Cannot read", strPath, err));
        }
        if (bytes.size() + static_cast<size_t>(n) > nLimit) // it grew while being read
            return tooLarge();
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return FileResult::Success();
}

// O_NONBLOCK so that opening a FIFO with no writer returns at once; a regular file ignores it.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

FileResult ReadFileBytes(const wxString& strPath, std::string& bytes, size_t nLimit)
{
    bytes.clear();
    const int fd = ::open(NativePath(strPath).c_str(), kReadFlags);
    if (fd < 0)
        return FileResult::Failure(ErrorText("Cannot open", strPath, errno));
    return ReadOpenFile(fd, strPath, bytes, nLimit);
}

FileResult ReadFileBytesBelow(const wxString& strBase, const wxString& strRelative, std::string& bytes, size_t nLimit)
{
    bytes.clear();
    const wxString strPath = Joined(strBase, strRelative);
    std::vector<std::string> parts;
    const std::string relative = NativePath(strRelative);
    for (size_t start = 0; start <= relative.size();)
    {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            slash = relative.size();
        const std::string part = relative.substr(start, slash - start);
        if (part == "." || part == "..")
            return FileResult::Failure(ErrorText("Cannot open", strPath, EINVAL));
        if (!part.empty())
            parts.push_back(part);
        start = slash + 1;
    }
    if (parts.empty())
        return FileResult::Failure(ErrorText("Cannot open", strPath, EISDIR));

    // Step by step from the base, each step refusing a link.
    int fd = ::open(NativePath(strBase).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; fd >= 0 && i + 1 < parts.size(); ++i)
    {
        const int next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        ::close(fd);
        fd = next;
        errno = err;
    }
    if (fd < 0)
        return FileResult::Failure(ErrorText("Cannot open", strPath, errno));
    const int file = ::openat(fd, parts.back().c_str(), kReadFlags | O_NOFOLLOW);
    const int err = errno;
    ::close(fd);
    if (file < 0)
        return FileResult::Failure(ErrorText("Cannot open", strPath, err));
    return ReadOpenFile(file, strPath, bytes, nLimit);
}

FileResult ReplaceFileBytes(const wxString& strPath, const std::string& bytes, int nMode)
{
    const std::string path = NativePath(strPath);
    if (path.empty())
        return FileResult::Failure(ErrorText("Cannot write", strPath, ENOENT));

    struct stat old{};
    const bool bOldExists = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    const std::string folder = FolderOf(path);
    std::string tempPath = folder + "/." + NameOf(path) + kTempMarker + "XXXXXX";
    std::vector<char> pattern(tempPath.begin(), tempPath.end());
    pattern.push_back('\0');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC); // mode 0600 while it is being written
    if (fd < 0)
        return FileResult::Failure(ErrorText("Cannot create a temporary file for", strPath, errno));
    tempPath.assign(pattern.data());

    mode_t mode;
    if (nMode != kKeepFileMode)
        mode = static_cast<mode_t>(nMode);
    else if (bOldExists)
        mode = old.st_mode & 07777;
    else
        mode = 0666 & ~CurrentUmask();

    auto fail = [&](const wxString& strWhat, int err, bool bOpen) {
        if (bOpen)
            ::close(fd);
        ::unlink(tempPath.c_str());
        return FileResult::Failure(ErrorText(strWhat, strPath, err));
    };

    if (bOldExists && nMode == kKeepFileMode && old.st_gid != getegid())
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid); // keep the group's access when allowed
    if (::fchmod(fd, mode) != 0)
        return fail("Cannot set the mode of", errno, true);
    if (!WriteAll(fd, bytes))
        return fail("Cannot write", errno, true);
    if (::fsync(fd) != 0)
        return fail("Cannot flush", errno, true);
    if (::close(fd) != 0)
        return fail("Cannot write", errno, false);
    if (::rename(tempPath.c_str(), path.c_str()) != 0)
        return fail("Cannot replace", errno, false);
    SyncFolder(folder);
    return FileResult::Success();
}

// Writes all bytes to an open file and closes it; the file is closed whatever happens.
static FileResult WriteAndClose(int fd, const std::string& bytes, const wxString& strPath)
{
    if (!WriteAll(fd, bytes))
    {
        const int err = errno;
        ::close(fd);
        return FileResult::Failure(ErrorText("Cannot write", strPath, err));
    }
    if (::close(fd) != 0)
        return FileResult::Failure(ErrorText("Cannot write", strPath, errno));
    return FileResult::Success();
}

FileResult AppendFileBytes(const wxString& strPath, const std::string& bytes, bool bCreate)
{
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (bCreate ? O_CREAT : 0);
    const int fd = ::open(NativePath(strPath).c_str(), flags, 0666);
    if (fd < 0)
        return FileResult::Failure(ErrorText("Cannot open", strPath, errno));
    return WriteAndClose(fd, bytes, strPath);
}

FileResult WriteFileBytes(const wxString& strPath, const std::string& bytes, FileCreation creation)
{
    const bool bNew = creation != FileCreation::CreateOrTruncate;
    const int flags = O_WRONLY | O_CLOEXEC | O_CREAT | (bNew ? O_EXCL | O_NOFOLLOW : O_TRUNC);
    const int fd = ::open(NativePath(strPath).c_str(), flags, creation == FileCreation::NewPrivate ? 0600 : 0666);
    if (fd < 0)
        return FileResult::Failure(ErrorText("Cannot create", strPath, errno));
    // The mode of a data file must not depend on the umask of whoever runs the program.
    if (creation == FileCreation::NewData && ::fchmod(fd, kDataFileMode) != 0)
    {
        const int err = errno;
        ::close(fd);
        ::unlink(NativePath(strPath).c_str());
        return FileResult::Failure(ErrorText("Cannot set the mode of", strPath, err));
    }
    return WriteAndClose(fd, bytes, strPath);
}

bool IsReplaceTemporaryName(const wxString& strName)
{
    return strName.StartsWith(".") && strName.Find(kTempMarker) != wxNOT_FOUND;
}

FileResult MakeDataFolder(const wxString& strPath)
{
    std::string path = NativePath(strPath);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (::mkdir(path.c_str(), 0700) != 0)
    {
        const int err = errno;
        struct stat st{};
        if (err == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return FileResult::Success();
        return FileResult::Failure(ErrorText("Cannot create the folder", strPath, err));
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return FileResult::Failure(ErrorText("Cannot open the folder", strPath, errno));
    std::vector<char> buf(16384);
    struct group grp{};
    struct group* found = nullptr;
    if (::getgrnam_r(kDataGroup, &grp, buf.data(), buf.size(), &found) == 0 && found)
        (void)::fchown(fd, static_cast<uid_t>(-1), found->gr_gid); // without the group, the account's stays
    // Set after the group, whose change may clear the set-group-ID bit.
    const bool bMode = ::fchmod(fd, kDataFolderMode) == 0;
    const int err = errno;
    ::close(fd);
    return bMode ? FileResult::Success() : FileResult::Failure(ErrorText("Cannot set the mode of", strPath, err));
}

namespace
{
// The account's private folder inside strParent, open; -1 with strError when it is not private.
int OpenPrivateFolder(const wxString& strParent, const wxString& strFolder, bool bMake, FileResult& error)
{
    const wxString strPath = Joined(strParent, strFolder);
    const int parent = ::open(NativePath(strParent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
    {
        error = FileResult::Failure(ErrorText("Cannot open the folder", strParent, errno));
        return -1;
    }
    const std::string name = NativePath(strFolder);
    if (bMake && ::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
    {
        error = FileResult::Failure(ErrorText("Cannot create the folder", strPath, errno));
        ::close(parent);
        return -1;
    }
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int err = errno;
    ::close(parent);
    if (fd < 0)
    {
        error = FileResult::Failure(ErrorText("Cannot open the folder", strPath, err));
        return -1;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    {
        ::close(fd);
        error = FileResult::Failure(
            wxString::Format("The folder \"%s\" is refused: it is not this account's own private folder.", strPath));
        return -1;
    }
    return fd;
}
}

FileResult MakePrivateFolder(const wxString& strParent, const wxString& strFolder)
{
    FileResult error;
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
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int err = errno;
    ::close(folder);
    if (fd < 0)
        return FileResult::Failure(ErrorText("Cannot create", strPath, err));
    if (::fchmod(fd, 0600) != 0 || !WriteAll(fd, bytes))
    {
        const int errWrite = errno;
        ::close(fd);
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
    const int folder = OpenPrivateFolder(strParent, strFolder, false, error);
    if (folder < 0)
        return error;
    const wxString strPath = Joined(Joined(strParent, strFolder), strName);
    const std::string name = NativePath(strName);
    const int fd = ::openat(folder, name.c_str(), kReadFlags | O_NOFOLLOW);
    if (fd < 0)
    {
        const int err = errno;
        ::close(folder);
        return FileResult::Failure(ErrorText("Cannot open", strPath, err));
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    {
        ::close(fd);
        ::close(folder);
        return FileResult::Failure(
            wxString::Format("\"%s\" is refused: it is not a private file of this account.", strPath));
    }
    // Gone from the disk at once; what it holds is read from the open file.
    (void)::unlinkat(folder, name.c_str(), 0);
    ::close(folder);
    return ReadOpenFile(fd, strPath, bytes, nLimit);
}

void RemovePrivateFile(const wxString& strParent, const wxString& strFolder, const wxString& strName)
{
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
    static std::mutex made;
    static wxString strMade;
    const std::lock_guard<std::mutex> lock(made);
    wxString strBase = wxFileName::GetTempDir();
    if (!strBase.EndsWith("/"))
        strBase += "/";
    struct stat st{};
    if (!strMade.empty() && (!strMade.StartsWith(strBase) || ::lstat(NativePath(strMade).c_str(), &st) != 0 ||
                             !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0))
        strMade.clear();
    if (strMade.empty())
    {
        std::string pattern = NativePath(strBase + "TorvikQuellbrook-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            return FileResult::Failure(ErrorText("Cannot create a folder in", strBase, errno));
        strMade = wxString::FromUTF8(pattern.c_str()) + "/";
    }
    strFolder = strMade;
    return FileResult::Success();
}
