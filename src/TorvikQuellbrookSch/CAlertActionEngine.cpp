#include "TorvikQuellbrookSch/CAlertActionEngine.h"

#include <climits>
#include <memory>
#include <set>
#include <vector>

#include "core/reports/ProductInfo.h"
#include "core/directory/AccountQuery.h"
#include "core/directory/AdsErrorText.h"
#include "core/directory/DirectoryWrites.h"
#include "core/settings/ResetAccountList.h"
#include "core/directory/DomainConnection.h"
#include "core/directory/ExclusionList.h"
#include "core/reports/AccountReportSearch.h"
#include "core/reports/ActionLog.h"
#include "core/reports/AlertMailTable.h"
#include "core/reports/ReportFiles.h"
#include "core/settings/ActionTemplateFile.h"
#include "core/settings/AlertTemplateFile.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DayCount.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/EmailSettingsFile.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/AlertActionRules.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/SchedulerRuntime.h"
#include "TorvikQuellbrookSch/ScheduledReportFiles.h"
#include "TorvikQuellbrookSch/SendReportMail.h"
#include "platform/process/NetworkWaits.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/files/FileIo.h"
#include "platform/text/LeadingNumber.h"
#include "platform/text/SecretText.h"
#include "platform/text/ShownText.h"

namespace
{
const wxString ALERT_MAIL_TITLE = "Alert : Inactive Account Report";
const wxString ALERT_MAIL_SUBJECT = " Inactive Account Notification";
const wxString ALERT_QUERY_FAILED_TEXT = "The account query failed, so no action was performed: ";
const wxString DC_WARNING_TEXT = "* " + UNAVAILABLE_DCS_TEXT + " ";
const wxString LOG_NOT_OPENED_STATUS = "Not performed: the action log cannot be written";
const wxString RESET_LIST_UNREAD_STATUS = "Not performed: the reset list cannot be read";
const wxString JOURNAL_NOT_WRITTEN_STATUS = "Not performed: the journal of changes cannot be written";
const wxString JOURNAL_DAMAGED_STATUS = "Not performed: the journal of changes cannot be read";
const wxString EARLIER_UNCONFIRMED_STATUS =
    "Not performed: an earlier change of this account in this pass is not confirmed";
const wxString HELD_UNCONFIRMED_STATUS = "Not performed: an earlier change of this account is not confirmed yet";

/// An account as the pass knows it from one query to the next: by its objectGUID, which a move
/// leaves as it was, or by its name when the directory gave none.
wxString AccountKey(const wxString& strGuid, const wxString& strDN)
{
    return strGuid.empty() ? "DN:" + strDN.Lower() : strGuid.Upper();
}

wxString AccountKey(const CSelDomainUsersInfo& account)
{
    return AccountKey(account.objectGUID, account.distinguishedName);
}

/// What the error file and the mail say of a change made whose log line could not be written.
wxString UnloggedText(const wxString& strAccount, const wxString& strReason)
{
    return "The change to the account \"" + strAccount + "\" was made but could not be logged (" + strReason +
           "), so the pass stopped.";
}

/// What the error file and the mail say of a reset made whose account could not be put in the reset
/// list: until it is, the journal keeps it from being reset again.
wxString UnlistedText(const wxString& strAccount, const wxString& strReason)
{
    return "The password of the account \"" + strAccount +
           "\" was reset but the account could not be put in the reset list (" + strReason +
           "), so the pass stopped.";
}

/// What the error file says of a change whose answer was lost and whose outcome could not be read.
wxString UnconfirmedText(const wxString& strAction, const wxString& strAccount, const wxString& strReason)
{
    return "The change \"" + strAction + "\" to the account \"" + strAccount +
           "\" may have been made: its answer was lost and the account could not be read (" + strReason +
           "). The next pass looks again and logs it if it was made.";
}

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

/// What differs between the four actions.
struct ActionSpec
{
    ActionLogKind m_kind;
    const char* m_pszName;        ///< in the texts about a skipped action
    const char* m_pszStatusTitle; ///< the last column of its table
    const char* m_pszTitle;
    const char* m_pszSubject;
    const char* m_pszCopyName;
    const char* m_pszSuccess;
    CResultTable AlertRunResult::*m_table;
};

const ActionSpec kSetPassword{ActionLogKind::SetRandomPassword,
                              "Set Random Password",
                              "Set Random Password Status",
                              "Alert : Random password was set by Torvik Quellbrook",
                              "Random password was set by Torvik Quellbrook",
                              SET_PASSWORD_MAIL_COPY_NAME,
                              "",
                              &AlertRunResult::m_setPassword};
const ActionSpec kDisable{ActionLogKind::Disable,
                          "Disable Account",
                          "Disable Account Status",
                          "Alert : Inactive account was disabled by Torvik Quellbrook",
                          "Inactive account was disabled by Torvik Quellbrook",
                          DISABLE_MAIL_COPY_NAME,
                          "Successfully Disable",
                          &AlertRunResult::m_disable};
const ActionSpec kMove{ActionLogKind::Move,
                       "Move To OU",
                       "Move To OU Status",
                       "Alert : Inactive account was moved by Torvik Quellbrook",
                       "Inactive account was moved by Torvik Quellbrook",
                       MOVE_MAIL_COPY_NAME,
                       "Successfully Moved to:-",
                       &AlertRunResult::m_move};
const ActionSpec kDelete{ActionLogKind::Delete,
                         "Delete Account",
                         "Delete Account Status",
                         "Alert : Inactive account was deleted by Torvik Quellbrook",
                         "Inactive account was deleted by Torvik Quellbrook",
                         DELETE_MAIL_COPY_NAME,
                         "Delete Successfully",
                         &AlertRunResult::m_delete};

/// One action as the template asks for it.
struct ActionOrder
{
    const ActionSpec* m_pSpec;
    bool m_bOn;
    wxString m_strDays;
    bool m_bNotify;
    int m_nDays = 0;
    bool m_bDaysOk = false;
};

/// A text of a peer or a file as the mail shows it: its markup and its control characters written out.
wxString MailText(const wxString& strText)
{
    return HtmlEscape(ShownText(strText));
}

wxString Decimal(long n)
{
    return wxString::Format("%ld", n);
}

/// The inactivity cell of the mails and the logs.
wxString InactivityText(const AccountAges& ages)
{
    return ages.m_bNeverLoggedOn ? NEVER_LOGON_CELL : Decimal(ages.m_nInactiveDays);
}

/// An action's day file: whether its folder could be made, then whether it is open.
struct ActionLogState
{
    FileResult m_result;
    bool m_bOpen = false;
    bool m_bNoted = false; ///< the failure is in the error file
    const wxString* m_pRefusal = &LOG_NOT_OPENED_STATUS; ///< the status of an account not acted on
};

/// The whole state of one run.
class AlertRun
{
public:
    AlertRun(const ISchedulerClock& clock, const AlertRunRequest& request, CSchedulerNotes& notes)
        : m_clock(clock), m_request(request), m_notes(notes)
    {
    }
    ~AlertRun()
    {
        m_mail.WipePassword();
        m_connection.m_account.m_strPassword.clear();
    }
    AlertRun(const AlertRun&) = delete;
    AlertRun& operator=(const AlertRun&) = delete;

