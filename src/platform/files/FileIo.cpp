#include "platform/files/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/NativePath.h"

namespace
{
// Temporary names start with a dot so that they are hidden, and carry a marker so that a listing
// can tell a leftover from a file of the system.
const char kTempMarker[] = ".tqbtmp-";

// The path as the system takes it, converted as wxFile converts; empty when it has no such form.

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

FileResult ReadFileBytes(const wxString& strPath, std::string& bytes)
{
    bytes.clear();
    const int fd = ::open(NativePath(strPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::Failure(ErrorText("Cannot open", strPath, errno));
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
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return FileResult::Success();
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
    const bool bPrivate = creation == FileCreation::NewPrivate;
    const int flags = O_WRONLY | O_CLOEXEC | O_CREAT | (bPrivate ? O_EXCL : O_TRUNC);
    const int fd = ::open(NativePath(strPath).c_str(), flags, bPrivate ? 0600 : 0666);
    if (fd < 0)
        return FileResult::Failure(ErrorText("Cannot create", strPath, errno));
    return WriteAndClose(fd, bytes, strPath);
}

bool IsReplaceTemporaryName(const wxString& strName)
{
    return strName.StartsWith(".") && strName.Find(kTempMarker) != wxNOT_FOUND;
}
