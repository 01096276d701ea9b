/*
 * Builds and sends the mails of a pass: one alert listing the inactive accounts, and one mail for
 * an action's changes. Both put the text of Header before an HTML table and go out through Send,
 * which uses the server settings that ReadMailSettings must have loaded first. An action's mail
 * also lists changes of earlier passes taken from the day files, and once it is dealt with their
 * entries are dropped. A mail cancelled by a stop marks the run as cut and keeps those entries for
 * a later pass.
 */
#include "TorvikQuellbrookSch/AlertRun.h"

#include <vector>

#include "core/reports/ProductInfo.h"
#include "core/reports/ReportFiles.h"
#include "TorvikQuellbrookSch/ScheduledReportFiles.h"
#include "platform/text/LeadingNumber.h"
#include "platform/text/SecretText.h"
#include "platform/text/ShownText.h"

namespace
{
const wxString ALERT_MAIL_TITLE = "Alert : Inactive Account Report";
const wxString ALERT_MAIL_SUBJECT = " Inactive Account Notification";

/// A text of a peer or a file as the mail shows it: its markup and its control characters written out.
wxString MailText(const wxString& strText)
{
    // Escaping comes last, so that whatever ShownText writes out is escaped as well.
    return HtmlEscape(ShownText(strText));
}

// The status of a change an earlier pass of the day made, which its own mail did not list.
wxString EarlierStatus(const ActionSpec& spec, const ActionLogRecord& record)
{
    // The target of a move comes from the logged record, since the current request may name
    // another unit. The detail of a reset is the account's GUID, which is not shown, and its
    // password was never logged.
    const wxString strWhen = " (" + record.m_strTimePerformed + ", by a pass that stopped before its mail)";
    if (&spec == &kSetPassword)
        return "Password reset" + strWhen + "; the new password is not known";
    return spec.m_pszSuccess + (&spec == &kMove ? record.m_strDetail : wxString()) + strWhen;
}

wxString TableHtml(const CResultTable& table)
{
    std::vector<std::vector<wxString>> rows(table.GetRowCount());
    for (size_t nRow = 0; nRow < rows.size(); ++nRow)
        for (size_t nColumn = 0; nColumn < table.GetColumnCount(); ++nColumn)
            rows[nRow].push_back(ShownText(table.GetCell(nRow, nColumn)));
    return HtmlTable(table.GetColumns(), rows);
}
}

void AlertRun::ReadMailSettings()
{
    // Mail is on only when the file was read in full. A damaged file is noted, while other states
    // turn the mail off without a note. The password in the local result is wiped in each case;
    // m_mail is what Send works from.
    SettingsRead<EmailSettings> read = ReadEmailSettings(m_folder.m_strPath);
    m_bMail = read.m_state == SettingsFileState::Ok;
    if (read.m_state == SettingsFileState::Damaged)
        NoteUnusableFile(m_notes, m_folder.m_strPath, EmailSettingsFilePath(m_folder.m_strPath), read.m_strReason,
                         "No alert mail is sent.");
    if (m_bMail)
        m_mail = read.m_value;
    read.m_value.WipePassword();
}

wxString AlertRun::Header(const wxString& strTitle, const wxString& strPeriod, const ActionSpec* pAction,
                          size_t nRows) const
{
    // pAction is null for the alert, which leaves out the exclusions and the account type. nRows
    // is passed in because the alert can count accounts without having table rows for them.
    wxString strHeader = "<b>Torvik Quellbrook : <a href=\"" + HtmlEscape(COMPANY_WEBSITE_URL) + "\">" +
                         HtmlEscape(PRODUCT_WEB_ADDRESS) + "</a><br>";
    strHeader += HtmlEscape(strTitle) + "<br>Domain Name : </b>" + MailText(m_folder.m_strName);
    strHeader += "<br><b>Selected OUs : </b>" + MailText(m_strUnitText);
    strHeader += "<br><b>Period : </b>Last " + MailText(strPeriod);
    if (pAction)
        strHeader += "<br><b>Exclude Accounts : </b>" + MailText(m_strExcludedShown);
    // TakesType turns computers away from a reset whatever type was chosen, so the reset mail does
    // not show the choice.
    if (pAction && pAction != &kSetPassword)
        strHeader += "<br><b>Account Type : </b>" + MailText(m_request.m_strAccountType);
    strHeader += "<br><b>Generated on : </b>" + HtmlEscape(m_strGenerated);
    strHeader += "<br><b>Total No. of Accounts : </b>" + Decimal(static_cast<long>(nRows));
    strHeader += "<br><b><font color=red>" + MailText(m_strWarning) + "</font></b><br>";
    return strHeader;
}

