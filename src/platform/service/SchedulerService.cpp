#include "platform/service/SchedulerService.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/arrstr.h>
#include <wx/stopwatch.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "platform/files/NativePath.h"
#include "platform/process/ProcessRunner.h"
#include "platform/files/FileRead.h"
#include "platform/files/FileWrite.h"
#include "platform/files/WalkedFile.h"
#include "platform/files/ProgramLayout.h"
#include "platform/text/ShownText.h"

namespace
{
// How long a start or a stop is waited for, and how often the state is asked meanwhile.
constexpr long kStartWaitMs = 10000;
constexpr long kStopWaitMs = 7000;
constexpr long kPollMs = 1000;

using ProgramRun = ProcessRun;

ProgramRun RunProgram(const std::vector<wxString>& argv)
{
    return RunProcess(argv, ProgramLookup::SearchPath, ProcessOutput::Separate);
}

// The reason a run of systemctl failed, in the words of whoever can say.
wxString FailureText(const ProgramRun& run)
{
    if (!run.m_bStarted)
        return run.m_strError.empty() ? SystemErrorText(run.m_nErrno) : run.m_strError;
    if (!run.m_strError.empty())
        return run.m_strError;
    return wxString::Format("systemctl ended with exit code %d", run.m_nExitCode);
}

ProgramRun RunSystemctl(const wxString& strVerb, const wxString& strUnit = wxString())
{
    std::vector<wxString> argv{"systemctl", strVerb};
    if (!strUnit.empty())
        argv.push_back(strUnit);
    return RunProgram(argv);
}

wxString UnitName(const wxString& strName)
{
    return strName + ".service";
}

struct UnitStatus
{
    bool m_bAnswered = false; ///< systemd could be asked
    int m_nErrno = 0;         ///< when it could not
    wxString m_strError;
    wxString m_strLoadState;
    wxString m_strActiveState;
    long m_nExitStatus = 0;

    bool IsKnown() const { return m_bAnswered && m_strLoadState != "not-found"; }
};

UnitStatus QueryUnit(const wxString& strName)
{
    UnitStatus status;
    const ProgramRun run = RunProgram({"systemctl", "show", "--property=LoadState", "--property=ActiveState",
                                       "--property=ExecMainStatus", UnitName(strName)});
    if (!run.m_bStarted || run.m_nExitCode != 0)
    {
        status.m_nErrno = run.m_bStarted ? EIO : run.m_nErrno;
        status.m_strError = FailureText(run);
        return status;
    }
    status.m_bAnswered = true;
    wxStringTokenizer lines(run.m_strOutput, "\n");
    while (lines.HasMoreTokens())
    {
        const wxString strLine = lines.GetNextToken();
        const wxString strKey = strLine.BeforeFirst('=');
        const wxString strValue = strLine.AfterFirst('=').Trim(true).Trim(false);
        if (strKey == "LoadState")
            status.m_strLoadState = strValue;
        else if (strKey == "ActiveState")
            status.m_strActiveState = strValue;
        else if (strKey == "ExecMainStatus")
            strValue.ToLong(&status.m_nExitStatus);
    }
    return status;
}

int StateCode(const UnitStatus& status)
{
    if (!status.m_bAnswered)
        return SERVICE_STATE_OTHER;
    if (status.m_strLoadState == "not-found")
        return SERVICE_STATE_NOT_REGISTERED;
    const wxString& s = status.m_strActiveState;
    if (s == "active" || s == "reloading")
        return SERVICE_STATE_RUNNING;
    if (s == "inactive" || s == "failed")
        return SERVICE_STATE_STOPPED;
    if (s == "activating")
        return SERVICE_STATE_START_PENDING;
    if (s == "deactivating")
        return SERVICE_STATE_STOP_PENDING;
    return SERVICE_STATE_OTHER;
}

bool IsStopped(const UnitStatus& status)
{
    const int nState = StateCode(status);
    return nState == SERVICE_STATE_STOPPED || nState == SERVICE_STATE_NOT_REGISTERED;
}

void Say(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The launcher's path as the one word of an ExecStart line: quoted for the blanks a folder can
// hold, "%" doubled since systemd resolves specifiers everywhere in the line.
wxString QuotedExecWord(const wxString& strWord)
{
    wxString strEscaped = strWord;
    strEscaped.Replace("%", "%%");
    return "\"" + strEscaped + "\"";
}

// The folders of the program folder the service writes.
const char* const SERVICE_DATA_FOLDERS[] = {kInfoFolder, kTempDataFolder, kAlertCopyFolder, kScheduleCopyFolder,
                                            kScheduledReportsFolder};

// The programs the service runs as root, in the program folder.
const wxString SERVICE_PROGRAMS[] = {SERVICE_LAUNCHER_NAME, SERVICE_SCHEDULER_NAME};

// systemd refuses to run a program whose path holds control characters, quotes or backslashes.
bool IsNameableInUnit(const wxString& strText)
{
    for (wxUniChar c : strText)
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\')
            return false;
    return true;
}
}

bool IsChangeableByRootOnly(const wxString& strPath, wxString& strWhy)
{
    if (!strPath.StartsWith("/"))
    {
        strWhy = strPath + " is not an absolute path";
        return false;
    }
    std::string path = NativePath(strPath);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    for (;;)
    {
        const wxString strShown = wxString::FromUTF8(path.c_str());
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0)
        {
            strWhy = strShown + ": " + SystemErrorText(errno);
            return false;
        }
        // A link could be turned elsewhere by whoever may change the folder it points into.
        if (S_ISLNK(st.st_mode))
        {
            strWhy = strShown + " is a symbolic link";
            return false;
        }
        if (st.st_uid != 0)
        {
            strWhy = strShown + " is not owned by root";
            return false;
        }
        if (st.st_mode & (S_IWGRP | S_IWOTH))
        {
            strWhy = strShown + " may be changed by others than root";
            return false;
        }
        if (path == "/")
            return true;
        const size_t nSlash = path.rfind('/');
        path = nSlash == 0 ? std::string("/") : path.substr(0, nSlash);
    }
}