    void Run();
    AlertRunResult& Result() { return m_result; }

private:
    bool Query(CSelDomainUsersList& accounts, std::vector<wxString>& unavailable, wxString& strError);
    void ReadMailSettings();
    /// False when its mail was due and did not go.
    bool RunAlert(const std::vector<AlertMailColumn>& columns, std::vector<wxString> notes,
                  const wxString& strDamagedTemplate);
    void RunAction(const ActionOrder& order, const CSelDomainUsersList& accounts, bool bMissingControllers);
    wxString Header(const wxString& strTitle, const wxString& strPeriod, const ActionSpec* pAction,
                    size_t nRows) const;
    bool Send(const wxString& strBody, const wxString& strSubject, const wxString& strCopyName);
    bool OpenLogBeforeChange(const ActionSpec& spec, ActionLogState& log);
    wxString Change(const ActionSpec& spec, const CSelDomainUsersInfo& account, const AccountAges& ages,
                    AdsSession& session, ResetAccountList& resets, wxString& strUnlogged);
    void NoteError(const wxString& strText) const { AppendDomainErrorLine(m_strFolder, strText); }

    const ISchedulerClock& m_clock;
    const AlertRunRequest& m_request;
    CSchedulerNotes& m_notes;
    AlertRunResult m_result;
    wxString m_strFolder;
    ConnectionSettings m_connection;
    wxString m_strCopyFolder;
    wxString m_strUnitText;
    CSelDomainUsersList m_accounts;
    bool m_bQueryFailed = false;
    wxString m_strQueryError;
    wxString m_strWarning;
    bool m_bMissingControllers = false;
    CDateTime m_start;
    wxString m_strGenerated;
    bool m_bMail = false;
    EmailSettings m_mail;
    std::vector<wxString> m_exclusions;
    CExclusionSet m_excluded{{}};
    wxString m_strExcludedShown;
    AccountTypeChoice m_type = AccountTypeChoice::Both;
    std::unique_ptr<ActionLogWriter> m_pLog;
    /// One connection per controller for the whole pass: the test bind, both queries and every change.
    std::unique_ptr<AdsSessions> m_pSessions;
    /// Set once a change was made that its log does not hold: nothing more is done.
    bool m_bStopped = false;
    /// Every change is in it before it is sent.
    std::unique_ptr<CActionJournal> m_pJournal;
    /// How far the controller's clock ran ahead of the wall clock at the bind, for the journal's
    /// records (see JournalEntry); empty when the controller gave no time.
    wxString m_strClockOffset;
    bool m_bJournalNoted = false;
    /// Why the journal cannot be read whole; while it cannot, no change is made.
    wxString m_strJournalDamage;
    /// Resets a stopped pass left open: not made again before they are settled.
    std::vector<wxString> m_heldResets;
    /// The accounts (AccountKey) with a change whose outcome is not known: no further change is
    /// made to them in this pass, which could not be told apart from it; the next pass settles it.
    std::set<wxString> m_unconfirmed;
    /// The accounts of records the settle left open: left alone by this pass too.
    std::set<wxString> m_held;
    /// The status of an account not acted on while the journal cannot be used.
    const wxString* m_pJournalRefusal = &JOURNAL_DAMAGED_STATUS;
};

void AlertRun::Run()
{
    // The pass found the folder and read its connection file a moment ago. Gone or unreadable now,
    // the day is left for a later pass, whose own look at the domain names what lasts.
    m_strFolder = ResolveDomainFolder(m_request.m_strDomainFolder);
    if (m_strFolder.empty() || !ReadConnectionFile(m_strFolder, m_connection))
        return;
    const DomainAccount& logon = m_connection.m_account;
    m_pSessions = std::make_unique<AdsSessions>(logon.m_strUser, logon.m_strPassword);
    wxString strBindError;
    CDateTime controllerNow;
    const CDateTime bindStarted = CDateTime::Now();
    if (!TestDomainBind(m_pSessions->For(logon.m_strServer), strBindError, &controllerNow))
    {
        // A bind the stop ended says nothing of the domain.
        if (ProgramStopRequested())
            return;
        // Nothing went out: a later pass tries again. Said once until the domain binds again.
        if (m_notes.IsNewBindFailure(m_request.m_strDomainFolder))
            NoteError(EngineBindFailedText(logon.m_strServer, WithCutStep(strBindError)));
        return;
    }
    m_notes.BindWorked(m_request.m_strDomainFolder);
    // Timed around the whole bind, the difference is off by at most half of it: far inside what a
    // settle allows.
    m_strClockOffset = ClockOffsetText(bindStarted, controllerNow, CDateTime::Now());
    // From here on the day's work goes out, or what stops it is written down.
    m_result.m_bDayDone = true;

    // What a stopped pass changed without logging is settled before this pass reads the accounts.
    const wxString strJournal = ActionJournalPath(m_request.m_strProgramFolder, m_request.m_strDomainFolder);
    // Read against the wall clock, as the difference above is and as the pass's clock is in a
    // running scheduler.
    const CSystemClock wallClock;
    JournalReconciliation settled = ReconcileActionJournal(
        strJournal, m_strFolder, m_request.m_strDomainFolder, m_pSessions->For(logon.m_strServer), wallClock,
        [this](const wxString& strNote) { NoteError(strNote); }, &ProgramStopRequested);
    // Stopped in the settle: the records it did not reach stay open for the next start, which
    // runs the day.
    if (settled.m_bStopped)
    {
        m_result.m_bDayDone = false;
        return;
    }
    m_pJournal = std::make_unique<CActionJournal>(strJournal);
    m_heldResets = std::move(settled.m_heldResets);
    for (const auto& [strGuid, strDN] : settled.m_heldAccounts)
        m_held.insert(AccountKey(strGuid, strDN));
    if (settled.m_bDamaged)
    {
        // Said once while the scheduler runs, not on every pass.
        m_strJournalDamage = settled.m_strDamage;
        if (settled.m_bUnwritable)
            m_pJournalRefusal = &JOURNAL_NOT_WRITTEN_STATUS;
        const wxString strNote = wxString("The journal of changes cannot be ") +
                                 (settled.m_bUnwritable ? "written" : "read whole") +
                                 ", so no change is made to the domain until it can: " + m_strJournalDamage;
        if (m_notes.IsFirstNote(strNote))
            NoteError(strNote);
    }

    // The copies go under the domain's name; one that cannot be a folder name falls back to the
    // domain folder's own, so that the name cannot lead the copies elsewhere.
    const wxString strCopyName =
        IsSafeDomainFolderName(m_connection.m_strDomain) ? m_connection.m_strDomain : m_request.m_strDomainFolder;
    m_strCopyFolder = m_request.m_strProgramFolder + ALERT_COPY_FOLDER;
    (void)MakeDataFolder(m_strCopyFolder);
    m_strCopyFolder += "/" + strCopyName;
    (void)MakeDataFolder(m_strCopyFolder);

    if (m_request.m_bSelectedUnits)
    {
        std::vector<wxString> names;
        for (const AlertUnit& unit : m_request.m_units)
            names.push_back(unit.m_strName);
        m_strUnitText = JoinTexts(names, "; ");
    }
    else
        m_strUnitText = "All";

    std::vector<wxString> unavailable;
    m_bQueryFailed = !Query(m_accounts, unavailable, m_strQueryError);
    // Stopped before the alert went: nothing was done, and the next start sends it.
    if (ProgramStopRequested())
    {
        m_result.m_bDayDone = false;
        return;
    }
    if (m_bQueryFailed)
    {
        // What a failed query collected is not the domain; nothing acts on it.
        m_accounts.clear();
        m_strQueryError = WithCutStep(m_strQueryError);
        NoteError(ALERT_QUERY_FAILED_TEXT + m_strQueryError);
    }
    if (!unavailable.empty())
    {
        m_strWarning = DC_WARNING_TEXT + JoinTexts(unavailable, ", ");
        m_bMissingControllers = true;
    }

    wxString strTemplateName, strColumnLine;
    const wxString strTemplatePath = AlertTemplateFilePath(m_strFolder, m_request.m_strEmailTemplate);
    const SettingsFileState templateState = strTemplatePath.empty()
                                                ? SettingsFileState::Missing
                                                : ReadAlertTemplateFile(strTemplatePath, strTemplateName, strColumnLine);
    // A template that cannot give its columns (not there, no file name, cut, empty, of another
    // encoding, naming none known) still leaves the day's alert, which goes without them.
    std::vector<AlertMailColumn> columns;
    wxString strColumnsWhy;
    wxString strDamagedTemplate;
    if (templateState == SettingsFileState::Missing)
    {
        NoteMissingTemplate(m_notes, m_strFolder, "alert mail template", m_request.m_strEmailTemplate,
                            strTemplatePath, "the alert mail goes without its columns.");
        strDamagedTemplate = m_request.m_strEmailTemplate;
    }
    else if (templateState == SettingsFileState::Damaged ||
        (templateState == SettingsFileState::Ok && !ReadTemplateColumns(strColumnLine, columns, &strColumnsWhy)))
    {
        // An empty reason: the damage is found by reading the file again.
        NoteUnusableFile(m_notes, m_strFolder, strTemplatePath,
                         strColumnsWhy.empty() ? wxString() : DamagedFileText(strTemplatePath, strColumnsWhy),
                         "The alert mail goes without its columns.");
        strDamagedTemplate = m_request.m_strEmailTemplate;
    }
    ReadMailSettings();

    m_start = m_clock.Now();
    m_strGenerated = FormatReportTime(m_start);
    m_pLog = std::make_unique<ActionLogWriter>(m_strFolder, m_start);

    std::vector<ActionOrder> orders;
    for (const auto& [pSpec, choice] : {std::pair{&kSetPassword, &m_request.m_setPassword},
                                        std::pair{&kDisable, &m_request.m_disable},
                                        std::pair{&kMove, &m_request.m_move}, std::pair{&kDelete, &m_request.m_delete}})
        orders.push_back({pSpec, choice->m_bOn, choice->m_strDays, choice->m_bNotify});
    // A count that is not a positive whole number (a damaged template) would take every account.
    std::vector<wxString> notes;
    if (m_request.m_bActionTemplateUnusable)
        notes.push_back("The action template \"" + m_request.m_strUnusableActionTemplate +
                        "\" cannot be read, so no action runs.");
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

    // An alert the stop kept from going leaves the day to the next start, which sends it; no change
    // is made without it.
    if (!RunAlert(columns, notes, strDamagedTemplate) && ProgramStopRequested())
    {
        m_result.m_bDayDone = false;
        return;
    }

    m_exclusions = ReadExclusions(m_request.m_strExcluded);
    m_excluded = CExclusionSet(m_exclusions);
    m_strExcludedShown = JoinTexts(m_exclusions, ", ");
    m_type = ReadAccountTypeChoice(m_request.m_strAccountType);
    (void)MakeDataFolder(m_strFolder + "/LogData");

    if (m_bQueryFailed)
        return;
    for (const ActionOrder& order : orders)
    {
        if (m_bStopped || ProgramStopRequested())
            break;
        if (!order.m_bOn || !order.m_bDaysOk)
            continue;
        if (order.m_pSpec != &kDelete)
        {
            RunAction(order, m_accounts, m_bMissingControllers);
            continue;
        }
        // Asked again, so that the accounts the move took are found where they are now.
        CSelDomainUsersList accounts;
        std::vector<wxString> unavailableNow;
        wxString strError;
        if (!Query(accounts, unavailableNow, strError))
        {
            NoteError(ALERT_QUERY_FAILED_TEXT + strError);
            continue;
        }
        RunAction(order, accounts, m_bMissingControllers || !unavailableNow.empty());
    }
    m_pJournal->EmptyWhenClosed();
}

bool AlertRun::Query(CSelDomainUsersList& accounts, std::vector<wxString>& unavailable, wxString& strError)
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
    accounts = std::move(context.m_accounts);
    return true;
}

