#pragma once
#include <functional>
#include <vector>

#include <wx/string.h>

#include "core/directory/CSelDomainUsersInfo.h"
#include "core/reports/CReportTable.h"
#include "core/reports/ReportFiles.h"
#include "core/settings/AccountType.h"
#include "core/settings/ReportPeriod.h"
#include "platform/datetime/DateTime.h"
#include "platform/process/StopToken.h"
#include "platform/text/JoinTexts.h"

// What the account report pages share: the search over the directory behind every one of them
// (bind with the domain folder's connection file, the accounts of the domain or directly under the
// chosen units with their latest logon over every controller, the values of the last search), the
// walk that turns accounts into rows with its progress, and the common cells and texts. Each
// report says which accounts it lists and their cells through its row maker. No window.

inline const wxString ALL_UNITS_TEXT = "All";
inline const wxString NEVER_LOGON_CELL = "Never logon";
inline const wxString NOT_AVAILABLE_CELL = "N/A";
inline const wxString NO_DATE_CELL = "None";
inline const wxString MSG_NO_ACCOUNT_FOUND = "No account found.";
inline const wxString MSG_SEARCH_FAILED = "The account search failed.";
inline const wxString UNAVAILABLE_DCS_TEXT = "Report may be Inaccurate because some following DCs were unavailable :";
inline const wxString MISSING_UNITS_TEXT = "Units that could not be found were skipped: ";

inline const wxString MSG_ENTER_DAYS = "Please enter the no. of days.";
inline const wxString MSG_DAYS_TOO_MANY = "Please enter day less than 100000";

/// The custom days text refused before a search: the message to show (strTooMany above 99999
/// days), or empty when it may run.
wxString CheckCustomDays(const wxString& strDaysText, const wxString& strTooMany = MSG_DAYS_TOO_MANY);

/// The period as the report files give it: a custom period's days (strPeriod) as "Last N Day(s)",
/// any other period's text as it is.
wxString PeriodHeaderText(const ReportPeriod& period, const wxString& strPeriod);

/// A grid column: title and width in pixels.
struct ReportColumn
{
    const char* m_szTitle;
    int m_nWidth;
};

/// The date format of the cells and of "Generated on" at the time of a search.
inline const wxString REPORT_DATE_FORMAT = "%m/%d/%Y,%H:%M:%S";

/// Whether the account type filter (an index of ACCOUNT_TYPES) keeps the account.
bool PassesAccountTypeFilter(const CSelDomainUsersInfo& record, int nAccountType);

/// No controller reported a logon: the date is not set, or no value was read at all (the zero date).
bool HasNoLastLogon(const CSelDomainUsersInfo& record);

/// The mail address, or "N/A".
wxString MailCell(const CSelDomainUsersInfo& record);
/// The creation time, or "None" when it is not set or the zero date.
wxString CreatedCell(const CSelDomainUsersInfo& record);

/// The last logon and the days since it (an integer cell, so that the column sorts by number),
/// or "Never logon" in both.
void AppendLastLogonCells(const CSelDomainUsersInfo& record, const CDateTime& now, CReportRow& row);

/// Decides about one account of the walk: false leaves it out, true lists it with the row filled.
using AccountRowMaker = std::function<bool(const CSelDomainUsersInfo& record, const CDateTime& now, CReportRow& row)>;

/// How a walk ended.
struct AccountListing
{
    int m_nRows = 0;         ///< rows made
    bool m_bStopped = false; ///< the stop flag ended it
};

/// Appends to rows, in list order, the row of every account that passes the type filter and that
/// the row maker lists. After a row is added with n rows before it, where n is a multiple of 50
/// above 50, onProgress(n, rows) runs and may take the rows out; a stop asked between records
/// ends the walk with the rows made so far.
AccountListing ListAccounts(const CSelDomainUsersList& accounts, int nAccountType, const CDateTime& now,
                            const AccountRowMaker& makeRow, std::vector<CReportRow>& rows,
                            const std::function<void(int, std::vector<CReportRow>&)>& onProgress,
                            const StopToken& stop);


/// The warning label after a search: the prefix with "* " and the names joined with ",".
wxString UnavailableDCsLabel(const std::vector<wxString>& dcs);
/// The message box after a search: the prefix, a line break and one name per line.
wxString UnavailableDCsMessage(const std::vector<wxString>& dcs);
/// The warning of the report files: empty unless some controller did not answer and there are rows.
wxString UnavailableDCsWarning(const std::vector<wxString>& dcs, int nRows);
/// The units a unit query passed over because the directory does not hold them, by their
/// distinguished names joined with "; " (a name holds commas); empty when there are none.
wxString MissingUnitsText(const std::vector<wxString>& unitDNs);
/// The warning label after a search: the controllers that did not answer and the units that could
/// not be found, each part after "* ", or empty when there is neither.
wxString SearchWarningLabel(const std::vector<wxString>& dcs, const std::vector<wxString>& missingUnits);

/// What a search reads from the page, taken on the window thread before it starts.
struct AccountSearchInputs
{
    wxString m_strDomainName;   ///< the tab's domain, as the report names it
    wxString m_strDomainFolder; ///< the folder whose connection file is bound with
    wxString m_strUnitText;     ///< "All" or the unit names joined with ";"
    std::vector<wxString> m_unitNames;
    std::vector<wxString> m_unitDNs;
    /// Reports with a period: the period chosen, and the days as typed for a custom one.
    ReportPeriod m_period;
    wxString m_strDaysText;
    int m_nAccountType = 0;
};

/// How a search ended and what it found.
struct AccountSearchResult
{
    enum class Message
    {
        None,
        BindFailed,
        NoAccount,
        SearchFailed,
        /// Rows were found, but some chosen units are not there any more.
        UnitsMissing
    };
    Message m_message = Message::None;
    wxString m_strMessage;
    /// Set once the query has run; the values below then describe the search.
    bool m_bSearched = false;
    bool m_bStopped = false;
    std::vector<wxString> m_unavailableDCs;
    /// The chosen units the directory does not hold, which the search passed over.
    std::vector<wxString> m_missingUnits;
    wxString m_strUnitText;
    std::vector<wxString> m_unitNames;
    std::vector<wxString> m_unitDNs;
    /// Reports with a period: the period searched, and its text (PeriodResultText).
    ReportPeriod m_period;
    wxString m_strPeriod;
    wxString m_strAccountType;
    wxString m_strGeneratedOn;
    /// Rows made, and those of them not taken by a progress call.
    int m_nRows = 0;
    std::vector<CReportRow> m_rows;
};

/// What the search asks of its caller on the way, on the search's thread.
struct AccountSearchHooks
{
    StopToken m_stop;
    /// At the start, at every 50 rows from 100 on, when stopped and at the end: the count to show
    /// (empty at the start) and the rows made since the last call, which the caller takes. Without
    /// it every row stays in the result.
    std::function<void(const wxString& strCount, std::vector<CReportRow>& rows)> m_onProgress;
};

/// The search: binds with the domain folder's connection file, collects the accounts of the
/// domain or directly under the chosen units with their latest logon over every controller, and
/// lists those the row maker takes.
AccountSearchResult SearchAccounts(const AccountSearchInputs& inputs, const AccountSearchHooks& hooks,
                                   const AccountRowMaker& makeRow);

/// The header block of a report's files for the grid after a search (nRows its count): the
/// search's time, units, account type and period, and the warning when some controller did not
/// answer and there are rows. A report changes what its files show differently.
ReportHeader SearchReportHeader(const wxString& strReportName, const AccountSearchResult& search,
                                const wxString& strDomainName, int nRows);
