#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <iostream>
#include <system_error>

#include <sys/stat.h>

#include "core/directory/DomainConnection.h"
#include "core/settings/ActionTemplateFile.h"
#include "core/settings/AlertSettingsFile.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/AlertDayFile.h"
#include "TorvikQuellbrookSch/JournalIndex.h"
#include "TorvikQuellbrookSch/JournalSettle.h"
#include "platform/files/NativePath.h"
#include "platform/process/NetworkWaits.h"
#include "platform/files/ProgramFolder.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/AdsSession.h"
#include "platform/files/FileIo.h"
#include "platform/text/SecretText.h"
#include "platform/files/ProgramLayout.h"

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
    const DomainBindFunction bind = [](const DomainAccount& account, const std::function<bool()>& stopRequested,
                                       wxString& strError) {
        AdsSession session(account.m_strServer, account.m_strUser, account.m_strPassword, stopRequested);
        const bool bBound = TestDomainBind(session, strError);
        if (!bBound)
            strError = WithCutStep(strError);
        return bBound;
    };
    m_pBinds = std::make_unique<CDomainBinds>(bind, [this] { return Stopping(); });
    m_pScheduleBinds = std::make_unique<CDomainBinds>(
        [this](const DomainAccount& account, const std::function<bool()>& stopRequested, wxString& strError) {
            return m_seams.m_runner.TestDomainBind(account, stopRequested, strError);
        },
        [this] { return Stopping(); });
    m_pAlertRuns = std::make_unique<CDomainRuns>("alert and actions run", m_seams.m_nLongRunMs);
    m_pScheduleRuns = std::make_unique<CDomainRuns>("scheduled reports run", m_seams.m_nLongRunMs);
}

bool CTorvikQuellbrookSchDlg::Stopping() const
{
    return m_bStopRequested || ProgramStopRequested();
}

CTorvikQuellbrookSchDlg::~CTorvikQuellbrookSchDlg()
{
    m_bStopRequested = true;
    m_seams.m_timers.Stop(kAlertTimerId);
    m_seams.m_timers.Stop(kScheduleTimerId);
    m_pScheduleRuns->Stop();
    if (m_settleThread.joinable())
        m_settleThread.join();
    m_pBinds.reset();
    // A run going is waited for and its day marked, as a pass on this thread would have.
    try
    {
        EndAlertRuns(std::chrono::steady_clock::time_point::max());
    }
    catch (const std::exception& e)
    {
        std::cerr << "TorvikQuellbrookSch: ending the alert runs failed: " << e.what() << std::endl;
    }
    // The worker uses this object to the end, its binds and runs too.
    m_seams.m_workers.Wait();
    m_pScheduleBinds.reset();
    m_pScheduleRuns.reset();
    m_pAlertRuns.reset();
}

bool CTorvikQuellbrookSchDlg::EndBy(std::chrono::steady_clock::time_point deadline)
{
    m_bStopRequested = true;
    m_seams.m_timers.Stop(kAlertTimerId);
    m_seams.m_timers.Stop(kScheduleTimerId);
    m_pScheduleRuns->Stop();
    // The worker first: it starts no run once it is asked to stop.
    const bool bEnded = WaitUntilDown(m_bScheduleRunning, deadline) && WaitUntilDown(m_bSettling, deadline) &&
                        m_pAlertRuns->WaitForAll(deadline) && m_pScheduleRuns->WaitForAll(deadline);
    EndAlertRuns(std::chrono::steady_clock::now());
    if (bEnded)
        return true;
    m_pAlertRuns->SayCutOff();
    m_pScheduleRuns->SayCutOff();
    return false;
}

