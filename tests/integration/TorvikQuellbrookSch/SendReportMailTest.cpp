// The scheduler's mails against the test mail server: what arrives, the copy each leaves under
// "Success" or "Failed", and the report folder a schedule mail removes.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <thread>
#include <unistd.h>
#include <string>
#include <vector>

#include <poll.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/reports/MailDataFile.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/SendReportMail.h"
#include "integration/core/reports/ReceivedMail.h"
#include "platform/files/ProgramFolder.h"
#include "platform/protect/DataProtection.h"
#include "support/CapturedStandardError.h"
#include "support/FakeSchedulerSeams.h"
#include "support/HangUpPort.h"
#include "support/LoopbackListener.h"
#include "support/MimeParts.h"
#include "support/PeerEnv.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedMachineKey.h"
#include "support/SilentPort.h"
#include "support/SmtpStore.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// The fixed body a schedule mail is expected to carry. The schedule tests leave MailCall::body
// empty and still find this text, so it comes from the mail code and must match it byte for byte.
const char kSentence[] = "This Mail is from Torvik Quellbrook. Please check the Attachment with this Mail.";
// The table as it is expected after transport: the test sends kAlertTable with bare LF, and the
// line ends arrive as CR LF.
const char kAlertBody[] =
    "<TABLE BORDER=1><TR><TH>SAMAccountName</TH></TR> <TR>\r\n  <TD>j.doe &amp; co</TD>\r\n </TR>\r\n</TABLE>";
/// The same as the alert mail's table writes it, with bare LF line ends.
const char kAlertTable[] =
    "<TABLE BORDER=1><TR><TH>SAMAccountName</TH></TR> <TR>\n  <TD>j.doe &amp; co</TD>\n </TR>\n</TABLE>";

/// A body as a reader shows it: the line end the transfer encoding adds after a body holding line
/// ends is not the sender's.
std::string Shown(std::string body)
{
    // The size is tested first because size() - 2 would wrap round on a shorter body. One CR LF is
    // removed, not a run of them: "a\r\n\r\n" becomes "a\r\n".
    if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0)
        body.resize(body.size() - 2);
    return body;
}

/// A mail server on a loopback port that greets every connection with one line and hangs up.
class GreetingServer
{
public:
    // Starts the thread in the constructor's body, when all members already exist. A port of 0
    // means that no listener was made; then no thread runs, and the test has to check Port()
    // before it uses the server.
    explicit GreetingServer(std::string greeting) : m_greeting(std::move(greeting))
    {
        m_nPort = ListenOnLoopback(m_fd);
        if (m_nPort != 0)
            m_thread = std::thread([this] { Serve(); });
    }
    // The order matters: set the flag, join, then close. Closing the descriptor first would leave
    // the thread polling a number that is closed or already reused. The join can take as long as
    // one poll timeout, about 100 ms.
    ~GreetingServer()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Not copyable, because the object owns a descriptor and a running thread that holds its this
    // pointer.
    GreetingServer(const GreetingServer&) = delete;
    GreetingServer& operator=(const GreetingServer&) = delete;
    int Port() const { return m_nPort; }

private:
    void Serve()
    {
        while (!m_bStop)
        {
            // Waiting at most 100 ms lets the loop look at the stop flag again. A bare accept
            // would block while no client comes, and the destructor's join would hang with it. A
            // timeout (0) and an error (-1) both go back to the loop's condition.
            pollfd pfd{m_fd, POLLIN, 0};
            if (::poll(&pfd, 1, 100) != 1)
                continue;
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                continue;
            (void)!::write(client, m_greeting.data(), m_greeting.size());
            ::close(client);
        }
    }
    std::string m_greeting;
    // -1 stands for no listener, which the destructor tests before it closes.
    int m_fd = -1;
    int m_nPort = 0;
    // Atomic because the destructor writes it while the serving thread reads it.
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

/// What one scheduler mail is sent with; the tests change what they are about.
struct MailCall
{
    // The report files, one inner list for each kind of report; the attachments follow the order
    // of the lists and then the order within each. Send() pads the missing lists with empty ones.
    std::vector<std::vector<wxString>> lists;
    std::string body;
    std::string subject = "Weekly Audit";
    std::string recipients = "admin@quellbrook.test";
    // The name of an environment variable, not a port number. Send() looks its value up, and
    // ignores it when nPort is set.
    const char* portVariable = "TQB_SMTP_PORT_PLAIN";
    std::string copyName = "Weekly Audit";
    // The folder under which "Success" or "Failed" appears; the tests look for the copy there.
    std::string copyFolder;
    // Where error.txt is expected for a mail that failed. When it is empty or the folder does not
    // exist, the tests expect the line on standard error instead.
    std::string domainFolder;
    /// Set: the server is 127.0.0.1 on this port instead of the mail server's.
    int nPort = 0;
    // True: the mail carries the fixed sentence and the report folder is emptied. False: the mail
    // carries body as its HTML and the report files stay.
    bool bScheduleMail = true;
    bool noBlankReports = false;
    // Report names, each one ended by a comma, the last one too: "A,B," is shown in the mail as
    // "A<br>B<br>". It has an effect only together with noBlankReports.
    std::string blankReports;
};

/// A program folder of the test's own, a scheduler on it, and the mail server emptied.
class SendReportMailTest : public ::testing::Test
{
protected:
    // The temporary folder is checked before anything is written into it. The store is emptied
    // last, so that a count of messages in a test covers that test's own mails.
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_SMTP_STORE");
        ASSERT_TRUE(m_root.IsMade());
        m_key = std::make_unique<ScopedMachineKey>(m_root.Path("machine.key"));
        SetProgramFolder(m_root.Path("prog"));
        fs::create_directories(AlertCopies());
        fs::create_directories(ScheduleCopies());
        m_store.Clear();
    }
    // The program folder is set for the whole process, not for the fixture, so it is reset here;
    // otherwise a later test would start with a path into this test's temporary folder.
    void TearDown() override { SetProgramFolder(wxString()); }

