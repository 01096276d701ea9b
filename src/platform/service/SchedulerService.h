#pragma once
#include <vector>

#include <wx/string.h>

#include "platform/files/ProgramFolder.h"
#include "platform/files/FileResult.h"
#include "platform/files/ProgramLayout.h"

// The service that keeps the scheduler running: a systemd unit that runs the launcher of the
// program folder. Everything here talks to systemd through `systemctl` (found on the PATH), run
// with an argument vector and waited for; nothing is ever shown to the user.

/// The name of the scheduler's service; its unit is this name followed by ".service".
inline const wxString SCHEDULER_SERVICE_NAME = "TorvikQBKService";

/// The launcher the service runs, in the program folder.
inline const wxString SERVICE_LAUNCHER_NAME = "TorvikQBKHelper";

/// The scheduler the launcher keeps running, beside it in the program folder.
inline const wxString SERVICE_SCHEDULER_NAME = "TorvikQuellbrookSch";
/// The exit code of a scheduler that ended because another one holds its lock.
constexpr int kSurplusSchedulerExit = 3;
/// The system account the service runs as, when it exists.
inline const char* const SERVICE_ACCOUNT = "torvikqb";

/// The error log of failed installations, under the program folder.
inline const wxString SERVICE_ERROR_LOG = ProgramFolderPath("", {kTempDataFolder, kServiceErrorLogName});

/// Environment variable that moves the unit folder (tests); unset, it is SYSTEM_UNIT_FOLDER.
inline const char* const UNIT_FOLDER_VARIABLE = "TORVIKQB_UNIT_DIR";
inline const wxString SYSTEM_UNIT_FOLDER = "/etc/systemd/system/";

/// State codes of GetServiceState.
enum ServiceState
{
    SERVICE_STATE_OTHER = 0, ///< any other state, or systemd could not be asked
    SERVICE_STATE_RUNNING = 1,
    SERVICE_STATE_STOPPED = 2,
    SERVICE_STATE_START_PENDING = 3,
    SERVICE_STATE_STOP_PENDING = 4,
    SERVICE_STATE_NOT_REGISTERED = 6 ///< systemd knows no such unit
};

/// The folder the unit file is written to, with a trailing "/".
wxString ServiceUnitFolder();

/// The unit file of a service: ServiceUnitFolder() + name + ".service".
wxString ServiceUnitPath(const wxString& strName);

/// True when the service's unit file exists and names the service (a non-empty Description).
bool ServiceExists(const wxString& strName);

/// The state code of the service; on failure the reason is in strError.
int GetServiceState(const wxString& strName, wxString& strError);

/// True when the file and every folder above it are owned by root and nobody else may change them:
/// not writable by group or others, the sticky bit notwithstanding. A sticky folder such as /tmp is
/// emptied at boot, after which anyone may make the same path again. A symbolic link on the way is
/// refused. Else the reason, naming the path at fault, is in strWhy.
bool IsChangeableByRootOnly(const wxString& strPath, wxString& strWhy);

/// True when every program the service runs (the launcher and the scheduler in the program folder)
/// can be changed by root only; else strWhy holds the path at fault and why.
bool AreServiceProgramsRootOnly(const wxString& strProgramFolder, wxString& strWhy);

/// Why the service was left neither installed nor started by the check of its programs.
enum class ServiceRefusal
{
    None,         ///< not refused (whatever else became of the installation or the start)
    NotInstalled, ///< the unit is missing and was not written
    NotStarted    ///< the unit is there, stopped, and was not started
};

/// What InstallSchedulerService and CheckSchedulerService came to: a refusal and its reason, the
/// path at fault and why, as AreServiceProgramsRootOnly gives it.
struct [[nodiscard]] ServiceCheck
{
    ServiceRefusal m_nRefusal = ServiceRefusal::None;
    wxString m_strWhy;
};

/// Writes the unit file (removing the remains of an earlier registration first), reloads systemd,
/// enables and starts the service. Failures go to the error log of the program folder. Nothing is
/// done, the reason is logged and returned, unless AreServiceProgramsRootOnly: a unit that points
/// into a folder another account can change would run that account's program as the service.
ServiceCheck InstallSchedulerService(const wxString& strName, const wxString& strProgramFolder = GetProgramFolder());

/// What the start of the main program does: installs the service when it is missing, starts it when
/// it is stopped, and leaves it alone otherwise. A failed start of an installed service is not
/// logged; the next start tries again. A stopped service is not started, and the reason is logged
/// and returned, unless AreServiceProgramsRootOnly.
ServiceCheck CheckSchedulerService(const wxString& strName, const wxString& strProgramFolder = GetProgramFolder());

/// The text of the unit file for a launcher in the given folder; empty when the folder cannot be
/// named in a unit file (not absolute, or holding control characters, quotes or backslashes, which
/// systemd refuses in a program's path).
/// With bServiceAccount the service runs as SERVICE_ACCOUNT; either way it is sandboxed, the data
/// folders its only writable place, and restarted whenever it ends.
wxString ServiceUnitText(const wxString& strProgramFolder, const wxString& strName, bool bServiceAccount);

/// Whether the service's own account exists here, with the data group as its primary group.
bool HasServiceAccount();

/// Writes the unit file whole; false when it could not be written.
bool WriteServiceUnit(const wxString& strProgramFolder, const wxString& strName);

/// Runs a program found on the PATH with the given arguments (argv[0] is the program) and waits
/// for its end; true when it could be run at all, whatever its exit code. Else the reason is in
/// strError.
bool RunHidden(const std::vector<wxString>& argv, wxString& strError);

/// Starts the service and waits while it is starting; true when it then runs. Else the reason is
/// in strError.
bool StartSchedulerService(const wxString& strName, wxString& strError);

/// Stops the service, waiting at most 7 seconds; 0 when it is stopped, else an errno value
/// (ETIMEDOUT when it did not stop in time, EIO when systemctl refused).
int StopSchedulerService(const wxString& strName);

/// The system's text for an errno value; "not a system error" for 0 or a value it does not know.
wxString SystemErrorText(int nCode);

/// Appends one line to the error log; nothing happens when the log cannot be opened (for example
/// when TempData is missing).
void LogServiceError(const wxString& strMessage, const wxString& strProgramFolder = GetProgramFolder());

/// Appends one line to the error log unless the log already ends with that line, so that a failure
/// every start repeats is logged once; a failure when the log cannot be written.
[[nodiscard]] FileResult LogServiceErrorOnce(const wxString& strMessage, const wxString& strProgramFolder = GetProgramFolder());

/// Appends one line to the error log unless the log's last line begins with strKey: the lines of one
/// episode differ only after the key (a time, say), and the episode is logged once.
[[nodiscard]] FileResult LogServiceErrorOnceFor(const wxString& strKey, const wxString& strMessage,
                                                const wxString& strProgramFolder = GetProgramFolder());
