// What the dashboard counts: accounts inactive for 30, 60 and 90 days by age and last logon, the
// actions of the last 7, 15 and 30 days by the day files' names, and the warning line.
#include <gtest/gtest.h>

#include "core/reports/DashboardCounts.h"
#include "support/ActionLogLines.h"
#include "support/TempFolder.h"

namespace
{
const CDateTime kNow(2026, 6, 15, 10, 30, 0);

// An account created nAge days ago; a last logon nIdle days ago, or none when nIdle is below 0.
CSelDomainUsersInfo Account(const char* szType, int nAge, int nIdle)
{
    CSelDomainUsersInfo record;
    record.accountType = szType;
    record.whenCreatedTime = CDateTime(2026, 6, 15, 8, 0, 0).AddDays(-nAge);
    record.lastLogonTime = nIdle < 0 ? CDateTime::Invalid() : CDateTime(2026, 6, 15, 23, 0, 0).AddDays(-nIdle);
    return record;
}
} // namespace

TEST(DashboardCounts, AnAccountCountsForAPeriodOnlyWhenItIsIdleAndOldEnough)
{
    const struct
    {
        int nAge;
        int nIdle; // below 0: never logged on
        InactiveCounts expected;
    } cases[] = {
        {45, -1, {1, 0, 0}},   // never logged on, 45 days old
        {100, 70, {1, 1, 0}},  // 100 days old, last seen 70 days ago
        {200, 95, {1, 1, 1}},
        {95, -1, {1, 1, 1}},
        {30, 30, {1, 0, 0}},   // both exactly 30 days
        {29, -1, {0, 0, 0}},   // too young
        {400, 29, {0, 0, 0}},  // seen too recently
        {400, 0, {0, 0, 0}},   // seen today
        {60, 90, {1, 1, 0}},   // a logon before its creation counts no further than its age
        {-3, -1, {0, 0, 0}},   // created ahead of today
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "age " << c.nAge << ", idle " << c.nIdle);
        EXPECT_EQ(CountInactiveAccounts({Account("user", c.nAge, c.nIdle)}, "user", kNow), c.expected);
    }

    // A logon dated tomorrow is no inactivity; the zero date means none was read: never logged on.
    CSelDomainUsersInfo ahead = Account("user", 400, 0);
    ahead.lastLogonTime = CDateTime(2026, 6, 16, 9, 0, 0);
    EXPECT_EQ(CountInactiveAccounts({ahead}, "user", kNow), (InactiveCounts{0, 0, 0}));
    CSelDomainUsersInfo zero = Account("user", 100, 0);
    zero.lastLogonTime = CDateTime();
    EXPECT_EQ(CountInactiveAccounts({zero}, "user", kNow), (InactiveCounts{1, 1, 1}));
    // Without a creation date an account is no age at all.
    CSelDomainUsersInfo unborn = Account("user", 0, -1);
    unborn.whenCreatedTime = CDateTime::Invalid();
    EXPECT_EQ(CountInactiveAccounts({unborn}, "user", kNow), (InactiveCounts{0, 0, 0}));
}

TEST(DashboardCounts, OnlyTheKindAskedForIsCountedWhateverItsLetterCase)
{
    const CSelDomainUsersList accounts = {Account("user", 100, 70), Account("USER", 45, -1),
                                          Account("computer", 200, -1), Account("", 200, -1)};
    EXPECT_EQ(CountInactiveAccounts(accounts, "user", kNow), (InactiveCounts{2, 1, 0}));
    EXPECT_EQ(CountInactiveAccounts(accounts, "computer", kNow), (InactiveCounts{1, 1, 1}));
}