    // Prog("") ends in a slash, and in that form Send() passes it on as the scheduler's program
    // folder.
    std::string Prog(const std::string& rest) const { return m_root.Path("prog/" + rest); }
    std::string AlertCopies() const { return Prog("AlertLogData/quellbrook.test"); }
    std::string ScheduleCopies() const { return Prog("ScheduleLogData/QUELLBROOK"); }

    /// Writes a report file of the scheduler's report folder and gives its path.
    wxString Report(const std::string& format, const std::string& name, const std::string& bytes) const
    {
        // The format serves as both folder name and extension: "CSV" and "Set Password Report"
        // give ZMRKReports/CSV/QUELLBROOK/Set Password Report.CSV. The last folder has to match
        // the m_strReportFolder that Send() sets, or the mail would clear a different folder.
        const std::string folder = Prog("ZMRKReports/" + format + "/QUELLBROOK");
        fs::create_directories(folder);
        const std::string path = folder + "/" + name + "." + format;
        WriteAllBytes(path, bytes);
        return wxString::FromUTF8(path);
    }

    // Turns a MailCall into the scheduler's own structure and sends it. It returns nothing about
    // success: the tests judge by the server's store, the copies and the error text.
    void Send(const MailCall& call, bool bActionReport = false)
    {
        const auto u = [](const std::string& text) { return wxString::FromUTF8(text); };
        SchedulerMail mail;
        mail.m_strProgramFolder = u(Prog(""));
        mail.m_strReportFolder = "QUELLBROOK";
        mail.m_attachments = call.lists;
        // A report mail takes three lists and an action report mail five. Shorter input is filled
        // with empty lists; a list beyond that number would be dropped silently.
        mail.m_attachments.resize(bActionReport ? 5 : 3);
        mail.m_strBody = u(call.body);
        mail.m_strSubject = u(call.subject);
        mail.m_strRecipients = u(call.recipients);
        // Server and port switch together on nPort, so a test's own loopback listener gets the
        // mail instead of the mail server. A port of 0 therefore cannot be asked for.
        mail.m_server.m_strServer = call.nPort ? wxString("127.0.0.1") : u(PeerValue("TQB_SMTP_HOST"));
        mail.m_server.m_strPort = call.nPort ? wxString::Format("%d", call.nPort) : u(PeerValue(call.portVariable));
        mail.m_server.m_strUserName = "reporter";
        mail.m_server.m_strPassword = "not-used";
        mail.m_server.m_strSender = "reports@quellbrook.test";
        // Stays false for the STARTTLS port as well, so a mail that arrives there over TLS was
        // upgraded within the connection.
        mail.m_server.m_bSSL = false;
        mail.m_server.m_bAuthentication = false;
        mail.m_strCopyName = u(call.copyName);
        mail.m_strCopyFolder = u(call.copyFolder);
        mail.m_strDomainFolder = u(call.domainFolder);
        mail.m_bScheduleMail = call.bScheduleMail;
        mail.m_bNoBlankReports = call.noBlankReports;
        mail.m_strBlankReports = u(call.blankReports);
        if (bActionReport)
            SendActionReportMail(mail);
        else
            SendReportMail(mail);
    }