void AlertRun::ReadMailSettings()
{
    EmailSettingsRead read = ReadEmailSettings(m_strFolder);
    m_bMail = read.m_state == EmailSettingsState::Ok;
    if (read.m_state == EmailSettingsState::Damaged)
        NoteUnusableFile(m_notes, m_strFolder, EmailSettingsFilePath(m_strFolder), read.m_strError, "No alert mail is sent.");
    if (m_bMail)
        m_mail = read.m_settings;
    read.m_settings.WipePassword();
}

wxString AlertRun::Header(const wxString& strTitle, const wxString& strPeriod, const ActionSpec* pAction,
                          size_t nRows) const
{
    wxString strHeader = "<b>Torvik Quellbrook : <a href=\"" + HtmlEscape(COMPANY_WEBSITE_URL) + "\">" +
                         HtmlEscape(PRODUCT_WEB_ADDRESS) + "</a><br>";
    strHeader += HtmlEscape(strTitle) + "<br>Domain Name : </b>" + MailText(m_request.m_strDomainFolder);
    strHeader += "<br><b>Selected OUs : </b>" + MailText(m_strUnitText);
    strHeader += "<br><b>Period : </b>Last " + MailText(strPeriod);
    if (pAction)
        strHeader += "<br><b>Exclude Accounts : </b>" + MailText(m_strExcludedShown);
    if (pAction && pAction != &kSetPassword)
        strHeader += "<br><b>Account Type : </b>" + MailText(m_request.m_strAccountType);
    strHeader += "<br><b>Generated on : </b>" + HtmlEscape(m_strGenerated);
    strHeader += "<br><b>Total No. of Accounts : </b>" + Decimal(static_cast<long>(nRows));
    strHeader += "<br><b><font color=red>" + MailText(m_strWarning) + "</font></b><br>";
    return strHeader;
}

