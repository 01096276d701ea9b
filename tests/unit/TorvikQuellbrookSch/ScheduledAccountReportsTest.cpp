// The rows of the scheduled account reports over a small list of records: the filters, the
// periods and the cells, with today fixed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/reports/CReportTable.h"
#include "TorvikQuellbrookSch/ScheduledAccountReports.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
// Day counts and periods are measured back from this noon instead of the clock, so the expected
// numbers below hold on whatever day the tests run.
const CDateTime kNow(2026, 12, 15, 12, 0, 0);

// The distinguished name is derived from the name, so "a" gives "CN=a,DC=quellbrook,DC=test", and
// the status is the same for all records. Mail left out stays empty, which the reports show as
// "N/A".
CSelDomainUsersInfo Record(const char* name, const char* type, CDateTime lastLogon, CDateTime created,
                           const char* mail = "")
{
    CSelDomainUsersInfo record;
    record.sAMAccountName = name;
    record.accountType = type;
    record.distinguishedName = wxString("CN=") + name + ",DC=quellbrook,DC=test";
    record.mail = mail;
    record.accountStatus = "Enable";
    record.lastLogonTime = lastLogon;
    record.whenCreatedTime = created;
    return record;
}

// A negative count gives a day after kNow: DaysAgo(-2) is December 17. The default hour lies
// before noon, so DaysAgo(1) is 28 hours before kNow.
CDateTime DaysAgo(int nDays, int nHour = 8)
{
    return CDateTime(2026, 12, 15, nHour, 0, 0).AddDays(-nDays);
}

// The order matters, because the expected names are compared in list order. The records sit on or
// beside the limits used below (0, 1, 7 and 30 days). A missing logon appears both as an invalid
// date and as a default CDateTime, and both must count as never logged on.
const CSelDomainUsersList kAccounts = {
    Record("today", "user", DaysAgo(0), DaysAgo(100), "today@quellbrook.test"),
    Record("yesterday", "user", DaysAgo(1), DaysAgo(100)),
    Record("week", "computer", DaysAgo(7), DaysAgo(100)),
    Record("month", "user", DaysAgo(30), DaysAgo(100)),
    Record("future", "user", DaysAgo(-2), DaysAgo(100)),
    Record("young.never", "user", CDateTime::Invalid(), DaysAgo(3)),
    Record("old.never", "computer", CDateTime::Invalid(), DaysAgo(30)),
    Record("zero.logon", "user", CDateTime(), DaysAgo(30)),
    Record("no.created", "user", DaysAgo(40), CDateTime::Invalid()),
    Record("contact", "", DaysAgo(40), DaysAgo(100)),
};

// Column 0 holds the account name in all three reports, so it is enough to tell which records
// passed the filters, and in what order.
std::vector<std::string> Names(const CReportTable& table)
{
    std::vector<std::string> names;
    for (int i = 0; i < table.GetRowCount(); ++i)
        names.push_back(table.GetCellText(i, 0).utf8_string());
    return names;
}

std::vector<std::string> Cells(const CReportTable& table, int nRow)
{
    std::vector<std::string> cells;
    for (int c = 0; c < table.GetColumnCount(); ++c)
        cells.push_back(table.GetCellText(nRow, c).utf8_string());
    return cells;
}

// The columns must exist before the table is filled, and Cells reads as many cells as there are
// columns. The count passed therefore has to match the report: 6 for never logged on, 7 for real
// last logon, 8 for inactive.
CReportTable Table(int nColumns)
{
    CReportTable table;
    for (int i = 0; i < nColumns; ++i)
        table.InsertColumn(i, wxString::Format("c%d", i), 100);
    return table;
}
}