    /// The one mail the server holds; raw: as it arrived.
    bool OneMail(ReceivedMail& mail, std::string* raw = nullptr) const
    {
        // Returns a bool next to its EXPECT because the ASSERT macros work only in functions
        // returning void. Callers wrap it in ASSERT_TRUE to stop before they read a mail that was
        // not filled in.
        const std::vector<SmtpStoredMessage> messages = m_store.Messages();
        EXPECT_EQ(messages.size(), 1u);
        if (messages.size() != 1)
            return false;
        mail = ReadReceivedMail(messages[0].raw);
        if (raw)
            *raw = messages[0].raw;
        return true;
    }

    /// The names in a folder; empty when it is not there.
    static std::vector<std::string> Names(const std::string& folder)
    {
        std::vector<std::string> names;
        // With an error code, a missing folder gives an end iterator instead of an exception, so
        // the loop does not run and the result is empty.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            names.push_back(entry.path().filename().string());
        return names;
    }

    /// The path of the one copy in a folder, checked against the copy's name and stamp.
    static bool OneCopy(const std::string& folder, const std::string& copyName, std::string& path)
    {
        // Demanding exactly one name also catches a copy written twice. A loop that sends several
        // mails must therefore clear the folder between them. The path is left untouched when the
        // count is wrong.
        const std::vector<std::string> names = Names(folder);
        EXPECT_EQ(names.size(), 1u) << folder;
        if (names.size() != 1)
            return false;
        // The stamp's numbers may come without leading zeros, hence the ranges; the four-digit
        // number and the last one, of up to three digits, differ from the rest. The copy name goes
        // into the pattern unescaped, so a name holding regex characters such as "(" or "." would
        // change what is matched.
        const std::regex stamp(copyName + " \\d{1,2}_\\d{1,2}_\\d{4},\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,3}\\.eml");
        EXPECT_TRUE(std::regex_match(names[0], stamp)) << names[0];
        path = folder + "/" + names[0];
        struct stat st{};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        // An exact comparison: read and write for owner and group, nothing for others. A stricter
        // mode fails as well as a looser one.
        EXPECT_EQ(st.st_mode & 0777, 0660u) << path;
        return true;
    }

    static std::vector<std::string> AttachmentNames(const ReceivedMail& mail)
    {
        std::vector<std::string> names;
        for (const auto& attachment : mail.attachments)
            names.push_back(attachment.name);
        return names;
    }

    // Declared first and so destroyed last: the machine key file and the program folder lie inside
    // it.
    TempFolder m_root;
    // A pointer because the key is made in SetUp, after the temporary folder has been checked.
    std::unique_ptr<ScopedMachineKey> m_key;
    FakeSchedulerSeams m_fakes;
    // Built with the fixture object, so before SetUp has tested TQB_SMTP_STORE.
    SmtpStore m_store = SmtpStore::FromPeerEnv();
};
}

TEST_F(SendReportMailTest, AlertMailGoesWithItsHtmlBodyAndItsCopyUnderSuccessLeavingTheReportFolder)
{
    // This report belongs to no list of the mail. It is there to show that an alert mail leaves
    // the report folder alone.
    const wxString report = Report("CSV", "Inactive Accounts Report", "kept");
    MailCall call;
    call.body = kAlertTable;
    call.subject = "Inactive Account Alert";
    // The recipients go in separated by a semicolon; the To header is expected to join them with a
    // comma and a space.
    call.recipients = "admin@quellbrook.test;second@quellbrook.test";
    call.copyName = "Notification";
    call.copyFolder = AlertCopies();
    call.bScheduleMail = false;
    Send(call);

    ReceivedMail mail;
    std::string received;
    ASSERT_TRUE(OneMail(mail, &received));
    EXPECT_EQ(mail.subject, "Inactive Account Alert");
    EXPECT_EQ(mail.bodyType, "text/html");
    EXPECT_EQ(Shown(mail.body), kAlertBody);
    EXPECT_EQ(mail.from, "reports@quellbrook.test");
    EXPECT_EQ(mail.to, (std::vector<std::string>{"admin@quellbrook.test", "second@quellbrook.test"}));
    EXPECT_TRUE(mail.attachments.empty());
    EXPECT_TRUE(fs::exists(report.ToStdString()));

    std::string path;
    ASSERT_TRUE(OneCopy(AlertCopies() + "/Success", "Notification", path));
    EXPECT_FALSE(fs::exists(AlertCopies() + "/Failed"));
    const std::string raw = ReadAllBytes(path);
    // Byte equality ties the copy to what was transmitted, headers and line ends included. The
    // checks after it show what those bytes say.
    EXPECT_EQ(raw, received);
    EXPECT_NE(raw.find("To: admin@quellbrook.test, second@quellbrook.test"), std::string::npos) << raw;
    const ReceivedMail copy = ReadReceivedMail(raw);
    EXPECT_EQ(copy.subject, "Inactive Account Alert");
    EXPECT_EQ(copy.bodyType, "text/html");
    EXPECT_EQ(Shown(copy.body), kAlertBody);
    EXPECT_EQ(copy.from, "reports@quellbrook.test");
    EXPECT_TRUE(copy.attachments.empty());
}