wxString TableHtml(const CResultTable& table)
{
    std::vector<std::vector<wxString>> rows(table.GetRowCount());
    for (size_t nRow = 0; nRow < rows.size(); ++nRow)
        for (size_t nColumn = 0; nColumn < table.GetColumnCount(); ++nColumn)
            rows[nRow].push_back(ShownText(table.GetCell(nRow, nColumn)));
    return HtmlTable(table.GetColumns(), rows);
}

bool AlertRun::RunAlert(const std::vector<AlertMailColumn>& columns, std::vector<wxString> notes,
                        const wxString& strDamagedTemplate)
{
    CResultTable& table = m_result.m_alert;
    const bool bColumns = !columns.empty();
    std::vector<wxString> titles;
    for (const AlertMailColumn& column : columns)
        titles.push_back(column.m_strTitle);
    table.SetColumns(titles);
    table.RemoveAll();
    // Without its columns the day's alert still goes, with the count of accounts.
    if (!bColumns)
        notes.push_back("The alert mail template \"" + strDamagedTemplate +
                        "\" cannot be read, so this mail goes without its columns.");

    const int nDays = LeadingNumber(m_request.m_strInactiveDays);
    size_t nAlerted = 0;
    for (const CSelDomainUsersInfo& account : m_accounts)
    {
        const AccountAges ages = AgesOf(account, m_start);
        if (!IsAlerted(ages, nDays))
            continue;
        ++nAlerted;
        if (!bColumns)
            continue;
        const size_t nRow = table.AddRow();
        for (size_t i = 0; i < columns.size(); ++i)
        {
            const wxString& strKey = columns[i].m_strKey;
            wxString strCell;
            if (strKey.CmpNoCase("SAMAccountName") == 0)
                strCell = account.sAMAccountName;
            else if (strKey.CmpNoCase("AccountType") == 0)
                strCell = account.accountType;
            else if (strKey.CmpNoCase("DistinguishedName") == 0)
                strCell = account.distinguishedName;
            else if (strKey.CmpNoCase("Mail") == 0)
                strCell = MailCell(account);
            else if (strKey.CmpNoCase("AccountAge(days)") == 0)
                strCell = Decimal(ages.m_nAgeDays);
            else if (strKey.CmpNoCase("InactivityTime(days)") == 0)
                strCell = InactivityText(ages);
            else if (strKey.CmpNoCase("LastLogon") == 0)
                strCell = ages.m_bNeverLoggedOn ? NEVER_LOGON_CELL : ActionLogTime(account.lastLogonTime);
            else if (strKey.CmpNoCase("AccountExpires") == 0)
                strCell = account.accountExpiresText;
            table.SetCell(nRow, i, strCell);
        }
    }

    const wxString strPeriod =
        m_request.m_strInactiveDays + (LeadingNumber(m_request.m_strInactiveDays) == 1 ? " Day" : " Days");
    wxString strBody = Header(ALERT_MAIL_TITLE, strPeriod, nullptr, nAlerted);
    for (const wxString& strNote : notes)
        strBody += "<b><font color=red>" + MailText(strNote) + "</font></b><br>";
    if (bColumns)
        strBody += TableHtml(table);
    if (m_bQueryFailed)
        strBody += MailText(ALERT_QUERY_FAILED_TEXT + m_strQueryError);
    else if (nAlerted == 0)
        strBody += NO_ACCOUNT_FOUND_TEXT;
    return !m_bMail || Send(strBody, "\"" + m_request.m_strDomainFolder + "\"" + ALERT_MAIL_SUBJECT, ALERT_MAIL_COPY_NAME);
}

