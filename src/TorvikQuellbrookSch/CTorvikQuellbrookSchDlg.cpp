#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"

#include <cerrno>
#include <exception>
#include <iostream>
#include <mutex>
#include <set>

#include <sys/stat.h>

#include "TorvikQuellbrook/directory/DomainConnection.h"
#include "TorvikQuellbrook/settings/ActionTemplateFile.h"
#include "TorvikQuellbrook/settings/AlertSettingsFile.h"
#include "TorvikQuellbrook/settings/ConnectionFile.h"
#include "TorvikQuellbrook/settings/DomainFolder.h"
#include "platform/NativePath.h"
#include "platform/ProgramFolder.h"
#include "platform/files/FileIo.h"

namespace
{
// A domain's alert naming this template, in any letter case, performs no action.
const wxString NO_ACTION_TEMPLATE = "Do Not Perform any Action";

void MakeFolder(const wxString& strPath)
{
    // A failure shows later, when the logs in it cannot be opened.
    (void)MakeDataFolder(strPath);
}

ActionTemplate NoActions()
{
    ActionTemplate none;
    none.m_strSetRandPass = SET_RAND_PASS_NO;
    none.m_strDisAcc = DIS_ACC_NO;
    return none;
}
}

// The error file is for the administrator, who reads it with any text tool.
void AppendDomainErrorLine(const wxString& strDomainFolder, const wxString& strError)
{
    const wxScopedCharBuffer utf8 = strError.utf8_str();
    (void)AppendFileBytes(strDomainFolder + "/error.txt", std::string(utf8.data(), utf8.length()) + "\r\n", true);
}

CTorvikQuellbrookSchDlg::CTorvikQuellbrookSchDlg(const SchedulerSeams& seams) : m_seams(seams)
{
    m_strProgramFolder = GetProgramFolder();
    m_strModuleFolder = m_strProgramFolder;
    m_strInfoFolder = m_strProgramFolder + "info/";
    m_timeScheduleListReset = CDateTime::Invalid();
    m_timeAlertListReset = CDateTime::Invalid();
}

CTorvikQuellbrookSchDlg::~CTorvikQuellbrookSchDlg()
{
    m_seams.m_timers.Stop(kAlertTimerId);
    m_seams.m_timers.Stop(kScheduleTimerId);
    // The worker uses this object to the end.
    m_seams.m_workers.Wait();
}

void CTorvikQuellbrookSchDlg::OnInitDialog()
{
    m_gridNeverLoggedOn.SetColumns(
        {"SAM Account Name", "Account Type", "Distinguished Name", "E-Mail", "Account Status", "When Created"});
    m_gridRealLastLogon.SetColumns({"SAM Account Name", "Account Type", "Distinguished Name", "Last Logon Time",
                                    "Inactivity Time(in days)", "When Created", "E-Mail"});
    m_gridRealLastLogon.SetColumnWidth(4, 240);
    m_gridInactive.SetColumns({"SAM Account Name", "Account Type", "Distinguished Name", "When Created", "E-Mail",
                               "Last Logon Time", "Inactivity Time(in days)", "Account Age(in days)"});
    const std::vector<wxString> actionColumns = {"SAM Account Name", "Account Type", "Distinguished Name", "E-Mail",
                                                 "Inactivity Time(In days)"};
    const std::pair<CResultTable*, const char*> actionTables[] = {
        {&m_gridSetPassword, "Set Random Password Status"},
        {&m_gridDisable, "Disable Account Status"},
        {&m_gridMove, "Move To OU Status"},
        {&m_gridDelete, "Delete Account Status"}};
    for (const auto& [table, status] : actionTables)
    {
        std::vector<wxString> columns = actionColumns;
        columns.emplace_back(status);
        table->SetColumns(columns);
    }

    m_strProgramFolder = GetProgramFolder();
    MakeFolder(m_strProgramFolder + "TempData");
    MakeFolder(m_strProgramFolder + "TempData/TQBK Backup");
    m_strAlertRunLogPath = m_strProgramFolder + kRunLogFolder + kAlertRunLogName;
    m_strScheduleRunLogPath = m_strProgramFolder + kRunLogFolder + kScheduleRunLogName;

    const CDateTime start = m_seams.m_clock.Now();
    const wxString strToday = RunLogDateText(start);
    PathInfo info;
    if (StatPath(m_strAlertRunLogPath, info) && info.m_kind != PathKind::Missing)
        LoadAlertRunLog(m_strAlertRunLogPath, strToday, m_listAlertRuns);
    else
        (void)RewriteRunLog(m_strAlertRunLogPath, strToday);
    if (StatPath(m_strScheduleRunLogPath, info) && info.m_kind != PathKind::Missing)
        LoadScheduleRunLog(m_strScheduleRunLogPath, strToday, m_listScheduleRuns);
    else
        (void)RewriteRunLog(m_strScheduleRunLogPath, strToday);

    m_timeScheduleListReset = start;
    m_timeAlertListReset = start;
    m_seams.m_timers.Start(kAlertTimerId, kFirstPassDelayMs);
}