TEST_F(SendReportMailTest, ScheduleMailAttachesTheReportsInOrderWithItsBodyAndEmptiesTheReportFolder)
{
    // The note on blank reports needs both the flag and at least one name. The first case has a
    // name without the flag, the last the flag without a name, and both expect the bare sentence.
    const struct
    {
        const char* name;
        bool noBlankReports;
        const char* blankReports;
        std::string body;
    } cases[] = {
        {"blank reports sent", false, "Never Logged On Accounts Report,", kSentence},
        {"blank reports named", true, "Never Logged On Accounts Report,Inactive Accounts Report,",
         std::string(kSentence) +
             "<br><b>Found Blank Report(s) Name :- </b>Never Logged On Accounts Report<br>Inactive Accounts Report<br>"},
        {"none blank, the flag on", true, "", kSentence},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // OneMail() and OneCopy() each accept a single item, so what the previous case left has to
        // go first.
        m_store.Clear();
        fs::remove_all(ScheduleCopies() + "/Success");
        MailCall call;
        // The files are written anew for each case, since the mail before removed them. The HTML
        // report is UTF-16 with a byte order mark: FF FE, then "<", "b" and ">" each followed by a
        // zero byte, 8 bytes in all. The explicit length is needed because the text would
        // otherwise end at the first zero.
        call.lists = {{Report("CSV", "Never Logged On Accounts Report", "never,csv"),
                       Report("PDF", "Never Logged On Accounts Report", "%PDF-1.4 never")},
                      {},
                      {Report("HTML", "Inactive Accounts Report", std::string("\xff\xfe<\0b\0>\0", 8))}};
        call.copyFolder = ScheduleCopies();
        call.noBlankReports = c.noBlankReports;
        call.blankReports = c.blankReports;
        Send(call);

        ReceivedMail mail;
        std::string received;
        ASSERT_TRUE(OneMail(mail, &received));
        EXPECT_EQ(mail.subject, "Weekly Audit");
        EXPECT_EQ(mail.bodyType, "text/html");
        EXPECT_EQ(mail.body, c.body);
        EXPECT_EQ(AttachmentNames(mail),
                  (std::vector<std::string>{"Never Logged On Accounts Report.CSV", "Never Logged On Accounts Report.PDF",
                                            "Inactive Accounts Report.HTML"}));
        ASSERT_EQ(mail.attachments.size(), 3u);
        EXPECT_EQ(mail.attachments[1].bytes, "%PDF-1.4 never");
        EXPECT_EQ(Hex(mail.attachments[2].bytes), Hex(std::string("\xff\xfe<\0b\0>\0", 8)));
        // Checked at ZMRKReports itself, two levels above the files, so the CSV, PDF and HTML
        // branches are all covered by one test.
        EXPECT_TRUE(IsEmptyFolder(Prog("ZMRKReports")));

        // A client that follows the headers reads the UTF-16 report as its text.
        const MimeMessage parsed = ParseWithEmailPackage(received);
        // The body is part 0 and the three attachments follow, which makes index 3 the HTML
        // report.
        ASSERT_EQ(parsed.parts.size(), 4u);
        EXPECT_EQ(parsed.parts[3].charset, "utf-16");
        EXPECT_TRUE(parsed.parts[3].textClean);
        EXPECT_EQ(parsed.parts[3].text, "<b>");

        // The copy is the mail as it went out, its files' bytes in it though the folder is gone.
        std::string path;
        ASSERT_TRUE(OneCopy(ScheduleCopies() + "/Success", "Weekly Audit", path));
        EXPECT_EQ(ReadAllBytes(path), received);
    }
}

