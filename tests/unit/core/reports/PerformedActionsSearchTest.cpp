// The performed-actions report without a window: the period's bounds and refusal, the search over
// a domain's action logs (written by the scheduler's own writer), and its files byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "PdfTestTools.h"
#include "core/reports/PerformedActionsSearch.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
// The fixed "now" handed to the code under test. The expected period bounds and "Generated on"
// texts are worked out from it, so changing it means recalculating them.
const CDateTime kNow(2026, 3, 10, 9, 30, 15);

// The detail is what the action logged: the target OU for a move, the value set for a password,
// otherwise the action's name. The time text is the same whatever day the run is logged under, so
// a test that picks records by period shows that the run's day decides, not this field.
ActionLogRecord Record(const wxString& name, const wxString& type, const wxString& detail, const wxString& mail = "")
{
    return {name, type, "CN=" + name + ",OU=Staff,DC=quellbrook,DC=test", mail, detail, "03/09/2026,02:00:00", "95",
            "400"};
}

// Each test gets its own temporary domain folder, writes logs into it with Log and reads them back
// with Search. Search leaves the rows in m_rows and the progress texts in m_counts, replacing
// those of the search before.
class PerformedActionsSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsMade());
        std::filesystem::create_directories(m_temp.Path("QUELLBROOK"));
    }
    wxString Domain() const { return wxString::FromUTF8(m_temp.Path("QUELLBROOK")); }

    /// Lines written as the scheduler writes them, by a run on the given day.
    void Log(const CDateTime& runStart, ActionLogKind kind, const std::vector<ActionLogRecord>& records)
    {
        const ActionLogWriter writer(Domain(), runStart);
        // The folder for the kind is prepared before the first line is appended. A failed
        // assertion here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(writer.PrepareFolder(kind));
        for (const ActionLogRecord& record : records)
            ASSERT_TRUE(writer.Append(kind, record));
    }

    // Type 0 stands for users and computers, 1 for users and 2 for computers; period 1 is the last
    // 7 days. m_start and m_end matter only for the custom period, so a test sets them before it
    // calls this.
    ActionSearchResult Search(int nReport, int nType = 0, int nPeriod = 1)
    {
        ActionSearchInputs inputs;
        inputs.m_strDomainFolder = Domain();
        inputs.m_nReport = nReport;
        inputs.m_nAccountType = nType;
        inputs.m_nPeriod = nPeriod;
        inputs.m_dtStart = m_start;
        inputs.m_dtEnd = m_end;
        m_counts.clear();
        ActionSearchHooks hooks;
        // Rows may arrive in batches through the hook or remain in the result. Both are gathered
        // into m_rows, so the tests need not know where a batch ended.
        hooks.m_onProgress = [this](const wxString& strCount, std::vector<CReportRow>& rows) {
            m_counts.push_back(strCount.utf8_string());
            for (CReportRow& row : rows)
                m_rows.push_back(std::move(row));
            // Moving the rows out leaves emptied elements in the vector; clearing it keeps them
            // from being handed over again as rows.
            rows.clear();
        };
        m_rows.clear();
        ActionSearchResult result = SearchPerformedActions(inputs, kNow, hooks);
        for (CReportRow& row : result.m_rows)
            m_rows.push_back(std::move(row));
        return result;
    }

    TempFolder m_temp;
    CDateTime m_start, m_end;
    std::vector<CReportRow> m_rows;
    std::vector<std::string> m_counts;
};

// Columns go in before rows, in the report's own order. Sorting by the first column makes the file
// contents independent of the order of logging: "zed" is logged before "amy" but is written after
// it.
CReportTable TableOf(int nReport, const std::vector<CReportRow>& rows)
{
    CReportTable table;
    int nColumn = 0;
    for (const ReportColumn& column : ActionReportColumns(nReport))
        table.InsertColumn(nColumn++, column.m_szTitle, column.m_nWidth);
    for (const CReportRow& row : rows)
        table.AddRow(row);
    table.SortByColumn(0, true);
    return table;
}
} // namespace

