#include "TorvikQuellbrookSch/CAlertActionEngine.h"

#include <climits>
#include <memory>
#include <set>
#include <vector>

#include "core/directory/DomainConnection.h"
#include "core/settings/AlertTemplateFile.h"
#include "core/settings/DayCount.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/AlertRun.h"
#include "TorvikQuellbrookSch/DomainPass.h"
#include "TorvikQuellbrookSch/JournalOutcome.h"
#include "TorvikQuellbrookSch/JournalSettle.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/SchedulerRuntime.h"
#include "TorvikQuellbrookSch/ScheduledReportFiles.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/files/FileIo.h"
#include "platform/text/SecretText.h"
#include "platform/files/ProgramLayout.h"

namespace
{
const wxString DC_WARNING_TEXT = "* " + UNAVAILABLE_DCS_TEXT + " ";

/// What the error file says when the run's own bind fails, which may come after the pass's test bind
/// succeeded (a controller restarting between the two).
wxString EngineBindFailedText(const wxString& strServer, const wxString& strReason)
{
    return "The alert and its actions did not run: the bind to \"" + strServer + "\" failed (" +
           wxString(strReason).Trim(true).Trim(false) + "). A later pass tries again.";
}

/// The text the alert mail and the error file give for an action left out because its day count
/// is not a positive whole number.
wxString BadDayCountText(const wxString& strAction, const wxString& strDays)
{
    return strAction + " was not performed: its day count \"" + strDays + "\" is not a positive whole number.";
}
}

void AlertRun::Run()
{
    if (!Bind())
        return;
    // From here on the day's work goes out, or what stops it is written down.
    m_result.m_bDayDone = true;
    // Stopped in the settle: the records it did not reach stay open for the next start, which
    // runs the day.
    if (!SettleJournal())
    {
        m_result.m_bDayDone = false;
        return;
    }
    // While a change made is still not logged (a full disk), no other is made: the day waits.
    if (m_bSettleUnlogged)
    {
        m_result.m_bDayDone = false;
        m_result.m_bCut = true;
        return;
    }
    // The scheduler names the day, so that a stop in the query leaves it open too.
    if (m_request.m_runDay.IsValid())
        OpenDay(m_request.m_runDay.DateOnly());
    MakeCopyFolder();
    m_strUnitText = UnitText();
    // Stopped before the alert went: nothing was done, and the next start sends it.
    if (!QueryAccounts())
    {
        m_result.m_bDayDone = false;
        return;
    }
    std::vector<AlertMailColumn> columns;
    const wxString strDamagedTemplate = ReadAlertColumns(columns);
    ReadMailSettings();

    m_start = m_clock.Now();
    m_strGenerated = FormatReportTime(m_start);
    m_pLog = std::make_unique<ActionLogWriter>(m_folder.m_strPath, m_start);
    if (!m_request.m_runDay.IsValid())
        OpenDay(m_start.DateOnly());

    std::vector<wxString> notes;
    const std::vector<ActionOrder> orders = ReadOrders(notes);
    MarkOwnLines();
    // The day's alert goes once: a pass that finishes a day cut short after it does not send it again.
    if (!m_day.m_bAlertSent)
    {
        // An alert the stop kept from going leaves the day to the next start, which sends it; no
        // change is made without it.
        if (!RunAlert(columns, notes, strDamagedTemplate) && m_stop.StopRequested())
        {
            m_result.m_bDayDone = false;
            return;
        }
        m_day.m_bAlertSent = true;
        StoreDay();
    }
    ReadActionSettings();
    if (!m_bQueryFailed && !m_bNoUnitFound)
    {
        RunActions(orders);
        m_pJournal->EmptyWhenClosed();
    }
    // Cut short, the day stays open: what is left of it, its mails included, is done by the pass
    // that finishes it.
    if (m_bCut)
    {
        m_result.m_bDayDone = false;
        m_result.m_bCut = true;
        return;
    }
    CloseDay();
}

