// The report files: the two encoders, the CSV and HTML layouts byte for byte, the PDF through the
// real readers, the format of a save, and the private file written for a mail.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PdfTestTools.h"
#include "core/reports/CReportTable.h"
#include "core/reports/ReportFiles.h"
#include "platform/files/NativePath.h"
#include "support/LeBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace
{
// The UTF-16 little-endian byte order mark as raw bytes. The exact-layout tests put it in front of
// LeBytes output so that the expected value covers the file from its first byte.
std::string Bom()
{
    return std::string("\xFF\xFE", 2);
}

// The inactive report's columns with three rows: a quote, an empty mail cell, markup, a formula.
CReportTable SmallTable()
{
    CReportTable table;
    const char* const titles[] = {"SAM Account Name",  "Account Type",    "Distinguished Name",
                                  "When Created",      "E-Mail",          "Last Logon Time",
                                  "Inactivity Time(In days)", "Account Age(In days)"};
    // The bound has to match the eight titles, and each row below gives its eight cells in the
    // same order.
    for (int i = 0; i < 8; ++i)
        table.InsertColumn(i, titles[i], 100);
    // The inactivity column mixes kinds: text when there was no logon, as here, and an integer in
    // the next row.
    table.AddRow({"ann", "user", "CN=Ann \"A\",CN=Users,DC=x", "01/02/2026,03:04:05", "", "Never logon",
                  "Never logon", int32_t(40)});
    // Gives both text encoders work: the leading equals sign gains an apostrophe in CSV, while the
    // brackets and the ampersand become entities in HTML.
    table.AddRow({"=HYPERLINK(1)", "user", "CN=<b>,DC=x", "01/02/2026,03:04:05", "a&b@x.test",
                  "02/03/2026,04:05:06", int32_t(31), int32_t(400)});
    // The one row whose account type is not "user", which the filter in
    // FilesFollowTheTablesShownOrder relies on to drop it.
    table.AddRow({"PC1$", "computer", "CN=PC1,DC=x", "01/02/2026,03:04:05", "N/A", "Never logon", "Never logon",
                  int32_t(7)});
    return table;
}

// Goes with SmallTable. Several values hold a character that a layout must treat: the comma in the
// date and the semicolon in the units need CSV quotes, the brackets in the domain need HTML
// entities. It is returned by value, so a test can change its copy freely.
ReportHeader InactiveHeader()
{
    ReportHeader header;
    header.m_strReportName = "Inactive Accounts Report";
    header.m_strGeneratedOn = "12/15/2026,08:05:00";
    header.m_strDomainName = "QUELL<BROOK>";
    header.m_strSelectedUnits = "Staff;Sales/East";
    header.m_strAccountType = "USER/COMPUTER";
    header.m_strPeriod = "Last 30 Days";
    // The total is text of its own and is not counted from a table, so tests that pair this header
    // with another table still expect 3.
    header.m_strTotal = "3";
    return header;
}
} // namespace

// Two steps are checked separately and together. A value that starts like a formula gets an
// apostrophe; a value with a separator, line break or quote is wrapped in quotes, with inner
// quotes doubled. When both apply the apostrophe belongs inside the quotes: =a,b becomes "'=a,b",
// so the reader sees it as the first character of the cell.
TEST(ReportEncoders, CsvQuoteQuotesSeparatorsDoublesQuotesAndDisarmsFormulas)
{
    const struct
    {
        const char* value;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a;b", "\"a;b\""},
        {"a,b", "\"a,b\""},
        {"a\tb", "\"a\tb\""},
        {"a\nb", "\"a\nb\""},
        // Every line break a reader may end a row at keeps the value in one quoted cell.
        {"a\rb", "\"a\rb\""},
        {"a\r\nb", "\"a\r\nb\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a=b", "a=b"},
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        // Numbers stay numbers; a sign before anything else is a formula.
        {"+1", "+1"},
        {"-2", "-2"},
        {"-1.5", "-1.5"},
        {"-", "'-"},
        {"-.", "'-."},
        {"-1+2", "'-1+2"},
        {"-1.2.3", "'-1.2.3"},
        {"+A1", "'+A1"},
        {"@cmd", "'@cmd"},
        {"\rx", "\"'\rx\""},
        {"\tx", "\"'\tx\""},
        {"=a,b", "\"'=a,b\""},
    };
    // EXPECT lets the loop go on after a mismatch, and streaming the raw value tells which case
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(CsvQuote(c.value), c.expected) << c.value;
}