bool AreServiceProgramsRootOnly(const wxString& strProgramFolder, wxString& strWhy)
{
    wxString strFolder = strProgramFolder;
    if (!strFolder.EndsWith("/"))
        strFolder += "/";
    for (const wxString& strProgram : SERVICE_PROGRAMS)
    {
        if (!IsChangeableByRootOnly(strFolder + strProgram, strWhy))
            return false;
    }
    return true;
}

wxString ServiceUnitFolder()
{
    wxString strFolder;
    if (!wxGetEnv(UNIT_FOLDER_VARIABLE, &strFolder) || strFolder.empty())
        return SYSTEM_UNIT_FOLDER;
    return strFolder.EndsWith("/") ? strFolder : strFolder + "/";
}

wxString ServiceUnitPath(const wxString& strName)
{
    return ServiceUnitFolder() + UnitName(strName);
}

bool ServiceExists(const wxString& strName)
{
    std::string bytes;
    if (!ReadFileBytes(ServiceUnitPath(strName), bytes))
        return false;
    wxStringTokenizer lines(wxString::FromUTF8(bytes), "\n");
    wxString strSection;
    while (lines.HasMoreTokens())
    {
        wxString strLine = lines.GetNextToken();
        strLine.Trim(true).Trim(false);
        if (strLine.StartsWith("["))
            strSection = strLine;
        else if (strSection == "[Unit]" && strLine.BeforeFirst('=').Trim() == "Description")
            return !strLine.AfterFirst('=').Trim(true).Trim(false).empty();
    }
    return false;
}

int GetServiceState(const wxString& strName, wxString& strError)
{
    const UnitStatus status = QueryUnit(strName);
    if (!status.m_bAnswered)
        strError = status.m_strError;
    return StateCode(status);
}

