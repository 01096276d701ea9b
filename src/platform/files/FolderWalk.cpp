#include "platform/files/FolderWalk.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/NativePath.h"
#include "platform/files/ProgramFolder.h"

CFileDescriptor& CFileDescriptor::operator=(CFileDescriptor&& other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

int CFileDescriptor::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void CFileDescriptor::Reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

wxString SystemErrorText(const wxString& strWhat, const wxString& strPath, int nErrno)
{
    return wxString::Format("%s \"%s\": %s", strWhat, strPath, wxString::FromUTF8(std::strerror(nErrno)));
}

wxString WalkRefusal(int nFolder, const std::string& name, const wxString& strShown, int nErrno, bool bFolder)
{
    struct stat st{};
    if (::fstatat(nFolder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (S_ISLNK(st.st_mode))
            return wxString::Format("\"%s\" is refused: it is a symbolic link.", strShown);
        if (bFolder && !S_ISDIR(st.st_mode))
            return wxString::Format("\"%s\" is refused: it is not a folder.", strShown);
        if (!bFolder && !S_ISREG(st.st_mode))
            return wxString::Format("\"%s\" is refused: it is not a regular file.", strShown);
    }
    return SystemErrorText(bFolder ? "Cannot open the folder" : "Cannot open", strShown, nErrno);
}

namespace
{
std::vector<std::string> Components(const std::string& relative, bool& bClimbs)
{
    std::vector<std::string> parts;
    bClimbs = false;
    for (size_t start = 0; start <= relative.size();)
    {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            slash = relative.size();
        const std::string part = relative.substr(start, slash - start);
        if (part == "." || part == "..")
            bClimbs = true;
        else if (!part.empty())
            parts.push_back(part);
        start = slash + 1;
    }
    return parts;
}

FileResult Walk(const std::string& base, const std::string& relative, const wxString& strShown,
                WalkedPath& walked)
{
    bool bClimbs = false;
    const std::vector<std::string> parts = Components(relative, bClimbs);
    if (bClimbs)
        return FileResult::Failure(
            wxString::Format("\"%s\" is refused: \".\" and \"..\" are not followed in a data path.", strShown));
    if (parts.empty())
        return FileResult::Failure(SystemErrorText("Cannot open", strShown, EISDIR));

    // The walk's start is the program folder itself, which only root may change.
    CFileDescriptor folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
    {
        walked.m_nErrno = errno;
        return FileResult::Failure(
            SystemErrorText("Cannot open the folder", wxString(base.c_str(), wxConvFile), walked.m_nErrno));
    }
    std::string key;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
    {
        key += parts[i];
        const int next = ::openat(folder.Get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
        {
            const int err = errno;
            walked.m_nErrno = err;
            const wxString strStep = wxString(base.c_str(), wxConvFile) +
                                     (base.back() == '/' ? "" : "/") + wxString(key.c_str(), wxConvFile);
            return FileResult::Failure(WalkRefusal(folder.Get(), parts[i], strStep, err, true));
        }
        folder.Reset(next);
        key += '/';
    }
    walked.m_folder = std::move(folder);
    walked.m_name = parts.back();
    // Below the base's own path: the same names below another base are another file.
    walked.m_key = (base.back() == '/' ? base : base + '/') + key + parts.back();
    return FileResult::Success();
}
}

FileResult WalkToParent(const wxString& strPath, WalkedPath& walked)
{
    walked = WalkedPath();
    const std::string path = NativePath(strPath);
    if (path.empty())
        return FileResult::Failure(SystemErrorText("Cannot open", strPath, ENOENT));
    std::string base = NativePath(GetProgramFolder());
    if (!base.empty() && path.compare(0, base.size(), base) == 0)
    {
        walked.m_bData = true;
        return Walk(base, path.substr(base.size()), strPath, walked);
    }

    // A path the user chose: opened as named.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    walked.m_name = slash == std::string::npos ? path : path.substr(slash + 1);
    walked.m_key = path;
    if (walked.m_name.empty() || walked.m_name == "." || walked.m_name == "..")
        return FileResult::Failure(SystemErrorText("Cannot open", strPath, EISDIR));
    walked.m_folder.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!walked.m_folder.IsOpen())
    {
        walked.m_nErrno = errno;
        return FileResult::Failure(SystemErrorText("Cannot open the folder", strPath, walked.m_nErrno));
    }
    return FileResult::Success();
}

FileResult WalkToParentBelow(const wxString& strBase, const wxString& strRelative, WalkedPath& walked)
{
    walked = WalkedPath();
    walked.m_bData = true;
    const wxString strShown = strBase.EndsWith("/") ? strBase + strRelative : strBase + "/" + strRelative;
    return Walk(NativePath(strBase), NativePath(strRelative), strShown, walked);
}

std::vector<std::string> FolderEntryNames(int nFolderFd)
{
    std::vector<std::string> names;
    // A copy of the descriptor: closedir closes the one it was given.
    const int fd = ::dup(nFolderFd);
    if (fd < 0)
        return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir)
    {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}