TEST(ActionPeriods, BoundsTextsAndTheRefusalOfAStartAfterTheEnd)
{
    // From kNow, the presets reach back 1, 7, 15 and 30 days. For the third, 10 days back is 02/28
    // and 5 more give 02/23. The start falls on midnight while the end stays at the exact current
    // time.
    const struct
    {
        int period;
        const char* text;
    } cases[] = {
        {0, "03/09/2026 To 03/10/2026"},
        {1, "03/03/2026 To 03/10/2026"},
        {2, "02/23/2026 To 03/10/2026"},
        {3, "02/08/2026 To 03/10/2026"},
    };
    for (const auto& c : cases)
    {
        CDateTime from, to;
        ActionPeriodBounds(c.period, kNow, CDateTime(), CDateTime(), from, to);
        EXPECT_EQ(ActionPeriodText(from, to), c.text);
        EXPECT_EQ(from.Format("%H:%M:%S"), "00:00:00");
        EXPECT_EQ(to, kNow);
    }

    CDateTime from, to;
    // The start hour is later than the end hour, but both lie on one day. The bounds widen to the
    // whole day, so the period is accepted; an empty text means no refusal.
    ActionPeriodBounds(4, kNow, CDateTime(2026, 3, 5, 14, 0, 0), CDateTime(2026, 3, 5, 8, 0, 0), from, to);
    EXPECT_EQ(from.Format("%m/%d/%Y,%H:%M:%S"), "03/05/2026,00:00:00");
    EXPECT_EQ(to.Format("%m/%d/%Y,%H:%M:%S"), "03/05/2026,23:59:59");
    EXPECT_EQ(CheckActionPeriod(from, to), "");

    // Here the start day itself is after the end day, which widening to whole days cannot mend.
    ActionPeriodBounds(4, kNow, CDateTime(2026, 3, 7, 0, 0, 0), CDateTime(2026, 3, 5, 0, 0, 0), from, to);
    EXPECT_EQ(CheckActionPeriod(from, to),
              "Your selected Start Date: 03/07/2026 is greater than End Date: 03/05/2026. Please select correct format.");
}

TEST(ActionPeriods, ScheduleTakesACustomPeriodEndingByTodayAsItsWholeDays)
{
    // kNow is 03/10/2026, 09:30:15.
    const struct
    {
        // The days are the difference between the dates, so one single day gives "0", and 02/08 to
        // 03/10 gives 20 days to 02/28 plus 10, which is "30". The hours do not count: 18:00 on
        // 03/05 to 06:00 on 03/07 is "2". Ending today is accepted although the widened end,
        // 23:59:59, is later than kNow. In the last case both dates are in the future and the
        // start is after the end; the text about the start is the one given.
        CDateTime start, end;
        const char* refusal;
        const char* days;
    } cases[] = {
        {CDateTime(2026, 3, 5, 0, 0, 0), CDateTime(2026, 3, 5, 0, 0, 0), "", "0"},
        {CDateTime(2026, 3, 5, 18, 0, 0), CDateTime(2026, 3, 7, 6, 0, 0), "", "2"},
        {CDateTime(2026, 2, 8, 0, 0, 0), CDateTime(2026, 3, 10, 0, 0, 0), "", "30"},
        {CDateTime(2026, 3, 10, 0, 0, 0), CDateTime(2026, 3, 11, 0, 0, 0),
         "Your selected End Date: 03/11/2026 is greater than Current Date. Please select correct format.", ""},
        {CDateTime(2026, 3, 12, 0, 0, 0), CDateTime(2026, 3, 11, 0, 0, 0),
         "Your selected Start Date: 03/12/2026 is greater than End Date: 03/11/2026. Please select correct format.",
         ""},
    };
    for (const auto& c : cases)
    {
        CDateTime from, to;
        ActionPeriodBounds(4, kNow, c.start, c.end, from, to);
        // A new string for each case, so the empty text expected with a refusal cannot be left
        // over from an earlier one.
        wxString strDays;
        EXPECT_EQ(CheckActionScheduleDays(from, to, kNow, strDays), c.refusal) << c.start.Format("%m/%d/%Y");
        EXPECT_EQ(strDays, c.days) << c.start.Format("%m/%d/%Y");
    }
}

