#pragma once
#include <wx/string.h>

/// The name of the lock that keeps the scheduler to one instance on the machine.
inline const wxString SCHEDULER_LOCK_NAME = "{7CB3D5D4-4A23-4C91-8887-FA05A4813694}";
/// The root-owned runtime folder the service keeps the lock in.
inline const wxString SCHEDULER_RUNTIME_FOLDER = "/run/torvik-quellbrook/";

/// The folder of the scheduler's lock, with a trailing "/": the lock-folder variable when set
/// (tests), else the runtime folder when it is root's and this process may write it (made when
/// missing and possible), else the program folder's "TempData/", which only the administrators'
/// group may write. Never a folder any local account could fill first.
wxString SchedulerLockFolder(const wxString& strProgramFolder);
