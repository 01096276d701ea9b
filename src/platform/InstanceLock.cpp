#include "platform/InstanceLock.h"
#include "platform/NativePath.h"
#include "platform/files/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>
#include <wx/snglinst.h>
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

CInstanceLock::CInstanceLock(const wxString& strFolder, const wxString& strName)
    : m_pChecker(std::make_unique<wxSingleInstanceChecker>())
{
    // The checker explains its failures through the log, which a window program shows as a box;
    // the outcome is decided here instead.
    wxLogNull noLog;
    const wxString strDir = strFolder.EndsWith("/") ? strFolder : strFolder + "/";
    if (m_pChecker->Create(strName, strDir))
    {
        m_nState = m_pChecker->IsAnotherRunning() ? InstanceLockState::HeldByAnother : InstanceLockState::Taken;
        return;
    }
    // The checker refuses a lock file of another account: that account's instance owns the name.
    struct stat st{};
    const wxString strPath = strDir + strName;
    if (::lstat(NativePath(strPath).c_str(), &st) == 0 && st.st_uid != ::getuid())
        m_nState = InstanceLockState::HeldByAnother;
    else
        m_nState = InstanceLockState::NotMade;
}

CInstanceLock::~CInstanceLock() = default;