TEST(ScheduledAccountReports, EachReportKeepsItsAccountsOfTheChosenType)
{
    using R = ScheduledAccountReport;
    // For RealLastLogon the period is an upper limit that includes its last day: 7 days keeps
    // "week", a future logon also passes, and accounts without a logon drop out. For Inactive it
    // is a lower limit: 7 days keeps "week" but not "yesterday", while 0 days still leaves out
    // "today". An account that never logged on is judged there by its creation date, so
    // "young.never", made 3 days ago, passes 0 days but not 7. "no.created" is left out of
    // Inactive although its logon is 40 days old, as its creation date is invalid.
    const struct
    {
        R report;
        // 0 takes both types, 1 users and 2 computers, the same numbers that
        // ScheduledAccountTypeIndex returns.
        int type;
        // When true, the day count is ignored: RealLastLogon with 0 days then lists all ten
        // records, where false leaves only "today" and "future".
        bool all;
        int days;
        std::vector<std::string> names;
    } cases[] = {
        {R::NeverLoggedOn, 0, false, 0, {"young.never", "old.never", "zero.logon"}},
        {R::NeverLoggedOn, 1, false, 0, {"young.never", "zero.logon"}},
        {R::NeverLoggedOn, 2, false, 0, {"old.never"}},
        {R::RealLastLogon, 0, true, 0,
         {"today", "yesterday", "week", "month", "future", "young.never", "old.never", "zero.logon", "no.created",
          "contact"}},
        {R::RealLastLogon, 0, false, 1, {"today", "yesterday", "future"}},
        {R::RealLastLogon, 0, false, 0, {"today", "future"}},
        {R::RealLastLogon, 2, false, 7, {"week"}},
        {R::RealLastLogon, 1, false, 30, {"today", "yesterday", "month", "future"}},
        {R::Inactive, 0, false, 7, {"week", "month", "old.never", "zero.logon", "contact"}},
        {R::Inactive, 0, false, 0,
         {"yesterday", "week", "month", "young.never", "old.never", "zero.logon", "contact"}},
        // A record of neither type stays with either choice.
        {R::Inactive, 2, false, 30, {"old.never", "contact"}},
    };
    for (const auto& c : cases)
    {
        // Eight columns fit the widest report. A new table for each case keeps the rows of one
        // case out of the next.
        CReportTable table = Table(8);
        FillAccountReportTable(c.report, kAccounts, c.type, c.all, c.days, kNow, table);
        EXPECT_EQ(Names(table), c.names) << static_cast<int>(c.report) << " type " << c.type << " days " << c.days;
    }
}

TEST(ScheduledAccountReports, CellsOfEachReport)
{
    CReportTable never = Table(6);
    FillAccountReportTable(ScheduledAccountReport::NeverLoggedOn,
                           {Record("a", "user", CDateTime::Invalid(), CDateTime::Invalid()),
                            Record("b", "user", CDateTime(), CDateTime(2020, 11, 20, 9, 30, 0), "b@q.test")},
                           0, false, 0, kNow, never);
    // An invalid creation date reads "None", while the empty mail beside it reads "N/A".
    EXPECT_EQ(Cells(never, 0),
              (std::vector<std::string>{"a", "user", "CN=a,DC=quellbrook,DC=test", "N/A", "Enable", "None"}));
    // November 20 settles the order of the date parts as month, day, year, since 20 cannot be a
    // month.
    EXPECT_EQ(Cells(never, 1), (std::vector<std::string>{"b", "user", "CN=b,DC=quellbrook,DC=test", "b@q.test",
                                                         "Enable", "11/20/2020,09:30:00"}));

    CReportTable real = Table(7);
    FillAccountReportTable(ScheduledAccountReport::RealLastLogon,
                           {Record("c", "computer", CDateTime(2026, 12, 5, 23, 15, 0), CDateTime()),
                            Record("d", "user", CDateTime::Invalid(), CDateTime(2020, 1, 2, 3, 4, 5))},
                           0, true, 0, kNow, real);
    // Inactivity counts calendar days, not full 24-hour spans: from December 5, 23:15 to December
    // 15, 12:00 is under ten full days, yet the cell says 10.
    EXPECT_EQ(Cells(real, 0), (std::vector<std::string>{"c", "computer", "CN=c,DC=quellbrook,DC=test",
                                                        "12/05/2026,23:15:00", "10", "None", "N/A"}));
    // Cells compares only text, so it would not notice a day count stored as a string; the kind of
    // cell needs its own check.
    EXPECT_TRUE(real.GetRow(0)[4].IsInteger());
    EXPECT_EQ(Cells(real, 1), (std::vector<std::string>{"d", "user", "CN=d,DC=quellbrook,DC=test", "Never logon",
                                                        "Never logon", "01/02/2020,03:04:05", "N/A"}));

    CReportTable inactive = Table(8);
    FillAccountReportTable(ScheduledAccountReport::Inactive,
                           {Record("e", "user", CDateTime::Invalid(), CDateTime(2026, 11, 15, 1, 0, 0)),
                            Record("f", "user", CDateTime(2026, 10, 16, 18, 0, 0), CDateTime(2025, 12, 15, 0, 0, 0),
                                   "f@q.test"),
                            Record("g", "user", CDateTime(), CDateTime())},
                           0, false, 7, kNow, inactive);
    // Without a logon, both the logon and the inactivity cell say "Never logon", but the age is
    // still counted from the creation date: November 15 to December 15 is 30 days.
    EXPECT_EQ(Cells(inactive, 0), (std::vector<std::string>{"e", "user", "CN=e,DC=quellbrook,DC=test",
                                                            "11/15/2026,01:00:00", "N/A", "Never logon",
                                                            "Never logon", "30"}));
    // October 16 to December 15 is 60 calendar days, although the 18:00 logon makes it slightly
    // less in hours. The age spans exactly one year, 365 days.
    EXPECT_EQ(Cells(inactive, 1), (std::vector<std::string>{"f", "user", "CN=f,DC=quellbrook,DC=test",
                                                            "12/15/2025,00:00:00", "f@q.test", "10/16/2026,18:00:00",
                                                            "60", "365"}));
    EXPECT_TRUE(inactive.GetRow(1)[7].IsInteger());
    // No creation date read: "None" as the report pages show it, and no age.
    EXPECT_EQ(Cells(inactive, 2), (std::vector<std::string>{"g", "user", "CN=g,DC=quellbrook,DC=test", "None", "N/A",
                                                            "Never logon", "Never logon", "N/A"}));
}

