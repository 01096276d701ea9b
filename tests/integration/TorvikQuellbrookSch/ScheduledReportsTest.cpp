// Scheduled account reports against the Samba domain and the test mail server: the rows of each
// report for the fixture accounts, and a due schedule mailed with its files by the runner.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/ScheduleRunner.h"
#include "TorvikQuellbrookSch/ScheduledAccountReports.h"
#include "integration/core/reports/ReceivedMail.h"
#include "platform/files/ProgramFolder.h"
#include "platform/text/Utf16.h"
#include "support/DomainFixture.h"
#include "support/FakeSchedulerSeams.h"
#include "support/FaultingLdapProxy.h"
#include "support/LdapAdmin.h"
#include "support/LeBytes.h"
#include "support/MimeParts.h"
#include "support/PeerEnv.h"
#include "support/ScheduleFixture.h"
#include "support/ScopedMachineKey.h"
#include "support/ScopedTimeZone.h"
#include "support/SmtpStore.h"
#include "support/TempFolder.h"
#include "unit/core/reports/PdfTestTools.h"

namespace
{
namespace fs = std::filesystem;

// Reads a setting of the test environment and decodes it as UTF-8, so a password or host name with
// non-ASCII characters reaches the wxString intact.
wxString Peer(const char* name)
{
    return wxString::FromUTF8(PeerValue(name).c_str());
}

// The braces fill server, user and password in that order. A fresh copy comes back each time, so a
// test can spoil the password or point the server elsewhere without touching another test's
// account.
DomainAccount Administrator()
{
    return {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")};
}

/// The test mail server's plain port, no logon.
EmailSettings PlainPeerMail()
{
    EmailSettings mail;
    mail.m_strServer = Peer("TQB_SMTP_HOST");
    mail.m_strPort = Peer("TQB_SMTP_PORT_PLAIN");
    mail.m_bAuthentication = false;
    mail.m_strSender = "reports@quellbrook.test";
    return mail;
}

/// The text of a report file after its byte-order mark.
std::string ReportText(const std::string& bytes)
{
    // EXPECT records a wrong byte-order mark but lets the decoding go on, so a failing test still
    // shows what the text was.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xff\xfe", 2));
    return FromUtf16LE(bytes.substr(2)).utf8_string();
}

// Keeps the lines of the fixture's idle accounts, whole and without their newline. The domain
// holds other accounts too, and these must not upset the comparison. A set leaves the order of the
// rows out of it and folds repeated lines into one. A last line without a newline is not
// collected.
std::set<std::string> IdleLines(const std::string& text)
{
    std::set<std::string> lines;
    size_t start = 0;
    // Each turn takes the text between start and the next newline, then moves start one past it.
    // For "a\nidle.x\nidle.y" the lines seen are "a" and "idle.x"; the search after that finds no
    // newline and ends the loop.
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
    {
        const std::string line = text.substr(start, end - start);
        // rfind with position 0 can match at the start alone, so this is a prefix test. Both
        // spellings are needed: the users are written idle.something, the computer IDLE-PC01$.
        if (line.rfind("idle", 0) == 0 || line.rfind("IDLE", 0) == 0)
            lines.insert(line);
    }
    return lines;
}

/// A report's text as a mail client that follows the part's headers reads it: in UTF-16, every byte.
std::string ClientText(const MimePart& part)
{
    EXPECT_EQ(part.charset, "utf-16");
    EXPECT_TRUE(part.textClean);
    return part.text;
}

// Gives each test its own program folder under a temporary root, a fake clock and a runner called
// by hand. A test writes domains and schedules below Prog("info/..."), runs a pass with Context(),
// then looks at the mail store, the folders and m_runs. Members are destroyed in reverse order, so
// the order of their declarations matters.
class ScheduledReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
        // A fatal failure here ends SetUp and keeps the test body from running, but TearDown is
        // still called, with m_dlg possibly null.
        ASSERT_TRUE(m_root.IsMade());
        m_key = std::make_unique<ScopedMachineKey>(m_root.Path("machine.key"));
        SetProgramFolder(m_root.Path("prog"));
        fs::create_directories(m_root.Path("prog"));
        // The reference day is held as year, month, day, hour, minute and second. The fixture
        // accounts' ages count from it: with the clock on 15 June 2026 a last logon of 16 May is
        // 30 days old. Moving the clock would shift the day counts in the expected rows.
        const int* d = DomainFixture::kInactiveReferenceDay;
        m_fakes.m_clock.m_now = CDateTime(d[0], d[1], d[2], d[3], d[4], d[5]);
        // The dialog gets the same m_runner that the tests call directly, together with the fake
        // clock, timers, workers and engine.
        m_dlg = std::make_unique<CTorvikQuellbrookSchDlg>(
            SchedulerSeams{m_fakes.m_clock, m_fakes.m_timers, m_fakes.m_workers, m_fakes.m_engine, m_runner});
        m_dlg->OnInitDialog();
    }
    void TearDown() override
    {
        // The dialog goes while the program folder is still set. Resetting a null pointer does
        // nothing, so this also holds when SetUp stopped early.
        m_dlg.reset();
        SetProgramFolder("");
    }
    std::string Prog(const std::string& rest) const { return m_root.Path("prog/" + rest); }
    // Built anew for each pass, but the passes of one test share the clock, m_runs and m_notes.
    // This is how a second pass can be checked against the rows the first one recorded.
    ScheduleRunContext Context()
    {
        return {m_fakes.m_clock, wxString::FromUTF8(Prog("")), m_runs, wxString::FromUTF8(Prog("TempData/TQBK Backup/ZMRKSchlogfile")),
                m_notes};
    }