TEST(DashboardCounts, WarningLineNamesTheControllersJoinedWithCommasThenTheUnitsNotFound)
{
    EXPECT_EQ(DashboardWarningText({}, {}), "");
    EXPECT_EQ(DashboardWarningText({"DC2"}, {}),
              "Dashboard may be Inaccurate because some following DCs are Unavailable :DC2");
    EXPECT_EQ(DashboardWarningText({"DC2", "DC3"}, {}),
              "Dashboard may be Inaccurate because some following DCs are Unavailable :DC2,DC3");
    EXPECT_EQ(DashboardWarningText({}, {"OU=Gone,DC=quellbrook,DC=test", "OU=Old,DC=quellbrook,DC=test"}),
              "Units that could not be found were skipped: OU=Gone,DC=quellbrook,DC=test; OU=Old,DC=quellbrook,DC=test");
    EXPECT_EQ(DashboardWarningText({"DC2"}, {"OU=Gone,DC=quellbrook,DC=test"}),
              "Dashboard may be Inaccurate because some following DCs are Unavailable :DC2  "
              "Units that could not be found were skipped: OU=Gone,DC=quellbrook,DC=test");
    EXPECT_EQ(DashboardWarningText({wxString::FromUTF8("DC\xe2\x80\xae" "2"), "DC\x07" "3"}, {}),
              "Dashboard may be Inaccurate because some following DCs are Unavailable :DC<U+202E>2,DC\\x073");
}

namespace
{
const std::string kSep = "<<;Torvik;>>";


class DashboardActionCounts : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_temp.IsMade()); }
    void Day(const std::string& logFolder, const std::string& name, const std::string& ascii)
    {
        WriteActionLogDay(m_temp.Path("QUELLBROOK"), logFolder, name, ascii);
    }
    wxString Folder() const { return wxString::FromUTF8(m_temp.Path("QUELLBROOK")); }
    TempFolder m_temp;
};
} // namespace

TEST_F(DashboardActionCounts, EachSeriesCountsTheLinesOfTheDayFilesInEachPeriod)
{
    // Today is 06/15/2026: 7 days back is 06/08, 15 days 05/31, 30 days 05/16.
    Day("SetRandomPassLog", "06_15_2026.txt", ActionLogLines(3)); // today: every period
    Day("SetRandomPassLog", "06_08_2026.txt", ActionLogLines(2)); // 7 days ago: every period
    Day("SetRandomPassLog", "06_07_2026.txt", ActionLogLines(1)); // 8 days ago: 15 and 30
    Day("SetRandomPassLog", "06_16_2026.txt", ActionLogLines(9)); // tomorrow: none
    Day("DisableAccountLog", "05_31_2026.txt", ActionLogLines(4)); // 15 days ago: 15 and 30
    Day("DisableAccountLog", "05_30_2026.txt", ActionLogLines(5)); // 16 days ago: 30
    Day("MoveAccountLog", "05_16_2026.txt", ActionLogLines(6));    // 30 days ago: 30
    Day("MoveAccountLog", "05_15_2026.txt", ActionLogLines(7));    // 31 days ago: none
    // Not day files of the chart: a copy, a month 13, another name.
    Day("DeleteAccountLog", "06_14_copy_ 2026.txt", ActionLogLines(8));
    Day("DeleteAccountLog", "13_14_2026.txt", ActionLogLines(8));
    Day("DeleteAccountLog", "notes.txt", ActionLogLines(8));
    // Lines the performed-actions report does not list are not counted either: an empty one, one
    // without its eight fields, and a last one the scheduler is still writing.
    Day("DeleteAccountLog", "06_10_2026.txt",
        ActionLogLines(2) + "\n" + "only" + kSep + "two\n" + "half" + kSep + "written");

    const ActionCounts counts = CountActionLogs(Folder(), kNow, {});
    EXPECT_EQ(counts[0], (std::array<int, 3>{5, 6, 6}));
    EXPECT_EQ(counts[1], (std::array<int, 3>{0, 4, 9}));
    EXPECT_EQ(counts[2], (std::array<int, 3>{0, 0, 6}));
    EXPECT_EQ(counts[3], (std::array<int, 3>{2, 2, 2}));
    EXPECT_FALSE(AllZero(counts));
}

TEST_F(DashboardActionCounts, NoLogsOrNothingInThirtyDaysCountsNothing)
{
    EXPECT_TRUE(AllZero(CountActionLogs(Folder(), kNow, {})));
    Day("MoveAccountLog", "05_15_2026.txt", ActionLogLines(7));
    Day("DeleteAccountLog", "06_15_2026.txt", "");
    EXPECT_TRUE(AllZero(CountActionLogs(Folder(), kNow, {})));
}
