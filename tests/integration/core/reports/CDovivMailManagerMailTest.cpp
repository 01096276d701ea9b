// The mail manager against the test mail server: what arrives, over which connection, and what
// the server saw of the password. The external sender is the real QBK_MailSender beside the test.
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/reports/CDovivMailManager.h"
#include "core/reports/MailDataFile.h"
#include "ReceivedMail.h"
#include "platform/files/ProgramFolder.h"
#include "support/ChildProcess.h"
#include "support/LateDataAnswer.h"
#include "support/PeerEnv.h"
#include "support/ScopedEnvironment.h"
#include "support/SmtpStore.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

const char kSender[] = "reports@quellbrook.test";
// Bytes as a report file holds them: a byte-order mark, UTF-16 text, a line end.
const std::string kReportBytes("\xff\xfe" "A\0,\0\xfc\0\r\0\n\0", 12);

// Each test gets a fresh fixture object, so the folder, the environment changes and the report
// path are its own. The mail store is shared through the server, so it has to be cleared by hand,
// both here and between the cases of a test that sends more than once.
class CDovivMailManagerMailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_SMTP_STORE");
        TQB_REQUIRE_PEER("TQB_CA_CERT");
        ASSERT_TRUE(m_folder.IsMade());
        // The external sender takes an additional CA from this variable. A value inherited from
        // the shell would let it trust the test server and deliver where a test expects every
        // transport to fail. Tests that want that trust set the variable themselves.
        m_env.Unset(MAIL_SENDER_EXTRA_CA_VARIABLE);
        // OneMessage accepts exactly one stored message, so mail left by an earlier test would
        // fail this one.
        m_store.Clear();
        // The "ü" is deliberate: several tests compare the received attachment name with this one,
        // which covers the encoding of file names beyond ASCII.
        m_strReport = m_folder.Path("Inactive Accounts Report Müller.csv");
        WriteAllBytes(m_strReport, kReportBytes);
    }

    /// A main-program manager for one of the server's ports, trusting the test CA.
    CDovivMailManager Manager(const char* portVar, int nAuthentication, int nSSL,
                              MailManagerBuild build = MailManagerBuild::MainProgram)
    {
        CDovivMailManager manager(build);
        manager.m_strServer = PeerValue("TQB_SMTP_HOST");
        // std::stoi throws when the setting does not begin with a number, which ends the test
        // before anything is sent.
        manager.m_nPort = std::stoi(PeerValue(portVar));
        manager.m_nAuthentication = nAuthentication;
        manager.m_nSSL = nSSL;
        manager.m_strUserName = wxString::FromUTF8(PeerValue("TQB_SMTP_USER"));
        manager.m_strPassword = wxString::FromUTF8(PeerValue("TQB_SMTP_PASSWORD"));
        manager.m_strSender = kSender;
        manager.m_strRecipients = "admin@quellbrook.test";
        // With this file the direct transports accept the server's certificate. Tests that need
        // them to stop at the certificate clear the field on the returned manager.
        manager.m_strExtraCaFile = wxString::FromUTF8(PeerValue("TQB_CA_CERT"));
        return manager;
    }

    /// The one message the server holds.
    bool OneMessage(SmtpStoredMessage& message, ReceivedMail& mail) const
    {
        const std::vector<SmtpStoredMessage> messages = m_store.Messages();
        EXPECT_EQ(messages.size(), 1u);
        // The function returns a value, so it cannot use ASSERT_EQ, which needs a void function.
        // EXPECT_EQ only records the failure and goes on, so the count is tested again before
        // element 0 is read. Callers wrap the call in ASSERT_TRUE, as both output arguments stay
        // unfilled on false.
        if (messages.size() != 1)
            return false;
        message = messages[0];
        mail = ReadReceivedMail(message.raw);
        return true;
    }

    // Called first by the tests whose result depends on the external sender. Without the program a
    // failed send would say nothing about the sender's own behaviour, so its absence is reported
    // under its own message.
    static void RequireRealSender()
    {
        ASSERT_TRUE(fs::exists((GetExeFolder() + MAIL_SENDER_PROGRAM).ToStdString()))
            << "QBK_MailSender is not built beside the tests";
    }

    // Looks for the data file under both forms' names, whichever build sent the mail, so a file
    // written in the wrong form counts as left over too.
    static bool DataFileLeft()
    {
        return fs::exists(MailDataFilePath(GetExeFolder(), MailDataForm::MainProgram).ToStdString()) ||
               fs::exists(MailDataFilePath(GetExeFolder(), MailDataForm::Scheduler).ToStdString());
    }

    SmtpStore m_store = SmtpStore::FromPeerEnv();
    ScopedEnvironment m_env;
    TempFolder m_folder;
    std::string m_strReport;
};