    /// Runs the due schedules at 09:05 on 15 June 2026; the mails the server then holds.
    std::vector<SmtpStoredMessage> RunAtNineOhFive(const SmtpStore& store)
    {
        // Five minutes after the 09:00 of the schedules, so a daily one is due. The messages
        // returned are all that the store holds, not just those of this pass, so the caller must
        // clear the store beforehand.
        m_fakes.m_clock.m_now = CDateTime(2026, 6, 15, 9, 5, 0);
        m_runner.RunSchedules(Context());
        return store.Messages();
    }

    /// The bytes of the one copy the domain's schedule mails left under Success.
    std::string OneSuccessCopy() const
    {
        // Works for the QUELLBROOK domain alone. The iterator throws if the Success folder was not
        // made. With no copy or several, the count check fails and an empty string comes back, so
        // a comparison with the mail fails as well instead of picking some copy.
        std::vector<std::string> copies;
        for (const auto& entry : fs::directory_iterator(Prog("ScheduleLogData/QUELLBROOK/Success")))
            copies.push_back(entry.path().string());
        EXPECT_EQ(copies.size(), 1u);
        return copies.size() == 1 ? ReadAllBytes(copies[0]) : std::string();
    }

    // The expected rows hold times of day such as 12:00:00, so the zone is fixed before any other
    // member is built and given back after all of them are gone.
    ScopedTimeZone m_utc{"UTC"};
    TempFolder m_root;
    std::unique_ptr<ScopedMachineKey> m_key;
    FakeSchedulerSeams m_fakes;
    CScheduleWork m_work;
    // Takes m_work in its constructor, so m_work must stay declared above it.
    CScheduleRunner m_runner{m_work};
    std::unique_ptr<CTorvikQuellbrookSchDlg> m_dlg;
    /// The run list the passes run by hand record in.
    CScheduleRunList m_runs;
    CSchedulerNotes m_notes;
};
}

