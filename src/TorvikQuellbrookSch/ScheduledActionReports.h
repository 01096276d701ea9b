#pragma once
#include <wx/string.h>

#include "TorvikQuellbrookSch/ScheduledAccountReports.h"
#include "platform/datetime/DateTime.h"

// The scheduled action reports: a table filled from the domain's action logs of the schedule's
// period, report after report, and written in the schedule's formats.

/// One run of an action-report schedule: the choices of its reports (the set-password one has no
/// account type), and where and how they are made.
struct ActionReportsRequest : ScheduledChoices
{
    wxString m_strPeriod; ///< "Last 1 Day", "Last 7 Days", "Last 15 Days", "Last 30 Days" or "Custom <n>"
    wxString m_strDomain; ///< the connection file's first line: the logs' domain folder and the header's domain
    wxString m_strReportFolder; ///< the domain folder's name, whose report folder gets the files
    std::vector<ReportFormat> m_formats; ///< in the order CSV, HTML, PDF
    bool m_bDontSendBlank = false;       ///< blank reports are named, not written
    wxString m_strProgramFolder;         ///< with a trailing "/"
    CDateTime m_now;
};

/// The days an action schedule's period reads and how its files name them.
struct ScheduledActionPeriod
{
    bool m_bReads = false; ///< false for an empty period line: no day file is read
    CDateTime m_from;      ///< today at 00:00 less the period's days
    CDateTime m_to;        ///< now
    wxString m_strText;    ///< "%m/%d/%Y To %m/%d/%Y"; empty for an empty line
};

/// The period of a line at now: "Last 1 Day", "Last 7 Days", "Last 15 Days" and "Last 30 Days" go
/// back 1, 7, 15 and 30 days, a line holding "Custom " the leading digits after its last blank (0
/// when none); any other line reads today only.
ScheduledActionPeriod ScheduledActionPeriodOf(const wxString& strLine, const CDateTime& now);

/// The builder: each wanted report in the order of the scheduled report table (All Action, Set
/// Password, Account Disabled, Account Moved, Account Deleted), its rows read in place from the domain's "LogData" (every
/// folder there for All Action), sorted by account name without regard to case except for Set
/// Password, which keeps the logs' order, and written in each format asked for. m_paths gets a list per report. A report without rows is named in the blank list
/// instead of written when the schedule says so.
ScheduledReportsResult BuildActionReports(const ActionReportsRequest& request);
