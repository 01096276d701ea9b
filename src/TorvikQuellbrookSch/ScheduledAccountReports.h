#pragma once
#include <vector>

#include <wx/string.h>

#include "core/directory/CSelDomainUsersInfo.h"
#include "core/directory/DomainAccount.h"
#include "core/reports/ReportFiles.h"
#include "core/settings/ScheduleFile.h"
#include "core/settings/ScheduledReportTable.h"
#include "platform/datetime/DateTime.h"

class CReportTable;

// The scheduled account reports: one account query, then the never-logged-on, real-last-logon
// and inactive-accounts tables filled and written in the schedule's formats.

/// One run of an account-report schedule: the choices of its reports (the real last logon's
/// period "1", "7", "15", "30", "All" or "Custom <n>", the inactive accounts' the same without "All"),
/// and where and how they are made.
struct AccountReportsRequest : ScheduledChoices
{
    wxString m_strDomain;            ///< the connection file's first line
    wxString m_strReportFolder;      ///< the domain folder's name, whose report folder gets the files
    DomainAccount m_account;
    bool m_bSelectedUnits = false; ///< the accounts directly under m_unitDNs, else the whole domain's
    std::vector<wxString> m_unitDNs;
    wxString m_strUnitNames; ///< for the report header
    std::vector<ReportFormat> m_formats; ///< in the order CSV, HTML, PDF
    bool m_bDontSendBlank = false;       ///< blank reports are named, not written
    wxString m_strProgramFolder;         ///< with a trailing "/"
    CDateTime m_now;
};

/// What a run of the builders made, report by report in the mail's order.
struct ScheduledReportsResult
{
    /// The files written, one list per report, each in the order CSV, HTML, PDF.
    std::vector<std::vector<wxString>> m_paths;
    /// The blank reports' names, each followed by ",".
    wxString m_strBlankReports;
    /// The files (report name and format) that should have been written and could not be.
    std::vector<wxString> m_notWritten;
    /// Why the account query failed (the reports then say they are incomplete); empty when it ran.
    wxString m_strQueryError;
    /// The schedule's units the directory does not hold, which the reports passed over.
    std::vector<wxString> m_missingUnits;
};

/// The error file's line for a scheduled report that passed over units the directory does not hold.
wxString ScheduleMissingUnitsLine(const wxString& strScheduleName, const std::vector<wxString>& unitDNs);

/// The warning of a report whose query failed.
inline const wxString QUERY_FAILED_TEXT = "* The account search failed, so this report is incomplete : ";
/// The domain's error line for a schedule whose account query failed: the schedule's name in
/// double quotes goes between the two, the reason after the second.
inline const wxString SCHEDULE_QUERY_FAILED_TEXT = "The account search of the schedule ";
inline const wxString SCHEDULE_QUERY_FAILED_REASON_TEXT = " failed, so its reports are incomplete: ";

/// 0 for "USER/COMPUTER", 1 for "USER ONLY", 2 for "COMPUTER ONLY" (letter case ignored); 0 for
/// any other text.
int ScheduledAccountTypeIndex(const wxString& strAccountType);
/// The number of a period or days value: after its last blank when it has one ("Custom 45"), else
/// the whole value, read as leading digits after optional blanks and a sign; 0 when none.
int PeriodNumber(const wxString& strValue);
/// n followed by " Day" for 0 and 1, else by " Days".
wxString DayCountText(int nDays);

/// Appends to the table the rows of one report over the accounts in list order: the type filter
/// (ScheduledAccountTypeIndex), then the report's own; for the real last logon bAllDays keeps every
/// account, else those with a logon at most nDays days before now's date; for the inactive
/// accounts nDays is the period. The rows and the choice are the report pages' own.
void FillAccountReportTable(ScheduledAccountReport report, const CSelDomainUsersList& accounts, int nTypeIndex,
                            bool bAllDays, int nDays, const CDateTime& now, CReportTable& table);

/// The builder: queries once (the units' or the whole domain's accounts), builds each wanted
/// account report in the order of the scheduled report table (never logged on, real last logon,
/// inactive accounts), and writes it in each format asked for. m_paths gets a list per report. A report without rows is named in the blank list
/// instead of written when the schedule says so, unless the query failed: then every report is
/// written, its warning saying why.
ScheduledReportsResult BuildAccountReports(const AccountReportsRequest& request);