TEST(ScheduledAccountReports, FilesOfAFailedQueryCarryEachReportsColumnsAndTheWarning)
{
    TempFolder root;
    ASSERT_TRUE(root.IsMade());
    AccountReportsRequest request;
    // The middle text is the period and the last one the account type. The three periods differ on
    // purpose, and the periods array below holds the line each must produce.
    request.m_neverLoggedOn = {true, "", "USER ONLY"};
    request.m_realLastLogon = {true, "All", "USER/COMPUTER"};
    request.m_inactive = {true, "Custom 45", "COMPUTER ONLY"};
    request.m_strDomain = "CORP";
    request.m_strReportFolder = "CORP";
    request.m_strUnitNames = "All";
    request.m_formats = {ReportFormat::Csv};
    request.m_bDontSendBlank = true;
    request.m_strProgramFolder = wxString::FromUTF8(root.Path(""));
    request.m_now = kNow;
    // No server, user or password: the query fails before anything is sent.
    const ScheduledReportsResult result = BuildAccountReports(request);
    // Blank reports are held back by the request, but a failed search does not count as blank:
    // nothing is listed here and all three reports still get their files.
    EXPECT_EQ(result.m_strBlankReports, "");
    // The loop below indexes the paths together with the column and period arrays, so a wrong
    // count has to end the test here. The reports come in the order never logged on, real last
    // logon, inactive.
    ASSERT_EQ(result.m_paths.size(), 3u);
    const char* columns[] = {
        "SAM Account Name\tAccount Type\tDistinguished Name\tE-Mail\tAccount Status\tWhen Created\n",
        "SAM Account Name\tAccount Type\tDistinguished Name\tLast Logon Time\tInactivity Time(in days)\t"
        "When Created\tE-Mail\n",
        "SAM Account Name\tAccount Type\tDistinguished Name\tWhen Created\tE-Mail\tLast Logon Time\t"
        "Inactivity Time(in days)\tAccount Age(in days)\n"};
    // A null entry means the file must have no period line at all. The leading line break ties the
    // text to the start of a line.
    const char* periods[] = {nullptr, "\nPeriod :\tAll Days\n", "\nPeriod :\tLast 45 Days\n"};
    for (size_t i = 0; i < 3; ++i)
    {
        // One path per report, because only one format was requested.
        ASSERT_EQ(result.m_paths[i].size(), 1u) << i;
        const std::string bytes = ReadAllBytes(result.m_paths[i][0].utf8_string());
        EXPECT_NE(bytes.find(LeBytes(columns[i])), std::string::npos) << columns[i];
        EXPECT_NE(bytes.find(LeBytes("* The account search failed, so this report is incomplete : ")),
                  std::string::npos)
            << i;
        if (periods[i])
            EXPECT_NE(bytes.find(LeBytes(periods[i])), std::string::npos) << periods[i];
        else
            EXPECT_EQ(bytes.find(LeBytes("\nPeriod :")), std::string::npos);
    }
}

TEST(ScheduledAccountReports, TypesPeriodNumbersAndDayTexts)
{
    // Case does not matter, and a text that is neither of the two "ONLY" choices falls back to 0,
    // both types.
    EXPECT_EQ(ScheduledAccountTypeIndex("user only"), 1);
    EXPECT_EQ(ScheduledAccountTypeIndex("COMPUTER ONLY"), 2);
    EXPECT_EQ(ScheduledAccountTypeIndex("USER/COMPUTER"), 0);
    EXPECT_EQ(ScheduledAccountTypeIndex("EVERYONE"), 0);
    // The number is found after a leading word or blank, and a text without digits gives 0. Only 0
    // and 1 take the singular "Day".
    const struct
    {
        const char* value;
        int n;
        const char* text;
    } cases[] = {{"7", 7, "7 Days"}, {"Custom 45", 45, "45 Days"}, {"Custom 0", 0, "0 Day"}, {"1", 1, "1 Day"},
                 {"Custom x", 0, "0 Day"}, {" 30", 30, "30 Days"}, {"", 0, "0 Day"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(PeriodNumber(c.value), c.n) << c.value;
        EXPECT_EQ(DayCountText(PeriodNumber(c.value)), c.text) << c.value;
    }
}