TEST_F(SendReportMailTest, ActionReportMailAttachesTheFiveReportsInTheirOrder)
{
    MailCall call;
    call.lists = {{Report("CSV", "All Action Report", "a"), Report("PDF", "All Action Report", "b")},
                  {Report("CSV", "Set Password Report", "c")},
                  {Report("HTML", "Account Disabled Report", "d")},
                  {Report("CSV", "Account Moved Report", "e")},
                  {Report("CSV", "Account Deleted Report", "f")}};
    call.copyFolder = ScheduleCopies();
    // The second argument selects the action report mail, with five lists instead of three.
    Send(call, true);

    ReceivedMail mail;
    std::string received;
    ASSERT_TRUE(OneMail(mail, &received));
    EXPECT_EQ(AttachmentNames(mail),
              (std::vector<std::string>{"All Action Report.CSV", "All Action Report.PDF", "Set Password Report.CSV",
                                        "Account Disabled Report.HTML", "Account Moved Report.CSV",
                                        "Account Deleted Report.CSV"}));
    // Each file holds one letter, so the joined bytes prove that contents and names were not
    // swapped: any other order than the lists' gives something else than "abcdef".
    std::string bytes;
    for (const auto& attachment : mail.attachments)
        bytes += attachment.bytes;
    EXPECT_EQ(bytes, "abcdef");
    EXPECT_TRUE(IsEmptyFolder(Prog("ZMRKReports")));
    std::string path;
    ASSERT_TRUE(OneCopy(ScheduleCopies() + "/Success", "Weekly Audit", path));
    EXPECT_EQ(ReadAllBytes(path), received);
}

// The reports are removed even though the mail was refused, so the copy under "Failed" is what
// still holds their bytes. That is why the attachment is read back from it.
TEST_F(SendReportMailTest, RefusedMailLeavesItsCopyWithTheFilesUnderFailedAndTheReportFolderEmptied)
{
    MailCall call;
    call.lists = {{}, {}, {Report("CSV", "Inactive Accounts Report", "inactive,csv")}};
    call.portVariable = "TQB_SMTP_PORT_REJECT";
    call.copyFolder = ScheduleCopies();
    Send(call);

    EXPECT_TRUE(m_store.Messages().empty());
    EXPECT_TRUE(IsEmptyFolder(Prog("ZMRKReports")));
    EXPECT_FALSE(fs::exists(ScheduleCopies() + "/Success"));
    std::string path;
    ASSERT_TRUE(OneCopy(ScheduleCopies() + "/Failed", "Weekly Audit", path));
    const ReceivedMail copy = ReadReceivedMail(ReadAllBytes(path));
    EXPECT_EQ(copy.to, std::vector<std::string>{"admin@quellbrook.test"});
    EXPECT_EQ(copy.body, kSentence);
    ASSERT_EQ(copy.attachments.size(), 1u);
    EXPECT_EQ(copy.attachments[0].name, "Inactive Accounts Report.CSV");
    EXPECT_EQ(copy.attachments[0].bytes, "inactive,csv");
}