wxString ServiceUnitText(const wxString& strProgramFolder, const wxString& strName, bool bServiceAccount)
{
    if (!strProgramFolder.StartsWith("/") || !IsNameableInUnit(strProgramFolder) || !IsNameableInUnit(strName))
        return wxString();
    wxString strFolder = strProgramFolder;
    if (!strFolder.EndsWith("/"))
        strFolder += "/";
    wxString strDescription = strName;
    strDescription.Replace("%", "%%");
    // "-": a folder not made yet (in a build tree) does not stop the start.
    wxString strDataFolders;
    for (const char* pszFolder : SERVICE_DATA_FOLDERS)
        strDataFolders += (strDataFolders.empty() ? "" : " ") + QuotedExecWord("-" + strFolder + pszFolder);
    // Without the account (a build tree run as root) the service runs as root, as the programs'
    // own sandbox below still confines it.
    const wxString strAccount = bServiceAccount ? wxString::Format("User=%s\nGroup=%s\n", SERVICE_ACCOUNT, kDataGroup)
                                                : wxString();
    return "[Unit]\n"
           "Description=" + strDescription + "\n"
           "\n"
           "[Service]\n"
           "Type=simple\n"
           "ExecStart=" + QuotedExecWord(strFolder + SERVICE_LAUNCHER_NAME) + "\n" +
           strAccount +
           "Restart=always\n"
           "RestartSec=1\n"
           "RuntimeDirectory=torvik-quellbrook\n"
           // The group may read the scheduler's status there (its lock is the service's alone); only
           // the service adds a name.
           "RuntimeDirectoryMode=0750\n"
           "UMask=0007\n"
           "NoNewPrivileges=yes\n"
           "CapabilityBoundingSet=\n"
           "AmbientCapabilities=\n"
           "ProtectSystem=strict\n"
           "ReadWritePaths=" + strDataFolders + "\n"
           "ProtectHome=yes\n"
           "PrivateTmp=yes\n"
           "PrivateDevices=yes\n"
           "PrivateIPC=yes\n"
           "ProtectKernelTunables=yes\n"
           "ProtectKernelModules=yes\n"
           "ProtectKernelLogs=yes\n"
           "ProtectControlGroups=yes\n"
           "ProtectClock=yes\n"
           "ProtectHostname=yes\n"
           "ProtectProc=invisible\n"
           "ProcSubset=pid\n"
           "RestrictNamespaces=yes\n"
           "RestrictRealtime=yes\n"
           "RestrictSUIDSGID=yes\n"
           "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK\n"
           "LockPersonality=yes\n"
           "MemoryDenyWriteExecute=yes\n"
           "RemoveIPC=yes\n"
           "SystemCallArchitectures=native\n"
           "SystemCallFilter=@system-service\n"
           "SystemCallFilter=~@privileged @resources\n"
           "SystemCallErrorNumber=EPERM\n"
           "\n"
           "[Install]\n"
           "WantedBy=multi-user.target\n";
}

bool HasServiceAccount()
{
    std::vector<char> buf(16384);
    struct passwd account{};
    struct passwd* pFound = nullptr;
    if (::getpwnam_r(SERVICE_ACCOUNT, &account, buf.data(), buf.size(), &pFound) != 0 || !pFound)
        return false;
    struct group group{};
    struct group* pGroup = nullptr;
    std::vector<char> groupBuf(16384);
    return ::getgrnam_r(kDataGroup, &group, groupBuf.data(), groupBuf.size(), &pGroup) == 0 && pGroup &&
           pGroup->gr_gid == pFound->pw_gid;
}

bool WriteServiceUnit(const wxString& strProgramFolder, const wxString& strName)
{
    const wxString strText = ServiceUnitText(strProgramFolder, strName, HasServiceAccount());
    if (strText.empty())
        return false;
    return static_cast<bool>(ReplaceFileBytes(ServiceUnitPath(strName), strText.utf8_string(), 0644));
}

bool RunHidden(const std::vector<wxString>& argv, wxString& strError)
{
    const ProgramRun run = RunProgram(argv);
    if (!run.m_bStarted)
        strError = FailureText(run);
    return run.m_bStarted;
}

