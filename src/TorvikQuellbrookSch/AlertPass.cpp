#include "TorvikQuellbrookSch/AlertPass.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <iterator>

#include "core/settings/ActionTemplateFile.h"
#include "core/settings/AlertSettingsFile.h"
#include "core/settings/ConnectionFile.h"
#include "TorvikQuellbrookSch/AlertDayFile.h"
#include "platform/files/FileIo.h"
#include "platform/text/SecretText.h"

namespace
{
// A domain's alert naming this template, in any letter case, performs no action.
const wxString NO_ACTION_TEMPLATE = "Do Not Perform any Action";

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

CAlertPass::CAlertPass(const AlertPassContext& context) : m_context(context)
{
    IAlertEngine& engine = m_context.m_seams.m_engine;
    m_pBinds = std::make_unique<CDomainBinds>(
        [&engine](const DomainAccount& account, const StopToken& stop, wxString& strError) {
            return engine.TestDomainBind(account, stop, strError);
        },
        m_context.m_stop);
    m_pRuns = std::make_unique<CDomainRuns<AlertRunState>>("alert and actions run", m_context.m_seams.m_nLongRunMs);
}

CAlertPass::~CAlertPass()
{
    // A run going is waited for and its day marked, as a pass would have.
    m_pBinds.reset();
    RunSayingFailure("ending the alert runs", [this] { EndRuns(std::chrono::steady_clock::time_point::max()); });
}

void CAlertPass::Start(const wxString& strProgramFolder, const wxString& strLogPath, const CDateTime& start)
{
    m_strProgramFolder = strProgramFolder;
    m_strLogPath = strLogPath;
    CDateTime logDay = start.DateOnly();
    PathInfo info;
    if (StatPath(m_strLogPath, info) && info.m_kind != PathKind::Missing)
        logDay = LoadedRunLogDay(LoadAlertRunLog(m_strLogPath, start, m_list));
    else
        (void)RewriteRunLog(m_strLogPath, RunLogDateText(start));
    // The log is of the day the last pass was on. One before today ends at the first pass, as in a
    // scheduler that ran on over the time it was down; a later one (the clock was stepped back
    // before the stop) stays the list's, as a running scheduler keeps it.
    m_listReset = logDay.GetDayNumber() == start.GetDayNumber() ? start : logDay;
    m_lastPass = m_listReset;
    m_lastPassTime = start;
    m_nLastWallClockLead = m_context.m_seams.m_clock.WallClockLead();
    const CDomainFolderListing listing = CDomainFolderListing::Take();
    for (const wxString& strFolderName : listing.Names())
    {
        // A damaged file is named by the domain's own run, which writes it anew.
        const SettingsRead<AlertDayState> read = ReadAlertDayFile(AlertDayFilePath(m_strProgramFolder, strFolderName));
        if (!read)
            continue;
        const AlertDayState& day = read.m_value;
        // A day its file marks done is done, whatever the log could keep of it.
        if (day.IsDone(m_listReset))
            CountAsRun(strFolderName, day.m_strRunMinute);
        else if (day.IsOpen() && day.m_day.GetDayNumber() < start.GetDayNumber())
            m_openDays[strFolderName] = day;
    }
}

void CAlertPass::CountAsRun(const wxString& strFolderName, const wxString& strRunMinute)
{
    if (AlertRunRow* pRow = m_list.Find(strFolderName))
    {
        if (pRow->m_strRunTime.empty())
            pRow->m_strRunTime = strRunMinute;
        return;
    }
    m_list.Add({strFolderName, strRunMinute});
    AppendAlertRunLog(m_strLogPath, strFolderName);
}

void CAlertPass::Run()
{
    // What ended since the last pass counts before anything is found due again.
    EndRuns(std::chrono::steady_clock::now());
    const CDateTime now = m_context.m_seams.m_clock.Now();
    m_strClockMoveNote = TakeClockMove(now);
    TakeEndedDay(now);
    RunDomainPass<DueAlert, AlertRunState>(*this, {m_context.m_notes, m_context.m_stop, m_pBinds.get(), nullptr,
                                                   m_pRuns.get(), SchedulerBind::AlertPass});
    if (m_pDayEnd)
        m_pDayEnd->m_bFirstPass = false;
}

bool CAlertPass::FindDue(const DomainFolderRef& folder, DueAlert& due)
{
    const wxString& strFolderName = folder.m_strName;
    const wxString& strFolder = folder.m_strPath;
    if (strFolder.empty())
        return false;
    ConnectionSettings& connection = due.m_connection;
    if (!ReadConnectionOfPass(m_context.m_notes, strFolder, "The alert and its actions do not run.", connection))
        return false;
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
            NoteUnusableFile(m_context.m_notes, strFolder, AlertSettingsFilePath(strFolder), alertRead.m_strReason,
                             "The alert and its actions do not run.");
        return wipe();
    }
    due.m_alert = alertRead.m_value;
    const AlertSettings& alert = due.m_alert;