namespace
{
// The rows a spreadsheet reads from the text: cells end at a tab, rows at any line break (CR, LF,
// CR LF, U+2028, U+2029) outside double quotes, and "" inside quotes is one double quote.
std::vector<std::vector<std::wstring>> SpreadsheetRows(const std::wstring& text)
{
    // Starting with one row of one empty cell keeps rows.back().back() valid from the first
    // character on; empty text therefore reads as one row with one empty cell.
    std::vector<std::vector<std::wstring>> rows(1, std::vector<std::wstring>(1));
    bool bQuoted = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        // Taken again for each character, because adding a cell or a row can move the storage and
        // leave an older reference dangling.
        std::wstring& cell = rows.back().back();
        // Inside quotes, tabs and line breaks are ordinary characters. Outside, a quote opens a
        // quoted cell only while the cell is still empty; later in a plain cell it is kept as
        // text.
        if (bQuoted)
        {
            // Looks one character ahead: in "a""b" the first inner quote is followed by another,
            // so one quote is added and ++i passes the second. A quote with no quote after it ends
            // the quoted part.
            if (c == L'"' && i + 1 < text.size() && text[i + 1] == L'"')
                cell += text[++i];
            else if (c == L'"')
                bQuoted = false;
            else
                cell += c;
        }
        else if (c == L'"' && cell.empty())
            bQuoted = true;
        else if (c == L'\t')
            rows.back().emplace_back();
        else if (c == L'\r' || c == L'\n' || c == L'\u2028' || c == L'\u2029')
        {
            // CR LF is one break. Without this skip the LF would add an empty row of its own.
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            // The new row holds one empty cell, so text ending in a break yields a last row with a
            // single empty cell, which the test below expects.
            rows.emplace_back(1);
        }
        else
            cell += c;
    }
    return rows;
}
} // namespace

// Builds a table for each of 9 breaks, 3 shapes and 3 columns, 81 in all, writes it with
// CsvReportText and reads it back with SpreadsheetRows. If a break split the cell, the tail would
// begin a cell or row of its own, where text such as =cmd would be read as a formula.
TEST(ReportFileLayouts, CsvKeepsEveryValueWithALineBreakOrSeparatorInOneCellOfItsRow)
{
    const wchar_t* const breaks[] = {L"\r", L"\n", L"\r\n", L"\u2028", L"\u2029", L"\t", L";", L",", L"\""};
    // Only the start of the whole value decides on the guard. The first shape starts with a
    // letter, so it gets no apostrophe although its tail looks like a formula; that tail is
    // harmless only as long as it stays in the same cell.
    const struct
    {
        std::wstring head;
        std::wstring tail;
        std::wstring guard; // what a spreadsheet must read before the value
    } shapes[] = {
        {L"x@evil.test", L"=cmd|' /C calc'!A0", L""},
        {L"=cmd|' /C calc'!A0", L"x", L"'"},
        {L"@SUM(1)", L"+A1", L"'"},
    };
    ReportHeader header = InactiveHeader();
    // Keeps the warning line out, since the row count checked at the end is for a header without
    // one.
    header.m_bHasWarning = false;
    for (const wchar_t* lineBreak : breaks)
        for (const auto& shape : shapes)
            for (int nColumn = 0; nColumn < 3; ++nColumn)
            {
                const std::wstring value = shape.head + lineBreak + shape.tail;
                SCOPED_TRACE(wxString(value).utf8_string() + " in column " + std::to_string(nColumn));
                CReportTable table;
                for (int i = 0; i < 3; ++i)
                    table.InsertColumn(i, wxString::Format("C%d", i), 10);
                std::vector<CReportCell> first = {wxString("a"), wxString("b"), wxString("c")};
                // The other two cells stay plain, so a value that spills over shows up as a
                // changed neighbour.
                first[static_cast<size_t>(nColumn)] = wxString(value);
                table.AddRow(first);
                // A plain row after the value shows that reading resumes in the right place; a
                // quote left open would swallow it.
                table.AddRow({wxString("next"), wxString("row"), wxString("end")});

                const std::vector<std::vector<std::wstring>> rows =
                    SpreadsheetRows(CsvReportText(header, table).ToStdWstring());
                // An ASSERT, because rows.end() - 4 on a shorter vector would point before its
                // beginning.
                ASSERT_GE(rows.size(), 4u);
                // The column titles, the two rows and the empty line after the last line feed.
                const std::vector<std::vector<std::wstring>> tail(rows.end() - 4, rows.end());
                std::vector<std::wstring> expected = {L"a", L"b", L"c"};
                // The reader has already resolved the CSV quotes, so the value is expected back
                // unquoted and with its break intact, preceded only by the guard. For =cmd|' /C
                // calc'!A0, CR, x that is an apostrophe followed by exactly those characters.
                expected[static_cast<size_t>(nColumn)] = shape.guard + value;
                EXPECT_EQ(tail[0], (std::vector<std::wstring>{L"C0", L"C1", L"C2"}));
                EXPECT_EQ(tail[1], expected);
                EXPECT_EQ(tail[2], (std::vector<std::wstring>{L"next", L"row", L"end"}));
                EXPECT_EQ(tail[3], (std::vector<std::wstring>{L""}));
                EXPECT_EQ(rows.size(), 13u); // the header block's nine lines, then the four above
            }
}

