#pragma once
#include <atomic>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "TorvikQuellbrook/directory/CSelDomainUsersInfo.h"
#include "TorvikQuellbrook/reports/CReportTable.h"
#include "TorvikQuellbrook/reports/ReportFiles.h"
#include "platform/datetime/DateTime.h"

// What the inactive accounts report decides: which accounts it lists for a period and an account
// type, the eight cells of a row, the search over the directory, and its texts. No window: the
// page (CInactiveUserReport) shows what these return.

inline const wxString INACTIVE_REPORT_NAME = "Inactive Accounts Report";

/// The period list's items, in order; the last is the custom number of days.
inline const wxString INACTIVE_PERIODS[] = {"Last 1 Day", "Last 7 Days", "Last 15 Days", "Last 30 Days", "Custom"};
constexpr int kCustomPeriodIndex = 4;
/// The account type list's items as shown, in order (0 both kinds, 1 users, 2 computers).
inline const wxString ACCOUNT_TYPE_TEXTS[] = {"USER/COMPUTER", "USER ONLY", "COMPUTER ONLY"};

inline const wxString ALL_UNITS_TEXT = "All";
inline const wxString NEVER_LOGON_CELL = "Never logon";
inline const wxString NOT_AVAILABLE_CELL = "N/A";
inline const wxString MSG_ENTER_DAYS = "Please enter the no. of days.";
inline const wxString MSG_DAYS_TOO_MANY = "Please enter day less than 100000";
inline const wxString MSG_NO_ACCOUNT_FOUND = "No account found.";
inline const wxString MSG_SEARCH_FAILED = "The account search failed.";
inline const wxString UNAVAILABLE_DCS_TEXT = "Report may be Inaccurate because some following DCs were unavailable :";

/// The grid's columns: titles and widths in pixels.
struct ReportColumn
{
    const char* m_szTitle;
    int m_nWidth;
};
inline const ReportColumn INACTIVE_COLUMNS[] = {
    {"SAM Account Name", 200},  {"Account Type", 200},    {"Distinguished Name", 250},
    {"When Created", 150},      {"E-Mail", 220},          {"Last Logon Time", 150},
    {"Inactivity Time(In days)", 240}, {"Account Age(In days)", 240},
};

/// The custom days text refused before a search: the message to show, or empty when it may run.
wxString CheckCustomDays(const wxString& strDaysText);

/// The period's number of days: 1, 7, 15 or 30 for the fixed periods, the days text for "Custom".
int PeriodDays(const wxString& strPeriodText, const wxString& strDaysText);

/// Whether an account is listed for a period of nDays, today being now's date: it has not logged
/// on for nDays days or more (or never did), it is at least nDays old (so an account without a
/// creation date never is), and with a period of 0 it did not log on today.
bool IsInactiveAccount(const CSelDomainUsersInfo& record, int nDays, const CDateTime& now);

/// Whether the account type filter (0 both, 1 users, 2 computers) keeps the account.
bool PassesAccountTypeFilter(const CSelDomainUsersInfo& record, int nAccountType);

/// The eight cells of an account's row.
CReportRow InactiveAccountRow(const CSelDomainUsersInfo& record, const CDateTime& now);

/// How a listing ended.
struct InactiveListing
{
    int m_nRows = 0;         ///< rows made
    bool m_bStopped = false; ///< the stop flag ended it
};

/// Appends to rows, in list order, the row of every account that passes the filter and is
/// inactive. After a row is added with n rows before it, where n is a multiple of 50 above 50,
/// onProgress(n, rows) runs and may take the rows out; a stop flag set between records ends the
/// listing with the rows made so far.
InactiveListing ListInactiveAccounts(const CSelDomainUsersList& accounts, int nDays, int nAccountType,
                                     const CDateTime& now, std::vector<CReportRow>& rows,
                                     const std::function<void(int, std::vector<CReportRow>&)>& onProgress,
                                     const std::atomic<bool>* pStop);

/// The warning label after a search: the prefix with "* " and the names joined with ",".
wxString UnavailableDCsLabel(const std::vector<wxString>& dcs);
/// The message box after a search: the prefix, a line break and one name per line.
wxString UnavailableDCsMessage(const std::vector<wxString>& dcs);

/// What a search reads from the page, taken on the window thread before it starts.
struct InactiveSearchInputs
{
    wxString m_strDomainName;   ///< the tab's domain, as the report names it
    wxString m_strDomainFolder; ///< the folder whose connection file is bound with
    wxString m_strUnitText;     ///< "All" or the unit names joined with ";"
    std::vector<wxString> m_unitNames;
    std::vector<wxString> m_unitDNs;
    wxString m_strPeriodText;
    wxString m_strDaysText;
    int m_nAccountType = 0;
};

/// How a search ended and what it found.
struct InactiveSearchResult
{
    enum class Message
    {
        None,
        BindFailed,
        NoAccount,
        SearchFailed
    };
    Message m_message = Message::None;
    wxString m_strMessage;
    /// Set once the query has run; the values below then describe the search.
    bool m_bSearched = false;
    bool m_bStopped = false;
    std::vector<wxString> m_unavailableDCs;
    wxString m_strUnitText;
    std::vector<wxString> m_unitNames;
    std::vector<wxString> m_unitDNs;
    /// "Last 7 Days" and the like, or the custom number of days.
    wxString m_strPeriod;
    wxString m_strAccountType;
    wxString m_strGeneratedOn;
    /// Rows made, and those of them not taken by a progress call.
    int m_nRows = 0;
    std::vector<CReportRow> m_rows;
};

/// What the search asks of its caller on the way, on the search's thread.
struct InactiveSearchHooks
{
    const std::atomic<bool>* m_pStop = nullptr;
    /// At the start, at every 50 rows from 100 on, when stopped and at the end: the count to show
    /// (empty at the start) and the rows made since the last call, which the caller takes.
    std::function<void(const wxString& strCount, std::vector<CReportRow>& rows)> m_onProgress;
};

/// The search: binds with the domain folder's connection file, collects the accounts of the
/// domain or directly under the chosen units with their latest logon over every controller, and
/// lists the inactive ones.
InactiveSearchResult SearchInactiveAccounts(const InactiveSearchInputs& inputs, const InactiveSearchHooks& hooks);

/// The header block of the report files for the grid after a search; nRows is the grid's count.
ReportHeader InactiveReportHeader(const InactiveSearchResult& search, const wxString& strDomainName, int nRows);
