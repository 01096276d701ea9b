#include "platform/files/PrivateFiles.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "platform/files/FileRead.h"
#include "platform/files/NativePath.h"
#include "platform/files/WalkedFile.h"

// Apart from the data files: these are this account's alone (a password for a child process, the
// temporary folder), checked by owner and mode rather than by the walk's record of what was made.

namespace
{
/// What proves a file or folder is the very one the process made: its device and inode, and the
/// kernel's handle of it. An inode number freed by a removal (ours or anyone's) is given to what is
/// made next; the handle also holds the inode's generation, which differs then.
struct MadeFile
{
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    mode_t m_mode = 0;
    std::string m_handle; ///< empty where the file system gives out none
};

bool operator==(const MadeFile& a, const MadeFile& b)
{
    return a.m_dev == b.m_dev && a.m_ino == b.m_ino && a.m_handle == b.m_handle;
}

/// The file named name in folder, no link followed, or the open file or folder itself when name is
/// empty; false when it cannot be looked at.
bool IdentifyFile(int folder, const char* name, MadeFile& file)
{
    file = MadeFile();
    const bool bItself = *name == '\0';
    struct stat st{};
    if (::fstatat(folder, name, &st, bItself ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    file.m_dev = st.st_dev;
    file.m_ino = st.st_ino;
    file.m_mode = st.st_mode;
    union
    {
        struct file_handle m_handle;
        char m_bytes[sizeof(struct file_handle) + MAX_HANDLE_SZ];
    } handle{};
    handle.m_handle.handle_bytes = MAX_HANDLE_SZ;
    int nMount = 0;
    if (::name_to_handle_at(folder, name, &handle.m_handle, &nMount, bItself ? AT_EMPTY_PATH : 0) == 0)
        file.m_handle.assign(reinterpret_cast<const char*>(&handle.m_handle.handle_type), sizeof(int))
            .append(reinterpret_cast<const char*>(handle.m_handle.f_handle), handle.m_handle.handle_bytes);
    return true;
}

// The private temporary folder this process made with mkdtemp (see AccountTempFolder), and what
// the process made in it exclusively: at exit exactly these are removed.
struct MadeTemp
{
    wxString m_strFolder; ///< with a trailing "/"; empty when none was made
    MadeFile m_folder;
    std::vector<MadeFile> m_inside;
};
std::mutex g_madeTempLock;
MadeTemp& TheMadeTemp()
{
    static MadeTemp made;
    return made;
}

bool IsMadeInTemp(const MadeTemp& made, const MadeFile& file)
{
    for (const MadeFile& inside : made.m_inside)
        if (inside == file)
            return true;
    return false;
}

// Removes, below the open folder fd, what the process made there; anything else stays.
void RemoveMadeBelow(int fd, const MadeTemp& made)
{
    for (const std::string& name : FolderEntryNames(fd))
    {
        MadeFile found;
        if (!IdentifyFile(fd, name.c_str(), found) || !IsMadeInTemp(made, found))
            continue;
        if (S_ISDIR(found.m_mode))
        {
            CFileDescriptor inner(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            MadeFile opened;
            if (!inner.IsOpen() || !IdentifyFile(inner.Get(), "", opened) || !(opened == found))
                continue;
            RemoveMadeBelow(inner.Get(), made);
            (void)::unlinkat(fd, name.c_str(), AT_REMOVEDIR); // stays when something else is in it
        }
        else if (S_ISREG(found.m_mode))
            (void)::unlinkat(fd, name.c_str(), 0);
    }
}
}

void RememberMadeInTemp(const wxString& strPath, int fd)
{
    const std::lock_guard<std::mutex> lock(g_madeTempLock);
    MadeTemp& made = TheMadeTemp();
    MadeFile file;
    // Without a handle a file made later under its inode could not be told from it: it stays.
    if (made.m_strFolder.empty() || !strPath.StartsWith(made.m_strFolder) || !IdentifyFile(fd, "", file) ||
        file.m_handle.empty())
        return;
    made.m_inside.push_back(file);
}

namespace
{
// The account's private folder inside strParent, open; -1 with strError when it is not private.
int OpenPrivateFolder(const wxString& strParent, const wxString& strFolder, bool bMake, FileResult& error)
{
    const wxString strPath = JoinedPath(strParent, strFolder);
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
    const bool bMade = bMake && ::mkdirat(parent, name.c_str(), 0700) == 0;
    if (bMake && !bMade && errno != EEXIST)
    {
        error = FileResult::Failure(SystemErrorText("Cannot create the folder", strPath, errno));
        ::close(parent);
        return -1;
    }
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int err = errno;
    ::close(parent);
    if (fd < 0)
    {
        error = FileResult::Failure(SystemErrorText("Cannot open the folder", strPath, err));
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
    if (bMade)
        RememberMadeInTemp(strPath + "/", fd);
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
    const wxString strPath = JoinedPath(JoinedPath(strParent, strFolder), strName);
    const std::string name = NativePath(strName);
    (void)::unlinkat(folder, name.c_str(), 0); // a left-over of a run that was killed
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int err = errno;
    ::close(folder);
    if (fd < 0)
        return FileResult::Failure(SystemErrorText("Cannot create", strPath, err));
    RememberMadeInTemp(strPath, fd);
    if (::fchmod(fd, 0600) != 0 || !WriteAll(fd, bytes))
    {
        const int errWrite = errno;
        ::close(fd);
        RemovePrivateFile(strParent, strFolder, strName);
        return FileResult::Failure(SystemErrorText("Cannot write", strPath, errWrite));
    }
    if (::close(fd) != 0)
    {
        const int errClose = errno;
        RemovePrivateFile(strParent, strFolder, strName);
        return FileResult::Failure(SystemErrorText("Cannot write", strPath, errClose));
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
    const wxString strPath = JoinedPath(JoinedPath(strParent, strFolder), strName);
    const std::string name = NativePath(strName);
    CFileDescriptor file(::openat(folder, name.c_str(), kReadFlags | O_NOFOLLOW | O_CLOEXEC));
    const int fd = file.Get();
    if (fd < 0)
    {
        const int err = errno;
        ::close(folder);
        return FileResult::Failure(SystemErrorText("Cannot open", strPath, err));
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    {
        ::close(folder);
        return FileResult::Failure(
            wxString::Format("\"%s\" is refused: it is not a private file of this account.", strPath));
    }
    if (st.st_nlink != 1)
    {
        ::close(folder);
        return HasAnotherName(strPath);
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
    const std::lock_guard<std::mutex> lock(g_madeTempLock);
    MadeTemp& made = TheMadeTemp();
    wxString strBase = wxFileName::GetTempDir();
    if (!strBase.EndsWith("/"))
        strBase += "/";
    struct stat st{};
    MadeFile there;
    if (!made.m_strFolder.empty() &&
        (!made.m_strFolder.StartsWith(strBase) || ::lstat(NativePath(made.m_strFolder).c_str(), &st) != 0 ||
         !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
         !IdentifyFile(AT_FDCWD, NativePath(made.m_strFolder).c_str(), there) || !(there == made.m_folder)))
        made = MadeTemp();
    if (made.m_strFolder.empty())
    {
        std::string pattern = NativePath(strBase + "TorvikQuellbrook-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            return FileResult::Failure(SystemErrorText("Cannot create a folder in", strBase, errno));
        CFileDescriptor folder(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.IsOpen() || !IdentifyFile(folder.Get(), "", made.m_folder))
            return FileResult::Failure(SystemErrorText("Cannot open the folder", wxString::FromUTF8(pattern.c_str()), errno));
        made.m_strFolder = wxString::FromUTF8(pattern.c_str()) + "/";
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
    strFolder.RemoveLast();
    const wxFileName name(strFolder);
    CFileDescriptor parent(::open(NativePath(name.GetPath()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::string leaf = NativePath(name.GetFullName());
    CFileDescriptor folder(parent.IsOpen() ? ::openat(parent.Get(), leaf.c_str(),
                                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                           : -1);
    MadeFile there;
    // Only the very folder made: one put in its place since is left alone.
    if (folder.IsOpen() && IdentifyFile(folder.Get(), "", there) && there == made.m_folder)
    {
        RemoveMadeBelow(folder.Get(), made);
        (void)::unlinkat(parent.Get(), leaf.c_str(), AT_REMOVEDIR); // stays when something else is in it
    }
    made = MadeTemp();
}