// The ampersands that the escaping itself writes must not be escaped again: a bracket has to end
// as &lt; and not as &amp;lt;. An ampersand in the input is always escaped, even where it already
// looks like an entity.
TEST(ReportEncoders, HtmlEscapeWritesMarkupAmpersandAndQuotesAsEntities)
{
    EXPECT_EQ(HtmlEscape("plain"), "plain");
    EXPECT_EQ(HtmlEscape("<b>x</b>"), "&lt;b&gt;x&lt;/b&gt;");
    EXPECT_EQ(HtmlEscape("R&D \"lab\""), "R&amp;D &quot;lab&quot;");
    EXPECT_EQ(HtmlEscape("&lt;"), "&amp;lt;"); // shown as typed, not as "<"
}

// Compares the file as bytes, so the mark, the byte order and the bare LF line ends count as much
// as the text. The dates are quoted for their comma, the empty mail cell shows as two tabs in a
// row, and an empty line separates the header block from the titles.
TEST(ReportFileLayouts, CsvOfThreeRowsWithoutWarningIsExact)
{
    TempFolder folder;
    const std::string path = folder.Path("r.csv");
    ASSERT_TRUE(WriteReport(path, ReportFormat::Csv, InactiveHeader(), SmallTable()));
    // Hex on both sides keeps a mismatch readable, as UTF-16 text is full of zero bytes.
    EXPECT_EQ(Hex(ReadAllBytes(path)),
              Hex(Bom() + LeBytes(u"Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\n"
                                  u"Report Name :\tInactive Accounts Report\n"
                                  u"Generated on :\t\"12/15/2026,08:05:00\"\n"
                                  u"Domain Name :\tQUELL<BROOK>\n"
                                  u"Selected OUs :\t\"Staff;Sales/East\"\n"
                                  u"Account Type :\tUSER/COMPUTER\n"
                                  u"Period :\tLast 30 Days\n"
                                  u"Total No. of Accounts :\t3\n"
                                  u"\n"
                                  u"SAM Account Name\tAccount Type\tDistinguished Name\tWhen Created\tE-Mail\t"
                                  u"Last Logon Time\tInactivity Time(In days)\tAccount Age(In days)\n"
                                  u"ann\tuser\t\"CN=Ann \"\"A\"\",CN=Users,DC=x\"\t\"01/02/2026,03:04:05\"\t\t"
                                  u"Never logon\tNever logon\t40\n"
                                  u"'=HYPERLINK(1)\tuser\t\"CN=<b>,DC=x\"\t\"01/02/2026,03:04:05\"\ta&b@x.test\t"
                                  u"\"02/03/2026,04:05:06\"\t31\t400\n"
                                  u"PC1$\tcomputer\t\"CN=PC1,DC=x\"\t\"01/02/2026,03:04:05\"\tN/A\tNever logon\t"
                                  u"Never logon\t7\n")));
}