bool AlertRun::Bind()
{
    // The pass found the folder and read its connection file a moment ago. Gone or unreadable now,
    // the day is left for a later pass, whose own look at the domain names what lasts.
    m_folder = {m_request.m_strDomainFolder, ResolveDomainFolder(m_request.m_strDomainFolder)};
    SettingsRead<ConnectionSettings> read = ReadConnectionFile(m_folder.m_strPath);
    if (!read)
        return false;
    m_connection = read.m_value;
    WipeSecret(read.m_value.m_account.m_strPassword);
    const DomainAccount& logon = m_connection.m_account;
    m_pSessions = std::make_unique<AdsSessions>(logon.m_strUser, logon.m_strPassword);
    wxString strBindError;
    CDateTime controllerNow;
    const CDateTime bindStarted = CDateTime::Now();
    if (!TestDomainBind(m_pSessions->For(logon.m_strServer), strBindError, &controllerNow))
    {
        // A bind the stop ended says nothing of the domain.
        if (m_stop.StopRequested())
            return false;
        // Nothing went out: a later pass tries again. Said once until the domain binds again.
        if (m_notes.IsNewBindFailure(m_folder.m_strName, SchedulerBind::AlertRun))
            NoteError(EngineBindFailedText(logon.m_strServer, WithCutStep(strBindError)));
        return false;
    }
    m_notes.BindWorked(m_folder.m_strName, SchedulerBind::AlertRun);
    // Timed around the whole bind, the difference is off by at most half of it: far inside what a
    // settle allows.
    m_strClockOffset = ClockOffsetText(bindStarted, controllerNow, CDateTime::Now());
    return true;
}

// What a stopped pass changed without logging is settled before this pass reads the accounts.
bool AlertRun::SettleJournal()
{
    const wxString strJournal = ActionJournalPath(m_request.m_strProgramFolder, m_folder.m_strName);
    // Read against the wall clock, as the bind's clock difference is and as the pass's clock is in
    // a running scheduler.
    const CSystemClock wallClock;
    JournalReconciliation settled =
        ReconcileActionJournal(strJournal, m_folder, m_pSessions->For(m_connection.m_account.m_strServer), wallClock,
                               [this](const wxString& strNote) { NoteError(strNote); }, m_stop);
    if (settled.m_bStopped)
        return false;
    m_bSettleUnlogged = settled.m_nUnlogged > 0;
    m_pJournal = std::make_unique<CActionJournal>(strJournal);
    m_heldResets = std::move(settled.m_heldResets);
    for (const auto& [strGuid, strDN] : settled.m_heldAccounts)
        m_held.insert(AccountKey(strGuid, strDN));
    if (!settled.m_bDamaged)
        return true;
    // Said once while the scheduler runs, not on every pass.
    m_strJournalDamage = settled.m_strDamage;
    if (settled.m_bUnwritable)
        m_pJournalRefusal = &JOURNAL_NOT_WRITTEN_STATUS;
    const wxString strNote = wxString("The journal of changes cannot be ") +
                             (settled.m_bUnwritable ? "written" : "read whole") +
                             ", so no change is made to the domain until it can: " + m_strJournalDamage;
    if (m_notes.IsFirstNote(strNote))
        NoteError(strNote);
    return true;
}

// The copies go under the domain's name; one that cannot be a folder name falls back to the domain
// folder's own, so that the name cannot lead the copies elsewhere.
void AlertRun::MakeCopyFolder()
{
    const wxString strCopyName =
        IsSafeDomainFolderName(m_connection.m_strDomain) ? m_connection.m_strDomain : m_folder.m_strName;
    m_strCopyFolder = ProgramFolderPath(m_request.m_strProgramFolder, {kAlertCopyFolder});
    (void)MakeDataFolder(m_strCopyFolder);
    m_strCopyFolder += "/" + strCopyName;
    (void)MakeDataFolder(m_strCopyFolder);
}

wxString AlertRun::UnitText() const
{
    if (!m_request.m_bSelectedUnits)
        return "All";
    std::vector<wxString> names;
    for (const AlertUnit& unit : m_request.m_units)
        names.push_back(unit.m_strName);
    return JoinTexts(names, "; ");
}