// The two kinds have different sizes, 30 and 40, so the counts also show the order of reading. A
// folder reports the total before its own rows: 0 before the disables, 30 before the moves and 70
// before the deletions, which add nothing. The deletion run of 03/02 is one day before the
// period's first day, 03/03.
TEST_F(PerformedActionsSearchTest, AllActionsReadsEveryLogWithTheCountRunningOnAcrossThem)
{
    std::vector<ActionLogRecord> disables, moves;
    for (int i = 0; i < 30; ++i)
        disables.push_back(Record(wxString::Format("d%02d", i), "user", "Disable"));
    for (int i = 0; i < 40; ++i)
        moves.push_back(Record(wxString::Format("m%02d", i), "computer", "OU=Stale,DC=quellbrook,DC=test"));
    Log(CDateTime(2026, 3, 9, 2, 0, 0), ActionLogKind::Disable, disables);
    Log(CDateTime(2026, 3, 9, 2, 0, 0), ActionLogKind::Move, moves);
    // Outside "Last 7 Days".
    Log(CDateTime(2026, 3, 2, 2, 0, 0), ActionLogKind::Delete, {Record("old", "user", "Delete")});

    const ActionSearchResult result = Search(kAllActionsReport);
    EXPECT_EQ(result.m_nRows, 70);
    EXPECT_EQ(m_rows.size(), 70u);
    EXPECT_EQ(result.m_strMessage, "");
    // The start, each of the three folders, the end.
    EXPECT_EQ(m_counts, (std::vector<std::string>{"", "0", "30", "70", "70"}));
    EXPECT_EQ(result.m_strReportName, "All Action Report");
    EXPECT_EQ(result.m_strPeriodRange, "03/03/2026 To 03/10/2026");
    EXPECT_EQ(result.m_strGeneratedOn, "03/10/2026,09:30:15");
    EXPECT_EQ(result.m_strAccountType, "USER/COMPUTER");
    // In this report the fifth column names the action. The moves were logged with an OU as their
    // detail, yet "Move" is expected here.
    for (const CReportRow& row : m_rows)
        EXPECT_EQ(row[4].GetDisplayText(), row[0].GetDisplayText()[0] == 'd' ? "Disable" : "Move");

    // Computers only: the 40 moves.
    EXPECT_EQ(Search(kAllActionsReport, 2).m_nRows, 40);
}

// The search asks for users only, and the header text says so, but the computer PC1$ must still be
// listed: this report does not filter by type. An empty e-mail is shown as "N/A".
TEST_F(PerformedActionsSearchTest, SetPasswordListsEveryTypeAndOnlyTheLoggedDetail)
{
    Log(CDateTime(2026, 3, 10, 1, 0, 0), ActionLogKind::SetRandomPassword,
        {Record("ann", "user", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "ann@quellbrook.test"),
         Record("PC1$", "computer", "{0A4F2D11-8B86-D011-B42D-00C04FC964FF}")});
    const ActionSearchResult result = Search(kSetPasswordReport, 1);
    // The size is asserted before the rows are indexed, since the comparison below would otherwise
    // read past the end of a short result.
    ASSERT_EQ(m_rows.size(), 2u);
    EXPECT_EQ(result.m_strAccountType, "USER ONLY");
    // Seven columns, with none for the account type. The rows are compared in the order they were
    // logged, as Search does not sort.
    const std::vector<wxString> expected[] = {
        {"ann", "CN=ann,OU=Staff,DC=quellbrook,DC=test", "ann@quellbrook.test",
         "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "03/09/2026,02:00:00", "95", "400"},
        {"PC1$", "CN=PC1$,OU=Staff,DC=quellbrook,DC=test", "N/A", "{0A4F2D11-8B86-D011-B42D-00C04FC964FF}",
         "03/09/2026,02:00:00", "95", "400"},
    };
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_EQ(m_rows[i].size(), 7u);
        for (size_t j = 0; j < 7; ++j)
            EXPECT_EQ(m_rows[i][j].GetDisplayText(), expected[i][j]);
    }
}