void CTorvikQuellbrookSchDlg::OnTimer(int nTimerId)
{
    if (nTimerId != kAlertTimerId && nTimerId != kScheduleTimerId)
        return;
    m_seams.m_timers.Stop(nTimerId);
    // Whatever a pass meets, the other timer is armed, or the scheduler would stop for good.
    try
    {
        if (nTimerId == kAlertTimerId)
            RunAlertPass();
        else
            StartScheduleWorker();
    }
    catch (const std::exception& e)
    {
        std::cerr << "TorvikQuellbrookSch: timer " << nTimerId << " pass failed: " << e.what() << std::endl;
    }
    m_seams.m_timers.Start(nTimerId == kAlertTimerId ? kScheduleTimerId : kAlertTimerId, kTimerGapMs);
}

bool CTorvikQuellbrookSchDlg::IsFirstNote(const wxString& strNote)
{
    std::lock_guard<std::mutex> guard(m_notesLock);
    return m_notes.insert(strNote).second;
}

void NoteUnusableFile(CTorvikQuellbrookSchDlg& dlg, const wxString& strDomainFolder, const wxString& strPath, const wxString& strReason,
                      const wxString& strTurnedOff)
{
    wxString strWhy = strReason;
    if (strWhy.empty())
    {
        CSettingsFile file;
        const FileResult read = file.Read(strPath);
        strWhy = read ? "\"" + strPath + "\" does not hold valid settings." : read.m_strError;
    }
    if (dlg.IsFirstNote(strWhy + " " + strTurnedOff))
        AppendDomainErrorLine(strDomainFolder, strWhy + " " + strTurnedOff);
}

std::vector<wxString> DomainFoldersOfPass(CTorvikQuellbrookSchDlg& dlg)
{
    // Each twin is named once per start of the scheduler, not once a pass.
    std::vector<ResolvedDomainFolder> twins;
    std::vector<wxString> names = ListDistinctDomainFolders(twins);
    for (const ResolvedDomainFolder& twin : twins)
    {
        const wxString strNote = "The folder \"" + twin.m_strListed + "\" is the domain folder \"" +
                                 twin.m_strResolved + "\" once more; it is not run.";
        if (dlg.IsFirstNote(strNote))
            AppendDomainErrorLine(GetInfoFolder() + twin.m_strResolved, strNote);
    }
    return names;
}

void CTorvikQuellbrookSchDlg::RunAlertPass()
{
    for (const wxString& strFolderName : DomainFoldersOfPass(*this))
        RunAlertForDomain(strFolderName);
}