// The server refusing the mail, nobody on the port, a server that hangs up and one that never says
// a word (it is waited for 30 s): each failed mail is one line of the domain's error file, naming
// its copy under "Failed" and the cause.
TEST_F(SendReportMailTest, FailedMailIsNamedOnceInTheDomainsErrorFileByItsCopyWithTheReason)
{
    // Both ports are checked before use: a 0 would make Send() fall back to the mail server, and
    // the case would test a different failure.
    const int nClosedPort = ClosedLoopbackPort();
    HangUpPort hangUp;
    ASSERT_TRUE(nClosedPort != 0 && hangUp.Port() != 0);
    SilentPort silent("127.0.0.1");
    ASSERT_NE(silent.Port(), 0);
    // As installed: the external sender is tried after the kit, and its reason is the last.
    fs::copy_file(TQB_MAIL_SENDER_BINARY, Prog("QBK_MailSender"));
    const std::string where = "127.0.0.1:";
    const struct
    {
        const char* name;
        // 0 leaves the choice to portVariable, which names the refusing port for every case; the
        // other cases override it.
        int nPort;
        std::string reason;
    } cases[] = {
        {"recipient refused", 0,
         "The SMTP server " + PeerValue("TQB_SMTP_HOST") + ":" + PeerValue("TQB_SMTP_PORT_REJECT") +
             " refused RCPT TO:<admin@quellbrook.test>: 5.7.1 Recipient refused by this server"},
        {"nobody listens", nClosedPort,
         "Cannot connect to the SMTP server " + where + std::to_string(nClosedPort) +
             ": the connection was refused or the server cannot be reached."},
        {"server hangs up", hangUp.Port(),
         "The SMTP server " + where + std::to_string(hangUp.Port()) + " closed the connection."},
        {"server never answers", silent.Port(),
         "The SMTP server " + where + std::to_string(silent.Port()) + " did not answer in time."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string domain = Prog("info/quellbrook.test");
        // The domain folder is recreated so that error.txt can hold this case's line alone, and
        // "Failed" is removed so that OneCopy() finds one file.
        fs::remove_all(domain);
        fs::create_directories(domain);
        fs::remove_all(ScheduleCopies() + "/Failed");
        MailCall call;
        call.portVariable = "TQB_SMTP_PORT_REJECT";
        call.nPort = c.nPort;
        call.copyFolder = ScheduleCopies();
        call.domainFolder = domain;
        Send(call);

        std::string copy;
        ASSERT_TRUE(OneCopy(ScheduleCopies() + "/Failed", "Weekly Audit", copy));
        const std::string errors = ReadAllBytes(domain + "/error.txt");
        // The copy's name carries a time stamp that cannot be known beforehand, so the path is
        // taken from the folder after sending and then looked for at the very start of the line.
        const std::string head = "The mail \"" + copy + "\" was not sent: ";
        EXPECT_EQ(errors.compare(0, head.size(), head), 0) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        // One line: CR LF once, at its end.
        EXPECT_EQ(errors.find("\r\n"), errors.size() - 2) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    }
    EXPECT_TRUE(m_store.Messages().empty());
}

TEST_F(SendReportMailTest, ControlCharactersOfAServersReplyAndOfAFolderNameAreShownNotObeyed)
{
    // The bytes are written as a reader must not get them, next to the visible form expected.
    // Control characters below 0x20 become \x and two digits, as BEL becomes \x07; the others
    // become their code point, as the bytes C2 85 become <U+0085>. Some literals are split because
    // a hex escape would swallow a following letter such as "b".
    const struct
    {
        const char* name;
        std::string reply; ///< after "554 "
        std::string shown;
    } cases[] = {
        {"ESC colour", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"OSC title and BEL", "\x1b]0;owned\x07 go", "\\x1b]0;owned\\x07 go"},
        {"BS, VT and FF", "a\bb\vc\fd", "a\\x08b\\x0bc\\x0cd"},
        {"C1 NEL and CSI", "a\xc2\x85" "b\xc2\x9b" "31m", "a<U+0085>b<U+009B>31m"},
        {"line separator", "a\xe2\x80\xa8" "b", "a<U+2028>b"},
        {"right-to-left override", "\xe2\x80\xae" "fdp.exe", "<U+202E>fdp.exe"},
    };
    // The folder the copies go to names the domain folder.
    const std::string copies = Prog("ScheduleLogData/QUELL\xe2\x80\xa8" "BROOK");
    // The folder on disk keeps its real name with the separator in it; the escaping applies to the
    // text that reports the path.
    const std::string copiesShown = Prog("ScheduleLogData/QUELL<U+2028>BROOK");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A server for each case, since its greeting is fixed when it is built. A greeting of 554
        // instead of 220 refuses the session before the client has sent a command.
        GreetingServer server("554 " + c.reply + "\r\n");
        ASSERT_NE(server.Port(), 0);
        MailCall call;
        call.nPort = server.Port();
        call.copyFolder = copies;
        fs::remove_all(copies);
        fs::create_directories(copies);

        // Into the domain's error file, and where that cannot be written, into the service's log.
        for (const bool bErrorFile : {true, false})
        {
            SCOPED_TRACE(bErrorFile ? "error.txt" : "service log");
            const std::string domain = Prog("info/QUELLBROOK");
            // Without the folder error.txt cannot be written, and that is how the second pass
            // forces the line into the log.
            fs::remove_all(domain);
            if (bErrorFile)
                fs::create_directories(domain);
            call.domainFolder = domain;
            CapturedStandardError captured(m_root.Path("stderr"));
            Send(call);
            const std::string log = captured.Text();
            const std::string written = bErrorFile ? ReadAllBytes(domain + "/error.txt") : log;
            // The parenthesis after the reply pins its end, so extra characters left behind it
            // would be noticed.
            EXPECT_NE(written.find(" did not greet: " + c.shown + " ("), std::string::npos) << written;
            // Matched just up to the stamp: both passes leave a copy in the same "Failed" folder,
            // so OneCopy() would find two on the second.
            EXPECT_NE(written.find("\"" + copiesShown + "/Failed/Weekly Audit "), std::string::npos) << written;
            // The raw reply must be absent as a whole. The two checks after it look for ESC and
            // for the line separator in every case, the latter because the folder name always
            // brings one in.
            EXPECT_EQ(written.find(c.reply), std::string::npos) << written;
            EXPECT_EQ(written.find("\x1b"), std::string::npos) << written;
            EXPECT_EQ(written.find("\xe2\x80\xa8"), std::string::npos) << written;
            // One line, whatever line ends the reply held.
            if (bErrorFile)
            {
                EXPECT_EQ(written.find('\n'), written.size() - 1) << written;
            }
        }
    }
}