bool AlertRun::QueryAccounts()
{
    std::vector<wxString> unavailable, reasons, missingUnits;
    m_bQueryFailed = !Query(m_accounts, unavailable, reasons, m_strQueryError, missingUnits, m_bNoUnitFound);
    if (m_stop.StopRequested())
        return false;
    if (m_bQueryFailed)
    {
        // What a failed query collected is not the domain; nothing acts on it.
        m_accounts.clear();
        m_strQueryError = WithCutStep(m_strQueryError);
        NoteError(ALERT_QUERY_FAILED_TEXT + m_strQueryError);
    }
    // An alert over units that are gone found no account because it looked nowhere: said once a run.
    else if (!missingUnits.empty())
        NoteError((m_bNoUnitFound ? ALERT_NO_UNIT_FOUND_TEXT : ALERT_MISSING_UNITS_TEXT) +
                  JoinTexts(missingUnits, "; "));
    // The mails' warning line: the controllers missing, and the units passed over (the accounts
    // the reader may look for are not in the tables).
    std::vector<wxString> warnings;
    if (!unavailable.empty())
    {
        warnings.push_back(DC_WARNING_TEXT + JoinTexts(unavailable, ", "));
        m_bMissingControllers = true;
    }
    if (!missingUnits.empty())
        warnings.push_back("* " + MissingUnitsText(missingUnits));
    m_strWarning = JoinTexts(warnings, "  ");
    NoteUnavailable(unavailable, reasons);
    return true;
}

// The mail names the controllers; why each did not answer (a limit it enforces every day, say) is
// kept in the error file.
void AlertRun::NoteUnavailable(const std::vector<wxString>& unavailable, const std::vector<wxString>& reasons) const
{
    for (size_t i = 0; i < unavailable.size(); ++i)
        NoteError(UnavailableControllerLine(unavailable[i], i < reasons.size() ? reasons[i] : wxString()));
}

bool AlertRun::Query(CSelDomainUsersList& accounts, std::vector<wxString>& unavailable,
                     std::vector<wxString>& reasons, wxString& strError, std::vector<wxString>& missingUnits,
                     bool& bNoUnitFound)
{
    AccountQueryContext context(AccountQueryProgram::Scheduler);
    const bool bUnits = m_request.m_bSelectedUnits;
    std::vector<wxString> unitDNs;
    for (const AlertUnit& unit : m_request.m_units)
        unitDNs.push_back(unit.m_strDistinguishedName);
    // The chosen units arrive with every unit below them, each its own entry: one level under
    // each takes every account once.
    context.m_bSubtree = bUnits ? 0 : 1;
    const wxString& strServer = m_connection.m_account.m_strServer;
    const bool bOk = bUnits ? CollectOUAccounts(context, unavailable, unitDNs, *m_pSessions, strServer)
                            : CollectDomainAccounts(context, unavailable, *m_pSessions, strServer);
    if (!bOk)
    {
        strError = context.m_strError;
        return false;
    }
    reasons = context.m_unavailableReasons;
    missingUnits = context.m_missingUnits;
    bNoUnitFound = FoundNoUnit(context);
    accounts = std::move(context.m_accounts);
    return true;
}

// A template that cannot give its columns (not there, no file name, cut, empty, of another
// encoding, naming none known) still leaves the day's alert, which goes without them.
wxString AlertRun::ReadAlertColumns(std::vector<AlertMailColumn>& columns)
{
    const wxString strTemplatePath = AlertTemplateFilePath(m_folder.m_strPath, m_request.m_strEmailTemplate);
    const SettingsRead<AlertTemplateLines> read = strTemplatePath.empty() ? SettingsRead<AlertTemplateLines>::Missing()
                                                                          : ReadAlertTemplateFile(strTemplatePath);
    const SettingsFileState templateState = read.m_state;
    const wxString& strColumnLine = read.m_value.m_strColumnLine;
    wxString strColumnsWhy;
    if (templateState == SettingsFileState::Missing)
    {
        NoteMissingTemplate(m_notes, m_folder.m_strPath, "alert mail template", m_request.m_strEmailTemplate,
                            strTemplatePath, "the alert mail goes without its columns.");
        return m_request.m_strEmailTemplate;
    }
    if (templateState == SettingsFileState::Damaged ||
        (templateState == SettingsFileState::Ok && !ReadTemplateColumns(strColumnLine, columns, &strColumnsWhy)))
    {
        // An empty reason: the damage is found by reading the file again.
        NoteUnusableFile(m_notes, m_folder.m_strPath, strTemplatePath,
                         strColumnsWhy.empty() ? wxString() : DamagedFileText(strTemplatePath, strColumnsWhy),
                         "The alert mail goes without its columns.");
        return m_request.m_strEmailTemplate;
    }
    return wxString();
}