bool TakesType(AccountTypeChoice type, const ActionSpec& spec, const CSelDomainUsersInfo& account)
{
    const bool bComputer = account.accountType.CmpNoCase("computer") == 0;
    const bool bUser = account.accountType.CmpNoCase("user") == 0;
    if (&spec == &kSetPassword && bComputer)
        return false;
    if (type == AccountTypeChoice::UsersOnly && bComputer)
        return false;
    if (type == AccountTypeChoice::ComputersOnly && bUser)
        return false;
    return true;
}

void AlertRun::RunAction(const ActionOrder& order, const CSelDomainUsersList& accounts, bool bMissingControllers)
{
    const ActionSpec& spec = *order.m_pSpec;
    CResultTable& table = m_result.*spec.m_table;
    table.SetColumns({"SAM Account Name", "Account Type", "Distinguished Name", "E-Mail", "Inactivity Time(In days)",
                      spec.m_pszStatusTitle});
    table.RemoveAll();
    ActionLogState log{m_pLog->PrepareFolder(spec.m_kind)};
    wxString strUnlogged;

    AdsSession& session = m_pSessions->For(m_connection.m_account.m_strServer);
    const wxString& strTarget = m_request.m_strMoveTargetOU;
    const bool bContainer = &spec == &kMove && OpenContainer(session, strTarget);
    ResetAccountList resets;
    if (&spec == &kSetPassword)
    {
        // A reset list that is there but cannot be read would reset every account again.
        const wxString strResetList = SetRandomPwdFilePath(m_request.m_strDomainFolder);
        CSettingsFile listFile;
        wxString strWhy;
        if (!strResetList.empty() &&
            ReadSettingsFileState(strResetList, listFile, &strWhy) == SettingsFileState::Damaged)
        {
            NoteError(wxString(spec.m_pszName) + " was not performed: " + strWhy);
            log.m_result = FileResult::Failure(strWhy);
            log.m_bNoted = true;
            log.m_pRefusal = &RESET_LIST_UNREAD_STATUS;
        }
        resets = ResetAccountList::Read(m_request.m_strDomainFolder);
        for (const wxString& strGuid : m_heldResets)
            resets.Add(strGuid);
    }

    for (const CSelDomainUsersInfo& account : accounts)
    {
        // Looked for between changes: none is made once the program is being stopped.
        if (m_bStopped || ProgramStopRequested())
            break;
        if (!TakesType(m_type, spec, account) || m_excluded.Contains(account.sAMAccountName))
            continue;
        const AccountAges ages = AgesOf(account, m_start);
        if (!MeetsThreshold(ages, order.m_nDays))
            continue;
        if (&spec == &kSetPassword && !resets.CanReset(account.objectGUID))
            continue;
        if (&spec == &kDisable && account.accountStatus == "Disable")
            continue;
        if (&spec == &kMove && IsAccountInOU(account.distinguishedName, strTarget))
            continue;

        wxString strStatus;
        if (m_unconfirmed.count(AccountKey(account)) != 0)
            strStatus = EARLIER_UNCONFIRMED_STATUS;
        else if (m_held.count(AccountKey(account)) != 0)
            strStatus = HELD_UNCONFIRMED_STATUS;
        else if (IsProtectedAccount(account))
            strStatus = PROTECTED_ACCOUNT_STATUS;
        else if (bMissingControllers)
            strStatus = &spec == &kSetPassword ? RESET_DCS_UNAVAILABLE_STATUS : ACTION_DCS_UNAVAILABLE_STATUS;
        else if (&spec == &kMove && !bContainer)
            strStatus = TARGET_NOT_OPENED_STATUS;
        else if (!m_strJournalDamage.empty())
            strStatus = *m_pJournalRefusal;
        else if (!OpenLogBeforeChange(spec, log))
            strStatus = *log.m_pRefusal;
        else
            strStatus = Change(spec, account, ages, session, resets, strUnlogged);

        const size_t nRow = table.AddRow();
        table.SetCell(nRow, 0, account.sAMAccountName);
        table.SetCell(nRow, 1, account.accountType);
        table.SetCell(nRow, 2, account.distinguishedName);
        table.SetCell(nRow, 3, MailCell(account));
        table.SetCell(nRow, 4, InactivityText(ages));
        table.SetCell(nRow, 5, strStatus);
    }

    // A change the log does not hold is told even when the action's mail is off.
    if (m_bMail && table.GetRowCount() > 0 && (order.m_bNotify || !strUnlogged.empty()))
    {
        const wxString strNote = strUnlogged.empty() ? wxString() : "<b>" + MailText(strUnlogged) + "</b><br>";
        const wxString strBody = Header(spec.m_pszTitle, order.m_strDays + " Day(s)", &spec, table.GetRowCount()) +
                                 strNote + TableHtml(table);
        Send(strBody, "\"" + m_request.m_strDomainFolder + "\"" + spec.m_pszSubject, spec.m_pszCopyName);
    }
    // Its status column holds the new passwords, which outlive the mail nowhere.
    if (&spec == &kSetPassword)
        table.RemoveAll();
}

