#pragma once
#include <ctime>
#include <string>

#include <sys/types.h>
#include <wx/string.h>

#include "platform/files/FolderWalk.h"

/// The name of the lock that keeps the main program to one instance.
inline const wxString INSTANCE_LOCK_NAME = "{40368E55-0F50-4366-8C91-384907E510E5}";

/// Environment variable that moves the lock (tests).
inline const char* const LOCK_FOLDER_VARIABLE = "TORVIKQB_LOCK_DIR";

/// The folder of the lock file, with a trailing "/": LOCK_FOLDER_VARIABLE when set, else the
/// user's runtime folder (XDG_RUNTIME_DIR), else the home folder.
wxString InstanceLockFolder();

/// The runtime folder the service's programs keep their locks in (the unit has systemd make it).
inline const wxString SERVICE_RUNTIME_FOLDER = "/run/torvik-quellbrook/";

/// The lock folder of the programs the service runs, with a trailing "/": LOCK_FOLDER_VARIABLE when
/// set (tests), else SERVICE_RUNTIME_FOLDER when it is root's or this account's, closed to others, and
/// this process may write it (made
/// when missing and possible), else the program folder's "TempData/", which only the
/// administrators' group may write. Never a folder any local account could fill first.
wxString ServiceLockFolder(const wxString& strProgramFolder);

/// The name of the lock that keeps the scheduler to one instance on the machine; it is kept in
/// the folder ServiceLockFolder gives.
inline const wxString SCHEDULER_LOCK_NAME = "{7CB3D5D4-4A23-4C91-8887-FA05A4813694}";

/// The status file a scheduler keeps beside its single-instance lock while it runs, for the
/// administrators' group, who may not open the lock (see CSchedulerStatus).
inline const wxString SCHEDULER_STATUS_NAME = "{7CB3D5D4-4A23-4C91-8887-FA05A4813694}.status";

/// Whether a scheduler runs for this program folder, looked for in every folder ServiceLockFolder
/// gives the scheduler (LOCK_FOLDER_VARIABLE when set, else the service's runtime folder and the
/// program folder's "TempData/"), without taking a lock or making a file. A folder says so when a
/// running process holds a write lock on its status file (see CSchedulerStatus) naming this program
/// folder, or, in the program folder's own "TempData/" alone, on its scheduler's lock (a shared
/// lock folder's lock may be another program folder's scheduler's), and that file is believable: a regular file with
/// one name that its group and others may not write, and either this account's own, or root's or
/// the service account's in a folder closed to others (not writable by its group or others) that
/// is the file's owner's or root's. The lock (0600) can be opened only by its own account and root;
/// a member sees the service's scheduler by its status in the service's runtime folder, which the
/// group may read and only the service may write. A member can make no believable file for another
/// account, so a member cannot make anyone else believe a scheduler runs; and a file a killed
/// scheduler left counts for nothing, as nobody holds its lock. A member's own scheduler (its lock
/// in "TempData/") is seen by that member alone.
bool IsSchedulerRunning(const wxString& strProgramFolder);

enum class InstanceLockState
{
    Taken,         ///< this process holds the lock
    HeldByAnother, ///< a running process holds the lock on the lock file
    Refused,       ///< the lock's place holds what is not a regular file of this account's alone, or one
                   ///< that cannot be opened: Error() names it and says why
    NotMade        ///< the lock could not be made for another reason (its folder missing, say): Error() says why
};

/// The single-instance lock, held while the object lives: a write lock on a file of this account's
/// (mode 0600) that holds the process id. Only a lock some running process actually holds counts;
/// the file a process left behind, or one planted with a running process's id, does not. The file
/// is removed at the end.
class CInstanceLock
{
public:
    /// Takes the lock strName in strFolder.
    explicit CInstanceLock(const wxString& strFolder = InstanceLockFolder(),
                           const wxString& strName = INSTANCE_LOCK_NAME);
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    InstanceLockState State() const { return m_nState; }
    /// Why the lock is Refused or NotMade, naming the lock file.
    const wxString& Error() const { return m_strError; }

private:
    /// One try at opening and locking the file; false when the name changed meanwhile.
    bool TryLock(const wxString& strPath);

