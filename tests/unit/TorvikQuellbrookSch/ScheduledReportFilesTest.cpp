// The scheduled account report files: where they go, their bytes in each format, the empty report
// and the names and formats that write nothing.
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "TorvikQuellbrookSch/CReportResultTable.h"
#include "TorvikQuellbrookSch/ScheduledReportFiles.h"
#include "platform/files/ProgramFolder.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"
#include "unit/core/reports/PdfTestTools.h"

namespace
{
namespace fs = std::filesystem;

// Expected at the start of the CSV and HTML files; a PDF starts with its own signature instead.
const std::string kBom("\xff\xfe", 2);
// The heading shared by the CSV reports, up to the title. The action report tests hold the same
// text, so a change to the heading touches both.
const char kProductCsv[] = "Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\nReport Name :\t";
// The HTML heading up to the title, compared byte for byte, spaces included.
const char kProductHtml[] =
    "<head><meta http-equiv=\"content-type\" content=\"text-html; charset=utf-16\"></head><b>Torvik Quellbrook : "
    "<a href =\"https://www.torvikquellbrook.example/\">www.torvikquellbrook.example</a><br>Report Name : </b>";

// Holds one table for each kind of report and writes it through Write, which passes the fixed
// clock, OU text and account type. The tests fill the tables, read the files back from below
// prog/ZMRKReports, and look at m_bWritten to see whether the writer reported success.
class ScheduledReportFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.IsMade());
        SetProgramFolder(m_root.Path("prog"));
        // The program folder itself must exist, since these tests lay down no logs that would
        // create it on the way.
        fs::create_directories(m_root.Path("prog"));
        // The three tables have different columns in a different order. E-Mail, for example, is
        // fourth here, seventh in the real last logon table and fifth in the inactive one, and the
        // files must follow the table's order.
        m_neverLoggedOn.SetColumns(
            {"SAM Account Name", "Account Type", "Distinguished Name", "E-Mail", "Account Status", "When Created"});
        m_realLastLogon.SetColumns({"SAM Account Name", "Account Type", "Distinguished Name", "Last Logon Time",
                                    "Inactivity Time(in days)", "When Created", "E-Mail"});
        m_inactive.SetColumns({"SAM Account Name", "Account Type", "Distinguished Name", "When Created", "E-Mail",
                               "Last Logon Time", "Inactivity Time(in days)", "Account Age(in days)"});
    }
    // Undoes the setting made in SetUp, which would otherwise name a removed folder in the next
    // test.
    void TearDown() override { SetProgramFolder(""); }

    // Picks the table by the start of the report name. A name that starts with neither "Real" nor
    // "Inactive" gets the never logged on table, which lets a test pass an unknown name and still
    // have a valid table.
    const CReportTable& TableOf(const wxString& name) const
    {
        if (name.StartsWith("Real"))
            return m_realLastLogon;
        return name.StartsWith("Inactive") ? m_inactive : m_neverLoggedOn;
    }
    wxString Write(const wxString& name, ReportFormat format, const wxString& period = "",
                   const wxString& warning = "", const wxString& domain = "CORP")
    {
        // Set to true first, so that a false afterwards can only come from the call. A true just
        // means that it was not cleared, which is why the tests read the file as well.
        m_bWritten = true;
        // The OU text contains angle brackets, which HTML has to escape, and it is quoted in the
        // CSV header. The account type is mere header text here.
        return WriteAccountReportFiles(m_root.Path("prog/"), TableOf(name), name, domain, domain, "Staff; <Lab>",
                                       "USER ONLY", period, format, warning, m_now, m_bWritten);
    }
    std::string Prog(const std::string& rest) const { return m_root.Path("prog/" + rest); }

    TempFolder m_root;
    CReportResultTable m_neverLoggedOn{12345};
    CReportResultTable m_realLastLogon{123456};
    CReportResultTable m_inactive{1234567};
    // Appears in the headers as 15-Dec-2026,09:05 AM, which shows the padded minutes and the
    // 12-hour form.
    CDateTime m_now{2026, 12, 15, 9, 5, 0};
    bool m_bWritten = false;
};
}