bool CTorvikQuellbrookSchDlg::WaitUntilDown(const std::atomic<bool>& flag, std::chrono::steady_clock::time_point deadline)
{
    while (flag && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !flag;
}

void CTorvikQuellbrookSchDlg::OnInitDialog()
{
    m_strProgramFolder = GetProgramFolder();
    MakeFolder(ProgramFolderPath(m_strProgramFolder, {kTempDataFolder}));
    MakeFolder(ProgramFolderPath(m_strProgramFolder, {kTempDataFolder, kRunLogsFolder}));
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
    m_lastAlertPass = start;
    TakeOpenAlertDays(CDomainFolderListing::Take(), start);
    m_lastPassTime = start;
    m_nLastWallClockLead = m_seams.m_clock.WallClockLead();
    // On a thread of its own: what a member planted in one journal holds up neither the first
    // pass nor a stop request.
    if (!m_settleThread.joinable())
    {
        CDomainFolderListing listing = CDomainFolderListing::Take();
        {
            std::lock_guard<std::mutex> lock(m_settleLock);
            m_settleLeft = listing.Names();
        }
        m_bSettling = true;
        try
        {
            m_settleThread = std::thread([this, listing = std::move(listing)] {
                SettleStoppedPasses(listing);
                m_bSettling = false;
            });
        }
        catch (const std::system_error&)
        {
            // Each domain's own pass settles its journal first.
            m_bSettling = false;
            std::lock_guard<std::mutex> lock(m_settleLock);
            m_settleLeft.clear();
        }
    }
    m_seams.m_timers.Start(kAlertTimerId, std::min(kFirstPassDelayMs, m_seams.m_nTimerGapMs));
}

void CTorvikQuellbrookSchDlg::SettleStoppedPasses(const CDomainFolderListing& listing)
{
    // Changes a killed pass left unlogged are logged now, not only when the domain's alert is next
    // due; a domain without such changes is not bound. What the passes say of the folders they
    // leave out they say themselves.
    for (const wxString& strFolderName : listing.Names())
    {
        if (Stopping())
            return;
        {
            std::lock_guard<std::mutex> lock(m_settleLock);
            const auto it = std::find(m_settleLeft.begin(), m_settleLeft.end(), strFolderName);
            // A pass took it: the engine settles it first thing.
            if (it == m_settleLeft.end())
                continue;
            m_settleLeft.erase(it);
            m_strSettling = strFolderName;
        }
        try
        {
            SettleDomain(listing, strFolderName);
        }
        catch (const std::exception& e)
        {
            std::cerr << "TorvikQuellbrookSch: settling a journal failed: " << e.what() << std::endl;
        }
        {
            std::lock_guard<std::mutex> lock(m_settleLock);
            m_strSettling.clear();
        }
        m_settleChanged.notify_all();
    }
}

void CTorvikQuellbrookSchDlg::SettleDomain(const CDomainFolderListing& listing, const wxString& strFolderName)
{
    // Only a folder that holds a domain's connection has a journal worth reading.
    const DomainFolderRef folder{strFolderName, listing.Resolve(strFolderName)};
    const wxString& strFolder = folder.m_strPath;
    SettingsRead<ConnectionSettings> connection = ReadConnectionFile(strFolder);
    if (!connection)
        return;
    DomainAccount& logon = connection.m_value.m_account;
    const wxString strJournal = ActionJournalPath(m_strProgramFolder, strFolderName);
    const auto stopRequested = [this] { return Stopping(); };
    if (!HasOpenJournalRecords(strJournal, stopRequested))
    {
        WipeSecret(logon.m_strPassword);
        return;
    }
    AdsSession session(logon.m_strServer, logon.m_strUser, logon.m_strPassword, stopRequested);
    WipeSecret(logon.m_strPassword);
    (void)ReconcileActionJournal(
        strJournal, folder, session, Clock(),
        [&](const wxString& strNote) { AppendDomainErrorLine(strFolder, strNote); }, stopRequested);
}

bool CTorvikQuellbrookSchDlg::TakeFromSettle(const wxString& strFolderName)
{
    std::unique_lock<std::mutex> lock(m_settleLock);
    // A journal that settles at once costs the pass nothing; one that takes long, this domain
    // only: the pass goes on without it and a later pass tries again.
    if (!m_settleChanged.wait_for(lock, std::chrono::milliseconds(kBindWaitMilliseconds), [&] {
            return m_strSettling.empty() || m_strSettling.CmpNoCase(strFolderName) != 0;
        }))
        return false;
    m_settleLeft.erase(std::remove_if(m_settleLeft.begin(), m_settleLeft.end(),
                                      [&](const wxString& strName) { return strName.CmpNoCase(strFolderName) == 0; }),
                       m_settleLeft.end());
    return true;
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
    m_seams.m_timers.Start(nTimerId == kAlertTimerId ? kScheduleTimerId : kAlertTimerId, m_seams.m_nTimerGapMs);
}

void CTorvikQuellbrookSchDlg::RunAlertPass()
{
    // What ended since the last pass counts before anything is found due again.
    EndAlertRuns(std::chrono::steady_clock::now());
    m_pAlertRuns->SayLongRuns();
    m_pAlertRuns->GiveBackMemory();
    const CDateTime now = m_seams.m_clock.Now();
    m_strClockMoveNote = TakeClockMove(now);
    TakeEndedAlertDay(now);
    std::vector<DueAlert> due;
    for (const DomainFolderRef& folder : DomainFoldersOfPass(m_notes))
    {
        DueAlert alert;
        if (FindDueAlert(folder, alert))
            due.push_back(std::move(alert));
    }
    if (due.empty())
        return;
    // Bound only once the alert is due: a scheduler at rest talks to no controller. All at once,
    // so that a server that never answers costs the others at most the wait.
    std::vector<std::pair<wxString, DomainAccount>> binds;
    for (DueAlert& alert : due)
    {
        binds.emplace_back(alert.m_folder.m_strName, alert.m_connection.m_account);
        WipeSecret(alert.m_connection.m_account.m_strPassword);
    }
    m_pBinds->Start(binds);
    for (auto& bind : binds)
        WipeSecret(bind.second.m_strPassword);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBindWaitMilliseconds);
    for (const DueAlert& alert : due)
    {
        // A bind the stop ended says nothing of its domain, and no run starts after it.
        if (Stopping())
            break;
        const BindOutcome bind = m_pBinds->Take(alert.m_folder.m_strName, deadline);
        if (Stopping())
            break;
        // Said once, not every pass, until the domain binds again.
        if (bind.m_state == BindState::Failed && m_bindFailuresNoted.insert(alert.m_folder.m_strName).second)
            AppendDomainErrorLine(alert.m_folder.m_strPath, bind.m_strError);
        // The alert of a day that ended waits for its bind's answer, and is named when it fails.
        if (alert.m_bOwed && bind.m_state != BindState::Waiting)
            m_endedAlertOwed.erase(alert.m_folder.m_strName);
        if (alert.m_bOwed && bind.m_state == BindState::Failed)
            NoteOwedAlertNotRun(alert.m_folder.m_strPath, alert.m_owedDay, bind.m_strError, alert.m_bOwedCut);
        // Not answered yet, or failed: tried again by a later pass, which the run list still lets run.
        if (bind.m_state != BindState::Bound)
            continue;
        m_bindFailuresNoted.erase(alert.m_folder.m_strName);
        RunAlertForDomain(alert);
    }
    // A run that stalls costs the others this wait at most; it is ended by a later pass.
    EndAlertRuns(std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunWaitMilliseconds));
    m_pAlertRuns->GiveBackMemory();
}

