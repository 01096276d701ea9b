#include "platform/InstanceLock.h"
#include "platform/NativePath.h"
#include "platform/files/FileIo.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/utils.h>

namespace
{
bool IsUsableRuntimeFolder(const std::string& strPath)
{
    struct stat st{};
    if (::lstat(strPath.c_str(), &st) != 0)
    {
        // Only root can make it under /run.
        if (::mkdir(strPath.c_str(), 0755) != 0 || ::lstat(strPath.c_str(), &st) != 0)
            return false;
    }
    // Root's, or the service account's own that systemd makes for it; nobody else may add a name.
    return S_ISDIR(st.st_mode) && (st.st_uid == 0 || st.st_uid == ::geteuid()) && (st.st_mode & 022) == 0 &&
           ::access(strPath.c_str(), W_OK) == 0;
}

// Whether some process holds a write lock on the file (the single-instance checker's lock), asked
// without taking it: a read-only descriptor can ask, so the folder need not be writable.
bool IsLockFileHeld(const wxString& strPath)
{
    CFileDescriptor file;
    if (!OpenFileForRead(strPath, file))
        return false;
    struct flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(file.Get(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}
}

bool IsSchedulerRunning(const wxString& strProgramFolder)
{
    wxString strFolder;
    if (wxGetEnv(LOCK_FOLDER_VARIABLE, &strFolder) && !strFolder.empty())
        return IsLockFileHeld((strFolder.EndsWith("/") ? strFolder : strFolder + "/") + SCHEDULER_LOCK_NAME);
    return IsLockFileHeld(SERVICE_RUNTIME_FOLDER + SCHEDULER_LOCK_NAME) ||
           IsLockFileHeld(strProgramFolder + "TempData/" + SCHEDULER_LOCK_NAME);
}

wxString InstanceLockFolder()
{
    // The user's own folder, not the shared /tmp, where any account could take the name first.
    wxString strFolder;
    if ((!wxGetEnv(LOCK_FOLDER_VARIABLE, &strFolder) || strFolder.empty()) &&
        (!wxGetEnv("XDG_RUNTIME_DIR", &strFolder) || strFolder.empty()))
        strFolder = wxGetHomeDir();
    return strFolder.EndsWith("/") ? strFolder : strFolder + "/";
}

wxString ServiceLockFolder(const wxString& strProgramFolder)
{
    wxString strFolder;
    if (wxGetEnv(LOCK_FOLDER_VARIABLE, &strFolder) && !strFolder.empty())
        return strFolder.EndsWith("/") ? strFolder : strFolder + "/";
    if (IsUsableRuntimeFolder(NativePath(SERVICE_RUNTIME_FOLDER.BeforeLast('/'))))
        return SERVICE_RUNTIME_FOLDER;
    const wxString strTempData = strProgramFolder + "TempData";
    (void)MakeDataFolder(strTempData);
    return strTempData + "/";
}

namespace
{
// How often the name is opened again when it was replaced between its open and its lock (an
// instance that ends meanwhile removes it) before the lock counts as not made.
constexpr int kLockTries = 5;

bool IsSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}

CInstanceLock::CInstanceLock(const wxString& strFolder, const wxString& strName)
{
    const wxString strPath = (strFolder.EndsWith("/") ? strFolder : strFolder + "/") + strName;
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
    {
        m_strError = walk.m_strError;
        return;
    }
    m_folder = std::move(walked.m_folder);
    m_name = walked.m_name;
    for (int nTry = 0; nTry < kLockTries; ++nTry)
        if (TryLock(strPath))
            return;
    m_nState = InstanceLockState::NotMade;
    m_strError = wxString::Format("\"%s\" is refused: it was replaced each time it was locked.", strPath);
}

bool CInstanceLock::TryLock(const wxString& strPath)
{
    m_file.Reset(::openat(m_folder.Get(), m_name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0600));
    if (!m_file.IsOpen())
    {
        const int err = errno;
        m_nState = err == ENOENT ? InstanceLockState::NotMade : InstanceLockState::Refused;
        m_strError = WalkRefusal(m_folder.Get(), m_name, strPath, err, false);
        return true;
    }
    // Another account's file, a hard link to a file kept elsewhere or a device is never written:
    // the process id goes only into a file that is this account's lock alone.
    struct stat st{};
    if (::fstat(m_file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
    {
        m_file.Reset();
        m_nState = InstanceLockState::Refused;
        m_strError = wxString::Format("\"%s\" is refused: it is not a regular file of this account's alone.", strPath);
        return true;
    }
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(m_file.Get(), F_SETLK, &lock) != 0)
    {
        const int err = errno;
        m_file.Reset();
        m_nState = err == EAGAIN || err == EACCES ? InstanceLockState::HeldByAnother : InstanceLockState::NotMade;
        m_strError = err == EAGAIN || err == EACCES ? wxString() : SystemErrorText("Cannot lock", strPath, err);
        return true;
    }
    // An instance that ended between this open and this lock removed the name: the lock must be on
    // the file the name gives now.
    struct stat now{};
    if (::fstatat(m_folder.Get(), m_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !IsSameFile(st, now))
    {
        m_file.Reset();
        return false;
    }
    const std::string pid = std::to_string(::getpid());
    if (::ftruncate(m_file.Get(), 0) != 0 || ::pwrite(m_file.Get(), pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
    {
        const int err = errno;
        (void)::unlinkat(m_folder.Get(), m_name.c_str(), 0);
        m_file.Reset();
        m_nState = InstanceLockState::NotMade;
        m_strError = SystemErrorText("Cannot write", strPath, err);
        return true;
    }
    m_nState = InstanceLockState::Taken;
    return true;
}

CInstanceLock::~CInstanceLock()
{
    if (m_nState != InstanceLockState::Taken)
        return;
    // Only the file this lock is on: a name replaced since is left to whoever replaced it.
    struct stat mine{};
    struct stat now{};
    if (::fstat(m_file.Get(), &mine) == 0 &&
        ::fstatat(m_folder.Get(), m_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && IsSameFile(mine, now))
        (void)::unlinkat(m_folder.Get(), m_name.c_str(), 0);
}