TEST_F(ScheduledReportFilesTest, NeverLoggedOnCsvGoesToItsFolderWithQuotedHeaderValuesAndCells)
{
    // The name contains both commas and quotes. The CSV cell must be wrapped in quotes with the
    // inner ones doubled, so "CC" becomes ""CC"", or a reader would end the cell too early.
    m_neverLoggedOn.AddRow({"carol.clark", "user", "CN=Carol \"CC\" Clark,CN=Users,DC=quellbrook,DC=test",
                                       "N/A", "Disable", "11/20/2020,09:30:00"});
    const wxString path = Write("Never Logged On Accounts Report", ReportFormat::Csv);
    EXPECT_EQ(path, wxString(Prog("ZMRKReports/CSV/CORP/Never Logged On Accounts Report.CSV")));
    EXPECT_TRUE(m_bWritten);
    // These reports have an empty line between the total and the column titles, which the action
    // reports do not have.
    EXPECT_EQ(Hex(ReadAllBytes(path.utf8_string())),
              Hex(kBom + LeBytes(std::string(kProductCsv) +
                                 "Never Logged On Accounts Report\nGenerated on :\t\"15-Dec-2026,09:05 AM\"\n"
                                 "Domain Name :\tCORP\nSelected OUs :\t\"Staff; <Lab>\"\nAccount Type :\tUSER ONLY\n"
                                 "Total No. of Accounts :\t1\n\n"
                                 "SAM Account Name\tAccount Type\tDistinguished Name\tE-Mail\tAccount Status\t"
                                 "When Created\n"
                                 "carol.clark\tuser\t\"CN=Carol \"\"CC\"\" Clark,CN=Users,DC=quellbrook,DC=test\"\t"
                                 "N/A\tDisable\t\"11/20/2020,09:30:00\"\n")));
    // Written again, the file is replaced, not appended to.
    m_neverLoggedOn.RemoveAll();
    // RemoveAll drops the rows but keeps the columns, so the titles are still written.
    Write("Never Logged On Accounts Report", ReportFormat::Csv);
    // Comparing the whole file would expose any remains of the longer first report. The sentence
    // stands directly after the title row and ends the file without a newline.
    EXPECT_EQ(Hex(ReadAllBytes(path.utf8_string())),
              Hex(kBom + LeBytes(std::string(kProductCsv) +
                                 "Never Logged On Accounts Report\nGenerated on :\t\"15-Dec-2026,09:05 AM\"\n"
                                 "Domain Name :\tCORP\nSelected OUs :\t\"Staff; <Lab>\"\nAccount Type :\tUSER ONLY\n"
                                 "Total No. of Accounts :\t0\n\n"
                                 "SAM Account Name\tAccount Type\tDistinguished Name\tE-Mail\tAccount Status\t"
                                 "When Created\nNo Account found in given criteria.")));
}

TEST_F(ScheduledReportFilesTest, EmptyRealLastLogonHtmlHasTheWarningTheLastPeriodAndTheSentenceAfterTheTable)
{
    // The period is passed without "Last", which the writer puts in front, so "7 Days" becomes
    // "Last 7 Days".
    const wxString path = Write("Real Last Logon Details Report", ReportFormat::Html, "7 Days",
                                "* Report may be Inaccurate because some following DCs were unavailable : DC2");
    EXPECT_EQ(path, wxString(Prog("ZMRKReports/HTML/CORP/Real Last Logon Details Report.HTML")));
    // The brackets of <Lab> arrive as &lt; and &gt;. The warning stands in red above the table,
    // and the sentence comes after the closing TABLE tag and not in a row.
    EXPECT_EQ(Hex(ReadAllBytes(path.utf8_string())),
              Hex(kBom + LeBytes(std::string(kProductHtml) +
                                 "Real Last Logon Details Report<br><b>Generated on : </b>15-Dec-2026,09:05 AM"
                                 "<br><b>Domain Name : </b>CORP<br><b>Selected OUs : </b>Staff; &lt;Lab&gt;"
                                 "<br><b>Account Type : </b>USER ONLY<br><b>Period : </b>Last 7 Days"
                                 "<br><b>Total No. of Accounts : </b>0<br><b><font color=red>* Report may be "
                                 "Inaccurate because some following DCs were unavailable : DC2</font></b><br>"
                                 "<TABLE BORDER=1><TR><TH>SAM Account Name</TH><TH>Account Type</TH>"
                                 "<TH>Distinguished Name</TH><TH>Last Logon Time</TH>"
                                 "<TH>Inactivity Time(in days)</TH><TH>When Created</TH><TH>E-Mail</TH></TR>"
                                 "</TABLE>No Account found in given criteria.")));
}

