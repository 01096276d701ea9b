// The scheduled action reports from day files that span two months: the days each period reads,
// the rows of each report and their order, the files' bytes, the blank reports, and the logs read
// where they lie.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TorvikQuellbrookSch/ScheduledActionReports.h"
#include "platform/files/ProgramFolder.h"
#include "platform/text/Utf16.h"
#include "support/ActionLogLines.h"
#include "support/LeBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "unit/core/reports/PdfTestTools.h"

namespace
{
namespace fs = std::filesystem;

// Starts the CSV and HTML files: the byte order mark of little-endian UTF-16. The length is given
// so that the string holds just these two bytes.
const std::string kBom("\xff\xfe", 2);
// The heading of a CSV report up to its title. A tab parts each label from its value, and each
// test appends the title and the lines after it.
const char kProductCsv[] = "Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\nReport Name :\t";
// The same heading in HTML. The bold opened before the product name closes after "Report Name : ",
// so the title that follows is plain text.
const char kProductHtml[] =
    "<head><meta http-equiv=\"content-type\" content=\"text-html; charset=utf-16\"></head><b>Torvik Quellbrook : "
    "<a href =\"https://www.torvikquellbrook.example/\">www.torvikquellbrook.example</a><br>Report Name : </b>";
// The detail of zeta's reset line in CorpLogs. The Set Password HTML must show it unchanged in the
// "Set Password" cell.
const char kPassword[] = "{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}";

// Builds a program folder in a temporary folder for each test. Day and CorpLogs lay down logs
// under info, Request describes a run at a fixed time, BuildActionReports writes below
// ZMRKReports, and Text or ReadAllBytes reads the files back. Prog names paths on both sides, so
// logs and reports share one root.
class ScheduledActionReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so nothing is written when there
        // is no temporary folder.
        ASSERT_TRUE(m_root.IsMade());
        SetProgramFolder(m_root.Path("prog"));
        // TMPDIR points to a folder of the test's own. It must exist and start empty, because a
        // test later asks whether anything was left in it, and is_empty throws for a missing
        // folder.
        fs::create_directories(m_root.Path("tmp"));
        m_env.Set("TMPDIR", m_root.Path("tmp"));
    }
    // The program folder is set by a free function and so outlives the fixture object. It is reset
    // here so that the next test does not inherit a folder that is gone.
    void TearDown() override { SetProgramFolder(""); }
    std::string Prog(const std::string& rest) const { return m_root.Path("prog/" + rest); }

    void Day(const std::string& domain, const std::string& log, const std::string& file, const std::string& lines)
    {
        const std::string folder = Prog("info/" + domain + "/LogData/" + log);
        // Succeeds when the folder is already there, which lets several day files go into one log
        // folder.
        fs::create_directories(folder);
        // The lines go in as UTF-16LE without a byte order mark, unlike the reports, which begin
        // with one.
        WriteAllBytes(folder + "/" + file, LeBytes(lines));
    }

    /// The logs of CORP: every action and an extra folder between 12/20/2026 and 01/05/2027.
    void CorpLogs()
    {
        // The last day of the old year. As text, "12_31_2026" sorts after "01_01_2027", so a
        // report that lists zeta before PC9$ has ordered the files by date and not by name.
        Day("CORP", "SetRandomPassLog", "12_31_2026.txt", ActionLogLine("zeta", "user", "", kPassword, "12/31/2026,03:00:00"));
        // A computer account, so the all-action report for "USER ONLY" must drop it, while the Set
        // Password report, which has no account type, keeps it.
        Day("CORP", "SetRandomPassLog", "01_01_2027.txt",
            ActionLogLine("PC9$", "Computer", "", "{11111111-2222-3333-4444-555555555555}", "01/01/2027,03:00:00"));
        // Bravo and bravo differ only in case and stand in this order in the log, so a sort that
        // ignores case must leave Bravo first. The computer between them is the single row a
        // "COMPUTER ONLY" report takes.
        Day("CORP", "DisableAccountLog", "01_04_2027.txt",
            ActionLogLine("Bravo", "user", "", "Disable", "01/04/2027,03:00:00") +
                ActionLogLine("WS01$", "Computer", "", "Disable", "01/04/2027,03:00:01") +
                ActionLogLine("bravo", "user", "", "Disable", "01/04/2027,03:00:02"));
        // A leftover copy in the log folder. Its name holds a day inside the period, so ghost
        // would turn up in a report if the prefix were overlooked.
        Day("CORP", "DisableAccountLog", "copyforSch 01_04_2027.txt", ActionLogLine("ghost", "user", "", "Disable", "x"));
        // For a move the detail field holds the target OU. The moved report prints it under "Moved
        // to OU Name", while the all-action report prints "Move" instead.
        Day("CORP", "MoveAccountLog", "12_30_2026.txt",
            ActionLogLine("charlie", "user", "", "OU=Archive,DC=quellbrook,DC=test", "12/30/2026,03:00:00"));
        // The one account with a mail address. The others pass an empty one, which the reports
        // show as "N/A".
        Day("CORP", "DeleteAccountLog", "01_05_2027.txt",
            ActionLogLine("alpha", "user", "alpha@quellbrook.test", "Delete", "01/05/2027,03:00:00"));
        // Sixteen days before the fixed now, so it lies outside "Last 7 Days", which starts on
        // 12/29/2026.
        Day("CORP", "DeleteAccountLog", "12_20_2026.txt", ActionLogLine("old", "user", "", "Delete", "12/20/2026,03:00:00"));
        // The line's own time is inside the period but the file name is no date. A row for notes
        // would mean that files were picked by something other than their names.
        Day("CORP", "DeleteAccountLog", "notes.txt", ActionLogLine("notes", "user", "", "Delete", "01/05/2027,03:00:00"));
        // A folder of no known action, and a damaged line of two fields.
        Day("CORP", "ExtraLog", "01_02_2027.txt",
            ActionLogLine("delta", "user", "", "Something", "01/02/2027,03:00:00") + "echo<<;Torvik;>>user\n");
    }

    // Fills in what the tests have in common and chooses no report and no format, so each test has
    // to set m_bChosen and add to m_formats itself. The domain also serves as the name of the
    // folder the reports go to.
    ActionReportsRequest Request(const std::string& domain, const std::string& period)
    {
        ActionReportsRequest request;
        request.m_strDomain = domain;
        request.m_strReportFolder = domain;
        request.m_strPeriod = period;
        request.m_strProgramFolder = wxString(m_root.Path("prog/"));
        // The fifth of January makes the longer periods reach back over the end of both the month
        // and the year.
        request.m_now = CDateTime(2027, 1, 5, 9, 30, 0);
        return request;
    }

    // Gives the text of a CSV or HTML report without its byte order mark. A wrong mark is noted
    // and the reading goes on, but a file of fewer than two bytes makes substr(2) throw, which
    // fails the test.
    static std::string Text(const wxString& path)
    {
        const std::string bytes = ReadAllBytes(path.utf8_string());
        EXPECT_EQ(bytes.substr(0, 2), kBom);
        return FromUtf16LE(bytes.substr(2)).utf8_string();
    }

    // Declared before m_env and therefore destroyed after it, so the folder TMPDIR names is still
    // there while the environment object is taken down.
    TempFolder m_root;
    ScopedEnvironment m_env;
};
}

