#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"

#include <cerrno>
#include <exception>
#include <iostream>

#include <sys/stat.h>

#include "TorvikQuellbrook/directory/DomainConnection.h"
#include "TorvikQuellbrook/settings/ActionTemplateFile.h"
#include "TorvikQuellbrook/settings/AlertSettingsFile.h"
#include "TorvikQuellbrook/settings/ConnectionFile.h"
#include "TorvikQuellbrook/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "platform/NativePath.h"
#include "platform/ProgramFolder.h"
#include "platform/adsi/AdsSession.h"
#include "platform/files/FileIo.h"
#include "platform/text/SecretText.h"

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

AlertActionChoice ChoiceOf(const wxString& strLine, const wxString& strYes, const wxString& strDays,
                           const wxString& strNotify)
{
    return {strLine == strYes, strDays, strNotify == "1"};
}
}

CTorvikQuellbrookSchDlg::CTorvikQuellbrookSchDlg(const SchedulerSeams& seams) : m_seams(seams)
{
    m_strProgramFolder = GetProgramFolder();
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
    SettleStoppedPasses();
    m_seams.m_timers.Start(kAlertTimerId, kFirstPassDelayMs);
}

void CTorvikQuellbrookSchDlg::SettleStoppedPasses()
{
    // Changes a killed pass left unlogged are logged now, not only when the domain's alert is next
    // due; a domain without such changes is not bound. What the passes say of the folders they
    // leave out they say themselves.
    const CDomainFolderListing listing = CDomainFolderListing::Take();
    for (const wxString& strFolderName : listing.Names())
    {
        const wxString strJournal = ActionJournalPath(m_strProgramFolder, strFolderName);
        if (!HasOpenJournalRecords(strJournal))
            continue;
        const wxString strFolder = listing.Resolve(strFolderName);
        ConnectionSettings connection;
        if (strFolder.empty() || !ReadConnectionFile(strFolder, connection))
            continue;
        DomainAccount& logon = connection.m_account;
        AdsSession session(logon.m_strServer, logon.m_strUser, logon.m_strPassword);
        WipeSecret(logon.m_strPassword);
        (void)ReconcileActionJournal(strJournal, strFolder, strFolderName, session,
                                     [&](const wxString& strNote) { AppendDomainErrorLine(strFolder, strNote); });
    }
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

void CTorvikQuellbrookSchDlg::RunAlertPass()
{
    for (const PassDomainFolder& folder : DomainFoldersOfPass(m_notes))
        RunAlertForDomain(folder.m_strName, folder.m_strFolder);
}

void CTorvikQuellbrookSchDlg::RunAlertForDomain(const wxString& strFolderName, const wxString& strFolder)
{
    if (strFolder.empty())
        return;
    ConnectionSettings connection;
    wxString strWhy;
    bool bMissing = false;
    if (!ReadConnectionFile(strFolder, connection, &strWhy, &bMissing))
    {
        // A folder without a connection file is no domain; one with a damaged file is named.
        if (!bMissing)
            NoteUnusableFile(m_notes, strFolder, ConnectionFilePath(strFolder), strWhy,
                             "The alert and its actions do not run.");
        return;
    }
    AlertSettings alert;
    if (const SettingsFileState state = ReadAlertSettingsFile(AlertSettingsFilePath(strFolder), alert, &strWhy);
        state != SettingsFileState::Ok)
    {
        if (state == SettingsFileState::Damaged)
            NoteUnusableFile(m_notes, strFolder, AlertSettingsFilePath(strFolder), strWhy,
                             "The alert and its actions do not run.");
        return;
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
    // Bound only once the alert is due: a scheduler at rest talks to no controller.
    wxString strError;
    if (!TestDomainBind(connection.m_account, strError))
    {
        AppendDomainErrorLine(strFolder, strError);
        return;
    }

    ActionTemplate actions = NoActions();
    if (alert.m_strActionTemplate.CmpNoCase(NO_ACTION_TEMPLATE) != 0)
    {
        const wxString strTemplatePath = ActionTemplateFilePath(strFolder, alert.m_strActionTemplate);
        const SettingsFileState state = strTemplatePath.empty()
                                            ? SettingsFileState::Missing
                                            : ReadActionTemplateFile(strTemplatePath, actions, &strWhy);
        if (state == SettingsFileState::Damaged)
            NoteUnusableFile(m_notes, strFolder, strTemplatePath, strWhy, "No action runs.");
        if (state != SettingsFileState::Ok)
            actions = NoActions();
    }

    AlertRunRequest request;
    request.m_strDomainFolder = strFolderName;
    request.m_strProgramFolder = m_strProgramFolder;
    request.m_strInactiveDays = alert.m_strInactiveDays;
    request.m_bSelectedUnits = alert.m_strSelection == ALERT_SELECTED_UNITS;
    request.m_units = alert.m_units;
    request.m_strEmailTemplate = alert.m_strEmailTemplate;
    request.m_strRecipients = alert.m_strRecipients;
    request.m_strAccountType = actions.m_strAccountType;
    request.m_setPassword = ChoiceOf(actions.m_strSetRandPass, SET_RAND_PASS_YES, actions.m_strSetRandPassDays,
                                     actions.m_strSetRandPassNotify);
    request.m_disable =
        ChoiceOf(actions.m_strDisAcc, DIS_ACC_YES, actions.m_strDisAccDays, actions.m_strDisAccNotify);
    request.m_move =
        ChoiceOf(actions.m_strMoveOUs, MOVE_OUS_YES, actions.m_strMoveOUsDays, actions.m_strMoveOUsNotify);
    request.m_delete =
        ChoiceOf(actions.m_strDelAcc, DEL_ACC_YES, actions.m_strDelAccDays, actions.m_strDelAccNotify);
    request.m_strMoveTargetOU = actions.m_strMoveTargetOU;
    request.m_strExcluded = alert.m_strExcluded;
    request.m_pNotes = &m_notes;
    // A run that fails is still this day's run, or it would start again every minute; the domains
    // after it still run.
    try
    {
        (void)m_seams.m_engine.RunAlertAndActions(request);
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
        m_seams.m_runner.RunSchedules(
            {m_seams.m_clock, m_strProgramFolder, m_listScheduleRuns, m_strScheduleRunLogPath, m_notes});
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