    const CDateTime now = m_context.m_seams.m_clock.Now();
    const int64_t nCurrentSpan = TimeOfDaySpan(now.GetHour(), now.GetMinute());
    const int64_t nConfiguredSpan = ConfiguredSpan(alert.m_strHour, alert.m_strMinute);
    // A run still going is not started again; its day is marked when it ends.
    if (!m_pRuns->IsHeld(strFolderName) && IsOwed(strFolderName, nConfiguredSpan))
    {
        // Settled first; a later pass runs it.
        if (!m_context.m_takeFromSettle(strFolderName))
            return wipe();
        const auto open = m_openDays.find(strFolderName);
        due.m_folder = folder;
        due.m_nRunSpan = nConfiguredSpan;
        due.m_bOwed = true;
        due.m_owedDay = open != m_openDays.end() ? open->second.m_day : m_pDayEnd->m_lastMinute.DateOnly();
        // Its alert went: what is left of the day was cut short.
        due.m_bOwedCut = open != m_openDays.end() && open->second.m_bAlertSent;
        if (open == m_openDays.end())
            HoldOwedDay(strFolderName, due.m_owedDay);
        return true;
    }
    if (nCurrentSpan < nConfiguredSpan)
        return wipe();
    if (!m_list.IsAlertDue(strFolderName, nConfiguredSpan, nCurrentSpan))
        return wipe();
    if (m_pRuns->IsHeld(strFolderName))
        return wipe();
    // The pass and the start-up settle never work on one journal at once.
    if (!m_context.m_takeFromSettle(strFolderName))
        return wipe();
    due.m_folder = folder;
    due.m_nRunSpan = nConfiguredSpan;
    return true;
}

const DomainFolderRef& CAlertPass::FolderOf(const DueAlert& due) const
{
    return due.m_folder;
}

DomainAccount CAlertPass::BindAccount(DueAlert& due)
{
    // The engine reads the connection again for its own bind: the pass keeps no password.
    DomainAccount account = due.m_connection.m_account;
    WipeSecret(due.m_connection.m_account.m_strPassword);
    return account;
}

void CAlertPass::KeepOwed(const DueAlert& due, bool bWaits)
{
    if (!due.m_bOwed || bWaits)
        return;
    m_openDays.erase(due.m_folder.m_strName);
    if (m_pDayEnd)
        m_pDayEnd->m_waiting.erase(due.m_folder.m_strName);
}

void CAlertPass::NoteOwedNotRun(const DueAlert& due, const wxString& strWhy)
{
    if (due.m_bOwed)
        NoteNotRun(due.m_folder, due.m_owedDay, strWhy, due.m_bOwedCut);
}

wxString CAlertPass::BindFailureLine(const DueAlert&, const wxString& strWhy) const
{
    // The bind's own words: the alert is the one thing the pass runs.
    return strWhy;
}