bool CTorvikQuellbrookSchDlg::FindDueAlert(const DomainFolderRef& folder, DueAlert& due)
{
    const wxString& strFolderName = folder.m_strName;
    const wxString& strFolder = folder.m_strPath;
    if (strFolder.empty())
        return false;
    SettingsRead<ConnectionSettings> read = ReadConnectionFile(strFolder);
    if (!read)
    {
        // A folder without a connection file is no domain; one with a damaged file is named.
        if (!read.IsMissing())
            NoteUnusableFile(m_notes, strFolder, ConnectionFilePath(strFolder), read.m_strReason,
                             "The alert and its actions do not run.");
        return false;
    }
    ConnectionSettings& connection = due.m_connection;
    connection = read.m_value;
    WipeSecret(read.m_value.m_account.m_strPassword);
    if (!m_strClockMoveNote.empty())
        AppendDomainErrorLine(strFolder, m_strClockMoveNote);
    // Only the bind needs the password, and only while it is due.
    const auto wipe = [&] {
        WipeSecret(connection.m_account.m_strPassword);
        return false;
    };
    const SettingsRead<AlertSettings> alertRead = ReadAlertSettingsFile(AlertSettingsFilePath(strFolder));
    if (!alertRead)
    {
        if (alertRead.IsDamaged())
            NoteUnusableFile(m_notes, strFolder, AlertSettingsFilePath(strFolder), alertRead.m_strReason,
                             "The alert and its actions do not run.");
        return wipe();
    }
    due.m_alert = alertRead.m_value;
    const AlertSettings& alert = due.m_alert;

    const CDateTime now = m_seams.m_clock.Now();
    const int64_t nCurrentSpan = TimeOfDaySpan(now.GetHour(), now.GetMinute());
    const int64_t nConfiguredSpan = ConfiguredSpan(alert.m_strHour, alert.m_strMinute);
    // A run still going is not started again; its day is marked when it ends.
    if (m_alertRuns.count(strFolderName) == 0 && IsAlertOwed(strFolderName, nConfiguredSpan))
    {
        // Settled first; a later pass runs it.
        if (!TakeFromSettle(strFolderName))
            return wipe();
        due.m_folder = folder;
        due.m_nCurrentSpan = nConfiguredSpan;
        due.m_bOwed = true;
        due.m_owedDay = m_endedAlertOwed[strFolderName].m_day;
        due.m_bOwedCut = m_endedAlertOwed[strFolderName].m_bCut;
        return true;
    }
    if (nCurrentSpan < nConfiguredSpan)
        return wipe();
    // A clock stepped back to an earlier day keeps the list: what ran does not run again.
    if (now.GetDayNumber() > m_timeAlertListReset.GetDayNumber())
    {
        m_listAlertRuns.Clear();
        m_timeAlertListReset = now;
        (void)RewriteRunLog(m_strAlertRunLogPath, RunLogDateText(now));
    }
    if (!m_listAlertRuns.IsAlertDue(strFolderName, nConfiguredSpan, nCurrentSpan))
        return wipe();
    if (m_alertRuns.count(strFolderName) != 0)
        return wipe();
    // The pass and the start-up settle never work on one journal at once.
    if (!TakeFromSettle(strFolderName))
        return wipe();
    due.m_folder = folder;
    due.m_nCurrentSpan = nCurrentSpan;
    return true;
}