// Three ends of a search: nothing to find gives a message, a custom day gives only that day's
// runs, and a stop gives neither rows nor a message. In the first and last case m_bSearched is
// still true.
TEST_F(PerformedActionsSearchTest, NothingFoundStoppedAndCustomDay)
{
    // No log at all.
    ActionSearchResult result = Search(3);
    EXPECT_EQ(result.m_strMessage, "No account found.");
    EXPECT_EQ(m_counts.back(), "0");
    EXPECT_TRUE(result.m_bSearched);

    Log(CDateTime(2026, 3, 5, 2, 0, 0), ActionLogKind::Delete, {Record("fifth", "user", "Delete")});
    Log(CDateTime(2026, 3, 6, 2, 0, 0), ActionLogKind::Delete, {Record("sixth", "user", "Delete")});
    // The run of 03/05 was at 02:00, outside any span between 06:00 and 17:00, and is found
    // because the day is taken whole. The run of 03/06 comes after 23:59:59 on 03/05 and is left
    // out.
    m_start = CDateTime(2026, 3, 5, 17, 0, 0);
    m_end = CDateTime(2026, 3, 5, 6, 0, 0);
    result = Search(4, 0, kCustomActionPeriod);
    ASSERT_EQ(m_rows.size(), 1u);
    EXPECT_EQ(m_rows[0][0].GetDisplayText(), "fifth");
    EXPECT_EQ(m_rows[0].size(), 7u);
    EXPECT_EQ(result.m_strPeriodRange, "03/05/2026 To 03/05/2026");
    EXPECT_EQ(result.m_nPeriod, kCustomActionPeriod);
    // The result keeps the start as it was entered, 17:00, and not the midnight used for
    // searching.
    EXPECT_EQ(result.m_dtStart, m_start);

    // Cancel before the reading: the run's values are kept, nothing is read and nothing is said.
    std::atomic<bool> stop{true};
    // These inputs are built by hand because Search sets no stop token. Period 3 reaches back to
    // 02/08 and would cover both deletions logged above, so the 0 rows come from the stop and not
    // from the dates.
    ActionSearchInputs inputs;
    inputs.m_strDomainFolder = Domain();
    inputs.m_nReport = 4;
    inputs.m_nPeriod = 3;
    ActionSearchHooks hooks;
    hooks.m_stop = StopToken(stop);
    result = SearchPerformedActions(inputs, kNow, hooks);
    EXPECT_TRUE(result.m_bSearched);
    EXPECT_TRUE(result.m_bStopped);
    EXPECT_EQ(result.m_nRows, 0);
    EXPECT_EQ(result.m_strMessage, "");
    EXPECT_EQ(result.m_strReportName, "Account Deleted Report");
}