// A character above U+FFFF takes two UTF-16 units in the file: U+1F600 becomes D83D DE00, and
// U+10000, the lowest such character, becomes D800 DC00. They are placed in the header and at both
// ends of a cell.
TEST(ReportFileLayouts, CsvFileHoldsCharactersBeyondTheFirstPlaneAsPairsAndNegativeIntegers)
{
    ReportHeader header = InactiveHeader();
    header.m_strDomainName = L"D\U0001F600";
    CReportTable table;
    table.InsertColumn(0, L"N\u00e9", 10);
    table.InsertColumn(1, "Days", 10);
    // The integer must come out as -12 with no apostrophe, although it starts with a sign.
    table.AddRow({L"\U0001F600x\U00010000", int32_t(-12)});
    TempFolder folder;
    const std::string path = folder.Path("r.csv");
    ASSERT_TRUE(WriteReport(path, ReportFormat::Csv, header, table));
    EXPECT_EQ(Hex(ReadAllBytes(path)),
              Hex(Bom() + LeBytes(u"Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\n"
                                  u"Report Name :\tInactive Accounts Report\n"
                                  u"Generated on :\t\"12/15/2026,08:05:00\"\n"
                                  u"Domain Name :\tD\U0001F600\n"
                                  u"Selected OUs :\t\"Staff;Sales/East\"\n"
                                  u"Account Type :\tUSER/COMPUTER\n"
                                  u"Period :\tLast 30 Days\n"
                                  u"Total No. of Accounts :\t3\n"
                                  u"\n"
                                  u"N\u00e9\tDays\n"
                                  u"\U0001F600x\U00010000\t-12\n")));
}

// Works on the text before it is encoded, so no byte order mark is expected. The warning stands
// where the other layouts have the empty line before the titles, and it is quoted because of the
// comma in "DC2,DC3".
TEST(ReportFileLayouts, CsvWarningIsTheLastHeaderLineAndAReportWithoutPeriodHasNoPeriodLine)
{
    ReportHeader header = InactiveHeader();
    // m_strPeriod still holds "Last 30 Days", so it is the flag and not an empty value that drops
    // the line.
    header.m_bHasPeriod = false;
    header.m_strWarning = "* Report may be Inaccurate because some following DCs were unavailable : DC2,DC3";
    CReportTable table;
    // A table without rows still gets its line of titles.
    table.InsertColumn(0, "A", 10);
    EXPECT_EQ(CsvReportText(header, table),
              "Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\n"
              "Report Name :\tInactive Accounts Report\n"
              "Generated on :\t\"12/15/2026,08:05:00\"\n"
              "Domain Name :\tQUELL<BROOK>\n"
              "Selected OUs :\t\"Staff;Sales/East\"\n"
              "Account Type :\tUSER/COMPUTER\n"
              "Total No. of Accounts :\t3\n"
              "\"* Report may be Inaccurate because some following DCs were unavailable : DC2,DC3\"\n"
              "A\n");
}