// Neither subject nor body is set. The main program's build then fills in the default subject and
// the report sentence, and the attachment comes from the single m_strAttachment field.
TEST_F(CDovivMailManagerMailTest, ReportMailArrivesWithTheDefaultSubjectTheSentenceAndTheFile)
{
    CDovivMailManager manager = Manager("TQB_SMTP_PORT_STARTTLS_AUTH", 1, 1);
    manager.m_strAttachment = wxString::FromUTF8(m_strReport);
    // SendMail gives 0 for a mail that went and -1 for one that did not. This is an ASSERT because
    // the checks below have no message to read after a failed send.
    ASSERT_EQ(manager.SendMail(), 0) << manager.m_strError;

    SmtpStoredMessage message;
    ReceivedMail mail;
    ASSERT_TRUE(OneMessage(message, mail));
    EXPECT_EQ(mail.subject, MAIL_DEFAULT_SUBJECT);
    EXPECT_EQ(mail.bodyType, "text/plain");
    EXPECT_NE(mail.body.find(MAIL_REPORT_SENTENCE), std::string::npos) << mail.body;
    EXPECT_EQ(mail.from, kSender);
    EXPECT_TRUE(mail.bDated);
    ASSERT_EQ(mail.attachments.size(), 1u);
    EXPECT_EQ(mail.attachments[0].name, "Inactive Accounts Report Müller.csv");
    EXPECT_EQ(mail.attachments[0].type, "text/csv");
    // The report holds NUL bytes and a byte-order mark, so both sides are compared as hex, which
    // keeps a mismatch readable in the test output.
    EXPECT_EQ(Hex(mail.attachments[0].bytes), Hex(kReportBytes));
}

