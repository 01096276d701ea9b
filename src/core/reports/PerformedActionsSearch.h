#pragma once
#include <functional>
#include <iterator>
#include <vector>

#include <wx/string.h>

#include "core/reports/ActionLogReader.h"
#include "core/reports/InactiveAccountsSearch.h"
#include "core/reports/ReportFiles.h"
#include "core/settings/ReportPeriod.h"
#include "platform/datetime/DateTime.h"
#include "platform/process/StopToken.h"

// What the performed-actions report decides: the five reports with their logs and columns, the
// period's bounds, the search over a domain's action logs and the header of its files. No window:
// the page (CPerformActionReport) shows what these return.

/// The report list's items, in order; each is also the report's name in its files.
inline const wxString ACTION_REPORT_NAMES[] = {"All Action Report", "Set Password Report", "Account Disabled Report",
                                               "Account Moved Report", "Account Deleted Report"};
constexpr int kAllActionsReport = 0;
constexpr int kSetPasswordReport = 1;

/// The period list is PeriodList::ActionDates: its last item takes the two pickers' dates.
constexpr int kCustomActionPeriod = static_cast<int>(std::size(FIXED_PERIODS));

/// The grid's columns of a report (list index 0 to 4).
const std::vector<ReportColumn>& ActionReportColumns(int nReport);

/// The action-log folder a single-action report reads: "SetRandomPassLog", "DisableAccountLog",
/// "MoveAccountLog" or "DeleteAccountLog"; empty for the all-actions report, which reads them all.
wxString ActionReportFolder(int nReport);

/// The bounds of a period, both inclusive. Fixed periods: today at 00:00:00 less 1, 7, 15 or 30
/// days, to now. Custom: the start's date at 00:00:00 to the end's date at 23:59:59.
void ActionPeriodBounds(int nPeriod, const CDateTime& now, const CDateTime& start, const CDateTime& end,
                        CDateTime& from, CDateTime& to);

/// A period as the report files name it: the two dates as "%m/%d/%Y" joined by " To ".
wxString ActionPeriodText(const CDateTime& from, const CDateTime& to);

/// The refusal of a custom period whose start lies after its end; empty when it may run.
wxString CheckActionPeriod(const CDateTime& from, const CDateTime& to);

/// The Schedule button's checks of a custom period's bounds: CheckActionPeriod, then an end after
/// today (now's date). Empty when accepted, strDays then holding the whole days from the start to
/// the end ("0" for a single day), the day count a schedule of the period keeps.
wxString CheckActionScheduleDays(const CDateTime& from, const CDateTime& to, const CDateTime& now, wxString& strDays);

/// What a search reads from the page, taken on the window thread before it starts.
struct ActionSearchInputs
{
    wxString m_strDomainFolder; ///< whose "LogData" is read
    int m_nReport = 0;
    int m_nAccountType = 0;
    int m_nPeriod = 1;
    /// The pickers' dates, for the custom period.
    CDateTime m_dtStart;
    CDateTime m_dtEnd;
};

/// How a search ended and what it found; the values describe the run for the report files.
struct ActionSearchResult
{
    /// Set once the run has taken its values (also when it is then stopped before reading).
    bool m_bSearched = false;
    bool m_bStopped = false;
    /// "No account found." when the run listed no row; empty otherwise.
    wxString m_strMessage;
    int m_nReport = 0;
    wxString m_strReportName;
    int m_nPeriod = 1;
    CDateTime m_dtStart;
    CDateTime m_dtEnd;
    wxString m_strPeriodRange;
    wxString m_strAccountType;
    wxString m_strGeneratedOn;
    int m_nRows = 0;
    /// Lines of the day files read that were no record (torn or glued), left out of the rows.
    int m_nRefusedLines = 0;
    /// Rows made and not taken by a progress call.
    std::vector<CReportRow> m_rows;
};

/// What the search asks of its caller on the way, on the search's thread.
struct ActionSearchHooks
{
    StopToken m_stop;
    /// At the start (an empty count), every 50 rows past 100, after each folder and at the end: the
    /// count to show and the rows made since the last call, which the caller takes.
    std::function<void(const wxString& strCount, std::vector<CReportRow>& rows)> m_onProgress;
};

/// The search at now: reads the logs of the chosen report under the domain folder's "LogData" for
/// the period, every subfolder for the all-actions report.
ActionSearchResult SearchPerformedActions(const ActionSearchInputs& inputs, const CDateTime& now,
                                          const ActionSearchHooks& hooks);

/// The header block of the report files for the grid after a search; nRows is the grid's count.
/// bForMail: the HTML domain label the mailed files carry.
ReportHeader ActionReportHeader(const ActionSearchResult& search, const wxString& strDomainName, int nRows,
                                bool bForMail);
