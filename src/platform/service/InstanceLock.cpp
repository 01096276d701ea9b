#include "platform/service/InstanceLock.h"
#include "platform/files/NativePath.h"
#include "platform/files/FileRead.h"
#include "platform/files/FileWrite.h"
#include "platform/files/WalkedFile.h"

#include "platform/service/SchedulerService.h"
#include "platform/files/ProgramLayout.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

wxString WithSlash(const wxString& strFolder)
{
    return strFolder.EndsWith("/") ? strFolder : strFolder + "/";
}

bool IsRootOrServiceAccount(uid_t uid)
{
    if (uid == 0)
        return true;
    std::vector<char> buf(16384);
    struct passwd account{};
    struct passwd* pFound = nullptr;
    return ::getpwnam_r(SERVICE_ACCOUNT, &account, buf.data(), buf.size(), &pFound) == 0 && pFound &&
           pFound->pw_uid == uid;
}

// Closed to others: nobody but its owner (and root) may add, remove or replace a name in it.
bool IsClosedFolder(const struct stat& folder)
{
    return S_ISDIR(folder.st_mode) && (folder.st_mode & 022) == 0;
}

// Opens, read-only and without blocking, a lock or status file whose word may be taken: a regular
// file with one name that its group and others may not write, and this account's own, or root's or
// the service's in a folder closed to others that is its owner's or root's. A member can make no
// such file for another account.
bool OpenBelievableFile(const wxString& strPath, CFileDescriptor& file)
{
    WalkedPath walked;
    if (!WalkToParent(strPath, walked) || !OpenWalkedForRead(walked, strPath, file))
        return false;
    struct stat st{};
    struct stat folder{};
    const bool bBelievable =
        ::fstat(file.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
        (st.st_mode & 022) == 0 &&
        (st.st_uid == ::geteuid() ||
         (IsRootOrServiceAccount(st.st_uid) && ::fstat(walked.m_folder.Get(), &folder) == 0 && IsClosedFolder(folder) &&
          (folder.st_uid == st.st_uid || folder.st_uid == 0)));
    if (!bBelievable)
        file.Reset();
    return bBelievable;
}

// Whether a running process holds a write lock on the file, asked without taking it: a read-only
// descriptor can ask, so the folder need not be writable. A read lock, which any reader may take,
// says nothing.
bool IsWriteLocked(const CFileDescriptor& file)
{
    struct flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(file.Get(), F_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
}

// The status file's text (its format is written down at CSchedulerStatus).
std::string StatusText(const wxString& strProgramFolder)
{
    return std::to_string(::getpid()) + "\n" + WithSlash(strProgramFolder).utf8_string() + "\n";
}

// The most a status file holds: a process id and a path.
constexpr size_t kStatusLimit = 8192;

bool IsLiveStatusOf(const CFileDescriptor& file, const wxString& strProgramFolder)
{
    std::string text(kStatusLimit + 1, '\0');
    const ssize_t nRead = ::pread(file.Get(), text.data(), text.size(), 0);
    if (nRead <= 0 || static_cast<size_t>(nRead) > kStatusLimit)
        return false;
    text.resize(static_cast<size_t>(nRead));
    const size_t nLineEnd = text.find('\n');
    return nLineEnd != 0 && nLineEnd != std::string::npos && text.find_first_not_of("0123456789") == nLineEnd &&
           text.substr(nLineEnd + 1) == WithSlash(strProgramFolder).utf8_string() + "\n";
}

bool IsSchedulerRunningIn(const wxString& strFolder, const wxString& strProgramFolder)
{
    // A lock folder may serve schedulers of many program folders: its lock says only that one of
    // them runs, and the status says which. The program folder's own "TempData/" serves it alone.
    CFileDescriptor lock;
    if (strFolder == ProgramFolderPath(strProgramFolder, {kTempDataFolder}) + "/" &&
        OpenBelievableFile(strFolder + SCHEDULER_LOCK_NAME, lock) && IsWriteLocked(lock))
        return true;
    CFileDescriptor status;
    return OpenBelievableFile(strFolder + SCHEDULER_STATUS_NAME, status) && IsWriteLocked(status) &&
           IsLiveStatusOf(status, strProgramFolder);
}
}

bool IsSchedulerRunning(const wxString& strProgramFolder)
{
    wxString strFolder;
    if (wxGetEnv(LOCK_FOLDER_VARIABLE, &strFolder) && !strFolder.empty())
        return IsSchedulerRunningIn(WithSlash(strFolder), strProgramFolder);
    return IsSchedulerRunningIn(SERVICE_RUNTIME_FOLDER, strProgramFolder) ||
           IsSchedulerRunningIn(ProgramFolderPath(strProgramFolder, {kTempDataFolder}) + "/", strProgramFolder);
}

wxString InstanceLockFolder()
{
    // The user's own folder, not the shared /tmp, where any account could take the name first.
    wxString strFolder;
    if ((!wxGetEnv(LOCK_FOLDER_VARIABLE, &strFolder) || strFolder.empty()) &&
        (!wxGetEnv("XDG_RUNTIME_DIR", &strFolder) || strFolder.empty()))
        strFolder = wxGetHomeDir();
    return WithSlash(strFolder);
}

wxString ServiceLockFolder(const wxString& strProgramFolder)
{
    wxString strFolder;
    if (wxGetEnv(LOCK_FOLDER_VARIABLE, &strFolder) && !strFolder.empty())
        return WithSlash(strFolder);
    if (IsUsableRuntimeFolder(NativePath(SERVICE_RUNTIME_FOLDER.BeforeLast('/'))))
        return SERVICE_RUNTIME_FOLDER;
    const wxString strTempData = ProgramFolderPath(strProgramFolder, {kTempDataFolder});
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
    const wxString strPath = WithSlash(strFolder) + strName;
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

namespace
{
// The process whose flock the lock table shows on the file of the descriptor; 0 when none shows.
pid_t FlockHolder(const CFileDescriptor& file)
{
    struct stat st{};
    if (::fstat(file.Get(), &st) != 0)
        return 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:247066 0 EOF": the device in hex, the inode in decimal.
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    std::string table;
    if (!ReadFileBytes("/proc/locks", table, 4 * 1024 * 1024))
        return 0;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, pid, where;
        if (fields >> number >> kind >> advisory >> mode >> pid >> where && kind == "FLOCK" && mode == "WRITE" &&
            where == device && !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos &&
            pid.size() < 10)
            return static_cast<pid_t>(std::stol(pid));
    }
    return 0;
}

// When a process started, from its stat (field 22, clock ticks after boot) and the boot time; 0
// when not known.
time_t ProcessStart(pid_t pid)
{
    std::string stat;
    std::string system;
    if (!ReadFileBytes(wxString::Format("/proc/%ld/stat", static_cast<long>(pid)), stat) ||
        !ReadFileBytes("/proc/stat", system, 4 * 1024 * 1024))
        return 0;
    // The name in parentheses may hold blanks; the fields after it start with field 3.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n)
        if (n == 22)
        {
            const size_t at = system.find("\nbtime ");
            const long ticks = ::sysconf(_SC_CLK_TCK);
            if (at == std::string::npos || ticks <= 0 || field.find_first_not_of("0123456789") != std::string::npos)
                return 0;
            const long long boot = std::atoll(system.c_str() + at + 7);
            return static_cast<time_t>(boot + std::atoll(field.c_str()) / ticks);
        }
    return 0;
}
}

CPassLock::CPassLock(const wxString& strProgramFolder)
{
    const wxString strPath = ProgramFolderPath(strProgramFolder, {kTempDataFolder});
    if (FileResult made = MakeDataFolder(strPath); !made)
    {
        m_strError = made.m_strError;
        return;
    }
    WalkedPath walked;
    if (FileResult walk = WalkToParent(strPath, walked); !walk)
    {
        m_strError = walk.m_strError;
        return;
    }
    bool bRefused = false;
    if (FileResult opened = OpenWalkedFolder(walked, strPath, m_folder, bRefused); !opened)
    {
        m_strError = opened.m_strError;
        m_nState = bRefused ? InstanceLockState::Refused : InstanceLockState::NotMade;
        return;
    }
    if (::flock(m_folder.Get(), LOCK_EX | LOCK_NB) != 0)
    {
        const int err = errno;
        if (err == EWOULDBLOCK)
        {
            m_nHolderPid = FlockHolder(m_folder);
            m_holderStart = m_nHolderPid > 0 ? ProcessStart(m_nHolderPid) : 0;
        }
        m_folder.Reset();
        m_nState = err == EWOULDBLOCK ? InstanceLockState::HeldByAnother : InstanceLockState::NotMade;
        m_strError = err == EWOULDBLOCK ? wxString() : SystemErrorText("Cannot lock the folder", strPath, err);
        return;
    }
    m_nState = InstanceLockState::Taken;
}

CSchedulerStatus::CSchedulerStatus(const wxString& strFolder, const wxString& strProgramFolder)
{
    const wxString strPath = WithSlash(strFolder) + SCHEDULER_STATUS_NAME;
    if (FileResult walk = WalkToParent(strPath, m_walked); !walk)
    {
        m_strError = walk.m_strError;
        return;
    }
    const int folder = m_walked.m_folder.Get();
    struct stat st{};
    if (::fstat(folder, &st) != 0 || !IsClosedFolder(st))
        return;
    // Made anew under a name of its own, so that the lock is on a file nobody else has opened.
    const std::string tempName = m_walked.m_name + ".new";
    CFileDescriptor file;
    if (FileResult made = MakeNewPrivateFileIn(m_walked.m_folder, tempName,
                                               WithSlash(strFolder) + wxString::FromUTF8(tempName), file);
        !made)
    {
        m_strError = made.m_strError;
        return;
    }
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const std::string text = StatusText(strProgramFolder);
    errno = 0;
    int err = 0;
    if (::fcntl(file.Get(), F_SETLK, &lock) != 0 ||
        ::pwrite(file.Get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        ::fchmod(file.Get(), 0640) != 0 || ::renameat(folder, tempName.c_str(), folder, m_walked.m_name.c_str()) != 0)
        err = errno != 0 ? errno : EIO;
    if (err != 0)
    {
        (void)::unlinkat(folder, tempName.c_str(), 0);
        m_strError = SystemErrorText("Cannot write", strPath, err);
        return;
    }
    m_file = std::move(file);
}

CSchedulerStatus::~CSchedulerStatus()
{
    if (m_file.IsOpen())
        RemoveNameOf(m_walked, m_file);
}