wxString AlertRun::Change(const ActionSpec& spec, const CSelDomainUsersInfo& account, const AccountAges& ages,
                          AdsSession& session, ResetAccountList& resets, wxString& strUnlogged)
{
    const wxString& strDN = account.distinguishedName;
    const wxString& strTarget = m_request.m_strMoveTargetOU;
    JournalEntry entry;
    entry.m_kind = spec.m_kind;
    entry.m_strDayFile = ActionLogDayFileName(m_start);
    // What the outcome is read by, whatever becomes of the DN.
    entry.m_strGuid = account.objectGUID;
    entry.m_strClockOffset = m_strClockOffset;
    // The line's time is taken before the change, so that the journal holds the very line the change
    // gets and a later pass tells it apart from an earlier change of the account that day.
    entry.m_record = {account.sAMAccountName,
                      account.accountType,
                      strDN,
                      account.mail,
                      wxString(),
                      ActionLogTime(m_clock.Now()),
                      InactivityText(ages),
                      ages.m_nAgeDays < 0 ? NOT_AVAILABLE_CELL : Decimal(ages.m_nAgeDays)};
    wxString& strDetail = entry.m_record.m_strDetail;
    switch (spec.m_kind)
    {
    case ActionLogKind::SetRandomPassword:
        strDetail = account.objectGUID;
        break;
    case ActionLogKind::Disable:
        strDetail = "Disable";
        break;
    case ActionLogKind::Move:
        strDetail = strTarget;
        break;
    case ActionLogKind::Delete:
        strDetail = "Delete";
        break;
    }
    if (&spec == &kSetPassword)
    {
        // What tells a reset made from one not made when the answer is lost.
        const HRESULT hrRead = ReadPasswordLastSet(session, strDN, entry.m_strBefore);
        // Shown as a reset that could not reach the account is: no session, or no such account.
        if (FAILED(hrRead))
            return AdsFailureText(FAILED(session.Open()) || hrRead == HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT)
                                     ? E_FAIL
                                     : hrRead);
    }
    if (const FileResult begun = m_pJournal->Begin(entry); !begun)
    {
        if (!m_bJournalNoted)
            NoteError(wxString(spec.m_pszName) + " was not performed: " + begun.m_strError);
        m_bJournalNoted = true;
        return JOURNAL_NOT_WRITTEN_STATUS;
    }

    IChangeObserver* pObserver = m_request.m_pObserver;
    if (pObserver)
        pObserver->BeforeChange(account.sAMAccountName);
    const int nOpened = session.OpenCount();
    HRESULT hr = E_FAIL;
    wxString strNewPassword;
    switch (spec.m_kind)
    {
    case ActionLogKind::SetRandomPassword:
        strNewPassword = NewGuidString();
        hr = SetAccountPassword(session, strDN, strNewPassword);
        break;
    case ActionLogKind::Disable:
        hr = DisableAccount(session, strDN);
        break;
    case ActionLogKind::Move:
        hr = MoveAccount(session, strDN, strTarget);
        break;
    case ActionLogKind::Delete:
        hr = DeleteAccount(session, strDN, DeleteClassOf(account));
        break;
    }
    if (pObserver)
        pObserver->AfterAnswer(account.sAMAccountName);

    // Only the server's own answer on the connection the change went out on tells a failure: a
    // time-out, a dropped connection (a change that went out is never sent again), a reopened one
    // or a local error after the request went out may hide a change the server made, and the
    // directory tells what became of it.
    bool bMade = SUCCEEDED(hr);
    if (!bMade && (!IsServerAnswer(hr) || session.OpenCount() != nOpened))
    {
        wxString strWhy;
        const ChangeOutcome outcome = ReadChangeOutcome(session, entry, strWhy);
        bMade = outcome == ChangeOutcome::Made;
        if (outcome == ChangeOutcome::Unknown)
        {
            // Left open in the journal, for the next pass to settle.
            m_unconfirmed.insert(AccountKey(account));
            NoteError(UnconfirmedText(spec.m_pszName, account.sAMAccountName, strWhy));
            wxString strStatus = "Not confirmed (" + strWhy + ")";
            // Should the reset have reached the directory, its password is known nowhere else.
            if (&spec == &kSetPassword)
                strStatus += ": if the password was reset, it is " + strNewPassword;
            WipeSecret(strNewPassword);
            return strStatus;
        }
    }
    if (!bMade)
    {
        (void)m_pJournal->Close(entry);
        WipeSecret(strNewPassword);
        return AdsFailureText(hr);
    }

    // Logged whatever became of the mail settings: the log is the lasting record.
    const FileResult logged = m_pLog->Append(spec.m_kind, entry.m_record);
    // A reset's record is closed only once the reset list holds the account too: until then the
    // journal keeps it from another reset, and the next pass lists it.
    FileResult listed = FileResult::Success();
    if (&spec == &kSetPassword)
    {
        listed = AppendResetAccount(m_request.m_strDomainFolder, account.objectGUID);
        if (listed)
            resets.Add(account.objectGUID);
    }
    if (logged && listed)
        (void)m_pJournal->Close(entry);
    else
    {
        // The journal keeps it: the next pass logs it.
        strUnlogged = !logged ? UnloggedText(account.sAMAccountName, logged.m_strError)
                              : UnlistedText(account.sAMAccountName, listed.m_strError);
        NoteError(strUnlogged);
        m_bStopped = true;
    }
    wxString strStatus;
    if (&spec == &kSetPassword)
        strStatus = strNewPassword;
    else
        strStatus = spec.m_pszSuccess + (&spec == &kMove ? strTarget : wxString());
    if (!logged && &spec != &kSetPassword)
        strStatus += " (not logged)";
    WipeSecret(strNewPassword);
    return strStatus;
}

