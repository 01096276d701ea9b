#pragma once
#include <string>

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

/// Whether a running process holds the scheduler's lock, looked for in every folder
/// ServiceLockFolder gives the scheduler (LOCK_FOLDER_VARIABLE when set, else the service's
/// runtime folder and the program folder's "TempData/"), without taking it or making a file.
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