bool StartSchedulerService(const wxString& strName, wxString& strError)
{
    wxString strLastError = SystemErrorText(0);
    const ProgramRun start = RunSystemctl("start", UnitName(strName));
    if (!start.m_bStarted || start.m_nExitCode != 0)
        strLastError = FailureText(start); // a unit that already runs is found running below

    UnitStatus status = QueryUnit(strName);
    if (!status.m_bAnswered)
    {
        strError = status.m_strError;
        return false;
    }
    // systemd gives no progress marks: a start still pending is asked after again, for a while.
    wxStopWatch watch;
    while (StateCode(status) == SERVICE_STATE_START_PENDING && watch.Time() < kStartWaitMs)
    {
        wxMilliSleep(kPollMs);
        UnitStatus next = QueryUnit(strName);
        if (!next.m_bAnswered)
        {
            strLastError = next.m_strError;
            break;
        }
        status = next;
    }
    const int nState = StateCode(status);
    if (nState == SERVICE_STATE_RUNNING)
        return true;

    const std::string text = wxString::Format("\nService not started. \n"
                                              "  Current State: %d\n"
                                              "  Exit Code: %ld\n",
                                              nState, status.m_nExitStatus)
                                 .ToStdString();
    Say(text.c_str());
    strError = strLastError;
    return false;
}

namespace
{
constexpr int kStillRunning = -1;

// One look at a unit being stopped: 0 once it is stopped, the errno of a query that got no
// answer, ETIMEDOUT once the stop has been waited for long enough, else kStillRunning.
int AskWhetherStopped(const wxString& strName, const wxStopWatch& watch, UnitStatus& status)
{
    status = QueryUnit(strName);
    if (!status.m_bAnswered)
        return status.m_nErrno;
    if (IsStopped(status))
        return 0;
    if (watch.Time() > kStopWaitMs)
        return ETIMEDOUT;
    return kStillRunning;
}
}

int StopSchedulerService(const wxString& strName)
{
    wxStopWatch watch;
    UnitStatus status = QueryUnit(strName);
    if (!status.m_bAnswered)
        return status.m_nErrno;
    Say("QueryServiceStatus(), querying the service status...\n");
    if (IsStopped(status))
    {
        Say("Service already stopped.\n");
        return 0;
    }
    Say("Checking the service pending status...\n");
    while (StateCode(status) == SERVICE_STATE_STOP_PENDING)
    {
        wxMilliSleep(kPollMs);
        if (const int nDone = AskWhetherStopped(strName, watch, status); nDone != kStillRunning)
            return nDone;
    }

    // systemctl stop waits for the stop itself; what is left is to see that it took.
    const ProgramRun stop = RunSystemctl("stop", UnitName(strName));
    if (!stop.m_bStarted)
        return stop.m_nErrno;
    if (stop.m_nExitCode != 0)
        return EIO;
    for (;;)
    {
        if (const int nDone = AskWhetherStopped(strName, watch, status); nDone != kStillRunning)
            return nDone;
        wxMilliSleep(kPollMs);
    }
}

wxString SystemErrorText(int nCode)
{
    const char* text = nCode == 0 ? nullptr : strerrordesc_np(nCode);
    return text ? wxString::FromUTF8(text) : wxString("not a system error");
}

namespace
{
// A message as the log holds it: its lines stay lines (systemctl's reasons run to several), each
// shown and bounded, so that nothing in it is obeyed by a terminal or makes one line of megabytes.
wxString LogText(const wxString& strMessage)
{
    const wxArrayString lines = wxSplit(strMessage, '\n', '\0');
    wxString strText;
    for (size_t i = 0; i < lines.size(); ++i)
        strText << (i ? "\n" : "") << ShownLine(lines[i]);
    return strText;
}
}

void LogServiceError(const wxString& strMessage, const wxString& strProgramFolder)
{
    const wxString strPath = strProgramFolder + SERVICE_ERROR_LOG;
    // On the first start the folder is not there yet.
    (void)MakeDataFolder(strPath.BeforeLast('/'));
    (void)AppendFileBytes(strPath, (LogText(strMessage) + "\n").utf8_string(), true);
}