bool AlertRun::RunAlert(const std::vector<AlertMailColumn>& columns, std::vector<wxString> notes,
                        const wxString& strDamagedTemplate)
{
    // The result is true when mail is off, as nothing was due to be sent; otherwise it is what
    // Send returned.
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
    // Counted apart from the table rows: without columns no row is added, yet the header still
    // needs the number of accounts.
    size_t nAlerted = 0;
    for (const CSelDomainUsersInfo& account : m_accounts)
    {
        // Ages are taken at m_start, as RunAction does, so an account has the same age in the
        // alert and in the actions however long the pass lasts.
        const AccountAges ages = AgesOf(account, m_start);
        if (!IsAlerted(ages, nDays))
            continue;
        ++nAlerted;
        if (bColumns)
            FillAlertRow(columns, account, ages, table.AddRow());
    }

    // "1" gives "1 Day" and "30" gives "30 Days"; Header puts "Last" before it.
    const wxString strPeriod =
        m_request.m_strInactiveDays + (LeadingNumber(m_request.m_strInactiveDays) == 1 ? " Day" : " Days");
    wxString strBody = Header(ALERT_MAIL_TITLE, strPeriod, nullptr, nAlerted);
    for (const wxString& strNote : notes)
        strBody += "<b><font color=red>" + MailText(strNote) + "</font></b><br>";
    if (bColumns)
        strBody += TableHtml(table);
    // A failed query is told first, because an empty list would then not mean that no account is
    // inactive.
    if (m_bQueryFailed)
        strBody += MailText(ALERT_QUERY_FAILED_TEXT + m_strQueryError);
    else if (nAlerted == 0)
        strBody += NO_ACCOUNT_FOUND_TEXT;
    return !m_bMail || Send(strBody, "\"" + m_folder.m_strName + "\"" + ALERT_MAIL_SUBJECT, ALERT_MAIL_COPY_NAME);
}

// One account's row of the alert table, in the template's columns.
void AlertRun::FillAlertRow(const std::vector<AlertMailColumn>& columns, const CSelDomainUsersInfo& account,
                            const AccountAges& ages, size_t nRow)
{
    CResultTable& table = m_result.m_alert;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        // Keys are matched without regard to case. A key that matches none leaves its cell empty,
        // so the later cells stay under their own titles.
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

// A change the log does not hold is told even when the action's mail is off. Beside the run's own
// rows go the changes of earlier passes of the day that no mail listed, as their day file holds them.
void AlertRun::SendActionMail(const ActionOrder& order, const CResultTable& table, const wxString& strUnlogged,
                              bool bTried)
{
    const ActionSpec& spec = *order.m_pSpec;
    // Earlier changes are added to a copy, so the run's own table keeps only its own rows. The
    // cells below follow the column order RunAction set, from account name at 0 to status at 5.
    CResultTable shown = table;
    const std::vector<ActionLogRecord> earlier = EarlierLines(spec.m_kind);
    // A pass that finishes a day whose alert went mails only a change of the day: the accounts it
    // leaves alone were left alone, and said, by the pass that began the day.
    const bool bListsChange = !m_bDayCarriedOn || bTried || !earlier.empty() || !strUnlogged.empty();
    for (const ActionLogRecord& record : earlier)
    {
        const size_t nRow = shown.AddRow();
        shown.SetCell(nRow, 0, record.m_strAccountName);
        shown.SetCell(nRow, 1, record.m_strAccountType);
        shown.SetCell(nRow, 2, record.m_strDN);
        shown.SetCell(nRow, 3, record.m_strMail.empty() ? NOT_AVAILABLE_CELL : record.m_strMail);
        shown.SetCell(nRow, 4, record.m_strInactivity);
        shown.SetCell(nRow, 5, EarlierStatus(spec, record));
    }
    // A change that could not be logged overrides only the notify choice; mail must still be on
    // and there must be a row to show.
    if (m_bMail && bListsChange && shown.GetRowCount() != 0 && (order.m_bNotify || !strUnlogged.empty()))
    {
        const wxString strNote = strUnlogged.empty() ? wxString() : "<b>" + MailText(strUnlogged) + "</b><br>";
        const wxString strBody = Header(spec.m_pszTitle, order.m_strDays + " Day(s)", &spec, shown.GetRowCount()) +
                                 strNote + TableHtml(shown);
        // A mail the stop cancelled is sent by the pass that finishes the day.
        if (!Send(strBody, "\"" + m_folder.m_strName + "\"" + spec.m_pszSubject, spec.m_pszCopyName) &&
            m_stop.StopRequested())
        {
            m_bCut = true;
            return;
        }
    }
    // Reached also when mail or notify is off, or when sending failed without a stop, so those
    // changes are not offered to a later mail. Only the return above keeps the entries.
    DropUnmailed(spec.m_kind);
}

bool AlertRun::Send(const wxString& strBody, const wxString& strSubject, const wxString& strCopyName)
{
    // m_bMail is not looked at here; callers test it before calling.
    SchedulerMail mail;
    mail.m_strProgramFolder = m_request.m_strProgramFolder;
    mail.m_strBody = strBody;
    mail.m_strSubject = strSubject;
    mail.m_strRecipients = m_request.m_strRecipients;
    mail.m_server = m_mail;
    mail.m_strCopyName = strCopyName;
    mail.m_strCopyFolder = m_strCopyFolder;
    mail.m_strDomainFolder = m_folder.m_strPath;
    mail.m_stop = m_stop;
    const bool bSent = SendReportMail(mail);
    mail.m_server.WipePassword();
    // The body of the reset mail carries new passwords in its status column, and the copy name is
    // what tells that mail from the others here.
    if (strCopyName == SET_PASSWORD_MAIL_COPY_NAME)
        WipeSecret(mail.m_strBody);
    return bSent;
}
