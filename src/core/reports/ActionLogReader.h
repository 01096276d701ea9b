#pragma once
#include <functional>
#include <vector>

#include <wx/string.h>

#include "core/reports/ActionLog.h"
#include "core/reports/CReportTable.h"
#include "platform/datetime/DateTime.h"
#include "platform/process/StopToken.h"

// Reading the action logs back into report rows: the day files of a period, each line in the
// column layout of the report. No window: the performed-actions page and the scheduler's action
// reports both read through it.

/// How the rows of one reading are laid out and filtered.
struct ActionLogReadOptions
{
    /// Rows of the all-actions report: the action named in place of its detail.
    bool m_bAllActions = false;
    /// Rows of the set-password report, without the account type and without its filter.
    bool m_bSetPassword = false;
    /// 0 every type, 1 drops "computer" lines, 2 drops "user" lines (letter case ignored).
    int m_nAccountType = 0;
    /// Names that hold this text are not read either (empty: no further names left out).
    wxString m_strSkipNameMark;
};

/// The cells of a line's row: 8 for the all-actions layout and for single actions with a detail
/// (moves, and a line whose detail is no disable or delete), 7 for the set-password layout and for
/// disables and deletes. An empty mail is shown as "N/A".
CReportRow ActionLogRow(const ActionLogRecord& record, const ActionLogReadOptions& options);

/// The name of a line's action in the all-actions report: "Delete", "Disable", "Reset Password"
/// or "Move".
wxString ActionLogActionName(const wxString& strDetail);

/// Whether the account type choice keeps a line.
bool PassesActionTypeFilter(const wxString& strAccountType, const ActionLogReadOptions& options);

/// The records of a day file's bytes, in file order. An empty line is no record; nor is one of
/// another field count than eight (a torn or glued line), which is counted into *pnRefused when
/// given. The lines after either are still read; a last line without its line feed is one the
/// scheduler has not finished writing and is left out too, uncounted.
std::vector<ActionLogRecord> ParseActionLogDay(const std::string& bytes, int* pnRefused = nullptr);

/// How a reading ended.
struct ActionLogReading
{
    /// The running count: the rows before the reading and those it added.
    int m_nCount = 0;
    bool m_bStopped = false;
    /// Lines of the files read that were no record (see ParseActionLogDay).
    int m_nRefused = 0;
};

/// Reads one action-log folder: every day file whose name's date lies from `from` to `to` (both
/// inclusive, the time in the lines not compared), in date order, read in place; a name that is no
/// calendar date, or that holds "copyof_ ", is not read. Appends one row per line the type filter
/// keeps. nStartCount is the count of rows the search has already made; after a row is added with
/// n rows before it in the search, where n is a multiple of 50 above 50, onProgress(n, rows) runs and
/// may take the rows out, and onProgress(the count, rows) once more when the folder is done (also when it is missing or empty). The stop
/// is asked before each file and after each row.
ActionLogReading ReadActionLog(const wxString& strFolder, const CDateTime& from, const CDateTime& to,
                               const ActionLogReadOptions& options, int nStartCount, std::vector<CReportRow>& rows,
                               const std::function<void(int nCount, std::vector<CReportRow>& rows)>& onProgress,
                               const StopToken& stop);

/// The subfolders of a domain's "LogData" folder, by name; none when it is missing.
std::vector<wxString> ActionLogFolders(const wxString& strLogDataFolder);
