// The enabled and disabled users report without the directory: the cells of a row, and its files
// with "Result Found", no period, never a warning and the time they are written.
#include <gtest/gtest.h>

#include "PdfTestTools.h"
#include "core/reports/EnabledDisabledUsersSearch.h"
#include "support/LeBytes.h"
#include "support/ReportRows.h"
#include "support/ScopedTimeZone.h"
#include "support/TempFolder.h"

namespace
{
// The columns come from ENABLED_DISABLED_COLUMNS itself, so the titles in the expected files below
// follow that array and its order. Each row gives its six cells as finished text in that same
// order, and a column added there needs a cell here too.
CReportTable ThreeRows()
{
    CReportTable table;
    int nColumn = 0;
    for (const ReportColumn& column : ENABLED_DISABLED_COLUMNS)
        table.InsertColumn(nColumn++, column.m_szTitle, column.m_nWidth);
    table.AddRow({"ann", "user", "CN=Ann,CN=Users,DC=x", "Enable", "ann@x.test", "01/02/2026,03:04:05"});
    // The commas make the CSV writer put this name in quotes, while the angle brackets pass into
    // the CSV unchanged.
    table.AddRow({"bob", "user", "CN=Bob <B>,DC=x", "Disable", "N/A", "None"});
    table.AddRow({"PC1$", "computer", "CN=PC1,DC=x", "Enable", "N/A", "01/02/2026,03:04:05"});
    return table;
}

// A search over units with DC2 not answering: the header still carries no warning.
AccountSearchResult UnitSearch()
{
    AccountSearchResult search;
    search.m_bSearched = true;
    search.m_strUnitText = "Staff;Sales/East";
    search.m_strAccountType = "USER/COMPUTER";
    // This time differs on purpose from the ones handed to EnabledDisabledReportHeader below. The
    // expected headers show 05-Mar-2026, so a header that took the search's own time would fail.
    search.m_strGeneratedOn = "12/15/2026,08:05:00";
    search.m_unavailableDCs = {"DC2"};
    return search;
}
} // namespace

TEST(EnabledDisabledRows, StatusMailAndCreationCellsAsTheRecordHasThem)
{
    // The creation time is compared as text, so the zone is fixed and the result does not depend
    // on the machine's setting.
    ScopedTimeZone utc("UTC");
    CSelDomainUsersInfo record;
    record.sAMAccountName = "carol";
    record.accountType = "user";
    record.distinguishedName = "CN=Carol,CN=Users,DC=x";
    record.accountStatus = "Disable";
    // Day 20 cannot be a month, so the expected "11/20/2020" settles that the month comes first;
    // the hour 9 is padded to "09".
    record.whenCreatedTime = CDateTime(2020, 11, 20, 9, 30, 0);
    EXPECT_EQ(RowTexts(EnabledDisabledRow(record)),
              (std::vector<std::string>{"carol", "user", "CN=Carol,CN=Users,DC=x", "Disable", "N/A",
                                        "11/20/2020,09:30:00"}));
    record.mail = "carol@x.test";
    record.whenCreatedTime = CDateTime(); // the zero date: no value was read
    EXPECT_EQ(RowTexts(EnabledDisabledRow(record)).at(4), "carol@x.test");
    EXPECT_EQ(RowTexts(EnabledDisabledRow(record)).at(5), "None");
    // An invalid date is a different state from the zero date above, and both have to end as
    // "None".
    record.whenCreatedTime.SetStatus(CDateTime::invalid);
    EXPECT_EQ(RowTexts(EnabledDisabledRow(record)).at(5), "None");
}

