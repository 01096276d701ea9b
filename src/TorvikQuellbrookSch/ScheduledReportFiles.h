#pragma once
#include <wx/string.h>

#include "core/reports/ReportFiles.h"
#include "platform/datetime/DateTime.h"
#include "platform/files/FileResult.h"

class CReportTable;

// The files of the scheduled reports, "ZMRKReports/<format>/<report folder>/<report name>.<format>"
// in the program folder, written from the builders' tables by the shared report writers. The report
// folder is the domain folder's name under "info/" (the domain's name for a folder made the usual
// way): folders that name one domain each have their own, so that no run's files are another's to
// replace or delete.

inline const wxString NO_ACCOUNT_FOUND_TEXT = "No Account found in given criteria.";

/// The format's word as the scheduled reports' folders and extensions give it: "CSV", "HTML", "PDF".
wxString ScheduledFormatWord(ReportFormat format);

/// The scheduled report's file: the program folder, the report folder, the format word as folder
/// and extension, the domain folder's name and the report name.
wxString ScheduledReportPath(const wxString& strProgramFolder, const wxString& strReportName,
                             const wxString& strReportFolder, ReportFormat format);

/// Writes one file of a scheduled account report ("Never Logged On Accounts Report", "Real Last
/// Logon Details Report" or "Inactive Accounts Report", case counts) from its table, generated at
/// now, into the domain folder strReportFolder's report folder; strDomain is the header's. An
/// earlier file of the path is replaced. Returns the file's path in every case; bWritten says
/// whether the file was written (not for another name, a report folder that cannot be a folder
/// name, or a failed write). strPeriod is "All Days" or a count of days ("7 Days"), which the
/// header shows after "Last ".
wxString WriteAccountReportFiles(const wxString& strProgramFolder, const CReportTable& table,
                                 const wxString& strReportName, const wxString& strDomain,
                                 const wxString& strReportFolder, const wxString& strSelectedUnits,
                                 const wxString& strAccountType,
                                 const wxString& strPeriod, ReportFormat format, const wxString& strWarning,
                                 const CDateTime& now, bool& bWritten);

/// Writes one file of a scheduled action report ("All Action Report", "Set Password Report",
/// "Account Disabled Report", "Account Moved Report" or "Account Deleted Report", case counts)
/// from its table, as WriteAccountReportFiles does. The header shows the report's title in place
/// of its name, no units and no warning; the period text as given.
wxString WriteActionReportFiles(const wxString& strProgramFolder, const CReportTable& table,
                                const wxString& strReportName, const wxString& strDomain,
                                const wxString& strReportFolder, const wxString& strAccountType,
                                const wxString& strPeriod, ReportFormat format,
                                const CDateTime& now, bool& bWritten);

/// Makes "ZMRKReports" when it is missing. The installer makes it, in a program folder the
/// service account may not write to: it is emptied, never removed.
FileResult MakeScheduledReportsFolder(const wxString& strProgramFolder);

/// Removes the scheduled report files of the domain folder strReportFolder in every format, then
/// each format folder when left empty; "ZMRKReports" itself stays. Nothing else is ever removed: a
/// name that cannot be a domain folder's removes nothing.
void DeleteScheduledReports(const wxString& strProgramFolder, const wxString& strReportFolder);