// Calls the report builder directly, with no schedule, runner or mail, and leaves the clock on the
// fixture's reference day.
TEST_F(ScheduledReportsTest, OneQueryGivesTheRowsOfTheThreeReportsForTheFixtureAccounts)
{
    AccountReportsRequest request;
    // Each choice is made of an on switch, a period and an account type. USER ONLY is what keeps
    // IDLE-PC01$ out of this report, although that computer has no logon either and shows up in
    // the inactive one.
    request.m_neverLoggedOn = {true, "", "USER ONLY"};
    // Here the 30 days are an upper bound: logons up to 30 days old are listed.
    request.m_realLastLogon = {true, "Custom 30", "USER/COMPUTER"};
    // Here the 30 days are a lower bound: an account must have been idle for at least that long.
    request.m_inactive = {true, "30", "USER/COMPUTER"};
    request.m_strDomain = "QUELLBROOK";
    request.m_strReportFolder = "QUELLBROOK";
    request.m_account = Administrator();
    request.m_strUnitNames = "All";
    request.m_formats = {ReportFormat::Csv};
    request.m_bDontSendBlank = true;
    request.m_strProgramFolder = wxString::FromUTF8(Prog(""));
    request.m_now = m_fakes.m_clock.m_now;
    const ScheduledReportsResult result = BuildAccountReports(request);

    EXPECT_EQ(result.m_strBlankReports, "");
    EXPECT_TRUE(result.m_notWritten.empty());
    // The index picks the report: 0 for never logged on, 1 for real last logon, 2 for inactive.
    // One format was asked for, so each has a single path. These checks are fatal because the
    // lines below index into the lists.
    ASSERT_EQ(result.m_paths.size(), 3u);
    for (const auto& paths : result.m_paths)
        ASSERT_EQ(paths.size(), 1u);
    // The path is made of the reports folder, the format, the request's report folder and the
    // report's name.
    EXPECT_EQ(result.m_paths[2][0], wxString(Prog("ZMRKReports/CSV/QUELLBROOK/Inactive Accounts Report.CSV")));

    // Age plays no part in this report: idle.young was created 10 days before the clock's day and
    // idle.future after it, and both are listed. Names and dates with commas are quoted although
    // tabs separate the columns.
    EXPECT_EQ(IdleLines(ReportText(ReadAllBytes(result.m_paths[0][0].utf8_string()))),
              (std::set<std::string>{
                  "idle.young\tuser\t\"CN=Idle Young,CN=Users,DC=quellbrook,DC=test\"\tN/A\tEnable\t\"06/05/2026,12:00:00\"",
                  "idle.never\tuser\t\"CN=Idle Never,CN=Users,DC=quellbrook,DC=test\"\tN/A\tEnable\t\"05/06/2026,12:00:00\"",
                  "idle.future\tuser\t\"CN=Idle Future,CN=Users,DC=quellbrook,DC=test\"\tN/A\tEnable\t"
                  "\"07/01/2026,12:00:00\""}));
    // After the last logon comes its age in days. From 16 May to 15 June is 15 + 15 = 30, still
    // inside the period; a logon at 08:00 on the day itself counts as 0.
    EXPECT_EQ(IdleLines(ReportText(ReadAllBytes(result.m_paths[1][0].utf8_string()))),
              (std::set<std::string>{
                  "idle.split\tuser\t\"CN=Idle Split,CN=Users,DC=quellbrook,DC=test\"\t\"06/10/2026,12:00:00\"\t5\t"
                  "\"05/06/2026,12:00:00\"\tN/A",
                  "idle.day30\tuser\t\"CN=Idle Day30,CN=Users,DC=quellbrook,DC=test\"\t\"05/16/2026,12:00:00\"\t30\t"
                  "\"05/06/2026,12:00:00\"\tN/A",
                  "idle.day29\tuser\t\"CN=Idle Day29,CN=Users,DC=quellbrook,DC=test\"\t\"05/17/2026,12:00:00\"\t29\t"
                  "\"05/06/2026,12:00:00\"\tN/A",
                  "idle.today\tuser\t\"CN=Idle Today,CN=Users,DC=quellbrook,DC=test\"\t\"06/15/2026,08:00:00\"\t0\t"
                  "\"05/06/2026,12:00:00\"\tN/A"}));
    const std::string inactive = ReportText(ReadAllBytes(result.m_paths[2][0].utf8_string()));
    // The boundary shows in idle.day30 being listed and idle.day29 not. Accounts without a logon
    // come in with an age of 40 days, from 6 May to 15 June, while idle.young at 10 days and
    // idle.future stay out. The last column is the account's age.
    EXPECT_EQ(IdleLines(inactive),
              (std::set<std::string>{
                  "idle.never\tuser\t\"CN=Idle Never,CN=Users,DC=quellbrook,DC=test\"\t\"05/06/2026,12:00:00\"\tN/A\t"
                  "Never logon\tNever logon\t40",
                  "idle.day30\tuser\t\"CN=Idle Day30,CN=Users,DC=quellbrook,DC=test\"\t\"05/06/2026,12:00:00\"\tN/A\t"
                  "\"05/16/2026,12:00:00\"\t30\t40",
                  "IDLE-PC01$\tcomputer\t\"CN=IDLE-PC01,CN=Computers,DC=quellbrook,DC=test\"\t\"05/06/2026,12:00:00\"\t"
                  "N/A\tNever logon\tNever logon\t40"}));
    // A plain "30" in the request is written out as "Last 30 Days" in the header.
    EXPECT_NE(inactive.find("\nPeriod :\tLast 30 Days\n"), std::string::npos);
    EXPECT_NE(inactive.find("\nTotal No. of Accounts :\t"), std::string::npos);
    // Every controller answered: the warning line is empty.
    EXPECT_EQ(inactive.find("Inaccurate"), std::string::npos);
    // HTML was not asked for, so not even its folder may appear.
    EXPECT_FALSE(fs::exists(Prog("ZMRKReports/HTML")));
}

TEST_F(ScheduledReportsTest, AFailedQueryIsNamedInTheRedLineAndNotCountedBlank)
{
    AccountReportsRequest request;
    request.m_neverLoggedOn = {true, "", "USER/COMPUTER"};
    request.m_strDomain = "QUELLBROOK";
    request.m_strReportFolder = "QUELLBROOK";
    request.m_account = Administrator();
    // The server and user stay right, so the failure comes from the logon.
    request.m_account.m_strPassword = "wrong password";
    request.m_strUnitNames = "All";
    request.m_formats = {ReportFormat::Html};
    // With blank reports held back, a failed query could pass for one that found nothing. The
    // report must still be written, and must not be listed among the blank ones.
    request.m_bDontSendBlank = true;
    request.m_strProgramFolder = wxString::FromUTF8(Prog(""));
    request.m_now = m_fakes.m_clock.m_now;
    const ScheduledReportsResult result = BuildAccountReports(request);
    EXPECT_EQ(result.m_strBlankReports, "");
    ASSERT_EQ(result.m_paths[0].size(), 1u);
    const std::string html = ReportText(ReadAllBytes(result.m_paths[0][0].utf8_string()));
    // The check stops at the colon, because what follows is the reason of the failure, whose
    // wording this test does not fix.
    EXPECT_NE(html.find("<br><b><font color=red>* The account search failed, so this report is incomplete : "),
              std::string::npos)
        << html;
    // Below the warning the file keeps the usual text of a report without rows.
    EXPECT_NE(html.find("</TABLE>No Account found in given criteria."), std::string::npos);
}

