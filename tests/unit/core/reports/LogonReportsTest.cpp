// The never-logged-on and real-last-logon reports without the directory: which accounts a period
// takes, the cells and their order by number, the custom days, and their files byte for byte; and
// the header shapes of the performed-actions reports the same writers serve.
#include <gtest/gtest.h>

#include "PdfTestTools.h"
#include "core/reports/NeverLoggedOnSearch.h"
#include "core/reports/RealLastLogonSearch.h"
#include "support/LeBytes.h"
#include "support/ReportRows.h"
#include "support/ScopedTimeZone.h"
#include "support/TempFolder.h"

namespace
{
// The defaults are an enabled user with a fixed creation date and no mail address, so its mail
// cell reads "N/A" until a test sets one. The logon date is the part that varies between most
// cases.
CSelDomainUsersInfo Account(const char* szName, const CDateTime& lastLogon)
{
    CSelDomainUsersInfo record;
    record.sAMAccountName = szName;
    record.accountType = "user";
    record.distinguishedName = wxString("CN=") + szName + ",DC=x";
    record.accountStatus = "Enable";
    record.lastLogonTime = lastLogon;
    record.whenCreatedTime = CDateTime(2020, 1, 2, 3, 4, 5);
    return record;
}

// An invalid date, as opposed to the zero date a plain CDateTime() gives. The tests use both,
// since an account that never logged on may arrive as either.
CDateTime NotSet()
{
    CDateTime date;
    date.SetStatus(CDateTime::invalid);
    return date;
}

// Taking the array by reference lets the compiler find its length, so a table cannot be built with
// fewer columns than the report declares.
template <size_t N> CReportTable TableOf(const ReportColumn (&columns)[N])
{
    CReportTable table;
    for (size_t i = 0; i < N; ++i)
        table.InsertColumn(static_cast<int>(i), columns[i].m_szTitle, columns[i].m_nWidth);
    return table;
}

// The kind of period and its text are separate: the kind decides whether the header uses the text
// as it stands or builds "Last ... Day(s)" around it. The time set here appears unchanged in the
// expected headers of both logon reports.
AccountSearchResult Search(const char* szUnits, const char* szPeriod, std::vector<wxString> dcs,
                           ReportPeriod::Kind period = ReportPeriod::Kind::Fixed)
{
    AccountSearchResult search;
    search.m_period.m_kind = period;
    search.m_bSearched = true;
    search.m_strUnitText = szUnits;
    search.m_strAccountType = "USER ONLY";
    search.m_strPeriod = szPeriod;
    search.m_strGeneratedOn = "12/15/2026,08:05:00";
    search.m_unavailableDCs = std::move(dcs);
    return search;
}

// The byte-order mark of little-endian UTF-16. It opens a written CSV or HTML file, while the text
// functions such as CsvReportText return their text without it.
std::string Bom()
{
    return std::string("\xFF\xFE", 2);
}
} // namespace

// What counts is the difference between calendar dates, not the hours passed. From noon on 15
// June, one second after midnight on the 14th is almost 36 hours back and still one day. One
// second before midnight on the 13th is two days, although only two seconds earlier.
TEST(RealLastLogonPeriod, ABoundOfCalendarDaysIncludesItsLastDayAtAnyHour)
{
    ScopedTimeZone utc("UTC");
    const CDateTime now(2026, 6, 15, 12, 0, 0);
    // A logon after the given moment is taken even with 0 days, because its difference is zero or
    // negative. A missing logon is refused under the largest bound, 99999, since there is no date
    // to count from. Only with all days asked for is it listed, and the number of days then plays
    // no part.
    const struct
    {
        CDateTime lastLogon;
        bool bAllDays;
        int nDays;
        bool bListed;
    } cases[] = {
        {CDateTime(2026, 6, 14, 0, 0, 1), false, 1, true},    // yesterday, just after midnight
        {CDateTime(2026, 6, 13, 23, 59, 59), false, 1, false}, // two days ago
        {CDateTime(2026, 6, 8, 0, 0, 0), false, 7, true},     // seven days ago
        {CDateTime(2026, 6, 7, 23, 59, 59), false, 7, false},  // eight days ago
        {CDateTime(2026, 6, 15, 23, 0, 0), false, 0, true},   // today, later than now
        {CDateTime(2026, 6, 14, 9, 0, 0), false, 0, false},
        {CDateTime(2026, 7, 1, 0, 0, 0), false, 0, true},     // ahead of this clock: negative days
        {NotSet(), false, 99999, false},                      // never logged on
        {CDateTime(), false, 99999, false},                   // the zero date: no value was read
        {NotSet(), true, 0, true},
        {CDateTime(), true, 0, true},
    };
    for (const auto& c : cases)
    {
        // Many cases share a name and differ only by date and bound, so both are put into the
        // failure text.
        SCOPED_TRACE(c.lastLogon.Format("%m/%d/%Y,%H:%M:%S") + wxString::Format(" %d", c.nDays));
        EXPECT_EQ(LoggedOnWithin(Account("a", c.lastLogon), c.bAllDays, c.nDays, now), c.bListed);
    }
}

