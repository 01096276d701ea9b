#pragma once
#include <vector>

#include <wx/string.h>

#include "core/settings/ScheduleFile.h"

/// The report indexes a report page presets: 0 inactive, 1 never logged on, 2 real last logon,
/// 3 to 7 all actions, set password, disabled, moved, deleted.
enum ScheduledReportIndex
{
    kInactiveReportIndex = 0,
    kNeverLoggedOnReportIndex = 1,
    kRealLastLogonReportIndex = 2,
    kAllActionReportIndex = 3,
    kSetPasswordReportIndex = 4,
    kDisabledReportIndex = 5,
    kMovedReportIndex = 6,
    kDeletedReportIndex = 7
};

/// Which accounts a scheduled account report keeps.
enum class ScheduledAccountReport
{
    NeverLoggedOn,
    RealLastLogon,
    Inactive
};

/// One report a schedule can build, and what the schedule wizard and the scheduler's builders
/// know of it. The account reports' part is unused for an action report.
struct ScheduledReportRow
{
    ScheduledReportIndex m_nIndex;
    ScheduleFamily m_family;
    /// The report's name in its files and mail and in the wizard's captions.
    wxString m_strTitle;
    /// What the wizard's subtitle says is selected when a report page opened it.
    wxString m_strPresetName;
    /// The recurrence page's caption when it is not the title; empty when it is.
    wxString m_strRecurrenceTitle;

    /// Where a schedule and the builder's request hold the report's choice.
    ScheduledReport ScheduledChoices::*m_pChoice;
    /// Whether its choice has an account type: all but the set-password report.
    bool m_bHasAccountType = true;

    ScheduledAccountReport m_accountReport = ScheduledAccountReport::NeverLoggedOn;
    bool m_bHasPeriod = false;
    /// The id of the builder's table.
    int m_nTableId = 0;
    /// The scheduled files' own column titles, and one column drawn wider (-1: none).
    std::vector<wxString> m_columns{};
    int m_nWideColumn = -1;
    int m_nWideColumnWidth = 0;
};

/// The reports a schedule can build, in the order of the schedule file, which is also the order
/// the builders write and mail them in.
const std::vector<ScheduledReportRow>& ScheduledReportTable();

/// The rows of a family, in the table's order.
std::vector<const ScheduledReportRow*> ScheduledReportsOf(ScheduleFamily family);

/// The row of a report index; null when no report has it.
const ScheduledReportRow* ScheduledReportOf(int nIndex);