TEST_F(ScheduledReportFilesTest, InactiveHtmlRowsAndAnEmptyRedLineWithoutWarning)
{
    // The last two cells are integers, not text, and must come out as plain decimal numbers. The
    // account is a computer while the header says "USER ONLY": the writer prints the rows it is
    // given and does not filter them.
    m_inactive.AddRow({"WS-OLD01$", "computer", "CN=WS-OLD01,CN=Computers,DC=quellbrook,DC=test",
                                  "04/01/2018,00:00:00", "N/A", "01/10/2019,12:00:00", int32_t(2896), int32_t(3180)});
    const wxString path = Write("Inactive Accounts Report", ReportFormat::Html, "30 Days");
    // Without a warning the red element is still written, only empty, so the layout of the header
    // stays the same.
    EXPECT_EQ(Hex(ReadAllBytes(path.utf8_string())),
              Hex(kBom + LeBytes(std::string(kProductHtml) +
                                 "Inactive Accounts Report<br><b>Generated on : </b>15-Dec-2026,09:05 AM"
                                 "<br><b>Domain Name : </b>CORP<br><b>Selected OUs : </b>Staff; &lt;Lab&gt;"
                                 "<br><b>Account Type : </b>USER ONLY<br><b>Period : </b>Last 30 Days"
                                 "<br><b>Total No. of Accounts : </b>1<br><b><font color=red></font></b><br>"
                                 "<TABLE BORDER=1><TR><TH>SAM Account Name</TH><TH>Account Type</TH>"
                                 "<TH>Distinguished Name</TH><TH>When Created</TH><TH>E-Mail</TH>"
                                 "<TH>Last Logon Time</TH><TH>Inactivity Time(in days)</TH>"
                                 "<TH>Account Age(in days)</TH></TR> <TR>\r\n"
                                 "  <TD>WS-OLD01$</TD>\r\n  <TD>computer</TD>\r\n"
                                 "  <TD>CN=WS-OLD01,CN=Computers,DC=quellbrook,DC=test</TD>\r\n"
                                 "  <TD>04/01/2018,00:00:00</TD>\r\n  <TD>N/A</TD>\r\n"
                                 "  <TD>01/10/2019,12:00:00</TD>\r\n  <TD>2896</TD>\r\n  <TD>3180</TD>\r\n"
                                 " </TR>\r\n</TABLE>")));
}

TEST_F(ScheduledReportFilesTest, PeriodLinesOfTheTwoPeriodReports)
{
    // "All Days" is kept as it is, while a number of days gets "Last" in front. The newlines
    // around each expected line make the whole line count, not just a part of it.
    const struct
    {
        const char* name;
        const char* period;
        const char* line;
    } cases[] = {
        {"Real Last Logon Details Report", "All Days", "\nPeriod :\tAll Days\n"},
        {"Real Last Logon Details Report", "1 Day", "\nPeriod :\tLast 1 Day\n"},
        {"Inactive Accounts Report", "30 Days", "\nPeriod :\tLast 30 Days\n"},
    };
    for (const auto& c : cases)
    {
        // Cases with the same report name write to the same path, so each file is read before the
        // next case replaces it.
        const std::string bytes = ReadAllBytes(Write(c.name, ReportFormat::Csv, c.period).utf8_string());
        EXPECT_NE(bytes.find(LeBytes(c.line)), std::string::npos) << c.name << " " << c.period;
    }
}