// The rows go in unsorted, with a missing logon and a date ahead of the clock among them, so the
// sort has to move them and cannot pass by leaving the order alone.
TEST(RealLastLogonRows, TheInactivityColumnHoldsNumbersAndSortsByThem)
{
    ScopedTimeZone utc("UTC");
    const CDateTime now(2026, 6, 15, 12, 0, 0);
    CReportTable table = TableOf(REAL_LAST_LOGON_COLUMNS);
    table.AddRow(RealLastLogonRow(Account("ten", CDateTime(2026, 6, 5, 8, 0, 0)), now));
    table.AddRow(RealLastLogonRow(Account("never", NotSet()), now));
    table.AddRow(RealLastLogonRow(Account("two", CDateTime(2026, 6, 13, 8, 0, 0)), now));
    // Two days after the given moment, which gives -2. The negative number is kept and not cut to
    // zero, and it has to sort before the others.
    table.AddRow(RealLastLogonRow(Account("ahead", CDateTime(2026, 6, 17, 8, 0, 0)), now));
    // From 7 March to 15 June are 24, 30, 31 and 15 days, together 100. As text it would stand
    // before "2", so it tells the two orders apart.
    table.AddRow(RealLastLogonRow(Account("hundred", CDateTime(2026, 3, 7, 8, 0, 0)), now));
    // The rows are checked by their place before the sort, because sorting rearranges the table
    // itself. A missing logon fills both the time and the inactivity cell with "Never logon".
    EXPECT_EQ(RowTexts(table.GetRow(1)), (std::vector<std::string>{"never", "user", "CN=never,DC=x", "Never logon",
                                                                "Never logon", "01/02/2020,03:04:05", "N/A"}));
    EXPECT_EQ(RowTexts(table.GetRow(0)).at(3), "06/05/2026,08:00:00");
    // Column 4 is the inactivity column, and true asks for the rising order seen in the expected
    // list.
    table.SortByColumn(4, true);
    std::vector<std::string> days;
    for (int i = 0; i < table.GetRowCount(); ++i)
        days.push_back(table.GetCellText(i, 4).utf8_string());
    // As texts "10" would come before "2"; the account without a logon follows the numbers.
    EXPECT_EQ(days, (std::vector<std::string>{"-2", "2", "10", "100", "Never logon"}));
}