TEST(EnabledDisabledFiles, TheGeneratedOnTimeIsTheTimeOfWriting)
{
    // The cases sit where a twelve-hour clock goes wrong: 14:07 becomes 02:07 PM, midnight becomes
    // 12:00 AM and 12:30 stays 12:30 PM. The 59 seconds of the first case are dropped, not rounded
    // up to 02:08.
    const struct
    {
        CDateTime time;
        const char* expected;
    } cases[] = {
        {CDateTime(2026, 3, 5, 14, 7, 59), "05-Mar-2026,02:07 PM"},
        {CDateTime(2026, 12, 31, 0, 0, 0), "31-Dec-2026,12:00 AM"},
        {CDateTime(2026, 1, 1, 12, 30, 0), "01-Jan-2026,12:30 PM"},
        {CDateTime(2026, 9, 10, 9, 5, 0), "10-Sep-2026,09:05 AM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatReportTime(c.time), c.expected);
    // Written a minute apart, the same grid gives two times.
    EXPECT_EQ(EnabledDisabledReportHeader(UnitSearch(), "Q", 3, CDateTime(2026, 3, 5, 14, 7, 0)).m_strGeneratedOn,
              "05-Mar-2026,02:07 PM");
    // Only the last argument differs from the call before, so the minute shown can come from
    // nowhere else.
    EXPECT_EQ(EnabledDisabledReportHeader(UnitSearch(), "Q", 3, CDateTime(2026, 3, 5, 14, 8, 0)).m_strGeneratedOn,
              "05-Mar-2026,02:08 PM");
}

TEST(EnabledDisabledFiles, CsvOfThreeRowsHasSevenHeaderLinesAnEmptyLineTitlesAndRows)
{
    const ReportHeader header =
        EnabledDisabledReportHeader(UnitSearch(), "QUELLBROOK", 3, CDateTime(2026, 3, 5, 14, 7, 0));
    TempFolder folder;
    const std::string path = folder.Path("r.csv");
    // An assertion that ends the test, because the comparison below needs the file to exist.
    ASSERT_TRUE(WriteReport(path, ReportFormat::Csv, header, ThreeRows()));
    // The bytes are compared as hex so that a mismatch in the mark FF FE, in a line end or in the
    // UTF-16 byte order is visible in the failure text. Cells are parted by tabs, yet a value with
    // a comma is quoted, as "05-Mar-2026,02:07 PM" is, and one with only a semicolon would not be.
    // The empty eighth line stands where other reports put their warning.
    EXPECT_EQ(Hex(ReadAllBytes(path)),
              Hex(std::string("\xFF\xFE", 2) +
                  LeBytes(u"Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\n"
                          u"Report Name :\tEnabled Or Disabled Users Report\n"
                          u"Generated on :\t\"05-Mar-2026,02:07 PM\"\n"
                          u"Domain Name :\tQUELLBROOK\n"
                          u"Selected OUs :\t\"Staff;Sales/East\"\n"
                          u"Account Type :\tUSER/COMPUTER\n"
                          u"Result Found :\t3\n"
                          u"\n"
                          u"SAM Account Name\tAccount Type\tDistinguished Name\tAccount Status\tE-Mail\tWhen Created\n"
                          u"ann\tuser\t\"CN=Ann,CN=Users,DC=x\"\tEnable\tann@x.test\t\"01/02/2026,03:04:05\"\n"
                          u"bob\tuser\t\"CN=Bob <B>,DC=x\"\tDisable\tN/A\tNone\n"
                          u"PC1$\tcomputer\t\"CN=PC1,DC=x\"\tEnable\tN/A\t\"01/02/2026,03:04:05\"\n")));
}

TEST(EnabledDisabledFiles, HtmlNamesTheDomainWithoutTheBlankAndEndsTheHeaderWithoutWarning)
{
    // The angle brackets in the domain are there to be escaped: the page must show them as &lt;
    // and &gt; instead of reading BROOK as a tag.
    const ReportHeader header =
        EnabledDisabledReportHeader(UnitSearch(), "QUELL<BROOK>", 3, CDateTime(2026, 3, 5, 14, 7, 0));
    // The first carriage return follows the opening tag of the first data row, so this compares
    // the header and the column titles and leaves the cells out. The two line breaks after the
    // count show that no warning came between them and the table.
    EXPECT_EQ(HtmlReportText(header, ThreeRows()).BeforeFirst('\r'),
              "<head><meta http-equiv=\"content-type\" content=\"text-html; charset=utf-16\"></head>"
              "<b>Torvik Quellbrook : <a href =\"https://www.torvikquellbrook.example/\">"
              "www.torvikquellbrook.example</a><br>Report Name : </b>Enabled Or Disabled Users Report"
              "<br><b>Generated on : </b>05-Mar-2026,02:07 PM"
              "<br><b>Domain Name: </b>QUELL&lt;BROOK&gt;"
              "<br><b>Selected OUs : </b>Staff;Sales/East"
              "<br><b>Account Type : </b>USER/COMPUTER"
              "<br><b>Result Found : </b>3<br><br>"
              "<TABLE BORDER=1><TR><TH>SAM Account Name</TH><TH>Account Type</TH><TH>Distinguished Name</TH>"
              "<TH>Account Status</TH><TH>E-Mail</TH><TH>When Created</TH></TR> <TR>");
}

TEST(EnabledDisabledFiles, PdfHasTheTitleBlockWithoutPeriodOrWarning)
{
    const ReportHeader header =
        EnabledDisabledReportHeader(UnitSearch(), "QUELLBROOK", 3, CDateTime(2026, 3, 5, 14, 7, 0));
    TempFolder folder;
    const std::string path = folder.Path("r.pdf");
    ASSERT_TRUE(WriteReport(path, ReportFormat::Pdf, header, ThreeRows()));
    // A refusal here does not end the test, so the text checks below still run and tell more about
    // the file.
    EXPECT_TRUE(pdftest::QpdfAccepts(path));
    const std::string text = pdftest::ReadText(path, 0, 0, true);
    // The PDF labels the count "Total No. of Accounts", where the CSV and the HTML of the same
    // header say "Result Found". "Disable" comes from the row of bob and shows that the table was
    // drawn below the title block.
    for (const char* expected :
         {"Enabled Or Disabled Users Report", "Generated on: 05-Mar-2026,02:07 PM", "Domain Name: QUELLBROOK",
          "Selected OUs: Staff;Sales/East", "Account Type: USER/COMPUTER", "Total No. of Accounts: 3", "Disable"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // UnitSearch names DC2 as unavailable, so its absence proves that the list is held back from
    // the page and was not merely empty.
    for (const char* absent : {"Period", "unavailable", "DC2"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
}