TEST_F(ScheduledReportFilesTest, PdfOfAnEmptyReportHoldsTheHeaderAndTheSentence)
{
    // The table has columns but no rows, and no warning is passed.
    const wxString path = Write("Inactive Accounts Report", ReportFormat::Pdf, "30 Days");
    EXPECT_EQ(path, wxString(Prog("ZMRKReports/PDF/CORP/Inactive Accounts Report.PDF")));
    ASSERT_TRUE(m_bWritten);
    // Checks the file's structure apart from its text, since text could be found even in a file
    // that is not well formed.
    EXPECT_TRUE(pdftest::QpdfAccepts(path.utf8_string()));
    const std::string text = pdftest::ReadText(path.utf8_string(), 0, 0, true);
    for (const char* expected : {"Inactive Accounts Report", "Last 30 Days", "Total No. of Accounts:", "USER ONLY",
                                 "Staff; <Lab>", "Total No. of Accounts: 0", "No Account found in given criteria."})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The word comes from the warning text, so it must be absent when no warning was given.
    EXPECT_EQ(text.find("Inaccurate"), std::string::npos);
}

TEST_F(ScheduledReportFilesTest, OtherNamesAndDomainsWriteNothingButTheFoldersOfAPlainDomain)
{
    // The first name differs from a known report only in its case, and the second case has a
    // domain that climbs out of its format folder. Both must be turned down.
    const struct
    {
        const char* name;
        ReportFormat format;
        const char* domain;
        const char* path;
    } cases[] = {
        {"never logged on accounts report", ReportFormat::Csv, "CORP",
         "ZMRKReports/CSV/CORP/never logged on accounts report.CSV"},
        {"Inactive Accounts Report", ReportFormat::Html, "../CORP",
         "ZMRKReports/HTML/../CORP/Inactive Accounts Report.HTML"},
    };
    for (const auto& c : cases)
    {
        // The path is returned even when nothing was written, so a caller has to go by the flag
        // and not by the path.
        EXPECT_EQ(Write(c.name, c.format, "", "", c.domain), wxString(Prog(c.path)));
        EXPECT_FALSE(m_bWritten) << c.path;
        EXPECT_FALSE(fs::exists(Prog(c.path))) << c.path;
    }
    // The unknown name is turned down only after its folders were made, since CORP is a plain
    // folder name.
    EXPECT_TRUE(fs::is_directory(Prog("ZMRKReports/CSV/CORP")));
    // This is where HTML/../CORP leads. That neither it nor the HTML folder exists shows that the
    // domain was refused before any folder was made.
    EXPECT_FALSE(fs::exists(Prog("ZMRKReports/CORP")));
    EXPECT_FALSE(fs::exists(Prog("ZMRKReports/HTML")));
}