// A period starts at midnight, the given number of days before today, and ends at the current time
// and not at the day's end.
TEST(ScheduledActionPeriod, EachLineGoesBackItsDaysFromTodaysMidnightToNow)
{
    const CDateTime now(2027, 1, 5, 9, 30, 0);
    // Counting back from January 5, five days reach December 31, so 7 days give December 29 and 36
    // give November 30. "Custom 12days" counts its leading digits, 12. A negative number, a
    // missing number and a line in the wrong case all count as zero days, which leaves today
    // alone.
    const struct
    {
        const char* line;
        CDateTime from;
        const char* text;
    } cases[] = {
        {"Last 1 Day", {2027, 1, 4, 0, 0, 0}, "01/04/2027 To 01/05/2027"},
        {"Last 7 Days", {2026, 12, 29, 0, 0, 0}, "12/29/2026 To 01/05/2027"},
        {"Last 15 Days", {2026, 12, 21, 0, 0, 0}, "12/21/2026 To 01/05/2027"},
        {"Last 30 Days", {2026, 12, 6, 0, 0, 0}, "12/06/2026 To 01/05/2027"},
        {"Custom 0", {2027, 1, 5, 0, 0, 0}, "01/05/2027 To 01/05/2027"},
        {"Custom 36", {2026, 11, 30, 0, 0, 0}, "11/30/2026 To 01/05/2027"},
        {"Custom 12days", {2026, 12, 24, 0, 0, 0}, "12/24/2026 To 01/05/2027"},
        {"Custom -3", {2027, 1, 5, 0, 0, 0}, "01/05/2027 To 01/05/2027"},
        {"Custom ", {2027, 1, 5, 0, 0, 0}, "01/05/2027 To 01/05/2027"},
        {"last 7 days", {2027, 1, 5, 0, 0, 0}, "01/05/2027 To 01/05/2027"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        const ScheduledActionPeriod period = ScheduledActionPeriodOf(c.line, now);
        // Also true for the lines that are not understood: they read today's logs instead of none.
        EXPECT_TRUE(period.m_bReads);
        EXPECT_EQ(period.m_from.Format("%m/%d/%Y %H:%M:%S"), c.from.Format("%m/%d/%Y %H:%M:%S"));
        EXPECT_EQ(period.m_to.Format("%m/%d/%Y %H:%M:%S"), "01/05/2027 09:30:00");
        EXPECT_EQ(period.m_strText, c.text);
    }
    // An empty line differs from an unknown one: it reads nothing and has no text, so the report's
    // Period line stays empty.
    const ScheduledActionPeriod none = ScheduledActionPeriodOf("", now);
    EXPECT_FALSE(none.m_bReads);
    EXPECT_EQ(none.m_strText, "");
}

TEST_F(ScheduledActionReportsTest, EachPeriodReadsTheDayFilesOfItsDaysAcrossTheTurnOfTheMonth)
{
    // The days stand in pairs on both sides of the starts of the periods: 12_05 and 12_06 for 30
    // days, 12_20 and 12_21 for 15, 12_28 and 12_29 for 7. 01_06 lies after now and must appear in
    // no case.
    for (const char* day : {"12_05_2026", "12_06_2026", "12_20_2026", "12_21_2026", "12_28_2026", "12_29_2026",
                            "12_31_2026", "01_04_2027", "01_05_2027", "01_06_2027"})
    {
        const std::string name = std::string("d") + day;
        // The account name repeats the day, so each row tells which file it came from. The time
        // field is just "x", so the file name alone can place the line in a period.
        Day("SPAN", "DeleteAccountLog", std::string(day) + ".txt", ActionLogLine(name, "user", "", "Delete", "x"));
    }
    // The names are in text order and not in day order: the January rows come before the December
    // ones because this report is sorted by account name.
    const struct
    {
        const char* period;
        const char* periodLine;
        std::vector<std::string> names;
    } cases[] = {
        {"Last 1 Day", "01/04/2027 To 01/05/2027", {"d01_04_2027", "d01_05_2027"}},
        {"Last 7 Days", "12/29/2026 To 01/05/2027", {"d01_04_2027", "d01_05_2027", "d12_29_2026", "d12_31_2026"}},
        {"Last 15 Days",
         "12/21/2026 To 01/05/2027",
         {"d01_04_2027", "d01_05_2027", "d12_21_2026", "d12_28_2026", "d12_29_2026", "d12_31_2026"}},
        {"Last 30 Days",
         "12/06/2026 To 01/05/2027",
         {"d01_04_2027", "d01_05_2027", "d12_06_2026", "d12_20_2026", "d12_21_2026", "d12_28_2026", "d12_29_2026",
          "d12_31_2026"}},
        {"Custom 31",
         "12/05/2026 To 01/05/2027",
         {"d01_04_2027", "d01_05_2027", "d12_05_2026", "d12_06_2026", "d12_20_2026", "d12_21_2026", "d12_28_2026",
          "d12_29_2026", "d12_31_2026"}},
        {"Custom 0", "01/05/2027 To 01/05/2027", {"d01_05_2027"}},
        {"Yesterday", "01/05/2027 To 01/05/2027", {"d01_05_2027"}},
        {"", "", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("period \"") + c.period + "\"");
        ActionReportsRequest request = Request("SPAN", c.period);
        request.m_deleted.m_bChosen = true;
        request.m_deleted.m_strAccountType = "USER/COMPUTER";
        request.m_formats.push_back(ReportFormat::Csv);
        const ScheduledReportsResult result = BuildActionReports(request);
        // There is one list of paths per report, chosen or not, in a fixed order: all actions, set
        // password, disabled, moved, deleted. Index 4 is the deleted report.
        ASSERT_EQ(result.m_paths.size(), 5u);
        ASSERT_EQ(result.m_paths[4].size(), 1u);
        const std::string text = Text(result.m_paths[4][0]);
        // Searching for both lines as one string also proves that the total follows the period
        // directly and that nothing trails the period's text.
        EXPECT_NE(text.find(std::string("\nPeriod :\t") + c.periodLine + "\nTotal No. of Accounts :\t" +
                            std::to_string(c.names.size()) + "\n"),
                  std::string::npos)
            << text;
        std::vector<std::string> names;
        // The title row is the first place where this name is followed by a tab, and the account
        // rows start on the next line.
        const size_t titles = text.find("SAM Account Name\t");
        ASSERT_NE(titles, std::string::npos);
        // Takes the first cell of each line that ends in a newline. The sentence of an empty
        // report has no newline after it, so it is not mistaken for an account and the list stays
        // empty.
        for (size_t at = text.find('\n', titles) + 1; at < text.size() && text.find('\n', at) != std::string::npos;
             at = text.find('\n', at) + 1)
            names.push_back(text.substr(at, text.find('\t', at) - at));
        EXPECT_EQ(names, c.names);
        if (c.names.empty())
        {
            // The sentence is 35 characters long and must be the last thing in the file. The size
            // is tested first so that the subtraction cannot wrap below zero.
            EXPECT_TRUE(text.size() > 35 && text.substr(text.size() - 35) == "No Account found in given criteria.")
                << text;
        }
    }
}

TEST_F(ScheduledActionReportsTest, AllActionCsvListsEveryLogSortedByNameWithoutRegardToCaseOfTheChosenType)
{
    CorpLogs();
    // The period runs from 12/29/2026 to 01/05/2027, which leaves out the account named old.
    ActionReportsRequest request = Request("CORP", "Last 7 Days");
    request.m_allAction.m_bChosen = true;
    request.m_allAction.m_strAccountType = "USER ONLY";
    request.m_formats.push_back(ReportFormat::Csv);
    const ScheduledReportsResult result = BuildActionReports(request);

    // Fatal on failure, because the next lines index the first path.
    ASSERT_EQ(result.m_paths[0].size(), 1u);
    EXPECT_EQ(result.m_paths[0][0], wxString(Prog("ZMRKReports/CSV/CORP/All Action Report.CSV")));
    EXPECT_TRUE(result.m_notWritten.empty());
    EXPECT_EQ(result.m_strBlankReports, "");
    // The end of each distinguished name cell with its closing quote and tab. Cells with commas,
    // such as names and times, are quoted, while plain cells like "user" are not. Six rows remain:
    // alpha, Bravo, bravo, charlie, delta and zeta. delta comes from ExtraLog, and its action is
    // expected to read "Move".
    const std::string dn = ",OU=Staff,DC=quellbrook,DC=test\"\t";
    // echo's line of two fields is no record: it gives no row.
    EXPECT_EQ(Hex(ReadAllBytes(result.m_paths[0][0].utf8_string())),
              Hex(kBom + LeBytes(std::string(kProductCsv) +
                                 "All actions performed by Torvik Quellbrook\nGenerated on :\t\"05-Jan-2027,09:30 AM\"\n"
                                 "Domain Name :\tCORP\nAccount Type :\tUSER ONLY\n"
                                 "Period :\t12/29/2026 To 01/05/2027\nTotal No. of Accounts :\t6\n"
                                 "SAM Account Name\tAccount Type\tDistinguished Name\tE-mail\tAction Type\t"
                                 "When Performed\tInactivity Time(In Days)\tAccount Age(In Days)\n"
                                 "alpha\tuser\t\"CN=alpha" + dn + "alpha@quellbrook.test\tDelete\t\"01/05/2027,03:00:00\"\t95\t400\n"
                                 "Bravo\tuser\t\"CN=Bravo" + dn + "N/A\tDisable\t\"01/04/2027,03:00:00\"\t95\t400\n"
                                 "bravo\tuser\t\"CN=bravo" + dn + "N/A\tDisable\t\"01/04/2027,03:00:02\"\t95\t400\n"
                                 "charlie\tuser\t\"CN=charlie" + dn + "N/A\tMove\t\"12/30/2026,03:00:00\"\t95\t400\n"
                                 "delta\tuser\t\"CN=delta" + dn + "N/A\tMove\t\"01/02/2027,03:00:00\"\t95\t400\n"
                                 "zeta\tuser\t\"CN=zeta" + dn + "N/A\tReset Password\t\"12/31/2026,03:00:00\"\t95\t400\n")));
    // A format that was not asked for must not leave even its folder behind.
    EXPECT_FALSE(fs::exists(Prog("ZMRKReports/HTML")));

    // The leftover copy beside the logs is removed unread, and the logs are read where they lie.
    EXPECT_FALSE(fs::exists(Prog("info/CORP/LogData/DisableAccountLog/copyforSch 01_04_2027.txt")));
    EXPECT_TRUE(fs::exists(Prog("info/CORP/LogData/DisableAccountLog/01_04_2027.txt")));
    // A working copy left behind in TMPDIR would show up here.
    EXPECT_TRUE(fs::is_empty(m_root.Path("tmp")));
}

// Checks whole files because the two reports word their headers differently, and a shared header
// routine could easily level them out.
TEST_F(ScheduledActionReportsTest, SetPasswordAndMovedHtmlCarryTheirOwnHeaderLabels)
{
    CorpLogs();
    ActionReportsRequest request = Request("CORP", "Last 7 Days");
    // No account type is set, since this report has none: its header lacks that line, and both the
    // user and the computer are listed.
    request.m_setPassword.m_bChosen = true;
    request.m_moved.m_bChosen = true;
    request.m_moved.m_strAccountType = "USER ONLY";
    // The order of the formats decides the order of the paths: index 0 is the CSV file and index 1
    // the HTML file.
    request.m_formats = {ReportFormat::Csv, ReportFormat::Html};
    const ScheduledReportsResult result = BuildActionReports(request);
    ASSERT_EQ(result.m_paths[1].size(), 2u);
    ASSERT_EQ(result.m_paths[3].size(), 2u);
    EXPECT_EQ(result.m_paths[1][1], wxString(Prog("ZMRKReports/HTML/CORP/Set Password Report.HTML")));

    // The resets in the order of their days, across the year's end, of every account type.
    EXPECT_EQ(Hex(ReadAllBytes(result.m_paths[1][1].utf8_string())),
              Hex(kBom + LeBytes(std::string(kProductHtml) +
                                 "Password was reset by Torvik Quellbrook<br><b>Generated on : </b>05-Jan-2027,09:30 AM"
                                 "<br><b>Domain Name : </b>CORP<br><b>Period :</b>12/29/2026 To 01/05/2027"
                                 "<br><b>Total No. of Accounts : </b>2<br><br>"
                                 "<TABLE BORDER=1><TR><TH>SAM Account Name</TH><TH>Distinguished Name</TH>"
                                 "<TH>E-mail</TH><TH>Set Password</TH><TH>When Set Password</TH>"
                                 "<TH>Inactivity Time(In Days)</TH><TH>Account Age(In Days)</TH></TR>"
                                 " <TR>\r\n  <TD>zeta</TD>\r\n  <TD>CN=zeta,OU=Staff,DC=quellbrook,DC=test</TD>\r\n"
                                 "  <TD>N/A</TD>\r\n  <TD>" + kPassword + "</TD>\r\n  <TD>12/31/2026,03:00:00</TD>\r\n"
                                 "  <TD>95</TD>\r\n  <TD>400</TD>\r\n </TR>\r\n"
                                 " <TR>\r\n  <TD>PC9$</TD>\r\n  <TD>CN=PC9$,OU=Staff,DC=quellbrook,DC=test</TD>\r\n"
                                 "  <TD>N/A</TD>\r\n  <TD>{11111111-2222-3333-4444-555555555555}</TD>\r\n"
                                 "  <TD>01/01/2027,03:00:00</TD>\r\n  <TD>95</TD>\r\n  <TD>400</TD>\r\n </TR>\r\n"
                                 "</TABLE>")));
    const std::string csv = Text(result.m_paths[1][0]);
    // Compares just the header, up to the column titles; the rows were checked in the HTML file
    // above.
    EXPECT_EQ(csv.substr(0, csv.find("SAM Account Name")),
              std::string(kProductCsv) + "Password was reset by Torvik Quellbrook\nGenerated on :\t\"05-Jan-2027,"
                                         "09:30 AM\"\nDomain Name :\tCORP\nPeriod :\t12/29/2026 To 01/05/2027\n"
                                         "Total No. of Accounts :\t2\n");

    // The HTML header labels the account type "Action Type", and here a space follows "Period :"
    // inside the bold, unlike in the Set Password report. The total is 1: delta, shown as a move
    // in the all-action report, does not count here because its line is not in MoveAccountLog.
    EXPECT_EQ(Hex(ReadAllBytes(result.m_paths[3][1].utf8_string())),
              Hex(kBom + LeBytes(std::string(kProductHtml) +
                                 "Inactive account was moved by Torvik Quellbrook<br><b>Generated on : </b>"
                                 "05-Jan-2027,09:30 AM<br><b>Domain Name : </b>CORP<br><b>Action Type : </b>USER ONLY"
                                 "<br><b>Period : </b>12/29/2026 To 01/05/2027<br><b>Total No. of Accounts : </b>1"
                                 "<br><br><TABLE BORDER=1><TR><TH>SAM Account Name</TH><TH>Account Type</TH>"
                                 "<TH>Distinguished Name</TH><TH>E-mail</TH><TH>Moved to OU Name</TH>"
                                 "<TH>When Moved</TH><TH>Inactivity Time(In Days)</TH><TH>Account Age(In Days)</TH>"
                                 "</TR> <TR>\r\n  <TD>charlie</TD>\r\n  <TD>user</TD>\r\n"
                                 "  <TD>CN=charlie,OU=Staff,DC=quellbrook,DC=test</TD>\r\n  <TD>N/A</TD>\r\n"
                                 "  <TD>OU=Archive,DC=quellbrook,DC=test</TD>\r\n  <TD>12/30/2026,03:00:00</TD>\r\n"
                                 "  <TD>95</TD>\r\n  <TD>400</TD>\r\n </TR>\r\n</TABLE>")));
    // The CSV form of the same report labels the same value "Account Type".
    EXPECT_NE(Text(result.m_paths[3][0]).find("\nDomain Name :\tCORP\nAccount Type :\tUSER ONLY\nPeriod :\t"),
              std::string::npos);
}

TEST_F(ScheduledActionReportsTest, DisabledAndEmptyDeletedReportsAsPdfReadBack)
{
    CorpLogs();
    // Takes in 01/04 and 01/05 only. The resets of 12/31 and 01/01 fall outside, so the password
    // report is empty, and the one deletion in range is of a user, so the deleted report for
    // computers is empty too.
    ActionReportsRequest request = Request("CORP", "Last 1 Day");
    request.m_setPassword.m_bChosen = true;
    request.m_disabled.m_bChosen = true;
    request.m_disabled.m_strAccountType = "COMPUTER ONLY";
    request.m_deleted.m_bChosen = true;
    request.m_deleted.m_strAccountType = "COMPUTER ONLY";
    request.m_formats.push_back(ReportFormat::Pdf);
    const ScheduledReportsResult result = BuildActionReports(request);
    ASSERT_EQ(result.m_paths[1].size(), 1u);
    ASSERT_EQ(result.m_paths[2].size(), 1u);
    ASSERT_EQ(result.m_paths[4].size(), 1u);
    EXPECT_EQ(result.m_paths[2][0], wxString(Prog("ZMRKReports/PDF/CORP/Account Disabled Report.PDF")));

    const std::string password = result.m_paths[1][0].utf8_string();
    // The file must be accepted as a PDF before its text is worth searching.
    ASSERT_TRUE(pdftest::QpdfAccepts(password));
    const std::string passwordText = pdftest::ReadText(password, 0, 0, true);
    EXPECT_NE(passwordText.find("Password was reset by Torvik Quellbrook"), std::string::npos) << passwordText;
    EXPECT_NE(passwordText.find("Period: 01/04/2027 To 01/05/2027"), std::string::npos) << passwordText;
    // Guards the missing account type line in the PDF form as well.
    EXPECT_EQ(passwordText.find("Account Type:"), std::string::npos) << passwordText;
    EXPECT_NE(passwordText.find("No Account found in given criteria."), std::string::npos) << passwordText;

    const std::string disabled = result.m_paths[2][0].utf8_string();
    ASSERT_TRUE(pdftest::QpdfAccepts(disabled));
    const std::string disabledText = pdftest::ReadText(disabled, 0, 0, true);
    for (const char* expected : {"Inactive account was disabled by Torvik Quellbrook", "Generated on: 05-Jan-2027,09:30 AM",
                                 "Domain Name: CORP", "Account Type: COMPUTER ONLY", "Total No. of Accounts: 1",
                                 "When Set Dis", "WS01$"}) // the title wraps in its column
        EXPECT_NE(disabledText.find(expected), std::string::npos) << expected << "\n" << disabledText;
    // The search minds case and so covers only the second bravo line; the total of 1 checked above
    // rules out the first.
    EXPECT_EQ(disabledText.find("bravo"), std::string::npos) << disabledText;

    const std::string deletedText = pdftest::ReadText(result.m_paths[4][0].utf8_string(), 0, 0, true);
    EXPECT_NE(deletedText.find("Total No. of Accounts: 0"), std::string::npos) << deletedText;
    EXPECT_NE(deletedText.find("No Account found in given criteria."), std::string::npos) << deletedText;
}

TEST_F(ScheduledActionReportsTest, ReportsWithoutRowsAreNamedInsteadOfWrittenWhenTheScheduleSaysSo)
{
    CorpLogs();
    // Zero days back leaves 01/05/2027 alone, whose one dated log holds the deletion of alpha, a
    // user. That gives the all-action report a row and leaves the other three chosen reports
    // without any.
    ActionReportsRequest request = Request("CORP", "Custom 0");
    request.m_allAction.m_bChosen = true;
    request.m_allAction.m_strAccountType = "USER/COMPUTER";
    request.m_setPassword.m_bChosen = true;
    request.m_moved.m_bChosen = true;
    request.m_moved.m_strAccountType = "USER/COMPUTER";
    request.m_deleted.m_bChosen = true;
    request.m_deleted.m_strAccountType = "COMPUTER ONLY";
    request.m_formats.push_back(ReportFormat::Csv);
    request.m_bDontSendBlank = true;
    const ScheduledReportsResult result = BuildActionReports(request);
    // Each name is followed by a comma, the last one included, in the order of the reports. The
    // disabled report was not chosen, so it is not named as blank.
    EXPECT_EQ(result.m_strBlankReports, "Set Password Report,Account Moved Report,Account Deleted Report,");
    // The blank reports keep their places as empty lists, so the index of a report does not shift.
    EXPECT_EQ(result.m_paths, (std::vector<std::vector<wxString>>{
                                  {wxString(Prog("ZMRKReports/CSV/CORP/All Action Report.CSV"))}, {}, {}, {}, {}}));
    EXPECT_FALSE(fs::exists(Prog("ZMRKReports/CSV/CORP/Set Password Report.CSV")));

    // A domain without logs: every report blank.
    fs::create_directories(Prog("info/EMPTY"));
    // The same request is used again with another domain, which has a folder but no LogData below
    // it. Now the all-action report is blank too and heads the list.
    request.m_strDomain = "EMPTY";
    EXPECT_EQ(BuildActionReports(request).m_strBlankReports,
              "All Action Report,Set Password Report,Account Moved Report,Account Deleted Report,");
}

TEST_F(ScheduledActionReportsTest, AFileThatCannotBeWrittenIsNamedAndNotListed)
{
    CorpLogs();
    // A folder where the file should go cannot be replaced by it.
    fs::create_directories(Prog("ZMRKReports/CSV/CORP/Account Moved Report.CSV"));
    // The period includes charlie's move on 12/30/2026, so the report has a row to write.
    ActionReportsRequest request = Request("CORP", "Last 7 Days");
    request.m_moved.m_bChosen = true;
    request.m_moved.m_strAccountType = "USER/COMPUTER";
    request.m_formats.push_back(ReportFormat::Csv);
    request.m_formats.push_back(ReportFormat::Html);
    const ScheduledReportsResult result = BuildActionReports(request);
    // The HTML file is still written after the CSV file failed and takes the first place in the
    // list. A path's index therefore matches its format only when no earlier format failed.
    EXPECT_EQ(result.m_paths[3], std::vector<wxString>{wxString(Prog("ZMRKReports/HTML/CORP/Account Moved Report.HTML"))});
    // A failed file is named by title and extension, without its folder.
    EXPECT_EQ(result.m_notWritten, std::vector<wxString>{"Account Moved Report.CSV"});
}