void CTorvikQuellbrookSchDlg::RunAlertForDomain(const DueAlert& due)
{
    const wxString& strFolderName = due.m_folder.m_strName;
    const wxString& strFolder = due.m_folder.m_strPath;
    const AlertSettings& alert = due.m_alert;
    const int64_t nCurrentSpan = due.m_nCurrentSpan;
    ActionTemplate actions = NoActions();
    bool bActionTemplateUnusable = false;
    if (alert.m_strActionTemplate.CmpNoCase(NO_ACTION_TEMPLATE) != 0)
    {
        const wxString strTemplatePath = ActionTemplateFilePath(strFolder, alert.m_strActionTemplate);
        const SettingsRead<ActionTemplate> read = strTemplatePath.empty() ? SettingsRead<ActionTemplate>::Missing()
                                                                          : ReadActionTemplateFile(strTemplatePath);
        if (read.IsDamaged())
            NoteUnusableFile(m_notes, strFolder, strTemplatePath, read.m_strReason, "No action runs.");
        else if (read.IsMissing())
            NoteMissingTemplate(m_notes, strFolder, "action template", alert.m_strActionTemplate, strTemplatePath,
                                "no action runs.");
        if (read)
            actions = read.m_value;
        bActionTemplateUnusable = !read;
    }

    auto pRun = std::make_shared<AlertRunState>();
    pRun->m_folder = due.m_folder;
    pRun->m_nCurrentSpan = nCurrentSpan;
    pRun->m_day = due.m_bOwed ? due.m_owedDay : m_timeAlertListReset.DateOnly();
    pRun->m_nDay = pRun->m_day.GetDayNumber();
    pRun->m_bOwed = due.m_bOwed;
    pRun->m_bOwedCut = due.m_bOwedCut;
    AlertRunRequest& request = pRun->m_request;
    request.m_runDay = pRun->m_day;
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
    request.m_bActionTemplateUnusable = bActionTemplateUnusable;
    request.m_strUnusableActionTemplate = alert.m_strActionTemplate;
    request.m_pNotes = &m_notes;
    // The engine touches only the request, the notes (which lock) and the domain's own files.
    IAlertEngine& engine = m_seams.m_engine;
    const auto work = [&engine, pRun] {
        try
        {
            pRun->m_result = engine.RunAlertAndActions(pRun->m_request);
        }
        catch (const std::exception& e)
        {
            pRun->m_strFailure = "The alert and actions run failed: " + wxString::FromUTF8(e.what());
        }
        catch (...)
        {
            pRun->m_strFailure = "The alert and actions run failed.";
        }
    };
    m_alertRuns.emplace(strFolderName, pRun);
    if (!m_pAlertRuns->Start(strFolderName, work, strFolder))
        work();
}