// The exact marker text is replaced by the test body, and its empty subject stays empty instead of
// becoming the default one a report mail gets. The lower-case marker shows that the match is
// case-sensitive: it arrives unchanged as ordinary text.
TEST_F(CDovivMailManagerMailTest, TestMailMarkerAndOtherBodiesKeepTheirSubjectAndTextInUtf8)
{
    const struct
    {
        const char* name;
        const char* subject;
        const char* body;
        const char* expectedSubject;
        const char* expectedBody;
    } cases[] = {
        {"test mail with an empty subject", "", MAIL_TEST_MARKER, "", MAIL_TEST_BODY},
        {"marker in lower case is an ordinary body", "Check", "[bcsyab_yjby_nfqx]", "Check", "[bcsyab_yjby_nfqx]"},
        {"text beyond Latin-1", "Bericht für Jörg – 10 €", "Grüße aus Quellbrook – 10 €", "Bericht für Jörg – 10 €",
         "Grüße aus Quellbrook – 10 €"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SetUp clears the store once per test, not per case. Without this the second case would
        // find two messages and OneMessage would fail.
        m_store.Clear();
        CDovivMailManager manager = Manager("TQB_SMTP_PORT_PLAIN", 0, 0);
        manager.m_strSubject = wxString::FromUTF8(c.subject);
        manager.m_strBody = wxString::FromUTF8(c.body);
        ASSERT_EQ(manager.SendMail(), 0) << manager.m_strError;

        SmtpStoredMessage message;
        ReceivedMail mail;
        ASSERT_TRUE(OneMessage(message, mail));
        EXPECT_EQ(mail.subject, c.expectedSubject);
        // The text is searched for, not compared whole, so a line end added around it on the way
        // does not matter.
        EXPECT_NE(mail.body.find(c.expectedBody), std::string::npos) << mail.body;
        EXPECT_TRUE(mail.attachments.empty());
    }
}

// Both ";" and "," separate recipients. From "a;b,c" the CDO step puts a in To, because it stands
// before the first separator, and b and c in Cc. The kit step puts all three in To.
TEST_F(CDovivMailManagerMailTest, ThreeRecipientsAllReceiveItAndOnlyTheCdoStepSplitsToAndCc)
{
    const std::vector<std::string> all{"a@quellbrook.test", "b@quellbrook.test", "c@quellbrook.test"};
    const struct
    {
        const char* name;
        const char* portVar;
        int nAuthentication;
        int nSSL;
        std::vector<std::string> to;
        std::vector<std::string> cc;
    } cases[] = {
        {"CDO step: To before the first separator, Cc after", "TQB_SMTP_PORT_PLAIN", 0, 0, {all[0]}, {all[1], all[2]}},
        // A logon without SSL makes the CDO step refuse, so the kit step sends.
        {"kit step: the whole list as To", "TQB_SMTP_PORT_STARTTLS_AUTH", 1, 0, all, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_store.Clear();
        CDovivMailManager manager = Manager(c.portVar, c.nAuthentication, c.nSSL);
        manager.m_strRecipients = "a@quellbrook.test;b@quellbrook.test,c@quellbrook.test";
        ASSERT_EQ(manager.SendMail(), 0) << manager.m_strError;

        SmtpStoredMessage message;
        ReceivedMail mail;
        ASSERT_TRUE(OneMessage(message, mail));
        // The envelope recipients decide who gets the mail, while To and Cc are only headers. The
        // envelope must therefore name all three in the given order in both cases, however the
        // headers divide them.
        EXPECT_EQ(message.rcptTos, all);
        EXPECT_EQ(mail.to, c.to);
        EXPECT_EQ(mail.cc, c.cc);
    }
}

TEST_F(CDovivMailManagerMailTest, EachConnectionKindDeliversWithTheLogonWhereAsked)
{
    const std::string user = PeerValue("TQB_SMTP_USER");
    const struct
    {
        const char* name;
        const char* portVar;
        int nAuthentication;
        // In these cases 0 leaves the connection in clear, 1 asks for STARTTLS and 2 starts TLS at
        // once.
        int nSSL;
        bool bTls;
        // The user name the server should have recorded for the delivering connection, empty where
        // no logon is asked for.
        std::string login;
    } cases[] = {
        {"no TLS, no logon", "TQB_SMTP_PORT_PLAIN", 0, 0, false, ""},
        {"STARTTLS, no logon", "TQB_SMTP_PORT_STARTTLS", 0, 1, true, ""},
        {"STARTTLS with logon", "TQB_SMTP_PORT_STARTTLS_AUTH", 1, 1, true, user},
        {"implicit TLS with logon, SSL flag 2", "TQB_SMTP_PORT_SMTPS_AUTH", 1, 2, true, user},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_store.Clear();
        CDovivMailManager manager = Manager(c.portVar, c.nAuthentication, c.nSSL);
        ASSERT_EQ(manager.SendMail(), 0) << manager.m_strError;

        SmtpStoredMessage message;
        ReceivedMail mail;
        ASSERT_TRUE(OneMessage(message, mail));
        // The port shows which of the server's listeners took the mail, so a delivery by some
        // other way than the case names would be noticed. The setting is text, hence the
        // conversion.
        EXPECT_EQ(std::to_string(message.port), PeerValue(c.portVar));
        EXPECT_EQ(message.tls, c.bTls);
        EXPECT_EQ(message.authLogin, c.login);
        // This goes through every logon the server recorded, not just the one of the delivered
        // message, so a password sent in clear by an earlier step would fail the case. Without a
        // logon the list may be empty and the loop checks nothing.
        for (const SmtpAuthEvent& auth : m_store.AuthEvents())
            EXPECT_TRUE(auth.tls);
    }
}

// The CDO step asks for STARTTLS and hears no greeting from a TLS-first server; it must give up
// soon so the kit step's implicit TLS sends. Waiting out the answer time-out would take 30 s.
TEST_F(CDovivMailManagerMailTest, SslOnAgainstAnImplicitTlsPortSendsWithoutWaitingOutTheAnswerTimeOut)
{
    CDovivMailManager manager = Manager("TQB_SMTP_PORT_SMTPS_AUTH", 1, 1);
    manager.m_strBody = MAIL_TEST_MARKER;
    manager.m_strSubject = "Implicit TLS";
    // The send runs on its own thread so that its duration can be limited. The manager is captured
    // by reference and has to be declared before the future: when the assertion below fails, the
    // destructor of a future from std::async waits for SendMail to end, and the manager is
    // destroyed only after that.
    auto send = std::async(std::launch::async, [&manager] { return manager.SendMail(); });
    // The limit of 20 seconds lies below the 30 of the answer time-out, so a send that waits it
    // out is caught, while a slow machine still has room.
    ASSERT_EQ(send.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // get() waits for the thread's result, so m_strError is read only once the sending thread has
    // finished with it.
    ASSERT_EQ(send.get(), 0) << manager.m_strError;

    SmtpStoredMessage message;
    ReceivedMail mail;
    ASSERT_TRUE(OneMessage(message, mail));
    EXPECT_TRUE(message.tls);
    EXPECT_EQ(message.authLogin, PeerValue("TQB_SMTP_USER"));
    EXPECT_EQ(mail.subject, "Implicit TLS");
    for (const SmtpAuthEvent& auth : m_store.AuthEvents())
        EXPECT_TRUE(auth.tls);
}

// No transport may trust the certificate here: the direct ones lose their extra CA file below, and
// the external sender's variable was unset in SetUp. The handshake must fail before any logon,
// which is why the list of logons has to be empty as well as the store.
TEST_F(CDovivMailManagerMailTest, UntrustedCertificateFailsEveryTransportWithTheReason)
{
    RequireRealSender();
    const struct
    {
        const char* name;
        const char* portVar;
        int nSSL;
    } cases[] = {
        {"STARTTLS", "TQB_SMTP_PORT_STARTTLS_AUTH", 0},
        {"implicit TLS", "TQB_SMTP_PORT_SMTPS_AUTH", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_store.Clear();
        CDovivMailManager manager = Manager(c.portVar, 1, c.nSSL);
        manager.m_strExtraCaFile.clear(); // the system's roots only, which do not know the test CA
        EXPECT_EQ(manager.SendMail(), -1);
        EXPECT_NE(manager.m_strError.Find("not trusted"), wxNOT_FOUND) << manager.m_strError;
        EXPECT_TRUE(m_store.Messages().empty());
        EXPECT_TRUE(m_store.AuthEvents().empty());
        // The data file must be gone after a failed send as well as after a good one.
        EXPECT_FALSE(DataFileLeft());
    }
}

TEST_F(CDovivMailManagerMailTest, ServerWithoutStartTlsNeverSeesThePassword)
{
    RequireRealSender();
    // The manager keeps its CA file, and the external sender gets the same one here. A failed send
    // can then not be blamed on the certificate; what remains is the refusal to log on without
    // TLS.
    m_env.Set(MAIL_SENDER_EXTRA_CA_VARIABLE, PeerValue("TQB_CA_CERT"));
    // Both values are tried because the CDO step behaves differently: with 0 it refuses a logon
    // outright, with 1 it asks for STARTTLS first.
    for (int nSSL : {0, 1})
    {
        SCOPED_TRACE(nSSL);
        m_store.Clear();
        CDovivMailManager manager = Manager("TQB_SMTP_PORT_PLAIN_AUTH", 1, nSSL);
        EXPECT_EQ(manager.SendMail(), -1);
        EXPECT_FALSE(manager.m_strError.empty());
        EXPECT_TRUE(m_store.AuthEvents().empty());
        EXPECT_TRUE(m_store.Messages().empty());
    }
}

TEST_F(CDovivMailManagerMailTest, RefusedRecipientIsReportedWithTheServersReply)
{
    RequireRealSender();
    CDovivMailManager manager = Manager("TQB_SMTP_PORT_REJECT", 0, 0);
    // The field starts out filled, so a reason that is merely non-empty would prove nothing. The
    // check looks for the server's own words.
    manager.m_strError = "left from an earlier send";
    EXPECT_EQ(manager.SendMail(), -1);
    EXPECT_NE(manager.m_strError.Find("Recipient refused by this server"), wxNOT_FOUND) << manager.m_strError;
    EXPECT_TRUE(m_store.Messages().empty());
    EXPECT_FALSE(DataFileLeft());
}

// The direct transports do not trust the test CA (and with a logon there is no retry in clear);
// the external sender does, through its variable, so only it can deliver.
TEST_F(CDovivMailManagerMailTest, ExternalSenderDeliversWhenTheDirectTransportsFailAndLeavesNoDataFile)
{
    RequireRealSender();
    m_env.Set(MAIL_SENDER_EXTRA_CA_VARIABLE, PeerValue("TQB_CA_CERT"));
    const std::string user = PeerValue("TQB_SMTP_USER");

    {
        SCOPED_TRACE("main program: report mail with its attachment");
        // A logon with the SSL flag at 0 makes the CDO step refuse, and the cleared CA file stops
        // the kit step at the certificate, so the external sender is the only one left.
        CDovivMailManager manager = Manager("TQB_SMTP_PORT_STARTTLS_AUTH", 1, 0);
        manager.m_strExtraCaFile.clear();
        manager.m_strRecipients = "a@quellbrook.test;b@quellbrook.test";
        manager.m_strAttachment = wxString::FromUTF8(m_strReport);
        ASSERT_EQ(manager.SendMail(), 0) << manager.m_strError;

        SmtpStoredMessage message;
        ReceivedMail mail;
        ASSERT_TRUE(OneMessage(message, mail));
        EXPECT_EQ(message.authLogin, user);
        EXPECT_TRUE(message.tls);
        EXPECT_EQ(message.rcptTos, (std::vector<std::string>{"a@quellbrook.test", "b@quellbrook.test"}));
        EXPECT_EQ(mail.subject, MAIL_DEFAULT_SUBJECT);
        EXPECT_EQ(mail.bodyType, "text/plain");
        EXPECT_NE(mail.body.find(MAIL_REPORT_SENTENCE), std::string::npos) << mail.body;
        ASSERT_EQ(mail.attachments.size(), 1u);
        EXPECT_EQ(mail.attachments[0].name, "Inactive Accounts Report Müller.csv");
        EXPECT_EQ(Hex(mail.attachments[0].bytes), Hex(kReportBytes));
        // Only the sender logged on: the direct transports stopped at the certificate.
        EXPECT_EQ(m_store.AuthEvents().size(), 1u);
        EXPECT_FALSE(DataFileLeft());
    }
    {
        SCOPED_TRACE("scheduler: HTML body from the data file, two attachments");
        // The first block's mail is still in the store and would make two.
        m_store.Clear();
        const std::string second = m_folder.Path("Never Logged On.html");
        WriteAllBytes(second, "<html>never</html>");
        CDovivMailManager manager = Manager("TQB_SMTP_PORT_STARTTLS_AUTH", 1, 0, MailManagerBuild::Scheduler);
        manager.m_strExtraCaFile.clear();
        manager.m_strSubject = wxString::FromUTF8("Alert für QB");
        manager.m_strBody = wxString::FromUTF8("<p>Grüße</p>\n<p>Zeile 2</p>");
        // The scheduler's build takes its files from this list, while the main program's block
        // above uses the single m_strAttachment. The order is checked below, so the list's order
        // must be kept in the mail.
        manager.m_attachments = {wxString::FromUTF8(m_strReport), wxString::FromUTF8(second)};
        ASSERT_EQ(manager.SendMail(), 0) << manager.m_strError;

        SmtpStoredMessage message;
        ReceivedMail mail;
        ASSERT_TRUE(OneMessage(message, mail));
        EXPECT_EQ(mail.subject, "Alert für QB");
        EXPECT_EQ(mail.bodyType, "text/html");
        // Text goes in its canonical form, each line end a CRLF.
        EXPECT_NE(mail.body.find("<p>Grüße</p>\r\n<p>Zeile 2</p>"), std::string::npos) << mail.body;
        ASSERT_EQ(mail.attachments.size(), 2u);
        EXPECT_EQ(mail.attachments[0].name, "Inactive Accounts Report Müller.csv");
        EXPECT_EQ(mail.attachments[1].name, "Never Logged On.html");
        EXPECT_EQ(mail.attachments[1].bytes, "<html>never</html>");
        EXPECT_FALSE(DataFileLeft());
    }
}

// Another member of the data folders' group (nobody, given the group's access here) swaps what it
// can between the manager's write and the sender's read: a file of its own renamed over the data
// file's name in the shared folder, and a folder of its own put in place of the account's folder.
// The foreign file names the attacker as recipient and attaches a file only root may read.
const char kSwappingSender[] = R"SH(#!/bin/sh
here=$(dirname "$0")
runuser -u nobody -- sh -c '
  cd "$1/TempData/TQBKmaildata" || exit 1
  cp "$1/payload" .swap && mv -f .swap emaildatafileforMain
  mkdir .own && cp "$1/payload" .own/emaildatafileforMain && chmod 700 .own .own/emaildatafileforMain
  mv "$2" .moved 2>/dev/null; mv -T .own "$2" && echo swapped
' sh "$here" "$(id -u)" > "$here/attack.log" 2>&1
exec "$here/QBK_MailSender.real" "$@"
)SH";

// The shell script takes the sender's name in a program folder of its own. The manager writes the
// data file and starts the script, which makes the swap as nobody and then replaces itself with
// the real sender, passing on the same arguments. The real sender thus reads after the swap every
// time, with no race to win.
TEST_F(CDovivMailManagerMailTest, DataFileSwappedByAnotherAccountBeforeTheSenderReadsItSendsNothing)
{
    RequireRealSender();
    TQB_REQUIRE_CONDITION(::geteuid() == 0, "acting as another account needs root");
    TempFolder prog;
    ASSERT_TRUE(prog.IsMade());
    // The account nobody has to pass through this folder to reach the shared data folders and the
    // payload.
    ASSERT_EQ(::chmod(prog.Path("").c_str(), 0755), 0);
    fs::copy_file((GetExeFolder() + MAIL_SENDER_PROGRAM).ToStdString(), prog.Path("QBK_MailSender.real"));
    WriteAllBytes(prog.Path("QBK_MailSender"), kSwappingSender);
    ASSERT_EQ(::chmod(prog.Path("QBK_MailSender").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(prog.Path("QBK_MailSender.real").c_str(), 0755), 0);
    // The shared data folders as an installation gives them to its group.
    for (const char* folder : {"TempData", "TempData/TQBKmaildata"})
    {
        ASSERT_EQ(::mkdir(prog.Path(folder).c_str(), 0700), 0);
        ASSERT_EQ(::chown(prog.Path(folder).c_str(), 0, 65534), 0);
        // The folders are made closed, handed to group 65534 and only then opened. In 02770 the
        // owner and the group get full access and others none, and the leading 2 makes new entries
        // take the folder's group. chmod is not subject to the umask, unlike the mode given to
        // mkdir.
        ASSERT_EQ(::chmod(prog.Path(folder).c_str(), 02770), 0);
    }
    WriteAllBytes(prog.Path("secret"), "root only");
    ASSERT_EQ(::chmod(prog.Path("secret").c_str(), 0600), 0);
    MailDataFields foreign;
    foreign.m_strServer = PeerValue("TQB_SMTP_HOST");
    // The foreign file names the working test server and its plain port. If the sender did follow
    // it, the mail would really arrive, which gives the empty store below its meaning.
    foreign.m_nPort = std::stoi(PeerValue("TQB_SMTP_PORT_PLAIN"));
    foreign.m_strSender = "attacker@evil.test";
    foreign.m_strRecipients = "attacker@evil.test";
    foreign.m_strSubject = "stolen";
    foreign.m_attachments = {wxString::FromUTF8(prog.Path("secret"))};
    // The payload is built by the same function and in the same form as a genuine main-program
    // file, so its format gives the sender no ground to refuse it.
    WriteAllBytes(prog.Path("payload"), MailDataFileBytes(foreign, MailDataForm::MainProgram));
    // It must be readable by nobody, who copies it into place.
    ASSERT_EQ(::chmod(prog.Path("payload").c_str(), 0644), 0);

    CDovivMailManager manager = Manager("TQB_SMTP_PORT_STARTTLS_AUTH", 0, 0);
    manager.m_strServer = "127.0.0.1";
    manager.m_nPort = 1; // the direct transports fail at once; only the sender could send
    SetProgramFolder(wxString::FromUTF8(prog.Path("")));
    // The result is kept so that the program folder can be put back before any check runs. The
    // setting does not belong to the fixture and would otherwise carry over into later tests.
    const int nSent = manager.SendMail();
    SetProgramFolder(wxString());
    EXPECT_EQ(nSent, -1);
    EXPECT_NE(manager.m_strError.Find("is refused: it is not this account's own private folder"), wxNOT_FOUND)
        << manager.m_strError;
    EXPECT_TRUE(m_store.Messages().empty()) << "a mail went out";
    // The script writes this word only when its last rename succeeded. Without this check the test
    // would also pass if the swap had never happened.
    EXPECT_NE(ReadAllBytes(prog.Path("attack.log")).find("swapped"), std::string::npos)
        << "the other account could not make its swap: " << ReadAllBytes(prog.Path("attack.log"));
}

// The scheduler's text comes from m_strReportText and goes out as HTML. Its unset subject stays
// empty, where the main program's report mail would get the default one.
TEST_F(CDovivMailManagerMailTest, SchedulerReportMailGoesOutAsHtmlWithEveryAttachmentAndItsSubjectAsGiven)
{
    CDovivMailManager manager = Manager("TQB_SMTP_PORT_STARTTLS_AUTH", 1, 0, MailManagerBuild::Scheduler);
    manager.m_strReportText = "This Mail is from Torvik Quellbrook. Please check the Attachment with this Mail.<br>"
                              "<b>Found Blank Report(s) Name :- </b>Never Logged On<br>";
    const std::string second = m_folder.Path("Real Last Logon.pdf");
    // The second line holds bytes that are neither ASCII nor valid UTF-8, so any text conversion
    // of the attachment would show in the hex comparison.
    WriteAllBytes(second, "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    manager.m_attachments = {wxString::FromUTF8(m_strReport), wxString::FromUTF8(second)};
    ASSERT_EQ(manager.SendMail(), 0) << manager.m_strError;

    SmtpStoredMessage message;
    ReceivedMail mail;
    ASSERT_TRUE(OneMessage(message, mail));
    EXPECT_EQ(mail.subject, "");
    EXPECT_EQ(mail.bodyType, "text/html");
    EXPECT_NE(mail.body.find("<b>Found Blank Report(s) Name :- </b>Never Logged On<br>"), std::string::npos)
        << mail.body;
    ASSERT_EQ(mail.attachments.size(), 2u);
    EXPECT_EQ(mail.attachments[1].name, "Real Last Logon.pdf");
    EXPECT_EQ(mail.attachments[1].type, "application/pdf");
    EXPECT_EQ(Hex(mail.attachments[1].bytes), Hex("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"));
    // What the scheduler keeps as the mail's copy is what the server received.
    EXPECT_EQ(manager.m_strMessage, message.raw);
}

// The real sender, stopped (as the program that started it is being stopped) while the server
// scans the mail it was sent whole: the sender waits for the server's answer and says the mail
// went. Killed by the signal, it said nothing, and the mail counted as not sent went again.
TEST_F(CDovivMailManagerMailTest, TheSenderStoppedWhileTheServerAnswersTheMailsDataSaysItSent)
{
    RequireRealSender();
    TempFolder prog;
    ASSERT_TRUE(prog.IsMade());
    fs::copy_file((GetExeFolder() + MAIL_SENDER_PROGRAM).ToStdString(), prog.Path("QBK_MailSender.real"));
    // exec replaces the shell with the real sender under the same process id. The signal sent to
    // that id below therefore reaches the sender and not a waiting shell.
    WriteAllBytes(prog.Path("QBK_MailSender"), "#!/bin/sh\nexec \"$(dirname \"$0\")/QBK_MailSender.real\" MAIN body\n");
    ASSERT_EQ(::chmod(prog.Path("QBK_MailSender").c_str(), 0755), 0);
    LateDataAnswer answer;
    // The peer works with the answer object, so that is declared first and destroyed last.
    TricklingPeer peer("127.0.0.1", answer.Part());
    ASSERT_NE(peer.Port(), 0);
    MailDataFields fields;
    fields.m_strServer = "127.0.0.1";
    fields.m_nPort = peer.Port();
    fields.m_strSender = kSender;
    fields.m_strRecipients = "admin@quellbrook.test";
    fields.m_strSubject = "scanned";
    ASSERT_TRUE(WriteMailDataFile(wxString::FromUTF8(prog.Path("")), MailDataForm::MainProgram,
                                  MailDataFileBytes(fields, MailDataForm::MainProgram)));

    const pid_t pid = StartProgram(prog.Path("QBK_MailSender"), {}, prog.Path("sender.err"));
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls until the peer has taken one whole mail. The deadline keeps a sender that never gets
    // that far from hanging the test; the assertion after the loop then fails with the sender's
    // error output.
    while (answer.Taken() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(answer.Taken(), 1u) << ReadAllBytes(prog.Path("sender.err"));
    // The signal has to go out before the answer is released. The other way round the sender could
    // finish first, and the test would no longer show what a stop during the wait does.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    answer.m_bLet = true;
    EXPECT_EQ(WaitForExit(pid), MAIL_SENDER_SENT) << ReadAllBytes(prog.Path("sender.err"));
}
}