// The limits are those of the inactive report, but the refusal for too many days is handed in by
// the caller. That is why 100000 is answered here with the text ending in a blank and a full stop.
TEST(RealLastLogonPeriod, CustomDaysUpTo99999AreTakenAndTheHeaderNamesACustomPeriod)
{
    const struct
    {
        const char* days;
        const char* refusal;
    } cases[] = {
        {"", "Please enter the no. of days."},
        {"99999", ""},
        {"100000", "Please enter day less than 100000 ."},
        {"0", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckCustomDays(c.days, MSG_REAL_DAYS_TOO_MANY), c.refusal) << c.days;
    const std::vector<wxString> items = PeriodItems(PeriodList::RealLastLogon);
    // Asserted before items 5 and 2 are read by index. This list has one item more than that of
    // the inactive report, so the same index means another period there.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[5], "Custom");
    EXPECT_EQ(PeriodAt(PeriodList::RealLastLogon, 5, 45).m_nDays, 45);
    EXPECT_EQ(items[2], "Last 15 Days");
    EXPECT_EQ(PeriodAt(PeriodList::RealLastLogon, 2, 45).m_nDays, 15);
    // The three kinds side by side: a custom "45" becomes "Last 45 Day(s)", while "All Days" and
    // the fixed "Last 1 Day" are shown exactly as the search holds them.
    EXPECT_EQ(RealLastLogonReportHeader(Search("All", "45", {}, ReportPeriod::Kind::Custom), "Q", 1).m_strPeriod, "Last 45 Day(s)");
    EXPECT_EQ(RealLastLogonReportHeader(Search("All", "All Days", {}, ReportPeriod::Kind::AllDays), "Q", 1).m_strPeriod, "All Days");
    EXPECT_EQ(RealLastLogonReportHeader(Search("All", "Last 1 Day", {}), "Q", 1).m_strPeriod, "Last 1 Day");
}

TEST(NeverLoggedOnFiles, CsvWithTwoUnavailableControllersIsExact)
{
    CReportTable table = TableOf(NEVER_LOGGED_ON_COLUMNS);
    CSelDomainUsersInfo carol = Account("carol", NotSet());
    carol.accountStatus = "Disable";
    table.AddRow(NeverLoggedOnRow(carol));
    // The first account has an invalid logon date and this one the zero date. The report has no
    // logon column, so neither leaves a trace in the row.
    CSelDomainUsersInfo erin = Account("erin", CDateTime());
    erin.mail = "erin@x.test";
    erin.whenCreatedTime = CDateTime();
    table.AddRow(NeverLoggedOnRow(erin));
    // The number of accounts is an argument of its own and is not counted from the table, so it
    // has to match the rows added above. It also decides about the warning: with 0 the list of
    // controllers is dropped.
    const ReportHeader header =
        NeverLoggedOnReportHeader(Search("Staff;Sales/East", "", {"DC2", "DC3"}), "QUELL<BROOK>", 2);
    TempFolder folder;
    const std::string path = folder.Path("never.csv");
    ASSERT_TRUE(WriteReport(path, ReportFormat::Csv, header, table));
    // The warning is quoted because the two names are joined with a comma. It takes the place of
    // the empty line, so the column titles follow it directly and the header keeps the same number
    // of lines with or without it. The angle brackets of the domain stay as they are, since CSV
    // needs no escaping for them.
    EXPECT_EQ(Hex(ReadAllBytes(path)),
              Hex(Bom() + LeBytes(u"Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\n"
                                  u"Report Name :\tNever Logged On Accounts Report\n"
                                  u"Generated on :\t\"12/15/2026,08:05:00\"\n"
                                  u"Domain Name :\tQUELL<BROOK>\n"
                                  u"Selected OUs :\t\"Staff;Sales/East\"\n"
                                  u"Account Type :\tUSER ONLY\n"
                                  u"Total No. of Accounts :\t2\n"
                                  u"\"* Report may be Inaccurate because some following DCs were unavailable : "
                                  u"DC2,DC3\"\n"
                                  u"SAM Account Name\tAccount Type\tDistinguished Name\tE-Mail\tAccount Status\t"
                                  u"When Created\n"
                                  u"carol\tuser\t\"CN=carol,DC=x\"\tN/A\tDisable\t\"01/02/2020,03:04:05\"\n"
                                  u"erin\tuser\t\"CN=erin,DC=x\"\terin@x.test\tEnable\tNone\n")));
    // Without rows there is nothing to warn about.
    EXPECT_TRUE(NeverLoggedOnReportHeader(Search("All", "", {"DC2"}), "Q", 0).m_strWarning.empty());
}

// One header and one table go through both writers, so the expected texts show where the formats
// differ and not the data.
TEST(RealLastLogonFiles, HtmlAndCsvHeadersWithPeriodAndOneUnavailableController)
{
    ScopedTimeZone utc("UTC");
    CReportTable table = TableOf(REAL_LAST_LOGON_COLUMNS);
    // From 13 June to 15 June are two days, the plain 2 in both outputs. The number is written
    // without quotes in the CSV, next to the quoted logon time.
    table.AddRow(RealLastLogonRow(Account("ann", CDateTime(2026, 6, 13, 8, 0, 0)), CDateTime(2026, 6, 15, 12, 0, 0)));
    // With a single controller the warning holds no comma, so the CSV line below stands without
    // the quotes that two names would bring.
    const ReportHeader header = RealLastLogonReportHeader(Search("All", "45", {"DC2"}, ReportPeriod::Kind::Custom), "QUELL<BROOK>", 1);
    // This compares the text before it is encoded, so a failure shows readable lines. An empty
    // period would have no line at all, as in the report of accounts that never logged on; here it
    // comes between the account type and the total.
    EXPECT_EQ(CsvReportText(header, table),
              "Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\n"
              "Report Name :\tReal Last Logon Details Report\n"
              "Generated on :\t\"12/15/2026,08:05:00\"\n"
              "Domain Name :\tQUELL<BROOK>\n"
              "Selected OUs :\tAll\n"
              "Account Type :\tUSER ONLY\n"
              "Period :\tLast 45 Day(s)\n"
              "Total No. of Accounts :\t1\n"
              "* Report may be Inaccurate because some following DCs were unavailable : DC2\n"
              "SAM Account Name\tAccount Type\tDistinguished Name\tLast Logon Time\tInactivity Time(In days)\t"
              "When Created\tE-Mail\n"
              "ann\tuser\t\"CN=ann,DC=x\"\t\"06/13/2026,08:00:00\"\t2\t\"01/02/2020,03:04:05\"\tN/A\n");
    TempFolder folder;
    const std::string path = folder.Path("real.html");
    ASSERT_TRUE(WriteReport(path, ReportFormat::Html, header, table));
    // The whole file is compared because the row layout matters too: cells and rows end with
    // carriage return and line feed, while the CSV uses line feeds alone. The domain is escaped
    // here, unlike in the CSV above. The red warning closes with one line break, and the table
    // starts right after it.
    EXPECT_EQ(Hex(ReadAllBytes(path)),
              Hex(Bom() +
                  LeBytes(u"<head><meta http-equiv=\"content-type\" content=\"text-html; charset=utf-16\"></head>"
                          u"<b>Torvik Quellbrook : <a href =\"https://www.torvikquellbrook.example/\">"
                          u"www.torvikquellbrook.example</a><br>Report Name : </b>Real Last Logon Details Report"
                          u"<br><b>Generated on : </b>12/15/2026,08:05:00"
                          u"<br><b>Domain Name: </b>QUELL&lt;BROOK&gt;"
                          u"<br><b>Selected OUs : </b>All"
                          u"<br><b>Account Type : </b>USER ONLY"
                          u"<br><b>Period : </b>Last 45 Day(s)"
                          u"<br><b>Total No. of Accounts : </b>1"
                          u"<br><b><font color=red>* Report may be Inaccurate because some following DCs were "
                          u"unavailable : DC2</font></b><br>"
                          u"<TABLE BORDER=1><TR><TH>SAM Account Name</TH><TH>Account Type</TH>"
                          u"<TH>Distinguished Name</TH><TH>Last Logon Time</TH><TH>Inactivity Time(In days)</TH>"
                          u"<TH>When Created</TH><TH>E-Mail</TH></TR>"
                          u" <TR>\r\n  <TD>ann</TD>\r\n  <TD>user</TD>\r\n  <TD>CN=ann,DC=x</TD>\r\n"
                          u"  <TD>06/13/2026,08:00:00</TD>\r\n  <TD>2</TD>\r\n  <TD>01/02/2020,03:04:05</TD>\r\n"
                          u"  <TD>N/A</TD>\r\n </TR>\r\n"
                          u"</TABLE>")));
}

// The PDF bytes are not compared. The file has to be accepted by qpdf, and the text read back from
// it must hold the lines of the title block and one value from the row.
TEST(LogonReportFiles, PdfsPassTheReadersWithTheirTitleBlocks)
{
    ScopedTimeZone utc("UTC");
    CReportTable real = TableOf(REAL_LAST_LOGON_COLUMNS);
    // No logon date, so the row can only show "Never logon", which is one of the texts looked for.
    // It agrees with the period "All Days", the one kind that lists such accounts.
    real.AddRow(RealLastLogonRow(Account("ann", NotSet()), CDateTime(2026, 6, 15, 12, 0, 0)));
    CReportTable never = TableOf(NEVER_LOGGED_ON_COLUMNS);
    never.AddRow(NeverLoggedOnRow(Account("bob", NotSet())));
    const struct
    {
        ReportHeader header;
        // The cases point at the two tables above instead of holding copies, so the tables have to
        // be declared first and live as long as the cases.
        const CReportTable* pTable;
        std::vector<const char*> expected;
    } cases[] = {
        {RealLastLogonReportHeader(Search("All", "All Days", {"DC2"}, ReportPeriod::Kind::AllDays), "QUELLBROOK", 1), &real,
         {"Real Last Logon Details Report", "Period: All Days", "Total No. of Accounts: 1",
          "DCs were unavailable : DC2", "Never logon"}},
        {NeverLoggedOnReportHeader(Search("Staff", "", {}), "QUELLBROOK", 1), &never,
         {"Never Logged On Accounts Report", "Selected OUs: Staff", "Account Type: USER ONLY", "bob"}},
    };
    for (const auto& c : cases)
    {
        // A new folder for each case, so that the second PDF cannot be mistaken for the first if
        // writing it fails.
        TempFolder folder;
        const std::string path = folder.Path("r.pdf");
        ASSERT_TRUE(WriteReport(path, ReportFormat::Pdf, c.header, *c.pTable));
        EXPECT_TRUE(pdftest::QpdfAccepts(path));
        const std::string text = pdftest::ReadText(path, 0, 0, true);
        for (const char* expected : c.expected)
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

// The header is filled by hand to try shapes the two searches above do not produce. A part
// switched off by its flag loses its whole line, label included, and does not leave an empty value
// behind.
TEST(ActionReportFiles, HeadersWithoutUnitsOrWarningAndSetPasswordWithoutAccountType)
{
    CReportTable table;
    table.InsertColumn(0, "SAM Account Name", 100);
    table.AddRow({"ann"});
    ReportHeader header;
    header.m_strReportName = "Set Password Report";
    header.m_strGeneratedOn = "12/15/2026,08:05:00";
    header.m_strDomainName = "QUELLBROOK";
    header.m_bHasUnits = false;
    header.m_bHasAccountType = false;
    header.m_strPeriod = "12/01/2026 To 12/15/2026";
    // The total is kept as text, so the writers print it as it stands and do not count the rows of
    // the table.
    header.m_strTotal = "1";
    // Without a warning the CSV still writes the empty line between the header and the column
    // titles. A program reading the file can rely on that line being there in either case.
    header.m_bHasWarning = false;
    EXPECT_EQ(CsvReportText(header, table), "Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\n"
                                            "Report Name :\tSet Password Report\n"
                                            "Generated on :\t\"12/15/2026,08:05:00\"\n"
                                            "Domain Name :\tQUELLBROOK\n"
                                            "Period :\t12/01/2026 To 12/15/2026\n"
                                            "Total No. of Accounts :\t1\n"
                                            "\n"
                                            "SAM Account Name\n"
                                            "ann\n");
    // The same header is used again with only the name and the account type changed, so units and
    // warning stay off. What the account type adds is exactly one more line.
    header.m_strReportName = "All Action Report";
    header.m_bHasAccountType = true;
    header.m_strAccountType = "USER/COMPUTER";
    // Only the part from the report name on is looked for, as the page head before it is covered
    // elsewhere. "Domain Name : " has a blank before the colon here, which the reports with units
    // leave out. The two line breaks before the table mark the missing warning.
    EXPECT_TRUE(HtmlReportText(header, table)
                    .Contains("</a><br>Report Name : </b>All Action Report<br><b>Generated on : </b>12/15/2026,08:05:00"
                              "<br><b>Domain Name : </b>QUELLBROOK<br><b>Account Type : </b>USER/COMPUTER"
                              "<br><b>Period : </b>12/01/2026 To 12/15/2026<br><b>Total No. of Accounts : </b>1"
                              "<br><br><TABLE BORDER=1>"));
    TempFolder folder;
    const std::string path = folder.Path("actions.pdf");
    ASSERT_TRUE(WriteReport(path, ReportFormat::Pdf, header, table));
    EXPECT_TRUE(pdftest::QpdfAccepts(path));
    const std::string text = pdftest::ReadText(path, 0, 0, true);
    EXPECT_NE(text.find("All Action Report"), std::string::npos) << text;
    // The account type was switched on again but the units were not, so their label must not
    // appear in the title block either.
    EXPECT_EQ(text.find("Selected OUs"), std::string::npos) << text;
}