void CTorvikQuellbrookSchDlg::TakeEndedAlertDay(const CDateTime& now)
{
    // What a day before owes is gone with the next one's end. Only a later day ends one: a clock
    // stepped back to an earlier day owes nothing, and the day it left is not ended again.
    m_bAlertDayJustEnded = now.GetDayNumber() > m_lastAlertPass.GetDayNumber();
    if (m_bAlertDayJustEnded)
    {
        m_endedAlertRuns.clear();
        m_endedAlertOwed.clear();
        m_endedAlertDay = m_lastAlertPass.DateOnly();
        // The list is that day's unless no alert was reached on it; then none ran that day.
        if (m_timeAlertListReset.GetDayNumber() == m_endedAlertDay.GetDayNumber())
            for (const AlertRunRow& row : m_listAlertRuns.Rows())
                m_endedAlertRuns.insert(row.m_strDomain);
    }
    if (now.GetDayNumber() >= m_lastAlertPass.GetDayNumber())
        m_lastAlertPass = now;
}

wxString CTorvikQuellbrookSchDlg::TakeClockMove(const CDateTime& now)
{
    // The lead changes only by a step: the time the passes and their waits took is on both clocks.
    const int64_t nLead = m_seams.m_clock.WallClockLead();
    const int64_t nMove = nLead - m_nLastWallClockLead;
    const CDateTime last = m_lastPassTime;
    m_nLastWallClockLead = nLead;
    m_lastPassTime = now;
    if (nMove <= kClockMoveNoteSeconds && nMove >= -kClockMoveNoteSeconds)
        return wxString();
    // To the nearest minute: the two clocks are read one after the other, a second apart at worst.
    const int64_t nMinutes = ((nMove < 0 ? -nMove : nMove) + 30) / 60;
    return wxString::Format("The clock of this machine was moved %s by %d h %d min between two passes of the "
                            "scheduler, from %s to %s; what ran does not run again, and what is due by the new "
                            "time runs once.",
                            nMove < 0 ? "back" : "forward", static_cast<int>(nMinutes / 60),
                            static_cast<int>(nMinutes % 60), last.Format("%B %d %Y %H:%M:%S"),
                            now.Format("%B %d %Y %H:%M:%S"));
}

bool CTorvikQuellbrookSchDlg::IsAlertOwed(const wxString& strFolderName, int64_t nConfiguredSpan)
{
    // The first pass after the day ended finds what it owes; an hour past 23 is reached on no day.
    if (m_bAlertDayJustEnded && nConfiguredSpan <= TimeOfDaySpan(23, 59) && m_endedAlertRuns.count(strFolderName) == 0)
        m_endedAlertOwed.emplace(strFolderName, OwedDay{m_endedAlertDay, false});
    return m_endedAlertOwed.count(strFolderName) != 0;
}

void CTorvikQuellbrookSchDlg::NoteOwedAlertNotRun(const wxString& strFolder, const CDateTime& day,
                                                  const wxString& strWhy, bool bCut) const
{
    AppendDomainErrorLine(strFolder, "The alert of " + day.Format("%B %d %Y") +
                                         (bCut ? " was cut short that day and cannot be finished after it: "
                                               : " did not run that day and cannot run after it: ") +
                                         wxString(strWhy).Trim(true).Trim(false) + ".");
}