TEST_F(ScheduledReportsTest, ADueScheduleMailsItsFilesAndADomainThatNoLongerBindsIsSkipped)
{
    TQB_REQUIRE_PEER("TQB_SMTP_STORE");
    SmtpStore store = SmtpStore::FromPeerEnv();
    // The test counts messages, so mails left by earlier tests have to go first.
    store.Clear();
    const EmailSettings mail = PlainPeerMail();
    MakeScheduleDomain(Prog("info/QUELLBROOK"), "QUELLBROOK", Administrator(), mail);
    DomainAccount broken = Administrator();
    // BROKEN gets the same mail settings and, further down, the same schedule as QUELLBROOK. The
    // password is the one thing that can keep its mail from going out.
    broken.m_strPassword = "no longer valid";
    MakeScheduleDomain(Prog("info/BROKEN"), "BROKEN", broken, mail);

    // The schedule's name is just a label: "Lab weekly" runs daily at 09:00, from 1 January 2026.
    ScheduleSettings schedule = InactiveSchedule("Lab weekly", {"Daily;-;09:00;01/01/2026;-"});
    schedule.m_neverLoggedOn = {true, "", "USER/COMPUTER"};
    schedule.m_inactive = {true, "Custom 99999", "USER/COMPUTER"}; // nothing is that old: blank
    schedule.m_bDontSendBlank = true;
    // CSV needs no switch here; it is among the files mailed although this test turns on HTML and
    // PDF alone.
    schedule.m_bHTML = true;
    schedule.m_bPDF = true;
    // The spaces around the subject are there to be trimmed: the mail must arrive with "Lab
    // report".
    schedule.m_strSubject = " Lab report ";
    // The semicolon parts two recipients, who share one message: the store must hold a single mail
    // with both addresses.
    schedule.m_strRecipients = "admin@quellbrook.test;helpdesk@quellbrook.test";
    schedule.m_strOUText = "[SELECTED]";
    // The first string is the name shown after "Selected OUs", the second the distinguished name
    // that bounds the search.
    schedule.m_units = {{"Lab", "OU=Lab,OU=Workstations,DC=quellbrook,DC=test"}};
    WriteSchedule(Prog("info/QUELLBROOK"), schedule);
    schedule.m_strScheduleName = "Broken daily";
    WriteSchedule(Prog("info/BROKEN"), schedule);


    const std::vector<SmtpStoredMessage> messages = RunAtNineOhFive(store);
    ASSERT_EQ(messages.size(), 1u);
    const ReceivedMail received = ReadReceivedMail(messages[0].raw);
    EXPECT_EQ(received.subject, "Lab report");
    EXPECT_EQ(received.from, "reports@quellbrook.test");
    EXPECT_EQ(received.to, (std::vector<std::string>{"admin@quellbrook.test", "helpdesk@quellbrook.test"}));
    EXPECT_EQ(received.bodyType, "text/html");
    // The inactive report found nothing, so its name stands in the body and no file of it is
    // attached.
    EXPECT_EQ(received.body, "This Mail is from Torvik Quellbrook. Please check the Attachment with this Mail."
                             "<br><b>Found Blank Report(s) Name :- </b>Inactive Accounts Report<br>");
    // One report with rows in three formats makes three files; with the blank report's files there
    // would be six.
    ASSERT_EQ(received.attachments.size(), 3u);
    EXPECT_EQ(received.attachments[0].name, "Never Logged On Accounts Report.CSV");
    // The whole file is spelled out, so any change to a header line, a column or the spacing fails
    // here. The generation time is the fake clock's 09:05. The empty line after the total is where
    // a warning would stand.
    const std::string csvText =
        "Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\nReport Name :\t"
        "Never Logged On Accounts Report\nGenerated on :\t\"15-Jun-2026,09:05 AM\"\n"
        "Domain Name :\tQUELLBROOK\nSelected OUs :\tLab\nAccount Type :\tUSER/COMPUTER\n"
        "Total No. of Accounts :\t1\n\n"
        "SAM Account Name\tAccount Type\tDistinguished Name\tE-Mail\tAccount Status\tWhen Created\n"
        "LAB-PC04$\tcomputer\t\"CN=LAB-PC04,OU=Lab,OU=Workstations,DC=quellbrook,DC=test\"\tN/A\t"
        "Enable\t\"01/15/2024,10:00:00\"\n";
    // Compared as hex, because the UTF-16 bytes are full of zeros and would be unreadable in a
    // failure message.
    EXPECT_EQ(Hex(received.attachments[0].bytes), Hex(std::string("\xff\xfe", 2) + LeBytes(csvText)));
    EXPECT_EQ(received.attachments[1].name, "Never Logged On Accounts Report.HTML");
    EXPECT_NE(ReportText(received.attachments[1].bytes)
                  .find("<TD>CN=LAB-PC04,OU=Lab,OU=Workstations,DC=quellbrook,DC=test</TD>"),
              std::string::npos);
    EXPECT_EQ(received.attachments[2].name, "Never Logged On Accounts Report.PDF");
    const std::string pdf = m_root.Path("received.pdf");
    // The PDF checks take a path, so the attachment is written to disk first.
    WriteAllBytes(pdf, received.attachments[2].bytes);
    EXPECT_TRUE(pdftest::QpdfAccepts(pdf));
    const std::string text = pdftest::ReadText(pdf, 0, 0, true);
    EXPECT_NE(text.find("LAB-PC04$"), std::string::npos) << text;
    EXPECT_NE(text.find("Selected OUs: Lab"), std::string::npos) << text;

    // A client that follows the headers reads each UTF-16 report as its text.
    const MimeMessage parsed = ParseWithEmailPackage(messages[0].raw);
    // This parser counts the body as part 0, so each file's index is one higher than in
    // received.attachments.
    ASSERT_EQ(parsed.parts.size(), 4u);
    EXPECT_EQ(ClientText(parsed.parts[1]), csvText);
    EXPECT_EQ(parsed.parts[2].contentType, "text/html");
    const std::string html = ClientText(parsed.parts[2]);
    EXPECT_NE(html.find("<TD>CN=LAB-PC04,OU=Lab,OU=Workstations,DC=quellbrook,DC=test</TD>"), std::string::npos)
        << html;
    EXPECT_EQ(parsed.parts[3].contentType, "application/pdf");
    EXPECT_EQ(parsed.parts[3].bytes, received.attachments[2].bytes);

    // The copy is the mail as the server received it.
    EXPECT_EQ(OneSuccessCopy(), messages[0].raw);

    // The reports are gone with the mail, their folder kept; the run is recorded for the domain that bound only.
    EXPECT_TRUE(IsEmptyFolder(Prog("ZMRKReports")));
    ASSERT_EQ(m_runs.Rows().size(), 1u);
    EXPECT_TRUE(m_runs.Rows()[0] == (ScheduleRunRow{"QUELLBROOK", "Lab weekly", "Daily", "09:00"}));
    // The clock has not moved, so the schedule's 09:00 is the same one. A second pass must not
    // mail it again, and the store still holds one message.
    m_runner.RunSchedules(Context());
    EXPECT_EQ(store.Messages().size(), 1u);
}