TEST_F(ScheduledReportFilesTest, AReportFolderOrFilePlantedAsALinkLeadsNoReportOutOfTheProgramFolder)
{
    // CORP exists on the far side of the links, so a writer that followed one would find a folder
    // ready and succeed.
    fs::create_directories(m_root.Path("outside/CORP"));
    // Any write through a planted file name would change this content.
    WriteAllBytes(m_root.Path("outside/victim"), "root only");
    // Links in place of a folder must stop the report, while a planted file name is to be replaced
    // by a new file. Each plant function builds one such layout just before the report is written.
    const struct
    {
        const char* name;
        ReportFormat format;
        std::function<void()> plant;
    } cases[] = {
        {"the format folder a link", ReportFormat::Html,
         [&] {
             fs::create_directories(Prog("ZMRKReports"));
             // Following this link would put the report in outside/CORP.
             fs::create_directory_symlink(m_root.Path("outside"), Prog("ZMRKReports/HTML"));
         }},
        {"the domain folder a link", ReportFormat::Csv,
         [&] {
             fs::create_directories(Prog("ZMRKReports/CSV"));
             // The same target, reached one level lower: here the format folder is real and the
             // domain folder is the link.
             fs::create_directory_symlink(m_root.Path("outside/CORP"), Prog("ZMRKReports/CSV/CORP"));
         }},
        {"the PDF file a link", ReportFormat::Pdf,
         [&] {
             fs::create_directories(Prog("ZMRKReports/PDF/CORP"));
             // Opening this name for writing would overwrite the victim through the link.
             fs::create_symlink(m_root.Path("outside/victim"), Prog("ZMRKReports/PDF/CORP/Inactive Accounts Report.PDF"));
         }},
        {"the PDF file a second name of another", ReportFormat::Pdf,
         [&] {
             fs::create_directories(Prog("ZMRKReports/PDF/CORP"));
             // A hard link is an ordinary file to a symlink test, so looking for links is not
             // enough. Only making a new file under the name leaves the victim's content alone.
             fs::create_hard_link(m_root.Path("outside/victim"), Prog("ZMRKReports/PDF/CORP/Inactive Accounts Report.PDF"));
         }},
        {"the CSV file a second name of another", ReportFormat::Csv,
         [&] {
             fs::create_directories(Prog("ZMRKReports/CSV/CORP"));
             // The same trap for a text format, because the PDF cases say nothing about how a CSV
             // file is written.
             fs::create_hard_link(m_root.Path("outside/victim"), Prog("ZMRKReports/CSV/CORP/Inactive Accounts Report.CSV"));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // remove_all deletes a symlink itself and not what it points to, and it drops the planted
        // hard link, so the victim is back to one name before the next case.
        fs::remove_all(Prog("ZMRKReports"));
        c.plant();
        const wxString path = Write("Inactive Accounts Report", c.format, "30 Days");
        EXPECT_EQ(ReadAllBytes(m_root.Path("outside/victim")), "root only");
        EXPECT_TRUE(fs::is_empty(m_root.Path("outside/CORP")));
        // Together with the unchanged content this shows that the planted second name was taken
        // away and not written through.
        EXPECT_EQ(fs::hard_link_count(m_root.Path("outside/victim")), 1u);
        // The branches go by the format and by the words "second name" in the case's name, so
        // renaming or adding a case can change which results are checked.
        if (c.format == ReportFormat::Pdf)
        {
            // The link was taken away and the report made in its place, as a file of the program's.
            EXPECT_TRUE(m_bWritten);
            EXPECT_FALSE(fs::is_symlink(path.utf8_string()));
            // The signature shows that a real PDF stands there and not a copy of the victim.
            EXPECT_EQ(ReadAllBytes(path.utf8_string()).substr(0, 8), "%PDF-1.4");
        }
        else if (std::string(c.name).find("second name") != std::string::npos)
        {
            // Taken away as the link is, the report made in its place.
            EXPECT_TRUE(m_bWritten);
            EXPECT_EQ(ReadAllBytes(path.utf8_string()).substr(0, 2), "\xFF\xFE");
        }
        else
        {
            // What remains are the two folder links. Nothing can be put in place of a folder on
            // the way, so the report is given up.
            EXPECT_FALSE(m_bWritten);
        }
    }
    // Exactly CORP and victim are left, so no case added a file or folder beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root.Path("outside")), fs::directory_iterator()), 2);
}

namespace
{
/// Every path below the folder, links named and never followed.
std::set<std::string> TreeOf(const std::string& folder)
{
    // A set makes two trees comparable whatever order the file system lists its entries in.
    std::set<std::string> paths;
    // The iterator does not enter linked folders unless told to. The suffix makes a link differ
    // from a real folder of the same name, so swapping one for the other would show. Only names
    // are kept, so a changed file content would not.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        paths.insert(fs::relative(it->path(), folder).string() + (it->is_symlink() ? " -> link" : ""));
    return paths;
}
}

// A clean-up removes the named domain folder's report files only: the other folders' files, the
// report folder itself and everything outside stay, whatever name a connection file planted.
TEST_F(ScheduledReportFilesTest, ACleanUpRemovesOnlyItsOwnFolderFilesWhateverTheName)
{
    // Gives CORP a folder with one report in each format, and adds neighbours that a clean-up of
    // CORP has to leave.
    const auto plant = [&] {
        fs::remove_all(Prog("ZMRKReports"));
        for (const char* format : {"CSV", "HTML", "PDF"})
        {
            fs::create_directories(Prog("ZMRKReports/") + format + "/CORP");
            WriteAllBytes(Prog("ZMRKReports/") + format + "/CORP/Inactive Accounts Report." + format, "corp");
        }
        // The name begins with CORP, so a clean-up that matched by prefix would take it as well.
        fs::create_directories(Prog("ZMRKReports/CSV/CORPCOPY"));
        WriteAllBytes(Prog("ZMRKReports/CSV/CORPCOPY/Inactive Accounts Report.CSV"), "copy");
        // Three steps up from prog/ZMRKReports/CSV, which is where "../../../x" would lead.
        fs::create_directories(m_root.Path("x"));
        WriteAllBytes(m_root.Path("x/kept"), "outside");
        // A file directly in the format folder, which keeps CSV from becoming empty until it is
        // removed below.
        WriteAllBytes(Prog("ZMRKReports/CSV/kept"), "beside");
    };
    plant();
    const std::set<std::string> whole = TreeOf(m_root.Path(""));
    // Joined to a format folder, ".." would mean the whole report folder, "." and the empty name
    // the format folder itself, and "CORP/../CORPCOPY" the neighbour. Names with a colon are
    // refused too. For each of them the tree must stay as it was.
    for (const char* name : {"../../../x", "..", ".", "", "CORP/..", "CORP/../CORPCOPY", "ZMRK:Reports"})
    {
        SCOPED_TRACE(name);
        DeleteScheduledReports(m_root.Path("prog/"), name);
        EXPECT_EQ(TreeOf(m_root.Path("")), whole);
    }

    DeleteScheduledReports(m_root.Path("prog/"), "CORP");
    // Starts from the full tree and takes away what should go. HTML and PDF held nothing but CORP
    // and vanish with it, while CSV stays because kept and CORPCOPY are still inside.
    std::set<std::string> left = whole;
    for (const char* path : {"CSV/CORP", "CSV/CORP/Inactive Accounts Report.CSV", "HTML", "HTML/CORP",
                             "HTML/CORP/Inactive Accounts Report.HTML", "PDF", "PDF/CORP",
                             "PDF/CORP/Inactive Accounts Report.PDF"})
        left.erase("prog/ZMRKReports/" + std::string(path));
    EXPECT_EQ(TreeOf(m_root.Path("")), left);

    // The last folder's clean-up takes the format folders it leaves empty, and nothing else: the
    // report folder stays, empty, as the installer made it.
    fs::remove(Prog("ZMRKReports/CSV/kept"));
    // With the loose file gone, CORPCOPY is the last entry in CSV, so this call should remove the
    // format folder as well.
    DeleteScheduledReports(m_root.Path("prog/"), "CORPCOPY");
    EXPECT_TRUE(IsEmptyFolder(Prog("ZMRKReports")));
    EXPECT_EQ(ReadAllBytes(m_root.Path("x/kept")), "outside");
}

// A format folder planted as a link to another folder: neither the files there nor the folders of
// that name there are removed.
TEST_F(ScheduledReportFilesTest, ACleanUpFollowsNoLinkPlantedForAFormatFolder)
{
    // The PDF link leads to a CORP folder with a file in it, which tests the deletion of files.
    fs::create_directories(m_root.Path("outside/CORP"));
    WriteAllBytes(m_root.Path("outside/CORP/victim"), "root only");
    // This CORP is empty, so removing it would succeed if the link were followed. The folder with
    // the victim could not show that, since a folder that is not empty resists a plain remove.
    fs::create_directories(m_root.Path("outside/empty/CORP"));
    // Also creates the report folder itself, which has to exist before the links can be put in it.
    fs::create_directories(Prog("ZMRKReports/CSV"));
    fs::create_directory_symlink(m_root.Path("outside"), Prog("ZMRKReports/PDF"));
    fs::create_directory_symlink(m_root.Path("outside/empty"), Prog("ZMRKReports/HTML"));
    DeleteScheduledReports(m_root.Path("prog/"), "CORP");
    EXPECT_EQ(ReadAllBytes(m_root.Path("outside/CORP/victim")), "root only");
    EXPECT_TRUE(fs::is_directory(m_root.Path("outside/empty/CORP")));
    // The links stay as well: the clean-up passes them over and does not take them for empty
    // format folders.
    EXPECT_TRUE(fs::is_symlink(Prog("ZMRKReports/PDF")));
    EXPECT_TRUE(fs::is_symlink(Prog("ZMRKReports/HTML")));
}