void CAlertPass::Drop(DueAlert& due)
{
    WipeSecret(due.m_connection.m_account.m_strPassword);
}

std::function<void(AlertRunState&)> CAlertPass::RunOf(DueAlert&& due, AlertRunState& run)
{
    const wxString& strFolderName = due.m_folder.m_strName;
    const wxString& strFolder = due.m_folder.m_strPath;
    const AlertSettings& alert = due.m_alert;
    ActionTemplate actions = NoActions();
    bool bActionTemplateUnusable = false;
    if (alert.m_strActionTemplate.CmpNoCase(NO_ACTION_TEMPLATE) != 0)
    {
        const wxString strTemplatePath = ActionTemplateFilePath(strFolder, alert.m_strActionTemplate);
        const SettingsRead<ActionTemplate> read = strTemplatePath.empty() ? SettingsRead<ActionTemplate>::Missing()
                                                                          : ReadActionTemplateFile(strTemplatePath);
        if (read.IsDamaged())
            NoteUnusableFile(m_context.m_notes, strFolder, strTemplatePath, read.m_strReason, "No action runs.");
        else if (read.IsMissing())
            NoteMissingTemplate(m_context.m_notes, strFolder, "action template", alert.m_strActionTemplate,
                                strTemplatePath, "no action runs.");
        if (read)
            actions = read.m_value;
        bActionTemplateUnusable = !read;
    }

    run.m_folder = due.m_folder;
    run.m_nRunSpan = due.m_nRunSpan;
    run.m_day = due.m_bOwed ? due.m_owedDay : m_listReset.DateOnly();
    run.m_nDay = run.m_day.GetDayNumber();
    run.m_bOwed = due.m_bOwed;
    run.m_bOwedCut = due.m_bOwedCut;
    AlertRunRequest& request = run.m_request;
    request.m_runDay = run.m_day;
    if (due.m_nRunSpan >= 0 && due.m_nRunSpan <= TimeOfDaySpan(23, 59))
        request.m_strRunMinute = FormatHourMinute(due.m_nRunSpan);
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
    request.m_pNotes = &m_context.m_notes;
    // The engine touches only the request, the notes (which lock) and the domain's own files.
    IAlertEngine& engine = m_context.m_seams.m_engine;
    return [&engine, stop = m_context.m_stop](AlertRunState& going) {
        if (const std::optional<wxString> thrown =
                RunCaught([&] { going.m_result = engine.RunAlertAndActions(going.m_request, stop); }))
            going.m_strFailure = FailedText("The alert and actions run", *thrown);
    };
}

void CAlertPass::RunsWaited(std::chrono::steady_clock::time_point deadline)
{
    EndRuns(deadline);
}

void CAlertPass::RunEnded(AlertRunState&& run)
{
    EndRun(run);
}

void CAlertPass::TakeEndedDay(const CDateTime& now)
{
    // What a day before owes is gone with the next one's end. Only a later day ends one: a clock
    // stepped back to an earlier day owes nothing, and the day it left is not ended again.
    if (now.GetDayNumber() > m_lastPass.GetDayNumber())
    {
        const CDateTime ended = m_lastPass.DateOnly();
        for (auto it = m_openDays.begin(); it != m_openDays.end();)
            it = it->second.m_day.GetDayNumber() < ended.GetDayNumber() ? m_openDays.erase(it) : std::next(it);
        m_pDayEnd = std::make_unique<AlertDayEnd>(AlertDayEnd::Of(ended, m_list.Rows()));
        // The log's date says the day a pass was last on, so that a start after a stop across
        // midnight knows which day ended while it was down.
        m_list.Clear();
        m_listReset = now;
        (void)RewriteRunLog(m_strLogPath, RunLogDateText(now));
    }
    if (now.GetDayNumber() >= m_lastPass.GetDayNumber())
        m_lastPass = now;
}