// A domain whose first account search a controller ends with sizeLimitExceeded after five
// entries, and one whose DC2 ends its last-logon search with adminLimitExceeded on the second
// page: the first one's report says the search failed and the error file names the schedule and
// why; the other's says DC2 was unavailable. Both are still mailed.
TEST_F(ScheduledReportsTest, ASearchEndedByALimitIsNamedInTheReportAndTheFailedOneInTheErrorFile)
{
    TQB_REQUIRE_PEER("TQB_SMTP_STORE");
    TQB_REQUIRE_PEER("TQB_CA_CERT");
    SmtpStore store = SmtpStore::FromPeerEnv();
    store.Clear();
    // The first braces set the cut for DC1, the second for DC2. They name the search by an
    // attribute, then the page, the entries let through and the LDAP result code: here page 1,
    // five entries, then 4, which is sizeLimitExceeded. In cutPass the code 11 is
    // adminLimitExceeded.
    ProxiedControllers cutFirst({"sAMAccountName", 1, 5, 4}, {}, 0);
    ProxiedControllers cutPass({}, {"lastLogon", 2, 1, 11}, 3);
    ASSERT_TRUE(cutFirst.Made() && cutPass.Made()) << cutFirst.Errors() << cutPass.Errors();
    // Keeps the administrator's user and password but sends the logon to the proxy in front of
    // DC1, so the runner's searches pass through it.
    const auto through = [](const ProxiedControllers& controllers) {
        DomainAccount account = Administrator();
        account.m_strServer = wxString::FromUTF8(controllers.dc1.Server().c_str());
        return account;
    };
    MakeScheduleDomain(Prog("info/CUTFIRST"), "CUTFIRST", through(cutFirst), PlainPeerMail());
    MakeScheduleDomain(Prog("info/CUTPASS"), "CUTPASS", through(cutPass), PlainPeerMail());
    for (const char* domain : {"CUTFIRST", "CUTPASS"})
    {
        // No subject is set, so the mail takes the schedule's name as its subject. The domain in
        // that name tells the two mails apart below.
        ScheduleSettings schedule = InactiveSchedule(wxString(domain) + " daily", {"Daily;-;09:00;01/01/2026;-"});
        schedule.m_inactive = {true, "30", "USER/COMPUTER"};
        WriteSchedule(Prog(std::string("info/") + domain), schedule);
    }
    m_fakes.m_clock.m_now = CDateTime(2026, 6, 15, 9, 5, 0);
    m_runner.RunSchedules(Context());

    // Makes sure that each proxy did cut a search, and just once. Without this, a missing warning
    // further down could not be told from a fault that did not happen.
    EXPECT_EQ(cutFirst.Cuts(), 1) << cutFirst.Errors();
    EXPECT_EQ(cutPass.Cuts(), 1) << cutPass.Errors();
    // Keyed by subject, because the order in which the two mails arrive does not matter.
    std::map<std::string, std::string> reports;
    for (const SmtpStoredMessage& message : store.Messages())
    {
        const ReceivedMail received = ReadReceivedMail(message.raw);
        ASSERT_EQ(received.attachments.size(), 1u) << received.subject;
        reports[received.subject] = ReportText(received.attachments[0].bytes);
    }
    // Fatal, because operator[] below would quietly add an empty entry for a mail that did not
    // come.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports["CUTFIRST daily"].find("* The account search failed, so this report is incomplete : The size "
                                             "limit for this request was exceeded.  -- Extended Error --- LDAP "
                                             "Provider : cut by the test's proxy"),
              std::string::npos)
        << reports["CUTFIRST daily"];
    EXPECT_NE(reports["CUTPASS daily"].find("* Report may be Inaccurate because some following DCs were unavailable : DC2"),
              std::string::npos)
        << reports["CUTPASS daily"];
    EXPECT_EQ(ReadAllBytes(Prog("info/CUTFIRST/error.txt")),
              "The account search of the schedule \"CUTFIRST daily\" failed, so its reports are incomplete: The size "
              "limit for this request was exceeded.  -- Extended Error --- LDAP Provider : cut by the test's proxy\r\n");
    // A controller missing from the last-logon pass is a matter for the report's warning line; it
    // leaves no error file.
    EXPECT_FALSE(fs::exists(Prog("info/CUTPASS/error.txt")));
}

