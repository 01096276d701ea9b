/*
 * Checks the table that ties each scheduled report's index, title and family to its field in
 * ScheduleSettings. One pass over the rows collects what must not be shared between them; then
 * each field gets a text of its own, which is read back through the row's member pointer.
 */
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/ScheduledReportTable.h"

namespace
{
TEST(ScheduledReportTable, EachReportIndexHasOneRowWithItsOwnChoiceAndTheAccountReportsComeInFileOrder)
{
    std::map<int, int> indexes;
    std::set<wxString> titles;
    std::vector<wxString> accountTitles;
    // Pointers to members can be compared for equality but have no order, so a vector with
    // std::find stands in for a set.
    std::vector<ScheduledReport ScheduledChoices::*> choices;
    std::set<int> tableIds;
    for (const ScheduledReportRow& row : ScheduledReportTable())
    {
        SCOPED_TRACE(row.m_strTitle);
        ++indexes[row.m_nIndex];
        EXPECT_TRUE(titles.insert(row.m_strTitle).second);
        // Compares addresses: the lookup has to return this very row.
        EXPECT_EQ(&row, ScheduledReportOf(row.m_nIndex));
        // A row that takes another's choice or table would build that report twice.
        ASSERT_NE(nullptr, row.m_pChoice);
        EXPECT_EQ(choices.end(), std::find(choices.begin(), choices.end(), row.m_pChoice));
        choices.push_back(row.m_pChoice);
        if (row.m_family != ScheduleFamily::Account)
            continue;
        accountTitles.push_back(row.m_strTitle);
        EXPECT_TRUE(tableIds.insert(row.m_nTableId).second);
        EXPECT_FALSE(row.m_columns.empty());
        // The cast keeps the comparison signed, so a negative value passes instead of turning into
        // a huge one.
        EXPECT_LT(row.m_nWideColumn, static_cast<int>(row.m_columns.size()));
    }
    for (int nIndex = 0; nIndex <= 7; ++nIndex)
        EXPECT_EQ(1, indexes[nIndex]) << nIndex;
    // The loop shows that 0 to 7 occur once each; the size rules out a further index outside that
    // range.
    EXPECT_EQ(8u, indexes.size());
    EXPECT_EQ(nullptr, ScheduledReportOf(8));
    EXPECT_EQ(nullptr, ScheduledReportOf(-1));
    // The order the files are written and mailed in.
    EXPECT_EQ((std::vector<wxString>{"Never Logged On Accounts Report", "Real Last Logon Details Report",
                                     "Inactive Accounts Report"}),
              accountTitles);

    // Each row's choice is the schedule's field of that report.
    ScheduleSettings schedule;
    // These texts are markers, not real periods; a row pointing at the wrong field would show
    // another report's marker.
    schedule.m_inactive.m_strPeriod = "inactive";
    schedule.m_neverLoggedOn.m_strPeriod = "never";
    schedule.m_realLastLogon.m_strPeriod = "real";
    schedule.m_allAction.m_strPeriod = "all";
    schedule.m_setPassword.m_strPeriod = "password";
    schedule.m_disabled.m_strPeriod = "disabled";
    schedule.m_moved.m_strPeriod = "moved";
    schedule.m_deleted.m_strPeriod = "deleted";
    // The position is the report index, so password at 4 has to come back through row 4.
    const char* fields[] = {"inactive", "never", "real", "all", "password", "disabled", "moved", "deleted"};
    for (int nIndex = 0; nIndex <= 7; ++nIndex)
        EXPECT_EQ(fields[nIndex], (schedule.*ScheduledReportOf(nIndex)->m_pChoice).m_strPeriod) << nIndex;
}
}