// Header values and cells go through the same escaping. The empty mail cell becomes &nbsp;, and
// =HYPERLINK(1) stays as it is, since the apostrophe belongs to CSV only. The rows use CR LF and
// indentation, while the header block and the titles run on without line breaks.
TEST(ReportFileLayouts, HtmlWithWarningIsExactAndEscapesEveryDirectoryValue)
{
    ReportHeader header = InactiveHeader();
    header.m_strWarning = "* Report may be Inaccurate because some following DCs were unavailable : DC2";
    TempFolder folder;
    const std::string path = folder.Path("r.html");
    ASSERT_TRUE(WriteReport(path, ReportFormat::Html, header, SmallTable()));
    EXPECT_EQ(Hex(ReadAllBytes(path)),
              Hex(Bom() +
                  LeBytes(u"<head><meta http-equiv=\"content-type\" content=\"text-html; charset=utf-16\"></head>"
                          u"<b>Torvik Quellbrook : <a href =\"https://www.torvikquellbrook.example/\">"
                          u"www.torvikquellbrook.example</a><br>Report Name : </b>Inactive Accounts Report"
                          u"<br><b>Generated on : </b>12/15/2026,08:05:00"
                          u"<br><b>Domain Name : </b>QUELL&lt;BROOK&gt;"
                          u"<br><b>Selected OUs : </b>Staff;Sales/East"
                          u"<br><b>Account Type : </b>USER/COMPUTER"
                          u"<br><b>Period : </b>Last 30 Days"
                          u"<br><b>Total No. of Accounts : </b>3"
                          u"<br><b><font color=red>* Report may be Inaccurate because some following DCs were "
                          u"unavailable : DC2</font></b><br>"
                          u"<TABLE BORDER=1><TR><TH>SAM Account Name</TH><TH>Account Type</TH>"
                          u"<TH>Distinguished Name</TH><TH>When Created</TH><TH>E-Mail</TH>"
                          u"<TH>Last Logon Time</TH><TH>Inactivity Time(In days)</TH>"
                          u"<TH>Account Age(In days)</TH></TR>"
                          u" <TR>\r\n  <TD>ann</TD>\r\n  <TD>user</TD>\r\n"
                          u"  <TD>CN=Ann &quot;A&quot;,CN=Users,DC=x</TD>\r\n  <TD>01/02/2026,03:04:05</TD>\r\n"
                          u"  <TD>&nbsp;</TD>\r\n  <TD>Never logon</TD>\r\n  <TD>Never logon</TD>\r\n"
                          u"  <TD>40</TD>\r\n </TR>\r\n"
                          u" <TR>\r\n  <TD>=HYPERLINK(1)</TD>\r\n  <TD>user</TD>\r\n  <TD>CN=&lt;b&gt;,DC=x</TD>\r\n"
                          u"  <TD>01/02/2026,03:04:05</TD>\r\n  <TD>a&amp;b@x.test</TD>\r\n"
                          u"  <TD>02/03/2026,04:05:06</TD>\r\n  <TD>31</TD>\r\n  <TD>400</TD>\r\n </TR>\r\n"
                          u" <TR>\r\n  <TD>PC1$</TD>\r\n  <TD>computer</TD>\r\n  <TD>CN=PC1,DC=x</TD>\r\n"
                          u"  <TD>01/02/2026,03:04:05</TD>\r\n  <TD>N/A</TD>\r\n  <TD>Never logon</TD>\r\n"
                          u"  <TD>Never logon</TD>\r\n  <TD>7</TD>\r\n </TR>\r\n"
                          u"</TABLE>")));
}

// The files hold what the table shows, not all it contains: PC1$ is a computer, so the filter on
// column 1 leaves it out of the text.
TEST(ReportFileLayouts, FilesFollowTheTablesShownOrder)
{
    CReportTable table = SmallTable();
    table.SortByColumn(0, false);
    table.SetFilter(1, "user");
    const wxString text = CsvReportText(InactiveHeader(), table);
    // Only the end is compared, as other tests cover the header block. The expected text begins
    // with the last column title, so an extra row before, between or after the two would fail.
    EXPECT_TRUE(text.EndsWith("Account Age(In days)\n"
                              "ann\tuser\t\"CN=Ann \"\"A\"\",CN=Users,DC=x\"\t\"01/02/2026,03:04:05\"\t\t"
                              "Never logon\tNever logon\t40\n"
                              "'=HYPERLINK(1)\tuser\t\"CN=<b>,DC=x\"\t\"01/02/2026,03:04:05\"\ta&b@x.test\t"
                              "\"02/03/2026,04:05:06\"\t31\t400\n"))
        << text;
}

