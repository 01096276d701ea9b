#include "platform/files/FolderTree.h"
#include "platform/files/NativePath.h"
#include "platform/files/FolderWalk.h"

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Every step works relative to an open folder, so a folder swapped for a link meanwhile is not
// entered. A file's own mode does not stop its deletion here, so there is no flag to clear first.
bool DeleteTreeAt(int nParentFd, const char* name)
{
    const int fd = ::openat(nParentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    for (const std::string& entry : FolderEntryNames(fd))
    {
        struct stat st{};
        if (::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        {
            DeleteTreeAt(fd, entry.c_str()); // what it leaves makes the removal below fail
            continue;
        }
        if (::unlinkat(fd, entry.c_str(), 0) != 0)
        {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return ::unlinkat(nParentFd, name, AT_REMOVEDIR) == 0;
}

// The folder that holds the path's last component, walked to; false for no path or "/".
bool WalkToFolderParent(const wxString& strFolder, WalkedPath& walked)
{
    wxString strPath = strFolder;
    // A trailing "/" would make the system follow a link that the folder's own name is.
    while (strPath.size() > 1 && strPath.EndsWith("/"))
        strPath.RemoveLast();
    if (strPath.empty() || strPath == "/")
        return false;
    return static_cast<bool>(WalkToParent(strPath, walked));
}
}

bool DeleteFolderTree(const wxString& strFolder)
{
    WalkedPath walked;
    if (!WalkToFolderParent(strFolder, walked))
        return false;
    return DeleteTreeAt(walked.m_folder.Get(), walked.m_name.c_str());
}

bool RemoveEmptyFolder(const wxString& strFolder)
{
    WalkedPath walked;
    if (!WalkToFolderParent(strFolder, walked))
        return false;
    // unlinkat never follows the name: a link in its place is not a folder and stays.
    return ::unlinkat(walked.m_folder.Get(), walked.m_name.c_str(), AT_REMOVEDIR) == 0;
}