bool AlertRun::OpenLogBeforeChange(const ActionSpec& spec, ActionLogState& log)
{
    // The day file is open before the first change, or no change is made; a failure is noted once.
    if (log.m_bOpen || log.m_bNoted)
        return log.m_bOpen;
    if (log.m_result)
        log.m_result = m_pLog->Open(spec.m_kind);
    log.m_bOpen = static_cast<bool>(log.m_result);
    if (!log.m_bOpen)
    {
        NoteError(wxString(spec.m_pszName) + " was not performed: " + log.m_result.m_strError);
        log.m_bNoted = true;
    }
    return log.m_bOpen;
}

bool AlertRun::Send(const wxString& strBody, const wxString& strSubject, const wxString& strCopyName)
{
    SchedulerMail mail;
    mail.m_strProgramFolder = m_request.m_strProgramFolder;
    mail.m_strBody = strBody;
    mail.m_strSubject = strSubject;
    mail.m_strRecipients = m_request.m_strRecipients;
    mail.m_server = m_mail;
    mail.m_strCopyName = strCopyName;
    mail.m_strCopyFolder = m_strCopyFolder;
    mail.m_strDomainFolder = m_strFolder;
    const bool bSent = SendReportMail(mail);
    mail.m_server.WipePassword();
    if (strCopyName == SET_PASSWORD_MAIL_COPY_NAME)
        WipeSecret(mail.m_strBody);
    return bSent;
}
}

AlertRunResult CAlertActionEngine::RunAlertAndActions(const AlertRunRequest& request)
{
    AlertRun run(m_clock, request, request.m_pNotes ? *request.m_pNotes : m_notes);
    run.Run();
    return std::move(run.Result());
}