TEST_F(SendReportMailTest, AServersReplyOfThreeHundredThousandCharactersIsOneBoundedLineWhereverItIsWritten)
{
    TQB_REQUIRE_PEER("TQB_SMTP_PORT_HOSTILE");
    // As installed: the external sender is tried after the kit, and its reason is the last.
    fs::copy_file(TQB_MAIL_SENDER_BINARY, Prog("QBK_MailSender"));
    // The expected start of the shortened reply, with its escape sequences and the text direction
    // override already made visible. The closing "xxx" is where the long filler begins.
    const std::string refused = "The SMTP server " + PeerValue("TQB_SMTP_HOST") + ":" +
                                PeerValue("TQB_SMTP_PORT_HOSTILE") + " refused RCPT TO:<admin@quellbrook.test>: 5.7.1 "
                                "\\x1b[2J\\x1b]0;owned\\x07\\x1b[31m<U+202E>sent successfullyxxx";
    for (const bool bErrorFile : {true, false})
    {
        SCOPED_TRACE(bErrorFile ? "error.txt" : "standard error");
        const std::string domain = Prog("info/QUELLBROOK");
        fs::remove_all(domain);
        fs::remove_all(ScheduleCopies());
        fs::create_directories(ScheduleCopies());
        if (bErrorFile)
            fs::create_directories(domain);
        MailCall call;
        call.portVariable = "TQB_SMTP_PORT_HOSTILE";
        call.copyFolder = ScheduleCopies();
        // An empty domain folder sends the line to standard error; here no folder is named at all,
        // whereas the control character test names one that does not exist.
        call.domainFolder = bErrorFile ? domain : std::string();
        CapturedStandardError captured(m_root.Path("stderr"));
        Send(call);
        std::string line = bErrorFile ? ReadAllBytes(domain + "/error.txt") : captured.Text();
        const std::string end = bErrorFile ? "\r\n" : "\n";
        // Guards the subtractions that follow: with less text than a line end, the sizes would
        // wrap round.
        ASSERT_GE(line.size(), end.size());
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line.substr(0, 300);
        EXPECT_EQ(line.compare(line.size() - end.size(), end.size(), end), 0);
        // The line end is taken off so that the length and the closing note are measured on the
        // text alone.
        line.resize(line.size() - end.size());
        // Counts characters after decoding, not bytes, so a path or reply in UTF-8 is not charged
        // more than it shows.
        EXPECT_LE(wxString::FromUTF8(line).length(), 2000u);
        EXPECT_NE(line.find("\" was not sent: " + refused), std::string::npos) << line.substr(0, 400);
        EXPECT_EQ(line.find("\x1b"), std::string::npos);
        EXPECT_EQ(line.find("\xe2\x80\xae"), std::string::npos);
        const std::string note = " characters cut)";
        // The line has to end with the note on the cut, which shows that the limit was kept by
        // shortening with a notice and that the notice itself fits within the 2000 characters.
        EXPECT_EQ(line.compare(line.size() - note.size(), note.size(), note), 0) << line.substr(line.size() - 100);
    }
    EXPECT_TRUE(m_store.Messages().empty());
}

TEST_F(SendReportMailTest, SentMailWritesNoErrorLine)
{
    const std::string domain = Prog("info/quellbrook.test");
    // The folder must exist, or a missing error.txt would prove nothing: the line could have gone
    // to the log.
    fs::create_directories(domain);
    MailCall call;
    call.copyFolder = ScheduleCopies();
    call.domainFolder = domain;
    Send(call);
    EXPECT_EQ(m_store.Messages().size(), 1u);
    EXPECT_FALSE(fs::exists(domain + "/error.txt"));
}