bool CAlertPass::IsOwed(const wxString& strFolderName, int64_t nConfiguredSpan)
{
    // The first pass after the day ended finds what it owes; an hour past 23 is reached on no day.
    if (m_pDayEnd && m_pDayEnd->m_bFirstPass && nConfiguredSpan <= TimeOfDaySpan(23, 59) &&
        std::none_of(m_pDayEnd->m_ran.begin(), m_pDayEnd->m_ran.end(),
                     [&](const AlertRunRow& row) { return row.m_strDomain == strFolderName; }))
        m_pDayEnd->m_waiting.insert(strFolderName);
    return m_openDays.count(strFolderName) != 0 || (m_pDayEnd && m_pDayEnd->m_waiting.count(strFolderName) != 0);
}

void CAlertPass::NoteNotRun(const DomainFolderRef& folder, const CDateTime& day, const wxString& strWhy, bool bCut)
{
    AppendDomainErrorLine(folder.m_strPath, "The alert of " + day.Format("%B %d %Y") +
                                                (bCut ? " was cut short that day and cannot be finished after it: "
                                                      : " did not run that day and cannot run after it: ") +
                                                wxString(strWhy).Trim(true).Trim(false) + ".");
    // Its failure is written where the administrator looks: the day counts as run.
    const wxString strPath = AlertDayFilePath(m_strProgramFolder, folder.m_strName);
    SettingsRead<AlertDayState> read = ReadAlertDayFile(strPath);
    AlertDayState& state = read.m_value;
    if (!read || !state.IsOpen() || state.m_day != day.DateOnly())
        return;
    state.m_bDone = true;
    (void)WriteAlertDayFile(strPath, state);
}

void CAlertPass::HoldOwedDay(const wxString& strFolderName, const CDateTime& day) const
{
    const wxString strPath = AlertDayFilePath(m_strProgramFolder, strFolderName);
    SettingsRead<AlertDayState> read = ReadAlertDayFile(strPath);
    AlertDayState& state = read.m_value;
    // A damaged file is named and written anew by the domain's run; a missing one holds no day.
    if (read.IsDamaged() || (state.m_day.IsValid() && state.m_day >= day.DateOnly()))
        return;
    // The lines no mail listed yet stay, whatever day they are of.
    state.m_day = day.DateOnly();
    state.m_strRunMinute.clear();
    state.m_bAlertSent = false;
    state.m_bDone = false;
    (void)WriteAlertDayFile(strPath, state);
}

wxString CAlertPass::TakeClockMove(const CDateTime& now)
{
    // The lead changes only by a step: the time the passes and their waits took is on both clocks.
    const int64_t nLead = m_context.m_seams.m_clock.WallClockLead();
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

void CAlertPass::EndBinds()
{
    m_pBinds.reset();
}

void CAlertPass::EndRuns(std::chrono::steady_clock::time_point deadline)
{
    m_pRuns->TakeEnded(deadline, [this](const wxString&, AlertRunState&& run) { EndRun(run); });
}

bool CAlertPass::WaitForAll(std::chrono::steady_clock::time_point deadline)
{
    return m_pRuns->WaitForAll(deadline);
}

void CAlertPass::SayCutOff()
{
    m_pRuns->SayCutOff();
}

void CAlertPass::EndRun(const AlertRunState& run)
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
            NoteNotRun(run.m_folder, run.m_day, "its run was cut short again, as its error file says", true);
        else
            NoteNotRun(run.m_folder, run.m_day, "its run could not bind, as its error file says", run.m_bOwedCut);
        return;
    }
    // A run of a day whose list is gone marks nothing in the new day's.
    if (run.m_nDay != m_listReset.GetDayNumber())
        return;
    m_list.Add({run.m_folder.m_strName, FormatHourMinute(run.m_nRunSpan)});
    AppendAlertRunLog(m_strLogPath, run.m_folder.m_strName);
}