    WalkedPath m_walked;
    CFileDescriptor m_file;
    InstanceLockState m_nState = InstanceLockState::NotMade;
    wxString m_strError;
};

/// The pass lock: whoever starts a scheduler, and whatever lock folder it was given, only one
/// scheduler at a time runs passes over a program folder. It is an exclusive flock on the program
/// folder's "TempData/" folder itself, held while the object lives and taken without waiting.
///
/// Why the folder and not a file in it: every account that runs a scheduler over the folder (root,
/// the service's account, a member of the group) can open "TempData/", and nobody else can. A
/// lock on it exists only while a process holds it: there is no file a member could plant, leave
/// behind, link elsewhere or make of the wrong kind, so nothing planted there can stop a scheduler,
/// and nothing is ever refused or replaced. A member's process that holds the lock keeps every
/// other scheduler's passes out while it runs, as a member's own scheduler does; that is within
/// what a member may do (a member may as well switch the alerts off), and the service's scheduler
/// then ends with its line in the error log, the launcher trying again every ten seconds, so the
/// service takes over as soon as the other process ends. No scheduler ever gives way to another
/// with a pass running: a pass is never cut short for a newcomer.
///
/// The descriptor is closed on exec, so a program the scheduler starts (the mail sender) never
/// keeps the lock after the scheduler's end.
class CPassLock
{
public:
    /// Takes the pass lock of strProgramFolder (with a trailing "/"), making "TempData/" when missing.
    explicit CPassLock(const wxString& strProgramFolder);
    CPassLock(const CPassLock&) = delete;
    CPassLock& operator=(const CPassLock&) = delete;

    /// Taken, HeldByAnother (another process holds it), Refused ("TempData" is a link or not a
    /// folder) or NotMade (any other failure).
    InstanceLockState State() const { return m_nState; }
    /// Why the lock is Refused or NotMade, naming the folder.
    const wxString& Error() const { return m_strError; }
    /// When HeldByAnother: the process that holds it, as the system's lock table (/proc/locks) shows
    /// it; 0 where it does not show it.
    pid_t HolderPid() const { return m_nHolderPid; }
    /// When that process started (seconds since the epoch); 0 when not known.
    time_t HolderStart() const { return m_holderStart; }

private:
    CFileDescriptor m_folder;
    InstanceLockState m_nState = InstanceLockState::NotMade;
    wxString m_strError;
    pid_t m_nHolderPid = 0;
    time_t m_holderStart = 0;
};

/// The status of a running scheduler, SCHEDULER_STATUS_NAME in its lock folder, held (write-locked)
/// while the object lives and removed at its end. Its format, UTF-8 text:
///     <process id>\n<program folder, with a trailing "/">\n
/// The file is made anew at each start under another name, write-locked, and only then given mode
/// 0640 and its name, so no reader can hold a lock on it first; the group may read it and ask
/// for its lock, never write it. It is written only into a folder closed to others, since nobody
/// believes it anywhere else (see IsSchedulerRunning); strFolder must be the folder whose
/// single-instance lock this scheduler holds, so that no other writer runs there.
class CSchedulerStatus
{
public:
    CSchedulerStatus(const wxString& strFolder, const wxString& strProgramFolder);
    ~CSchedulerStatus();
    CSchedulerStatus(const CSchedulerStatus&) = delete;
    CSchedulerStatus& operator=(const CSchedulerStatus&) = delete;

    /// Why it could not be written, naming the file.
    const wxString& Error() const { return m_strError; }

private:
    WalkedPath m_walked;
    CFileDescriptor m_file;
    wxString m_strError;
};