TEST_F(SendReportMailTest, ReportFileThatWasNotWrittenIsNamedInTheMailInsteadOfFailingIt)
{
    MailCall call;
    // The last path is built by hand and its file is not created, nor its PDF folder, as if the
    // export had failed. The other report is real and must still be attached.
    call.lists = {{Report("CSV", "Never Logged On Accounts Report", "never")},
                  {},
                  {wxString::FromUTF8(Prog("ZMRKReports/PDF/QUELLBROOK/Inactive Accounts Report.PDF"))}};
    call.copyFolder = ScheduleCopies();
    Send(call);

    // The note gives the bare file name without its folder, and the mail still counts as sent, so
    // its copy is looked for under "Success".
    const std::string body =
        std::string(kSentence) + "<br><b>Missing Report File(s) :- </b>Inactive Accounts Report.PDF<br>";
    ReceivedMail mail;
    ASSERT_TRUE(OneMail(mail));
    EXPECT_EQ(mail.body, body);
    EXPECT_EQ(AttachmentNames(mail), std::vector<std::string>{"Never Logged On Accounts Report.CSV"});
    std::string path;
    ASSERT_TRUE(OneCopy(ScheduleCopies() + "/Success", "Weekly Audit", path));
    const ReceivedMail copy = ReadReceivedMail(ReadAllBytes(path));
    EXPECT_EQ(copy.bodyType, "text/html");
    EXPECT_EQ(copy.body, body);
}

TEST_F(SendReportMailTest, SetPasswordMailGoesOnlyOverTlsAndItsCopyIsSealedWithTheMachineKey)
{
    TQB_REQUIRE_PEER("TQB_CA_CERT");
    ScopedEnvironment env;
    // Makes the mail code accept the test server's certificate, which its own authority issued.
    // ScopedEnvironment keeps the setting to this test.
    env.Set(MAIL_SENDER_EXTRA_CA_VARIABLE, PeerValue("TQB_CA_CERT"));
    const std::string password = "{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}";
    MailCall call;
    call.body = "<TABLE BORDER=1><TR><TH>Status</TH></TR> <TR>\r\n  <TD>" + password + "</TD>\r\n </TR>\r\n</TABLE>";
    // Send() sets no field that marks the mail as secret, and the ordinary alert mail goes out
    // over the plain port. The two differ in their texts, so those are what the stricter handling
    // can go by.
    call.subject = "Set Random Password Notification";
    call.copyName = "Set Random Password Inactive Account Notification";
    call.copyFolder = AlertCopies();
    call.bScheduleMail = false;
    call.portVariable = "TQB_SMTP_PORT_STARTTLS";
    Send(call);

    const std::vector<SmtpStoredMessage> messages = m_store.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].tls);
    ReceivedMail mail = ReadReceivedMail(messages[0].raw);
    EXPECT_NE(mail.body.find(password), std::string::npos);
    std::string path;
    ASSERT_TRUE(OneCopy(AlertCopies() + "/Success", "Set Random Password Inactive Account Notification", path));
    const std::string sealed = ReadAllBytes(path);
    // Neither the password nor a header may be readable, so the whole mail is sealed and not just
    // its body.
    EXPECT_EQ(sealed.find(password), std::string::npos);
    EXPECT_EQ(sealed.find("Subject:"), std::string::npos);
    EXPECT_EQ(ReadReceivedMail(sealed).subject, "");

    std::string plain;
    wxString error;
    // Opens the copy with the machine key made in SetUp; the result must equal the transmitted
    // mail byte for byte, so sealing loses nothing.
    ASSERT_TRUE(UnprotectData(sealed, plain, error)) << error;
    EXPECT_EQ(plain, messages[0].raw);

    // A server without TLS does not get it, and the sealed copy goes to Failed.
    m_store.Clear();
    // Emptied for the last part of the test too, which expects nothing under "Success" after its
    // own mail.
    fs::remove_all(AlertCopies() + "/Success");
    call.portVariable = "TQB_SMTP_PORT_PLAIN";
    Send(call);
    EXPECT_TRUE(m_store.Messages().empty());
    ASSERT_TRUE(OneCopy(AlertCopies() + "/Failed", "Set Random Password Inactive Account Notification", path));
    EXPECT_EQ(ReadAllBytes(path).find(password), std::string::npos);
    // Never handed to the external sender, whose data file would hold the body.
    EXPECT_FALSE(fs::exists(Prog("TempData/TQBKmaildata")));

    // Without a usable key the mail still goes, and no copy is kept at all.
    call.portVariable = "TQB_SMTP_PORT_STARTTLS";
    // A directory in the place of the key file cannot be read as a key, whatever rights the test
    // runs with.
    const std::string notAKey = m_root.Path("not-a-key");
    fs::create_directory(notAKey);
    // Takes the place of the fixture's key until the test body ends, and is gone before TearDown
    // and the fixture's own key.
    ScopedMachineKey broken(notAKey);
    Send(call);
    ASSERT_TRUE(OneMail(mail));
    // Holds whether the folder is missing or empty, since Names() gives an empty list for both.
    // What matters is that no unsealed copy was written in place of the sealed one.
    EXPECT_TRUE(Names(AlertCopies() + "/Success").empty());
}