TEST_F(ScheduledReportsTest, AUnitRenamedSinceItWasChosenIsNamedOnceInTheErrorFileAndTheReportGoesWithoutIt)
{
    TQB_REQUIRE_PEER("TQB_SMTP_STORE");
    SmtpStore store = SmtpStore::FromPeerEnv();
    store.Clear();
    // The process id keeps the unit's names apart from those of another run against the same
    // domain.
    const std::string unit = "OU=TqbSched" + std::to_string(getpid()) + ",DC=quellbrook,DC=test";
    const std::string renamed = "OU=TqbSchedNew" + std::to_string(getpid()) + ",DC=quellbrook,DC=test";
    LdapAdmin admin(PeerValue("TQB_DC1"));
    // Clears away both names in case an earlier run with the same process id left them behind.
    admin.DeleteTree(unit);
    admin.DeleteTree(renamed);
    ASSERT_TRUE(admin.Add(unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
    // Whatever the test comes to: the computer's name is the domain's, and a later run needs it.
    const SubtreeRemovedAtEnd removedUnit{admin, unit};
    // Both guards stand before the rename, since a failed ASSERT leaves the test at once and the
    // unit may then have either name.
    const SubtreeRemovedAtEnd removedRenamed{admin, renamed};
    // This computer would show up in the report if the search found the unit under its new name.
    ASSERT_TRUE(admin.Add("CN=TQBSCHED," + unit, {{"objectClass", {"computer"}}, {"sAMAccountName", {"TQBSCHED$"}},
                                                  {"userAccountControl", {"4096"}}}))
        << admin.LastError();
    // Renamed before the schedule is written, so the schedule stores a distinguished name that no
    // longer exists.
    ASSERT_TRUE(admin.Rename(unit, "OU=TqbSchedNew" + std::to_string(getpid()))) << admin.LastError();

    MakeScheduleDomain(Prog("info/QUELLBROOK"), "QUELLBROOK", Administrator(), PlainPeerMail());
    ScheduleSettings schedule = InactiveSchedule("Lab weekly", {"Daily;-;09:00;01/01/2026;-"});
    schedule.m_neverLoggedOn = {true, "", "USER/COMPUTER"};
    // With the inactive report off, one report in one format remains, hence the single attachment.
    schedule.m_inactive = {false, "", "USER/COMPUTER"};
    schedule.m_strOUText = "[SELECTED]";
    // One lost unit beside one that still exists: the lost one must not take the rows of Lab down
    // with it.
    schedule.m_units = {{"Sched", wxString::FromUTF8(unit.c_str())}, {"Lab", "OU=Lab,OU=Workstations,DC=quellbrook,DC=test"}};
    WriteSchedule(Prog("info/QUELLBROOK"), schedule);

    const std::vector<SmtpStoredMessage> messages = RunAtNineOhFive(store);
    ASSERT_EQ(messages.size(), 1u);
    const ReceivedMail received = ReadReceivedMail(messages[0].raw);
    ASSERT_EQ(received.attachments.size(), 1u);
    const std::string csv = ReportText(received.attachments[0].bytes);
    EXPECT_NE(csv.find("LAB-PC04$\tcomputer"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("TQBSCHED"), std::string::npos) << csv;
    // The file's warning line and the mail name the unit passed over.
    EXPECT_NE(csv.find("\n\"* Units that could not be found were skipped: " + unit + "\"\n"), std::string::npos) << csv;
    EXPECT_EQ(received.body, "This Mail is from Torvik Quellbrook. Please check the Attachment with this Mail."
                             "<br><b><font color=red>Units that could not be found were skipped: " +
                                 unit + "</font></b>");
    // The whole file is compared, so a second line for the same unit would fail the test.
    EXPECT_EQ(ReadAllBytes(Prog("info/QUELLBROOK/error.txt")),
              "The scheduled report \"Lab weekly\": Units that could not be found were skipped: " + unit + "\r\n");

    // Its only unit gone, a report left without rows is no blank report: it goes, and says why.
    fs::remove(Prog("info/QUELLBROOK/error.txt"));
    // The first mail is removed so that the count below is that of the second pass.
    store.Clear();
    schedule.m_units = {{"Sched", wxString::FromUTF8(unit.c_str())}};
    // Holding back blank reports is turned on to show that it does not apply here: the body names
    // the skipped unit and has no "Found Blank Report(s)" line.
    schedule.m_bDontSendBlank = true;
    // Runs are recorded by schedule name and time, so a new name makes this schedule due at the
    // same 09:05, while "Lab weekly" must not be mailed again.
    schedule.m_strScheduleName = "Gone weekly";
    WriteSchedule(Prog("info/QUELLBROOK"), schedule);
    const std::vector<SmtpStoredMessage> gone = RunAtNineOhFive(store);
    ASSERT_EQ(gone.size(), 1u);
    const ReceivedMail goneMail = ReadReceivedMail(gone[0].raw);
    EXPECT_EQ(goneMail.body, "This Mail is from Torvik Quellbrook. Please check the Attachment with this Mail."
                             "<br><b><font color=red>Units that could not be found were skipped: " +
                                 unit + "</font></b>");
    ASSERT_EQ(goneMail.attachments.size(), 1u);
    const std::string goneCsv = ReportText(goneMail.attachments[0].bytes);
    EXPECT_NE(goneCsv.find("\n\"* Units that could not be found were skipped: " + unit + "\"\n"), std::string::npos)
        << goneCsv;
}

TEST_F(ScheduledReportsTest, ADueActionScheduleMailsItsReportFilesAndNamesTheBlankAndTheMissingOnes)
{
    TQB_REQUIRE_PEER("TQB_SMTP_STORE");
    SmtpStore store = SmtpStore::FromPeerEnv();
    store.Clear();
    const EmailSettings mail = PlainPeerMail();
    MakeScheduleDomain(Prog("info/QUELLBROOK"), "QUELLBROOK", Administrator(), mail);
    const std::string sep = "<<;Torvik;>>";
    // Writes a day's log file with a single record: name, type, distinguished name, e-mail,
    // action, time, days of inactivity and account age. Two separators in a row leave the e-mail
    // empty, which the report shows as N/A. The text is UTF-16 without a byte-order mark.
    const auto day = [&](const std::string& log, const std::string& file, const std::string& name,
                         const std::string& detail, const std::string& when) {
        fs::create_directories(Prog("info/QUELLBROOK/LogData/" + log));
        WriteAllBytes(Prog("info/QUELLBROOK/LogData/" + log + "/" + file),
                      LeBytes(name + sep + "user" + sep + "CN=" + name + ",CN=Users,DC=quellbrook,DC=test" + sep + sep +
                              detail + sep + when + sep + "40" + sep + "400\n"));
    };
    day("DeleteAccountLog", "05_31_2026.txt", "Kilo", "Delete", "05/31/2026,09:00:00");
    day("DeleteAccountLog", "05_15_2026.txt", "Lima", "Delete", "05/15/2026,09:00:00"); // before the period
    // Dated on the day of the run itself, which the period includes: at 15 June the last 30 days
    // run from 05/16 to 06/15.
    day("DisableAccountLog", "06_15_2026.txt", "juliet", "Disable", "06/15/2026,09:00:00");
    // Where the deleted report's PDF should go stands a folder: that file cannot be written.
    fs::create_directories(Prog("ZMRKReports/PDF/QUELLBROOK/Account Deleted Report.PDF"));

    ScheduleSettings schedule = InactiveSchedule("Actions monthly", {"Daily;-;09:00;01/01/2026;-"});
    schedule.m_family = ScheduleFamily::Action;
    schedule.m_inactive = {};
    // One period serves all the action reports, so the choices below leave theirs empty.
    schedule.m_strActionPeriod = "Last 30 Days";
    schedule.m_allAction = {true, "", "USER/COMPUTER"};
    // No log of password changes was written above, so this report is the blank one.
    schedule.m_setPassword = {true, "", ""};
    schedule.m_deleted = {true, "", "USER ONLY"};
    schedule.m_bDontSendBlank = true;
    schedule.m_bPDF = true;
    schedule.m_strOUText = "N/A";
    WriteSchedule(Prog("info/QUELLBROOK"), schedule);


    const std::vector<SmtpStoredMessage> messages = RunAtNineOhFive(store);
    ASSERT_EQ(messages.size(), 1u);
    const ReceivedMail received = ReadReceivedMail(messages[0].raw);
    EXPECT_EQ(received.subject, "Actions monthly");
    EXPECT_EQ(received.body, "This Mail is from Torvik Quellbrook. Please check the Attachment with this Mail."
                             "<br><b>Found Blank Report(s) Name :- </b>Set Password Report<br>"
                             "<br><b>Missing Report File(s) :- </b>Account Deleted Report.PDF<br>");
    // Two reports with rows in two formats would make four files; the PDF that cannot be written
    // leaves three.
    ASSERT_EQ(received.attachments.size(), 3u);
    EXPECT_EQ(received.attachments[0].name, "All Action Report.CSV");
    // The title inside the file differs from the file's name. The total is 2 because Lima lies a
    // day before the period. In byte order "Kilo" would stand before "juliet", since capitals sort
    // first, so the rows are not sorted that way.
    const std::string csvText =
        "Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\nReport Name :\t"
        "All actions performed by Torvik Quellbrook\nGenerated on :\t\"15-Jun-2026,09:05 AM\"\n"
        "Domain Name :\tQUELLBROOK\nAccount Type :\tUSER/COMPUTER\n"
        "Period :\t05/16/2026 To 06/15/2026\nTotal No. of Accounts :\t2\n"
        "SAM Account Name\tAccount Type\tDistinguished Name\tE-mail\tAction Type\tWhen Performed\t"
        "Inactivity Time(In Days)\tAccount Age(In Days)\n"
        "juliet\tuser\t\"CN=juliet,CN=Users,DC=quellbrook,DC=test\"\tN/A\tDisable\t"
        "\"06/15/2026,09:00:00\"\t40\t400\n"
        "Kilo\tuser\t\"CN=Kilo,CN=Users,DC=quellbrook,DC=test\"\tN/A\tDelete\t"
        "\"05/31/2026,09:00:00\"\t40\t400\n";
    EXPECT_EQ(Hex(received.attachments[0].bytes), Hex(std::string("\xff\xfe", 2) + LeBytes(csvText)));
    const MimeMessage parsed = ParseWithEmailPackage(messages[0].raw);
    ASSERT_EQ(parsed.parts.size(), 4u);
    EXPECT_EQ(ClientText(parsed.parts[1]), csvText);
    EXPECT_EQ(received.attachments[1].name, "All Action Report.PDF");
    const std::string pdf = m_root.Path("received.pdf");
    WriteAllBytes(pdf, received.attachments[1].bytes);
    EXPECT_TRUE(pdftest::QpdfAccepts(pdf));
    const std::string text = pdftest::ReadText(pdf, 0, 0, true);
    for (const char* expected : {"All actions performed by Torvik Quellbrook", "Account Type: USER/COMPUTER",
                                 "Period: 05/16/2026 To 06/15/2026", "juliet", "Kilo"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The failed PDF does not cost the report its CSV, which is mailed as usual.
    EXPECT_EQ(received.attachments[2].name, "Account Deleted Report.CSV");
    EXPECT_NE(ReportText(received.attachments[2].bytes).find("\nKilo\tuser\t"), std::string::npos);

    // The copy, the mail as received, under Success; the reports gone, their folder kept, the run recorded.
    EXPECT_EQ(OneSuccessCopy(), messages[0].raw);
    // The folder that stood in the PDF's place must be gone too, or the reports folder would not
    // be empty.
    EXPECT_TRUE(IsEmptyFolder(Prog("ZMRKReports")));
    ASSERT_EQ(m_runs.Rows().size(), 1u);
    EXPECT_TRUE(m_runs.Rows()[0] ==
                (ScheduleRunRow{"QUELLBROOK", "Actions monthly", "Daily", "09:00"}));
}
