// The inactive report's decisions on records made here: the dates the directory may leave out,
// progress while rows are added, a stop, the custom days and the texts of the header.
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>

#include "core/reports/InactiveAccountsSearch.h"

namespace
{
// A fixed moment in the middle of a morning, handed to the rules as the present. Midnight of the
// same day then lies earlier than it, which the cases with DateOnly rely on.
const CDateTime kToday(2026, 6, 15, 9, 30, 0);

// Both dates are passed in as they are, so a test can hand over an invalid date or the zero date
// and see how the rule treats each.
CSelDomainUsersInfo Record(const char* sam, const char* type, CDateTime created, CDateTime lastLogon)
{
    CSelDomainUsersInfo record;
    record.sAMAccountName = sam;
    record.accountType = type;
    // The first piece has to be a wxString, since two plain character pointers cannot be joined
    // with a plus.
    record.distinguishedName = wxString("CN=") + sam + ",DC=x";
    record.whenCreatedTime = created;
    record.lastLogonTime = lastLogon;
    return record;
}
} // namespace

// An account without a logon is judged by its creation date, and one with a logon by that logon.
// The creation limit includes its own day: 30 days ago is listed for a period of 30, 29 days ago
// is not. Without either date the account stays out even for 0 days, as nothing shows its age.
TEST(InactiveAccountRule, DatesTheDirectoryLeftOutDecideAsNeverOrNotOldEnough)
{
    // Forty days is beyond the limit of 30, so the first two cases are listed on the creation date
    // alone. In the case of a logon earlier today the same old creation date must not get the
    // account listed.
    const CDateTime old = kToday.AddDays(-40);
    const struct
    {
        const char* what;
        CDateTime created;
        CDateTime lastLogon;
        int nDays;
        bool bListed;
    } cases[] = {
        {"never logged on (invalid)", old, CDateTime::Invalid(), 30, true},
        {"no lastLogon read (zero date)", old, CDateTime(), 30, true},
        {"no creation date", CDateTime::Invalid(), CDateTime::Invalid(), 0, false},
        {"created today, custom 0", kToday, CDateTime::Invalid(), 0, true},
        {"logged on earlier today, custom 0", old, kToday.DateOnly(), 0, false},
        {"logged on yesterday late, period 1", old, kToday.DateOnly().AddDays(-1), 1, true},
        {"created exactly 30 days ago", kToday.AddDays(-30), CDateTime::Invalid(), 30, true},
        {"created 29 days ago", kToday.AddDays(-29), CDateTime::Invalid(), 30, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInactiveAccount(Record("a", "user", c.created, c.lastLogon), c.nDays, kToday), c.bListed)
            << c.what;
}

TEST(InactiveAccountRow, ZeroDatesShowAsNoneNeverAndNotAvailableAndAnEmptyMailAsNotAvailable)
{
    CSelDomainUsersInfo record = Record("a", "user", CDateTime(), CDateTime());
    const CReportRow row = InactiveAccountRow(record, kToday);
    // The size is asserted first because the checks below index up to cell 7, and reading past the
    // end of the row would be undefined.
    ASSERT_EQ(row.size(), 8u);
    // No creation date reads "None", as in the other reports' creation column, not as a date of 1899.
    EXPECT_EQ(row[3].GetDisplayText(), "None");
    EXPECT_EQ(row[4].GetDisplayText(), "N/A");
    EXPECT_EQ(row[5].GetDisplayText(), "Never logon");
    EXPECT_EQ(row[6].GetDisplayText(), "Never logon");
    EXPECT_EQ(row[7].GetDisplayText(), "N/A");

    // The second record has both dates. Thirty-one days before 15 June is 15 May at the same hour,
    // which cell 5 shows as text and cell 6 as the number 31; cell 7 counts the 400 days since
    // creation.
    record = Record("b", "user", kToday.AddDays(-400), kToday.AddDays(-31));
    record.mail = "b@x.test";
    const CReportRow dated = InactiveAccountRow(record, kToday);
    EXPECT_EQ(dated[4].GetDisplayText(), "b@x.test");
    EXPECT_EQ(dated[5].GetDisplayText(), "05/15/2026,09:30:00");
    // The cell must hold a number and not the text "31", so its kind is asserted before the number
    // is read.
    ASSERT_TRUE(dated[6].IsInteger());
    EXPECT_EQ(dated[6].GetInteger(), 31);
    ASSERT_TRUE(dated[7].IsInteger());
    EXPECT_EQ(dated[7].GetInteger(), 400);
}

// The callback first runs when the 101st row is made and is told 100, the rows before it. It runs
// next at the 151st row and is told 150, with rows 102 to 151 waiting, which are 50.
TEST(InactiveListingProgress, RowsPastOneHundredReportAtEveryFiftiethAndAStopKeepsTheRowsMade)
{
    CSelDomainUsersList accounts;
    // The computers are at 0, 16 and so on up to 144. With 1 as the third argument of the listing
    // they are left out, which is how 161 records give 151 rows.
    for (int i = 0; i < 160; ++i)
        accounts.push_back(Record("u", i % 16 == 0 ? "computer" : "user", kToday.AddDays(-90), CDateTime::Invalid()));
    // 160 records, 10 of them computers: 150 users... and one more user makes 151.
    accounts.push_back(Record("last", "user", kToday.AddDays(-90), CDateTime::Invalid()));

    std::vector<int> progress;
    std::vector<size_t> taken;
    std::vector<CReportRow> rows;
    const InactiveListing listing =
        ListInactiveAccounts(accounts, 30, 1, kToday, rows,
                             [&](int n, std::vector<CReportRow>& pending) {
                                 progress.push_back(n);
                                 taken.push_back(pending.size());
                                 // Emptying the vector is how the callback takes the rows over.
                                 // The listing goes on filling the same vector, so its own count
                                 // has to be kept apart from the vector's size.
                                 pending.clear();
                             },
                             {});
    EXPECT_EQ(listing.m_nRows, 151);
    EXPECT_FALSE(listing.m_bStopped);
    EXPECT_EQ(progress, (std::vector<int>{100, 150}));
    EXPECT_EQ(taken, (std::vector<size_t>{101, 50}));
    // The last report fell on the last row, so nothing is left over for the caller to pick up.
    EXPECT_EQ(rows.size(), 0u);

    // A stop asked at the 101st row ends the listing before the next record.
    std::atomic<bool> stop{false};
    rows.clear();
    // This callback leaves the rows in place, so all 101 made before the stop are still in the
    // vector afterwards. The stop is set during the first report, hence the row count of 101 and
    // not 100.
    const InactiveListing stopped = ListInactiveAccounts(
        accounts, 30, 0, kToday, rows, [&](int, std::vector<CReportRow>&) { stop = true; }, StopToken(stop));
    EXPECT_TRUE(stopped.m_bStopped);
    EXPECT_EQ(stopped.m_nRows, 101);
    EXPECT_EQ(rows.size(), 101u);
}

TEST(InactiveSearchTexts, CustomDaysPeriodsAndTheHeaderPeriod)
{
    // An empty answer means the text is accepted; anything else is the message for the user. The
    // largest number taken is 99999, and 0 is allowed.
    EXPECT_EQ(CheckCustomDays(""), "Please enter the no. of days.");
    EXPECT_EQ(CheckCustomDays("100000"), "Please enter day less than 100000");
    EXPECT_EQ(CheckCustomDays("99999"), "");
    EXPECT_EQ(CheckCustomDays("0"), "");

    // The page's list, item by item, and the days each searches for (the custom item's typed).
    const std::vector<wxString> items = PeriodItems(PeriodList::Inactive);
    const struct
    {
        const char* item;
        int days;
    } periods[] = {{"Last 1 Day", 1}, {"Last 7 Days", 7}, {"Last 15 Days", 15}, {"Last 30 Days", 30}, {"Custom", 45}};
    // The loop indexes both lists together, so a differing length must end the test first.
    ASSERT_EQ(items.size(), std::size(periods));
    for (size_t i = 0; i < std::size(periods); ++i)
    {
        EXPECT_EQ(items[i], periods[i].item);
        // The typed 45 is passed for each item, but only "Custom" may use it; the fixed items keep
        // their own days.
        EXPECT_EQ(PeriodAt(PeriodList::Inactive, static_cast<int>(i), 45).m_nDays, periods[i].days) << periods[i].item;
    }

    InactiveSearchResult search;
    search.m_strPeriod = "Last 7 Days";
    search.m_unavailableDCs = {"DC2", "DC3"};
    ReportHeader header = InactiveReportHeader(search, "QB", 2);
    EXPECT_EQ(header.m_strPeriod, "Last 7 Days");
    EXPECT_EQ(header.m_strWarning, "* Report may be Inaccurate because some following DCs were unavailable : DC2,DC3");
    // With a custom period the text holds just the number, and the header builds "Last 0 Day(s)"
    // around it. The fixed period above passed through unchanged.
    search.m_period = {ReportPeriod::Kind::Custom, 0};
    search.m_strPeriod = "0";
    EXPECT_EQ(InactiveReportHeader(search, "QB", 2).m_strPeriod, "Last 0 Day(s)");

    // The box puts each name on a line of its own and has no star. The label keeps to one line
    // with a star, and unlike the header's warning it has no blank after the colon.
    EXPECT_EQ(UnavailableDCsMessage({"DC2", "DC3"}),
              "Report may be Inaccurate because some following DCs were unavailable :\r\nDC2,\r\nDC3");
    EXPECT_EQ(UnavailableDCsLabel({"DC2", "DC3"}),
              "* Report may be Inaccurate because some following DCs were unavailable :DC2,DC3");
    // A controller's name is the directory's: the label and the box show its controls written out.
    const std::vector<wxString> odd = {wxString::FromUTF8("DC\xe2\x80\xae" "2"), "DC\x1b[2J3"};
    EXPECT_EQ(UnavailableDCsLabel(odd),
              "* Report may be Inaccurate because some following DCs were unavailable :DC<U+202E>2,DC\\x1b[2J3");
    EXPECT_EQ(UnavailableDCsMessage(odd),
              "Report may be Inaccurate because some following DCs were unavailable :\r\nDC<U+202E>2,\r\nDC\\x1b[2J3");
}