void CTorvikQuellbrookSchDlg::TakeOpenAlertDays(const CDomainFolderListing& listing, const CDateTime& today)
{
    for (const wxString& strFolderName : listing.Names())
    {
        AlertDayState day;
        // A damaged file is named by the domain's own run, which writes it anew.
        if (!ReadAlertDayFile(AlertDayFilePath(m_strProgramFolder, strFolderName), day))
            continue;
        if (day.IsOpen() && day.m_day.GetDayNumber() < today.GetDayNumber())
            m_endedAlertOwed[strFolderName] = OwedDay{day.m_day, true};
    }
}

void CTorvikQuellbrookSchDlg::EndAlertRuns(std::chrono::steady_clock::time_point deadline)
{
    for (auto it = m_alertRuns.begin(); it != m_alertRuns.end();)
    {
        if (!m_pAlertRuns->WaitFor(it->first, deadline))
        {
            ++it;
            continue;
        }
        const std::shared_ptr<AlertRunState> pRun = it->second;
        it = m_alertRuns.erase(it);
        EndAlertRun(*pRun);
    }
}

void CTorvikQuellbrookSchDlg::EndAlertRun(const AlertRunState& run)
{
    // A run that throws is still this day's run, said in the error file, or it would start again
    // every minute; the domains after it still run. One that did nothing (its own bind failed)
    // leaves the day to a later pass.
    if (!run.m_strFailure.empty())
        AppendDomainErrorLine(run.m_folder.m_strPath, run.m_strFailure);
    else if (!run.m_result.m_bDayDone)
    {
        // A later pass is another day's; a stop leaves the day open for the next start.
        if (!run.m_bOwed || Stopping())
            return;
        if (run.m_result.m_bCut)
            NoteOwedAlertNotRun(run.m_folder.m_strPath, run.m_day, "its run was cut short again, as its error file says",
                                true);
        else
            NoteOwedAlertNotRun(run.m_folder.m_strPath, run.m_day, "its run could not bind, as its error file says",
                                run.m_bOwedCut);
        return;
    }
    // A run of a day whose list is gone marks nothing in the new day's.
    if (run.m_nDay != m_timeAlertListReset.GetDayNumber())
        return;
    m_listAlertRuns.Add({run.m_folder.m_strName, FormatHourMinute(run.m_nCurrentSpan)});
    AppendAlertRunLog(m_strAlertRunLogPath, run.m_folder.m_strName);
}

void CTorvikQuellbrookSchDlg::StartScheduleWorker()
{
    const CDateTime now = m_seams.m_clock.Now();
    // Only a later day ends the list's: a clock stepped back runs nothing of that day again.
    if (now.GetDayNumber() > m_timeScheduleListReset.GetDayNumber())
    {
        // What the day that ended did not run is owed to it; a day before it is gone for good.
        const CDateTime ended = m_timeScheduleListReset.DateOnly();
        m_pendingDayEnd = std::make_unique<ScheduleDayEnd>();
        m_pendingDayEnd->m_lastMinute = CDateTime(ended.GetYear(), ended.GetMonth(), ended.GetDay(), 23, 59, 0);
        m_pendingDayEnd->m_ran = m_listScheduleRuns.Rows();
        m_listScheduleRuns.Clear();
        m_timeScheduleListReset = now;
        (void)RewriteRunLog(m_strScheduleRunLogPath, RunLogDateText(now));
    }
    if (m_bScheduleRunning.exchange(true))
        return;
    // No worker runs: the one started now is the only one to use it.
    if (m_pendingDayEnd)
        m_pWorkerDayEnd = std::move(m_pendingDayEnd);
    if (!m_seams.m_workers.Start([this] { ScheduleThreadProc(); }))
        m_bScheduleRunning = false;
}

void CTorvikQuellbrookSchDlg::ScheduleThreadProc()
{
    try
    {
        m_seams.m_runner.RunSchedules({m_seams.m_clock, m_strProgramFolder, m_listScheduleRuns,
                                       m_strScheduleRunLogPath, m_notes, [this] { return Stopping(); },
                                       m_pScheduleBinds.get(), m_pScheduleRuns.get(), m_pWorkerDayEnd.get()});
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
