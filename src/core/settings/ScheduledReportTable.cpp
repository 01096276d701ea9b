/*
 * Holds the one table of reports that can be scheduled and looks rows up in it by family or by
 * report index. Callers get references and pointers into that table, not copies. Adding a report
 * means adding a row here, at the place where it should be written and mailed.
 */
#include "core/settings/ScheduledReportTable.h"

#include <algorithm>

// Built on the first call and kept until the program ends, so row pointers stay valid. Rows are
// filled by position, so the member order of ScheduledReportRow matters; members left out at the
// end take their defaults, which is why the set-password row has to give false for its account
// type.
const std::vector<ScheduledReportRow>& ScheduledReportTable()
{
    // index, family, title, preset name, recurrence page's title, choice, account type; the
    // account reports' filter, period, table id and scheduled columns.
    static const std::vector<ScheduledReportRow> table = {
        {kNeverLoggedOnReportIndex, ScheduleFamily::Account, NEVER_LOGGED_ON_REPORT_TITLE, "Never Logged On Accounts",
         "Never Logged On Users Accounts Report", &ScheduledChoices::m_neverLoggedOn, true,
         ScheduledAccountReport::NeverLoggedOn, false, 12345,
         {"SAM Account Name", "Account Type", "Distinguished Name", "E-Mail", "Account Status", "When Created"}},
        {kRealLastLogonReportIndex, ScheduleFamily::Account, REAL_LAST_LOGON_REPORT_TITLE, "Real Last Logon Details", "",
         &ScheduledChoices::m_realLastLogon, true, ScheduledAccountReport::RealLastLogon, true, 123456,
         {"SAM Account Name", "Account Type", "Distinguished Name", "Last Logon Time", "Inactivity Time(in days)",
          "When Created", "E-Mail"},
         4, 240},
        {kInactiveReportIndex, ScheduleFamily::Account, INACTIVE_REPORT_TITLE, "Inactive Accounts", "",
         &ScheduledChoices::m_inactive, true, ScheduledAccountReport::Inactive, true, 1234567,
         {"SAM Account Name", "Account Type", "Distinguished Name", "When Created", "E-Mail", "Last Logon Time",
          "Inactivity Time(in days)", "Account Age(in days)"}},
        {kAllActionReportIndex, ScheduleFamily::Action, ALL_ACTION_REPORT_TITLE, "All Action", "",
         &ScheduledChoices::m_allAction},
        {kSetPasswordReportIndex, ScheduleFamily::Action, SET_PASSWORD_REPORT_TITLE, "Set Password Action", "",
         &ScheduledChoices::m_setPassword, false},
        {kDisabledReportIndex, ScheduleFamily::Action, DISABLED_REPORT_TITLE, "Disable Action", "",
         &ScheduledChoices::m_disabled},
        {kMovedReportIndex, ScheduleFamily::Action, MOVED_REPORT_TITLE, "Move Action", "", &ScheduledChoices::m_moved},
        {kDeletedReportIndex, ScheduleFamily::Action, DELETED_REPORT_TITLE, "Delete Action", "",
         &ScheduledChoices::m_deleted},
    };
    return table;
}

std::vector<const ScheduledReportRow*> ScheduledReportsOf(ScheduleFamily family)
{
    // Pointers to the table's own rows; the caller does not free them.
    std::vector<const ScheduledReportRow*> rows;
    for (const ScheduledReportRow& row : ScheduledReportTable())
        if (row.m_family == family)
            rows.push_back(&row);
    return rows;
}

const ScheduledReportRow* ScheduledReportOf(int nIndex)
{
    const std::vector<ScheduledReportRow>& table = ScheduledReportTable();
    // A row's place is not its index: never logged on has index 1 but stands first, and inactive
    // has index 0 but stands third. Subscripting the table with nIndex would give the wrong
    // report.
    const auto it = std::find_if(table.begin(), table.end(),
                                 [nIndex](const ScheduledReportRow& row) { return row.m_nIndex == nIndex; });
    // An index without a row, such as -1 for no preset, ends here as null, so callers test the
    // result.
    return it == table.end() ? nullptr : &*it;
}