// The PDF is not compared byte for byte as the other formats are: QpdfAccepts judges the file's
// structure and ReadText supplies the text to search.
TEST(ReportFileLayouts, PdfPassesTheReadersWithTitleBlockWarningAndRows)
{
    ReportHeader header = InactiveHeader();
    header.m_strWarning = "* Report may be Inaccurate because some following DCs were unavailable : DC2";
    TempFolder folder;
    const std::string path = folder.Path("r.pdf");
    ASSERT_TRUE(WriteReport(path, ReportFormat::Pdf, header, SmallTable()));
    EXPECT_TRUE(pdftest::QpdfAccepts(path));
    const std::string text = pdftest::ReadText(path, 0, 0, true);
    // For long cells only the beginning is looked for, such as "SAM Accou" for "SAM Account Name",
    // so the check does not depend on the whole text fitting its column on one line.
    for (const char* expected :
         {"Inactive Accounts Report", "Generated on: 12/15/2026,08:05:00", "Domain Name: QUELL<BROOK>",
          "Selected OUs: Staff;Sales/East", "Account Type: USER/COMPUTER", "Period: Last 30 Days",
          "Total No. of Accounts: 3", "DCs were unavailable : DC2", "SAM Accou", "=HYPERLIN", "PC1$", "Never logon",
          "computer"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// The parent folder "missing" does not exist, so no format can create its file. The error has to
// name the path, and the last check shows that a failed write does not create the folder on the
// way.
TEST(ReportFileLayouts, AFileThatCannotBeCreatedFailsWithItsPathInEveryFormat)
{
    TempFolder folder;
    const std::string path = folder.Path("missing/r.out");
    for (ReportFormat format : {ReportFormat::Csv, ReportFormat::Html, ReportFormat::Pdf})
    {
        const FileResult written = WriteReport(path, format, InactiveHeader(), SmallTable());
        EXPECT_FALSE(written);
        EXPECT_NE(written.m_strError.utf8_string().find(path), std::string::npos) << written.m_strError;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path("missing")));
}

TEST(ReportSave, TheFormatComesFromAKnownExtensionElseFromTheFilterWhichIsAdded)
{
    const struct
    {
        const char* path;
        int nFilter;
        const char* expectedPath;
        ReportFormat expected;
    } cases[] = {
        {"/r/a.csv", 2, "/r/a.csv", ReportFormat::Csv},    {"/r/a.CSV", 1, "/r/a.CSV", ReportFormat::Csv},
        {"/r/a.Html", 0, "/r/a.Html", ReportFormat::Html}, {"/r/a.pdf", 0, "/r/a.pdf", ReportFormat::Pdf},
        {"/r/a", 2, "/r/a.pdf", ReportFormat::Pdf},        {"/r/a.txt", 1, "/r/a.txt.html", ReportFormat::Html},
        {"/r/a.htm", 0, "/r/a.htm.csv", ReportFormat::Csv},
    };
    for (const auto& c : cases)
    {
        ReportFormat format = ReportFormat::Csv;
        // The path is the return value and the format comes back through the last argument, so the
        // format can be checked only after this call.
        EXPECT_EQ(ChooseSavePath(c.path, c.nFilter, format), c.expectedPath) << c.path;
        EXPECT_EQ(format, c.expected) << c.path;
    }
}

// Unlike ChooseSavePath, this replaces a known extension and leaves an unknown one alone. Only the
// last extension is exchanged: a.b.csv with filter 1 becomes a.b.html. Dots in the folder part do
// not count, so x.d/R has no extension and becomes x.d/R.pdf.
TEST(ReportSave, AChosenFilterGivesTheNameItsExtensionUnlessTheNameHasAnotherOfItsOwnAndKeepsItsFolder)
{
    const struct
    {
        const char* name;
        int nFilter;
        const char* expected;
    } cases[] = {
        {"Inactive Accounts Report.csv", 2, "Inactive Accounts Report.pdf"},
        {"Inactive Accounts Report.pdf", 1, "Inactive Accounts Report.html"},
        {"a.HTML", 0, "a.csv"},
        {"a", 2, "a.pdf"},
        {"a.b.csv", 1, "a.b.html"},
        // Typed with an extension of the user's own: kept.
        {"a.txt", 2, "a.txt"},
        {"a.htm", 2, "a.htm"},
        {"", 2, ""},
        // A folder typed before the name stays, dots and all; a folder alone is no name.
        {"/tmp/x/R.csv", 2, "/tmp/x/R.pdf"},
        {"/tmp/x/R", 1, "/tmp/x/R.html"},
        {"x.d/R", 2, "x.d/R.pdf"},
        {"../up/R.txt", 2, "../up/R.txt"},
        {"/tmp/x.csv/", 1, "/tmp/x.csv/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameForSaveFilter(c.name, c.nFilter), c.expected) << c.name;
}

// Gives each test a temporary folder to pass as the place for mail files. The subfolder that
// Folder() names is not created here, so a test can let WriteReportForMail make it or put
// something else in its place first.
class MailReportFile : public ::testing::Test
{
protected:
    std::string Folder() const { return m_temp.Path("TorvikQuellbrookReports"); }
    wxString Temp() const { return wxString::FromUTF8(m_temp.Path("")); }
    // lstat does not follow links, so a link shows its own mode and not its target's. The mask
    // drops the file type and keeps the permission, set-id and sticky bits; -1, which no mode can
    // equal, stands for a path that cannot be read.
    static int Mode(const std::string& path)
    {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }
    TempFolder m_temp;
};

// Each format is written twice with different units. The name comes from the report and the format
// alone, so the second write must land on the same path and replace the first.
TEST_F(MailReportFile, IsPrivateNamedAfterTheReportAndReplacesTheLastMailsFile)
{
    for (ReportFormat format : {ReportFormat::Csv, ReportFormat::Html, ReportFormat::Pdf})
    {
        const std::string expected = Folder() + "/Inactive Accounts Report." + ReportFormatExtension(format).utf8_string();
        for (const char* units : {"first", "second"})
        {
            ReportHeader header = InactiveHeader();
            header.m_strSelectedUnits = units;
            wxString strPath;
            ASSERT_TRUE(WriteReportForMail(Temp(), format, header, SmallTable(), strPath));
            EXPECT_EQ(strPath.utf8_string(), expected);
        }
        EXPECT_EQ(Mode(Folder()), 0700);
        EXPECT_EQ(Mode(expected), 0600);
        // CSV and HTML hold the units as plain UTF-16, so finding "second" proves that the later
        // report is in the file. The PDF is checked only for being accepted.
        if (format == ReportFormat::Pdf)
            EXPECT_TRUE(pdftest::QpdfAccepts(expected));
        else
            EXPECT_NE(ReadAllBytes(expected).find(LeBytes("second")), std::string::npos);
    }
}

// Case 0 puts a folder with mode 0755 in the way, case 1 a link to a folder with mode 0700. As the
// link's target is private, the refusal in case 1 has to come from the link itself.
TEST_F(MailReportFile, AFolderOthersMayEnterOrALinkInItsPlaceIsRefused)
{
    ASSERT_EQ(::mkdir(m_temp.Path("elsewhere").c_str(), 0700), 0);
    for (int nCase = 0; nCase < 2; ++nCase)
    {
        // Clears what the case before left. remove_all deletes a link without following it, so
        // "elsewhere" survives.
        std::filesystem::remove_all(Folder());
        if (nCase == 0)
        {
            ASSERT_EQ(::mkdir(Folder().c_str(), 0700), 0);
            // mkdir's mode is reduced by the umask, so the open mode is set separately; otherwise
            // a strict umask could leave the folder private and the case would test nothing.
            ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
        }
        else
            ASSERT_EQ(::symlink(m_temp.Path("elsewhere").c_str(), Folder().c_str()), 0);
        // Starts with text so that the check below proves a refusal empties the path, and a caller
        // cannot go on with an earlier file.
        wxString strPath = "left over";
        const FileResult written =
            WriteReportForMail(Temp(), ReportFormat::Csv, InactiveHeader(), SmallTable(), strPath);
        EXPECT_FALSE(written) << nCase;
        EXPECT_TRUE(strPath.empty());
        EXPECT_NE(written.m_strError.Find(wxString::FromUTF8(Folder())), wxNOT_FOUND) << written.m_strError;
    }
    // Nothing may have been written through the link.
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.Path("elsewhere")));
}

// Two accounts mail reports in turn with one shared temporary folder (sticky, as /tmp): each gets a
// private folder of its own, and the first cannot make the second's mail fail.
TEST(MailReportFolder, TwoAccountsMailInTurnThroughASharedTemporaryFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second account";
    TempFolder temp;
    const std::string shared = temp.Path("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    // Mode 0711 lets the second account pass through the parent folder without listing it. Both
    // modes are set with chmod because the umask does not affect it.
    ASSERT_EQ(::chmod(temp.Path("").c_str(), 0711), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ScopedEnvironment env;
    // The child inherits the environment, so both accounts see the same TMPDIR. With
    // XDG_RUNTIME_DIR unset, UserTempFolder has to work from the shared folder.
    env.Set("TMPDIR", shared);
    env.Unset("XDG_RUNTIME_DIR");

    // The other account first, in a child that has given up root.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group goes first, because a process that has given up root may no longer change it.
        // Exit status 2 marks a failed change of account, 1 a failed or misplaced report and 0
        // success. _exit skips destructors and exit handlers, so the child does not remove the
        // parent's temporary folder.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        wxString strError, strPath;
        const wxString strFolder = UserTempFolder(strError);
        const bool bWritten = !strFolder.empty() &&
                              WriteReportForMail(strFolder, ReportFormat::Csv, InactiveHeader(), SmallTable(), strPath);
        ::_exit(bWritten && strPath.StartsWith(wxString::FromUTF8(shared + "/")) ? 0 : 1);
    }
    int status = 0;
    // Waiting here makes sure the other account's folder is in place before root takes its turn.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    wxString strError, strPath;
    const wxString strFolder = UserTempFolder(strError);
    ASSERT_FALSE(strFolder.empty()) << strError;
    // Root has to get a folder inside the shared one, not the shared folder itself.
    EXPECT_NE(strFolder, wxString::FromUTF8(shared + "/"));
    const FileResult written = WriteReportForMail(strFolder, ReportFormat::Csv, InactiveHeader(), SmallTable(), strPath);
    EXPECT_TRUE(written) << written.m_strError;
    struct stat st{};
    ASSERT_EQ(::lstat(NativePath(strFolder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Owner 0 shows that root did not take over the folder the child made.
    EXPECT_EQ(st.st_uid, 0u);

    // Both folders are in the shared one, each its account's own.
    int nFolders = 0;
    // lstat keeps a link from passing as a folder, and the mask 077 covers the rights of group and
    // others. The reports lie inside the folders, so the shared one must hold exactly two entries.
    for (const auto& entry : std::filesystem::directory_iterator(shared))
    {
        ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u) << entry.path();
        ++nFolders;
    }
    EXPECT_EQ(nFolders, 2);
}

// While XDG_RUNTIME_DIR names a folder with mode 0700, UserTempFolder returns it with a slash
// added. Once the mode is 0755 it has to fall back to a folder of its own under TMPDIR, without
// reporting failure.
TEST(MailReportFolder, TheSessionsOwnFolderIsUsedOnlyWhenNobodyElseMayEnterIt)
{
    TempFolder temp;
    ScopedEnvironment env;
    // Points the fallback at the test's folder, where its name can be checked and it is removed
    // with the rest.
    env.Set("TMPDIR", temp.Path(""));
    const std::string run = temp.Path("run");
    ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
    env.Set("XDG_RUNTIME_DIR", run);
    wxString strError;
    EXPECT_EQ(UserTempFolder(strError), wxString::FromUTF8(run + "/"));
    ASSERT_EQ(::chmod(run.c_str(), 0755), 0);
    // The second call must look at the mode again; an answer remembered from the first would still
    // name the session's folder.
    const wxString strFolder = UserTempFolder(strError);
    EXPECT_FALSE(strFolder.empty()) << strError;
    EXPECT_NE(strFolder, wxString::FromUTF8(run + "/"));
    EXPECT_TRUE(strFolder.StartsWith(wxString::FromUTF8(temp.Path("TorvikQuellbrook-")))) << strFolder;
}
