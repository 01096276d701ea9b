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
}

CInstanceLock::CInstanceLock(const wxString& strFolder, const wxString& strName)
{
    const wxString strPath = (strFolder.EndsWith("/") ? strFolder : strFolder + "/") + strName;
    if (FileResult walk = WalkToParent(strPath, m_walked); !walk)
    {
        m_strError = walk.m_strError;
        return;
    }
    for (int nTry = 0; nTry < kLockTries; ++nTry)
        if (TryLock(strPath))
            return;
    m_nState = InstanceLockState::NotMade;
    m_strError = wxString::Format("\"%s\" is refused: it was replaced each time it was locked.", strPath);
}

bool CInstanceLock::TryLock(const wxString& strPath)
{
    // The process id goes only into a file that is this account's lock alone.
    bool bRefused = false;
    if (FileResult opened = OpenOwnFile(m_walked, strPath, m_file, bRefused); !opened)
    {
        m_nState = bRefused ? InstanceLockState::Refused : InstanceLockState::NotMade;
        m_strError = opened.m_strError;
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
    if (!IsNameOf(m_walked, m_file))
    {
        m_file.Reset();
        return false;
    }
    const std::string pid = std::to_string(::getpid());
    if (::ftruncate(m_file.Get(), 0) != 0 || ::pwrite(m_file.Get(), pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
    {
        const int err = errno;
        RemoveNameOf(m_walked, m_file);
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
    if (m_nState == InstanceLockState::Taken)
        RemoveNameOf(m_walked, m_file);
}