// The actions as the template asks for them, and what the alert mail says of those it cannot run.
std::vector<ActionOrder> AlertRun::ReadOrders(std::vector<wxString>& notes)
{
    std::vector<ActionOrder> orders;
    for (const auto& [pSpec, choice] : {std::pair{&kSetPassword, &m_request.m_setPassword},
                                        std::pair{&kDisable, &m_request.m_disable},
                                        std::pair{&kMove, &m_request.m_move}, std::pair{&kDelete, &m_request.m_delete}})
        orders.push_back({pSpec, choice->m_bOn, choice->m_strDays, choice->m_bNotify});
    if (m_request.m_bActionTemplateUnusable)
        notes.push_back("The action template \"" + m_request.m_strUnusableActionTemplate +
                        "\" cannot be read, so no action runs.");
    // A count that is not a positive whole number (a damaged template) would take every account.
    for (ActionOrder& order : orders)
    {
        unsigned long nDays = 0;
        order.m_bDaysOk = ReadDayCount(order.m_strDays, nDays) && nDays <= static_cast<unsigned long>(INT_MAX);
        order.m_nDays = static_cast<int>(nDays);
        if (order.m_bOn && !order.m_bDaysOk)
        {
            notes.push_back(BadDayCountText(order.m_pSpec->m_pszName, order.m_strDays));
            NoteError(notes.back());
        }
    }
    return orders;
}

void AlertRun::ReadActionSettings()
{
    m_exclusions = ReadExclusions(m_request.m_strExcluded);
    m_excluded = CExclusionSet(m_exclusions);
    m_strExcludedShown = JoinTexts(m_exclusions, ", ");
    m_type = ReadAccountTypeChoice(m_request.m_strAccountType);
    (void)MakeDataFolder(DomainFolderPath(m_folder.m_strPath, {kLogDataFolder}));
}

void AlertRun::RunActions(const std::vector<ActionOrder>& orders)
{
    for (const ActionOrder& order : orders)
    {
        // No mail of the action is wanted now: what earlier passes left unlisted stays so. An
        // action that is off leaves nothing to a later pass, whatever a stop asks.
        if (!order.m_bOn || !order.m_bDaysOk)
        {
            DropUnmailed(order.m_pSpec->m_kind);
            continue;
        }
        if (m_bStopped || m_stop.StopRequested())
        {
            m_bCut = true;
            break;
        }
        if (order.m_pSpec != &kDelete)
        {
            RunAction(order, m_accounts, m_bMissingControllers);
            continue;
        }
        // Asked again, so that the accounts the move took are found where they are now.
        CSelDomainUsersList accounts;
        std::vector<wxString> unavailableNow, reasonsNow, missingNow;
        wxString strError;
        bool bNoUnitNow = false;
        const bool bQueried = Query(accounts, unavailableNow, reasonsNow, strError, missingNow, bNoUnitNow);
        // A query the stop ended says nothing of the domain: the delete is left to the pass that
        // finishes the day.
        if (m_stop.StopRequested())
        {
            m_bCut = true;
            break;
        }
        if (!bQueried)
        {
            NoteError(ALERT_QUERY_FAILED_TEXT + strError);
            continue;
        }
        // Those the first query named are in the file already.
        if (!m_bMissingControllers)
            NoteUnavailable(unavailableNow, reasonsNow);
        RunAction(order, accounts, m_bMissingControllers || !unavailableNow.empty());
    }
    // A change that could not be logged stopped the pass, whichever action it was.
    if (m_bStopped)
        m_bCut = true;
}

bool CAlertActionEngine::TestDomainBind(const DomainAccount& account, const StopToken& stop, wxString& strError)
{
    return BindDomainOfPass(account, stop, strError);
}

AlertRunResult CAlertActionEngine::RunAlertAndActions(const AlertRunRequest& request, const StopToken& stop)
{
    AlertRun run(m_clock, request, stop, request.m_pNotes ? *request.m_pNotes : m_notes, m_days);
    run.Run();
    return std::move(run.Result());
}
