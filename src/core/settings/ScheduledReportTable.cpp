#include "core/settings/ScheduledReportTable.h"

#include <algorithm>

const std::vector<ScheduledReportRow>& ScheduledReportTable()
{
    // index, family, title, preset name, recurrence page's title; the account reports' filter,
    // choice, period, table id and scheduled columns.
    static const std::vector<ScheduledReportRow> table = {
        {kNeverLoggedOnReportIndex, ScheduleFamily::Account, NEVER_LOGGED_ON_REPORT_TITLE, "Never Logged On Accounts",
         "Never Logged On Users Accounts Report", ScheduledAccountReport::NeverLoggedOn,
         &ScheduledAccountChoices::m_neverLoggedOn, false, 12345,
         {"SAM Account Name", "Account Type", "Distinguished Name", "E-Mail", "Account Status", "When Created"}},
        {kRealLastLogonReportIndex, ScheduleFamily::Account, REAL_LAST_LOGON_REPORT_TITLE, "Real Last Logon Details", "",
         ScheduledAccountReport::RealLastLogon, &ScheduledAccountChoices::m_realLastLogon, true, 123456,
         {"SAM Account Name", "Account Type", "Distinguished Name", "Last Logon Time", "Inactivity Time(in days)",
          "When Created", "E-Mail"},
         4, 240},
        {kInactiveReportIndex, ScheduleFamily::Account, INACTIVE_REPORT_TITLE, "Inactive Accounts", "",
         ScheduledAccountReport::Inactive, &ScheduledAccountChoices::m_inactive, true, 1234567,
         {"SAM Account Name", "Account Type", "Distinguished Name", "When Created", "E-Mail", "Last Logon Time",
          "Inactivity Time(in days)", "Account Age(in days)"}},
        {kAllActionReportIndex, ScheduleFamily::Action, ALL_ACTION_REPORT_TITLE, "All Action", ""},
        {kSetPasswordReportIndex, ScheduleFamily::Action, SET_PASSWORD_REPORT_TITLE, "Set Password Action", ""},
        {kDisabledReportIndex, ScheduleFamily::Action, DISABLED_REPORT_TITLE, "Disable Action", ""},
        {kMovedReportIndex, ScheduleFamily::Action, MOVED_REPORT_TITLE, "Move Action", ""},
        {kDeletedReportIndex, ScheduleFamily::Action, DELETED_REPORT_TITLE, "Delete Action", ""},
    };
    return table;
}

const ScheduledReportRow* ScheduledReportOf(int nIndex)
{
    const std::vector<ScheduledReportRow>& table = ScheduledReportTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [nIndex](const ScheduledReportRow& row) { return row.m_nIndex == nIndex; });
    return it == table.end() ? nullptr : &*it;
}