// The expected texts are written out in full, so a change to a label, a blank or a line end fails
// here and the matching text must be changed with it. The OU with angle brackets is there to tell
// the formats apart: CSV keeps the brackets, HTML must escape them.
TEST_F(PerformedActionsSearchTest, SavedAndMailedFilesByteForByte)
{
    Log(CDateTime(2026, 3, 9, 2, 0, 0), ActionLogKind::Move,
        {Record("zed", "user", "OU=Stale,DC=quellbrook,DC=test", "zed@quellbrook.test"),
         Record("amy", "computer", "OU=<Old>,DC=quellbrook,DC=test")});
    // Report 3 covers moves, and period 0 runs from yesterday to today, which takes in the run of
    // 03/09.
    const ActionSearchResult moved = Search(3, 0, 0);
    const CReportTable movedTable = TableOf(3, m_rows);
    const ReportHeader header = ActionReportHeader(moved, "QUELLBROOK", movedTable.GetRowCount(), false);

    // Fields are separated by tabs, yet a value with a comma is still quoted: the distinguished
    // names and times have quotes, the e-mail address and the numbers do not.
    const std::string csv =
        "Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\n"
        "Report Name :\tAccount Moved Report\n"
        "Generated on :\t\"03/10/2026,09:30:15\"\n"
        "Domain Name :\tQUELLBROOK\n"
        "Account Type :\tUSER/COMPUTER\n"
        "Period :\t03/09/2026 To 03/10/2026\n"
        "Total No. of Accounts :\t2\n"
        "\n"
        "SAM Account Name\tAccount Type\tDistinguished Name\tE-mail\tMoved to OU Name\tWhen Moved\t"
        "Inactivity Time(In Days)\tAccount Age(In Days)\n"
        "amy\tcomputer\t\"CN=amy,OU=Staff,DC=quellbrook,DC=test\"\tN/A\t\"OU=<Old>,DC=quellbrook,DC=test\"\t"
        "\"03/09/2026,02:00:00\"\t95\t400\n"
        "zed\tuser\t\"CN=zed,OU=Staff,DC=quellbrook,DC=test\"\tzed@quellbrook.test\t"
        "\"OU=Stale,DC=quellbrook,DC=test\"\t\"03/09/2026,02:00:00\"\t95\t400\n";
    // The heading row is one unbroken line, while each data row is spread over lines ending in CR
    // LF. Commas need no quotes here.
    const std::string html =
        "<head><meta http-equiv=\"content-type\" content=\"text-html; charset=utf-16\"></head>"
        "<b>Torvik Quellbrook : <a href =\"https://www.torvikquellbrook.example/\">www.torvikquellbrook.example</a>"
        "<br>Report Name : </b>Account Moved Report<br><b>Generated on : </b>03/10/2026,09:30:15"
        "<br><b>Domain Name : </b>QUELLBROOK<br><b>Account Type : </b>USER/COMPUTER"
        "<br><b>Period : </b>03/09/2026 To 03/10/2026<br><b>Total No. of Accounts : </b>2<br><br>"
        "<TABLE BORDER=1><TR><TH>SAM Account Name</TH><TH>Account Type</TH><TH>Distinguished Name</TH>"
        "<TH>E-mail</TH><TH>Moved to OU Name</TH><TH>When Moved</TH><TH>Inactivity Time(In Days)</TH>"
        "<TH>Account Age(In Days)</TH></TR>"
        " <TR>\r\n  <TD>amy</TD>\r\n  <TD>computer</TD>\r\n  <TD>CN=amy,OU=Staff,DC=quellbrook,DC=test</TD>\r\n"
        "  <TD>N/A</TD>\r\n  <TD>OU=&lt;Old&gt;,DC=quellbrook,DC=test</TD>\r\n  <TD>03/09/2026,02:00:00</TD>\r\n"
        "  <TD>95</TD>\r\n  <TD>400</TD>\r\n </TR>\r\n"
        " <TR>\r\n  <TD>zed</TD>\r\n  <TD>user</TD>\r\n  <TD>CN=zed,OU=Staff,DC=quellbrook,DC=test</TD>\r\n"
        "  <TD>zed@quellbrook.test</TD>\r\n  <TD>OU=Stale,DC=quellbrook,DC=test</TD>\r\n  <TD>03/09/2026,02:00:00</TD>\r\n"
        "  <TD>95</TD>\r\n  <TD>400</TD>\r\n </TR>\r\n"
        "</TABLE>";
    ASSERT_TRUE(WriteReport(m_temp.Path("moved.csv"), ReportFormat::Csv, header, movedTable));
    ASSERT_TRUE(WriteReport(m_temp.Path("moved.html"), ReportFormat::Html, header, movedTable));
    // The files begin with FF FE, the byte order mark of little-endian UTF-16. Comparing as hex
    // makes a difference in unprintable bytes readable in the failure message.
    EXPECT_EQ(Hex(ReadAllBytes(m_temp.Path("moved.csv"))), Hex("\xFF\xFE" + LeBytes(csv)));
    EXPECT_EQ(Hex(ReadAllBytes(m_temp.Path("moved.html"))), Hex("\xFF\xFE" + LeBytes(html)));

    // The mailed HTML labels the domain without the blank before the colon, and only that differs.
    std::string mailed = html;
    // The 14 characters of "Domain Name : " give way to 13, and the rest of the saved text is
    // reused, so any further difference in the mailed form fails the comparison.
    mailed.replace(mailed.find("Domain Name : "), 14, "Domain Name: ");
    EXPECT_EQ(HtmlReportText(ActionReportHeader(moved, "QUELLBROOK", 2, true), movedTable).utf8_string(), mailed);

    // The set-password report has no account type line in any format.
    Log(CDateTime(2026, 3, 9, 2, 0, 0), ActionLogKind::SetRandomPassword,
        {Record("ann", "user", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}")});
    // The search asks for computers, and the user record is listed all the same. The moves logged
    // earlier are still in the folder, so the count of 1 also shows that only the password log is
    // read.
    const ActionSearchResult reset = Search(kSetPasswordReport, 2, 0);
    const CReportTable resetTable = TableOf(kSetPasswordReport, m_rows);
    const ReportHeader resetHeader = ActionReportHeader(reset, "QUELLBROOK", 1, false);
    EXPECT_EQ(CsvReportText(resetHeader, resetTable).utf8_string(),
              "Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\n"
              "Report Name :\tSet Password Report\n"
              "Generated on :\t\"03/10/2026,09:30:15\"\n"
              "Domain Name :\tQUELLBROOK\n"
              "Period :\t03/09/2026 To 03/10/2026\n"
              "Total No. of Accounts :\t1\n"
              "\n"
              "SAM Account Name\tDistinguished Name\tE-mail\tSet Password\tWhen Set Password\t"
              "Inactivity Time(In Days)\tAccount Age(In Days)\n"
              "ann\t\"CN=ann,OU=Staff,DC=quellbrook,DC=test\"\tN/A\t{6F9619FF-8B86-D011-B42D-00C04FC964FF}\t"
              "\"03/09/2026,02:00:00\"\t95\t400\n");
    // The text must be missing everywhere, from the header lines as well as from the column
    // titles.
    EXPECT_EQ(HtmlReportText(resetHeader, resetTable).Find("Account Type"), wxNOT_FOUND);

    const std::string pdf = m_temp.Path("reset.pdf");
    ASSERT_TRUE(WriteReport(pdf, ReportFormat::Pdf, resetHeader, resetTable));
    // All pages are read in the order of their content. The PDF writes its labels without a blank
    // before the colon, unlike the saved CSV and HTML, so the expected texts differ from those
    // above.
    const std::string text = pdftest::ReadText(pdf, 0, 0, true);
    for (const char* expected : {"Set Password Report", "Generated on: 03/10/2026,09:30:15", "Domain Name: QUELLBROOK",
                                 "Period: 03/09/2026 To 03/10/2026", "Total No. of Accounts: 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("Account Type"), std::string::npos) << text;
    // The PDF must not carry a line about selected OUs either; the whole extracted text is printed
    // on failure to show what was written instead.
    EXPECT_EQ(text.find("Selected OUs"), std::string::npos) << text;
}