void CTorvikQuellbrookSchDlg::RunAlertForDomain(const wxString& strFolderName)
{
    const wxString strFolder = ResolveDomainFolder(strFolderName);
    ConnectionSettings connection;
    if (strFolder.empty() || !ReadConnectionFile(strFolder, connection))
        return;
    wxString strError;
    if (!TestDomainBind(connection.m_account, strError))
    {
        AppendDomainErrorLine(strFolder, strError);
        return;
    }

    m_arrAlertOUNames.clear();
    m_arrAlertOUDNs.clear();
    AlertSettings alert;
    if (const SettingsFileState state = ReadAlertSettingsFile(AlertSettingsFilePath(strFolder), alert);
        state != SettingsFileState::Ok)
    {
        if (state == SettingsFileState::Damaged)
            NoteUnusableFile(*this, strFolder, AlertSettingsFilePath(strFolder), wxString(),
                             "The alert and its actions do not run.");
        return;
    }
    ActionTemplate actions = NoActions();
    if (alert.m_strActionTemplate.CmpNoCase(NO_ACTION_TEMPLATE) != 0)
    {
        const wxString strTemplatePath = ActionTemplateFilePath(strFolder, alert.m_strActionTemplate);
        const SettingsFileState state =
            strTemplatePath.empty() ? SettingsFileState::Missing : ReadActionTemplateFile(strTemplatePath, actions);
        if (state == SettingsFileState::Damaged)
            NoteUnusableFile(*this, strFolder, strTemplatePath, wxString(), "No action runs.");
        if (state != SettingsFileState::Ok)
            actions = NoActions();
    }
    for (const AlertUnit& unit : alert.m_units)
    {
        m_arrAlertOUNames.push_back(unit.m_strName);
        m_arrAlertOUDNs.push_back(unit.m_strDistinguishedName);
    }

    const CDateTime now = m_seams.m_clock.Now();
    const int64_t nCurrentSpan = TimeOfDaySpan(now.GetHour(), now.GetMinute());
    const int64_t nConfiguredSpan = ConfiguredSpan(alert.m_strHour, alert.m_strMinute);
    if (nCurrentSpan < nConfiguredSpan)
        return;
    if (now.GetDayNumber() != m_timeAlertListReset.GetDayNumber())
    {
        m_listAlertRuns.Clear();
        m_timeAlertListReset = now;
        (void)RewriteRunLog(m_strAlertRunLogPath, RunLogDateText(now));
    }
    if (!m_listAlertRuns.IsAlertDue(strFolderName, nConfiguredSpan, nCurrentSpan))
        return;

    const AlertRunRequest request{strFolderName,
                                  alert.m_strInactiveDays,
                                  alert.m_strSelection,
                                  alert.m_strEmailTemplate,
                                  alert.m_strRecipients,
                                  actions.m_strAccountType,
                                  actions.m_strSetRandPass,
                                  actions.m_strSetRandPassDays,
                                  actions.m_strSetRandPassNotify,
                                  actions.m_strDisAcc,
                                  actions.m_strDisAccDays,
                                  actions.m_strDisAccNotify,
                                  actions.m_strMoveOUs,
                                  actions.m_strMoveOUsDays,
                                  actions.m_strMoveTargetOU,
                                  actions.m_strMoveOUsNotify,
                                  actions.m_strDelAcc,
                                  actions.m_strDelAccDays,
                                  actions.m_strDelAccNotify,
                                  alert.m_strExcluded};
    // A run that fails is still this day's run, or it would start again every minute; the domains
    // after it still run.
    try
    {
        m_seams.m_engine.RunAlertAndActions(*this, request);
    }
    catch (const std::exception& e)
    {
        AppendDomainErrorLine(strFolder, "The alert and actions run failed: " + wxString::FromUTF8(e.what()));
    }
    catch (...)
    {
        AppendDomainErrorLine(strFolder, "The alert and actions run failed.");
    }
    m_listAlertRuns.Add({strFolderName, FormatHourMinute(nCurrentSpan)});
    AppendAlertRunLog(m_strAlertRunLogPath, strFolderName);
}

void CTorvikQuellbrookSchDlg::StartScheduleWorker()
{
    const CDateTime now = m_seams.m_clock.Now();
    if (now.GetDayNumber() != m_timeScheduleListReset.GetDayNumber())
    {
        m_listScheduleRuns.Clear();
        m_timeScheduleListReset = now;
        (void)RewriteRunLog(m_strScheduleRunLogPath, RunLogDateText(now));
    }
    if (m_bScheduleRunning.exchange(true))
        return;
    if (!m_seams.m_workers.Start([this] { ScheduleThreadProc(); }))
        m_bScheduleRunning = false;
}

void CTorvikQuellbrookSchDlg::ScheduleThreadProc()
{
    try
    {
        m_seams.m_runner.RunSchedules(*this);
    }
    catch (const std::exception& e)
    {
        std::cerr << "TorvikQuellbrookSch: the schedule worker failed: " << e.what() << std::endl;
    }
    catch (...)
    {
        std::cerr << "TorvikQuellbrookSch: the schedule worker failed." << std::endl;
    }
    m_bScheduleRunning = false;
}