namespace
{
// The most of the log's end read to find its last line; a longer last line counts as another.
constexpr size_t kLastLineLimit = 16384;

// The error log's last line without its line feed; empty when the log is empty, missing, or its
// last line is longer than kLastLineLimit.
std::string LastServiceLogLine(const wxString& strPath)
{
    CFileDescriptor log;
    struct stat st{};
    if (!OpenFileForRead(strPath, log) || ::fstat(log.Get(), &st) != 0 || st.st_size <= 0)
        return std::string();
    const size_t nTail = std::min(static_cast<size_t>(st.st_size), kLastLineLimit + 2);
    std::string tail(nTail, '\0');
    if (::pread(log.Get(), tail.data(), nTail, st.st_size - static_cast<off_t>(nTail)) != static_cast<ssize_t>(nTail) ||
        tail.back() != '\n')
        return std::string();
    tail.pop_back();
    const size_t nStart = tail.rfind('\n');
    if (nStart == std::string::npos)
        return nTail == static_cast<size_t>(st.st_size) ? tail : std::string();
    return tail.substr(nStart + 1);
}
}

namespace
{
// Appends the message unless the log's last line is the key (bWhole) or begins with it.
FileResult LogUnlessLastLine(const wxString& strKey, bool bWhole, const wxString& strMessage,
                             const wxString& strProgramFolder)
{
    const wxString strPath = strProgramFolder + SERVICE_ERROR_LOG;
    // Compared as the log holds it.
    const std::string key = LogText(strKey).utf8_string();
    const std::string last = LastServiceLogLine(strPath);
    if (!key.empty() && (bWhole ? last == key : last.compare(0, key.size(), key) == 0))
        return FileResult::Success();
    if (FileResult made = MakeDataFolder(strPath.BeforeLast('/')); !made)
        return made;
    return AppendFileBytes(strPath, (LogText(strMessage) + "\n").utf8_string(), true);
}
}

FileResult LogServiceErrorOnce(const wxString& strMessage, const wxString& strProgramFolder)
{
    return LogUnlessLastLine(strMessage, true, strMessage, strProgramFolder);
}

FileResult LogServiceErrorOnceFor(const wxString& strKey, const wxString& strMessage, const wxString& strProgramFolder)
{
    return LogUnlessLastLine(strKey, false, strMessage, strProgramFolder);
}

namespace
{
// The check of what the service runs: a refusal is logged as every failed installation is.
bool MayServiceRun(const wxString& strProgramFolder, ServiceRefusal nRefusal, ServiceCheck& check)
{
    wxString strWhy;
    if (AreServiceProgramsRootOnly(strProgramFolder, strWhy))
        return true;
    LogServiceError("Service not installed or started: " + strWhy + ".", strProgramFolder);
    check.m_nRefusal = nRefusal;
    check.m_strWhy = strWhy;
    return false;
}
}

ServiceCheck InstallSchedulerService(const wxString& strName, const wxString& strProgramFolder)
{
    ServiceCheck check;
    if (!MayServiceRun(strProgramFolder, ServiceRefusal::NotInstalled, check))
        return check;
    wxString strError;
    // A reinstallation replaces what systemd still knows of an earlier one.
    if (QueryUnit(strName).IsKnown())
    {
        StopSchedulerService(strName);
        RunHidden({"systemctl", "disable", UnitName(strName)}, strError);
    }

    if (!WriteServiceUnit(strProgramFolder, strName))
    {
        LogServiceError("Batch file not created.", strProgramFolder);
        return check;
    }
    // Like the batch it stands for, the exit codes of these are not looked at: the start below tells.
    if (!RunHidden({"systemctl", "daemon-reload"}, strError) ||
        !RunHidden({"systemctl", "enable", UnitName(strName)}, strError))
    {
        LogServiceError(strError, strProgramFolder);
        return check;
    }
    if (!StartSchedulerService(strName, strError))
        LogServiceError(strError, strProgramFolder);
    return check;
}

ServiceCheck CheckSchedulerService(const wxString& strName, const wxString& strProgramFolder)
{
    if (!ServiceExists(strName))
        return InstallSchedulerService(strName, strProgramFolder);
    ServiceCheck check;
    wxString strError;
    if (GetServiceState(strName, strError) != SERVICE_STATE_STOPPED)
        return check;
    if (MayServiceRun(strProgramFolder, ServiceRefusal::NotStarted, check))
        StartSchedulerService(strName, strError);
    return check;
}
