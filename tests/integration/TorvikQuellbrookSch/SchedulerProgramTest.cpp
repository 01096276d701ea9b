// The real scheduler program, with its own timers and the system clock, against the test domain
// and mail server: an alert due at the next minute acts on the domain and mails, and a schedule due
// at the next minute mails its report.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "core/reports/MailDataFile.h"
#include "core/settings/AlertSettingsFile.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/EmailSettingsFile.h"
#include "core/settings/ScheduleFile.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "platform/datetime/DateTime.h"
#include "platform/files/ProgramFolder.h"
#include "integration/core/reports/ReceivedMail.h"
#include "support/ChildProcess.h"
#include "support/CountingRelay.h"
#include "support/HangUpPort.h"
#include "support/LdapAdmin.h"
#include "support/LeBytes.h"
#include "support/PeerEnv.h"
#include "support/ScheduleFixture.h"
#include "support/ScopedMachineKey.h"
#include "support/SilentPort.h"
#include "support/SmallProgramFolder.h"
#include "support/SmtpStore.h"
#include "support/SteppedWallClock.h"
#include "support/TempFolder.h"
#include "support/ZoneBeforeMidnight.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

wxString W(const std::string& text)
{
    return wxString::FromUTF8(text);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds bound)
{
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return condition();
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

/// The local time one minute from now, as "HH" and "MM"; false when that is already tomorrow.
bool NextMinute(std::string& hour, std::string& minute)
{
    const std::time_t now = std::time(nullptr);
    std::tm today{}, next{};
    localtime_r(&now, &today);
    const std::time_t later = now + 60;
    localtime_r(&later, &next);
    char text[8];
    std::snprintf(text, sizeof text, "%02d", next.tm_hour);
    hour = text;
    std::snprintf(text, sizeof text, "%02d", next.tm_min);
    minute = text;
    return next.tm_mday == today.tm_mday;
}

class SchedulerProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
        TQB_REQUIRE_PEER("TQB_SMTP_STORE");
        TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
        ASSERT_TRUE(m_root.IsMade());
        // The scheduler started below takes the key from this process's environment.
        m_key = std::make_unique<ScopedMachineKey>(m_root.Path("machine.key"));
        fs::create_directories(Prog(""));
        fs::copy_file(TQB_SCHEDULER_BINARY, Prog("TorvikQuellbrookSch"));
        fs::copy_file(TQB_MAIL_SENDER_BINARY, Prog("QBK_MailSender"));
        fs::create_directories(m_root.Path("lock"));
        m_store.Clear();
    }
    void TearDown() override
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            WaitForExit(m_pid);
        }
        if (!m_unit.empty())
            LdapAdmin(PeerValue("TQB_DC1")).DeleteTree(m_unit);
        SetProgramFolder("");
    }
    /// A unit of the test's own, removed at its end, holding one account created in 2020 and never
    /// logged on.
    void AddOwnUnitWithUnusedUser(const std::string& unitName, const std::string& sam)
    {
        m_unit = "OU=" + unitName + std::to_string(getpid()) + "," + DomainBaseDN();
        LdapAdmin admin(PeerValue("TQB_DC1"));
        ASSERT_TRUE(admin.Add(m_unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
        std::string strError;
        ASSERT_TRUE(AddUsersUnusedSince2020(admin, m_unit, {sam}, strError)) << strError;
    }
    /// The domain folder QUELLBROOK over the test's own unit: its alert at that time with a mail
    /// template and the action template named (one that disables is there), and a daily report of
    /// the unit at the same time.
    void MakeUnitDomain(const std::string& hour, const std::string& minute, const std::string& actionTemplate)
    {
        const DomainAccount account{W(PeerValue("TQB_DC1")), W(PeerValue("TQB_ADMIN_USER")),
                                    W(PeerValue("TQB_ADMIN_PASSWORD"))};
        EmailSettings mail;
        mail.m_strServer = W(PeerValue("TQB_SMTP_HOST"));
        mail.m_strPort = W(PeerValue("TQB_SMTP_PORT_STARTTLS"));
        mail.m_bAuthentication = false;
        mail.m_strSender = "scheduler@quellbrook.test";
        MakeScheduleDomain(Domain(""), "QUELLBROOK", account, mail);
        for (const char* sub : {"AlertSetting", "ActionSetting", "TemplateSetting"})
            fs::create_directories(Domain("/") + sub);
        WriteAllBytes(Domain("/TemplateSetting/Program Template"),
                      LeBytes("Program Template\n<COLUMN NAMES><SAMAccountName;AccountType;Mail;>"));
        WriteAllBytes(Domain("/ActionSetting/Disable Old"),
                      LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n30\n1\nMoveOUs No\nDelAcc No\n"));
        AlertSettings alert;
        alert.m_strHour = W(hour);
        alert.m_strMinute = W(minute);
        alert.m_strInactiveDays = "30";
        alert.m_strRecipients = "admin@quellbrook.test";
        alert.m_strEmailTemplate = "Program Template";
        alert.m_strActionTemplate = W(actionTemplate);
        alert.m_strSelection = "[SELECTED]";
        alert.m_units = {{"Program", W(m_unit)}};
        ASSERT_TRUE(WriteAlertSettingsFile(W(Domain("/AlertSetting/NotificationFile")), alert));
        ScheduleSettings schedule =
            InactiveSchedule("Program report", {"Daily;-;" + W(hour + ":" + minute) + ";01/01/2024;-"});
        schedule.m_strOUText = "[SELECTED]";
        schedule.m_units = {{"Program", W(m_unit)}};
        WriteSchedule(Domain(""), schedule);
    }
    /// How many mails the server holds with that subject.
    size_t MailsWithSubject(const std::string& subject) const
    {
        size_t n = 0;
        for (const SmtpStoredMessage& message : m_store.Messages())
            n += ReadReceivedMail(message.raw).subject == subject ? 1 : 0;
        return n;
    }
    std::string Prog(const std::string& rest) const { return m_root.Path("prog/" + rest); }
    std::string Domain(const std::string& rest) const { return Prog("info/QUELLBROOK" + rest); }

    /// The mails the server holds, by subject.
    std::map<std::string, ReceivedMail> Mails() const
    {
        std::map<std::string, ReceivedMail> mails;
        for (const SmtpStoredMessage& message : m_store.Messages())
        {
            ReceivedMail mail = ReadReceivedMail(message.raw);
            mails[mail.subject] = mail;
        }
        return mails;
    }

    /// A unit below the test's own, holding nUsers accounts unused since 2020 (names into sams).
    void AddStaleUnit(LdapAdmin& admin, const std::string& unit, const std::string& tag, int nUsers,
                      std::vector<std::string>& sams)
    {
        ASSERT_TRUE(admin.Add(unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
        for (int i = 0; i < nUsers; ++i)
            sams.push_back("tqbc" + tag + std::to_string(getpid()) + "u" + std::to_string(i));
        std::string strError;
        ASSERT_TRUE(AddUsersUnusedSince2020(admin, unit, sams, strError)) << strError;
    }
    /// A clean program folder with the real domain's alert over the unit due since midnight,
    /// disabling users at 30 days, with its mails.
    void MakeDisablingDomain(const std::string& unit);
    /// Today's day file of the disables.
    std::string TodaysDisableLog() const
    {
        const CDateTime today = CDateTime::Now();
        char name[32];
        std::snprintf(name, sizeof name, "%02d_%02d_%04d.txt", today.GetMonth(), today.GetDay(), today.GetYear());
        return Domain("/LogData/DisableAccountLog/") + name;
    }
    static int DisabledCount(LdapAdmin& admin, const std::string& unit, const std::vector<std::string>& sams)
    {
        int nDisabled = 0;
        for (const std::string& sam : sams)
            nDisabled += admin.Read("CN=" + sam + "," + unit, "userAccountControl") == std::vector<std::string>{"546"};
        return nDisabled;
    }

    TempFolder m_root;
    std::unique_ptr<ScopedMachineKey> m_key;
    SmtpStore m_store = SmtpStore::FromPeerEnv();
    std::string m_unit;
    pid_t m_pid = -1;
};
}

TEST_F(SchedulerProgramTest, AnAlertAndAScheduleDueAtTheNextMinuteRunOnTheirOwnTimers)
{
    std::string hour, minute;
    // A run across midnight would find the alert of a day gone: then the test starts once the day has
    // turned.
    ASSERT_TRUE(WaitUntil([&] { return NextMinute(hour, minute); }, std::chrono::seconds(90)));

    // An account of the test's own unit, created in 2020 and never logged on.
    const std::string sam = "tqbp" + std::to_string(getpid());
    ASSERT_NO_FATAL_FAILURE(AddOwnUnitWithUnusedUser("TqbProgram", sam));

    ASSERT_NO_FATAL_FAILURE(MakeUnitDomain(hour, minute, "Disable Old"));

    std::vector<std::string> env = ServiceEnvironment(m_root.Path("lock"));
    env.push_back(std::string(MAIL_SENDER_EXTRA_CA_VARIABLE) + "=" + PeerValue("TQB_CA_CERT"));
    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), env, m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);

    // Nothing happens before the minute; then the alert pass disables and mails, and the schedule
    // worker mails the report. The timers alternate every 30 s after a first pass at 10 s.
    LdapAdmin admin(PeerValue("TQB_DC1"));
    const std::string dn = "CN=" + sam + "," + m_unit;
    ASSERT_TRUE(WaitUntil([&] { return admin.Read(dn, "userAccountControl") == std::vector<std::string>{"546"}; },
                          std::chrono::seconds(200)))
        << ReadAllBytes(m_root.Path("scheduler.err"));
    const char* subjects[] = {"\"QUELLBROOK\" Inactive Account Notification",
                              "\"QUELLBROOK\"Inactive account was disabled by Torvik Quellbrook", "Program report"};
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto mails = Mails();
            for (const char* subject : subjects)
                if (mails.count(subject) == 0)
                    return false;
            return true;
        },
        std::chrono::seconds(200)))
        << ReadAllBytes(m_root.Path("scheduler.err"));
    auto mails = Mails();
    EXPECT_NE(mails[subjects[0]].body.find("<TD>" + sam + "</TD>"), std::string::npos) << mails[subjects[0]].body;
    EXPECT_NE(mails[subjects[1]].body.find("Successfully Disable"), std::string::npos) << mails[subjects[1]].body;
    ASSERT_EQ(mails[subjects[2]].attachments.size(), 1u);
    EXPECT_EQ(mails[subjects[2]].attachments[0].name, "Inactive Accounts Report.CSV");
    EXPECT_NE(mails[subjects[2]].attachments[0].bytes.find(LeBytes(sam)), std::string::npos);
    // Each ran once in its day. The alert's day is marked by the alert pass after its run ended,
    // which may come after the report's mail.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ReadAllBytes(Prog("TempData/TQBK Backup/ZMRKAlertlogfile")).find(LeBytes("\nQUELLBROOK\n")) !=
                   std::string::npos;
        },
        std::chrono::seconds(150)))
        << ReadAllBytes(m_root.Path("scheduler.err"));
    EXPECT_EQ(ReadAllBytes(m_root.Path("scheduler.err")), "");
}

namespace
{
/// An alert due since midnight on the whole domain, that performs no action; with its mail
/// template when one is named, without which it sends no mail.
void WriteDueAlert(const std::string& folder, const std::string& strTemplate = "")
{
    fs::create_directories(folder + "/AlertSetting");
    AlertSettings alert;
    if (!strTemplate.empty())
    {
        fs::create_directories(folder + "/TemplateSetting");
        WriteAllBytes(folder + "/TemplateSetting/" + strTemplate,
                      LeBytes(strTemplate + "\n<COLUMN NAMES><SAMAccountName;AccountType;Mail;>"));
        alert.m_strEmailTemplate = W(strTemplate);
    }
    alert.m_strHour = "00";
    alert.m_strMinute = "00";
    alert.m_strInactiveDays = "30";
    alert.m_strRecipients = "admin@quellbrook.test";
    alert.m_strActionTemplate = "Do Not Perform any Action";
    alert.m_strSelection = "All";
    ASSERT_TRUE(WriteAlertSettingsFile(W(folder + "/AlertSetting/NotificationFile"), alert));
}

/// A domain folder whose controller takes the connection and never answers, with a journal that
/// holds one change a stopped pass left open, and with its alert and a schedule due, when asked.
void MakeSilentDomain(const std::string& folder, const std::string& name, const SilentPort& port,
                      const EmailSettings& mail, bool bDue)
{
    const DomainAccount account{W(port.Server()), W(name + "\\admin"), "S3cret!"};
    MakeScheduleDomain(folder, W(name), account, mail);
    JournalEntry entry;
    entry.m_kind = ActionLogKind::Disable;
    entry.m_strDayFile = "12_14_2026.txt";
    entry.m_record = {"quiet", "user", "CN=quiet,DC=" + W(name), wxString(), "Disable", "12/14/2026,14:30:00",
                      "Never logon", "6"};
    ASSERT_TRUE(CActionJournal(ActionJournalPath(GetProgramFolder(), W(name))).Begin(entry));
    if (!bDue)
        return;
    WriteDueAlert(folder);
    WriteSchedule(folder, InactiveSchedule("Quiet report", {"Daily;-;00:00;01/01/2024;-"}));
}

EmailSettings TestMailServer()
{
    EmailSettings mail;
    mail.m_strServer = W(PeerValue("TQB_SMTP_HOST"));
    mail.m_strPort = W(PeerValue("TQB_SMTP_PORT_STARTTLS"));
    mail.m_bAuthentication = false;
    mail.m_strSender = "scheduler@quellbrook.test";
    return mail;
}

/// An alert due since midnight over one unit at 30 days, with its mail template and the action
/// template named.
void WriteUnitAlert(const std::string& folder, const std::string& mailTemplate, const std::string& actionTemplate,
                    const std::string& unitName, const std::string& unitDn)
{
    for (const char* sub : {"/AlertSetting", "/TemplateSetting"})
        fs::create_directories(folder + sub);
    WriteAllBytes(folder + "/TemplateSetting/" + mailTemplate,
                  LeBytes(mailTemplate + "\n<COLUMN NAMES><SAMAccountName;AccountType;Mail;>"));
    AlertSettings alert;
    alert.m_strEmailTemplate = W(mailTemplate);
    alert.m_strHour = "00";
    alert.m_strMinute = "00";
    alert.m_strInactiveDays = "30";
    alert.m_strRecipients = "admin@quellbrook.test";
    alert.m_strActionTemplate = W(actionTemplate);
    alert.m_strSelection = "[SELECTED]";
    alert.m_units = {{W(unitName), W(unitDn)}};
    ASSERT_TRUE(WriteAlertSettingsFile(W(folder + "/AlertSetting/NotificationFile"), alert));
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}
}

// Ten domains whose controllers never answer, listed before the real one, each with a journal to
// settle and its alert and a schedule due: the real domain's alert goes at the first pass, 10 s
// after the start, and its schedule at the first schedule pass 30 s later, each within a few
// seconds more. Without the side-by-side binds they waited about 17.5 s for each silent domain.
TEST_F(SchedulerProgramTest, TenSilentControllersHoldUpNeitherTheRealAlertNorTheRealSchedule)
{
    SetProgramFolder(W(Prog("")));
    std::vector<std::unique_ptr<SilentPort>> silent;
    for (int i = 0; i < 10; ++i)
    {
        const std::string name = "AQUIET" + std::to_string(10 + i);
        silent.push_back(std::make_unique<SilentPort>("127.0.0." + std::to_string(10 + i)));
        ASSERT_NE(silent.back()->Port(), 0);
        MakeSilentDomain(Prog("info/" + name), name, *silent.back(), TestMailServer(), true);
    }

    const std::string sam = "tqbq" + std::to_string(getpid());
    ASSERT_NO_FATAL_FAILURE(AddOwnUnitWithUnusedUser("TqbSilent", sam));
    const DomainAccount account{W(PeerValue("TQB_DC1")), W(PeerValue("TQB_ADMIN_USER")),
                                W(PeerValue("TQB_ADMIN_PASSWORD"))};
    MakeScheduleDomain(Domain(""), "QUELLBROOK", account, TestMailServer());
    ASSERT_NO_FATAL_FAILURE(
        WriteUnitAlert(Domain(""), "Silent Template", "Do Not Perform any Action", "Silent", m_unit));
    ScheduleSettings schedule = InactiveSchedule("Beside the silent", {"Daily;-;00:00;01/01/2024;-"});
    schedule.m_strOUText = "[SELECTED]";
    schedule.m_units = {{"Silent", W(m_unit)}};
    WriteSchedule(Domain(""), schedule);

    std::vector<std::string> env = ServiceEnvironment(m_root.Path("lock"));
    env.push_back(std::string(MAIL_SENDER_EXTRA_CA_VARIABLE) + "=" + PeerValue("TQB_CA_CERT"));
    const auto start = Clock::now();
    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), env, m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);

    const std::string alertSubject = "\"QUELLBROOK\" Inactive Account Notification";
    ASSERT_TRUE(WaitUntil([&] { return Mails().count(alertSubject) == 1; }, std::chrono::seconds(240)))
        << ReadAllBytes(m_root.Path("scheduler.err"));
    const double alertSeconds = SecondsSince(start);
    ASSERT_TRUE(WaitUntil([&] { return Mails().count("Beside the silent") == 1; }, std::chrono::seconds(400)))
        << ReadAllBytes(m_root.Path("scheduler.err"));
    const double scheduleSeconds = SecondsSince(start);
    std::cout << "first real alert mail after " << alertSeconds << " s, its schedule's mail after "
              << scheduleSeconds << " s" << std::endl;
    EXPECT_LT(alertSeconds, 25.0);
    EXPECT_LT(scheduleSeconds, 70.0);
    for (const auto& port : silent)
        EXPECT_GE(port->Connections(), 1);
    EXPECT_NE(Mails()[alertSubject].body.find("<TD>" + sam + "</TD>"), std::string::npos);
}

// A stop request while the start-up settle waits for controllers that never answer ends the
// scheduler within moments, not after every silent domain has had its time.
TEST_F(SchedulerProgramTest, AStopRequestDuringTheStartSettleEndsTheSchedulerAtOnce)
{
    SetProgramFolder(W(Prog("")));
    std::vector<std::unique_ptr<SilentPort>> silent;
    for (int i = 0; i < 5; ++i)
    {
        const std::string name = "AQUIET" + std::to_string(20 + i);
        silent.push_back(std::make_unique<SilentPort>("127.0.0." + std::to_string(20 + i)));
        ASSERT_NE(silent.back()->Port(), 0);
        MakeSilentDomain(Prog("info/" + name), name, *silent.back(), TestMailServer(), false);
    }
    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), ServiceEnvironment(m_root.Path("lock")),
                         m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);
    // The settle is waiting for the first silent controller.
    ASSERT_TRUE(WaitUntil([&] { return silent[0]->Connections() >= 1; }, std::chrono::seconds(30)));

    const auto stop = Clock::now();
    ASSERT_EQ(kill(m_pid, SIGTERM), 0);
    const int status = WaitForExit(m_pid);
    const double stopSeconds = SecondsSince(stop);
    m_pid = -1;
    std::cout << "stopped after " << stopSeconds << " s" << std::endl;
    EXPECT_EQ(status, 0);
    EXPECT_LT(stopSeconds, 5.0);
    // Only the first was reached.
    EXPECT_EQ(silent[4]->Connections(), 0);
}

namespace
{
/// A domain folder whose controller is the given server, with a schedule due and, when asked, its
/// alert due.
void MakeUnreachableDomain(const std::string& folder, const std::string& name, const std::string& server,
                           bool bAlertDue)
{
    MakeScheduleDomain(folder, W(name), {W(server), W(name + "\\admin"), "S3cret!"}, TestMailServer());
    WriteSchedule(folder, InactiveSchedule(W(name + " report"), {"Daily;-;00:00;01/01/2024;-"}));
    if (!bAlertDue)
        return;
    WriteDueAlert(folder);
}

/// The real domain's alert on the whole domain (when asked) and a daily schedule, both due at once.
void MakeRealDomain(const std::string& folder, bool bAlertDue)
{
    const DomainAccount account{W(PeerValue("TQB_DC1")), W(PeerValue("TQB_ADMIN_USER")),
                                W(PeerValue("TQB_ADMIN_PASSWORD"))};
    MakeScheduleDomain(folder, "QUELLBROOK", account, TestMailServer());
    WriteSchedule(folder, InactiveSchedule("Real report", {"Daily;-;00:00;01/01/2024;-"}));
    if (!bAlertDue)
        return;
    WriteDueAlert(folder, "Real Template");
}

/// The scheduler's environment with passes 2 s apart.
std::vector<std::string> QuickPassEnvironment(const std::string& lockFolder)
{
    std::vector<std::string> env = ServiceEnvironment(lockFolder);
    env.push_back(std::string(MAIL_SENDER_EXTRA_CA_VARIABLE) + "=" + PeerValue("TQB_CA_CERT"));
    env.push_back("TORVIKQB_PASS_GAP_MS=2000");
    return env;
}
}

// Sixteen domains whose controllers hang up at once and sixteen whose controllers never answer,
// all sorting before the real one and all due: the real domain's alert and its scheduled report
// each go out within two passes of their kind. Every pass binds each hanging-up domain once, so
// their connections count the passes: sixteen a pass.
TEST_F(SchedulerProgramTest, UnreachableDomainsSortingFirstLeaveTheRealAlertAndReportToTheirFirstTwoPasses)
{
    const struct
    {
        const char* name;
        bool alertDue;
        /// Passes of both kinds whose binds of the hanging-up domains show that the report came late.
        int passesByReport;
    } cases[] = {{"alert and schedule due", true, 6}, {"only the schedule due", false, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(Prog("info"));
        fs::remove_all(Prog("TempData"));
        m_store.Clear();
        SetProgramFolder(W(Prog("")));
        HangUpPort hangUp;
        ASSERT_NE(hangUp.Port(), 0);
        std::vector<std::unique_ptr<SilentPort>> silent;
        for (int i = 0; i < 16; ++i)
        {
            const std::string quiet = "AQUIET" + std::to_string(10 + i);
            silent.push_back(std::make_unique<SilentPort>("127.0.0." + std::to_string(30 + i)));
            ASSERT_NE(silent.back()->Port(), 0);
            MakeUnreachableDomain(Prog("info/" + quiet), quiet, silent.back()->Server(), c.alertDue);
            const std::string refusing = "AREFUSE" + std::to_string(10 + i);
            MakeUnreachableDomain(Prog("info/" + refusing), refusing, "127.0.0.1:" + std::to_string(hangUp.Port()),
                                  c.alertDue);
        }
        MakeRealDomain(Domain(""), c.alertDue);

        m_pid = StartProgram(Prog("TorvikQuellbrookSch"), QuickPassEnvironment(m_root.Path("lock")),
                             m_root.Path("scheduler.err"));
        ASSERT_GT(m_pid, 0);
        const std::string alertSubject = "\"QUELLBROOK\" Inactive Account Notification";
        if (c.alertDue)
        {
            ASSERT_TRUE(WaitUntil([&] { return Mails().count(alertSubject) == 1; }, std::chrono::seconds(120)))
                << ReadAllBytes(m_root.Path("scheduler.err"));
            // Before the third alert pass has bound them (then there would be 80): the first
            // alert pass, the first schedule pass, the second alert pass and perhaps the second
            // schedule pass.
            EXPECT_LT(hangUp.Connections(), 16 * 5) << "connections when the alert went";
        }
        ASSERT_TRUE(WaitUntil([&] { return Mails().count("Real report") == 1; }, std::chrono::seconds(120)))
            << ReadAllBytes(m_root.Path("scheduler.err"));
        EXPECT_LT(hangUp.Connections(), 16 * c.passesByReport) << "connections when the report went";
        EXPECT_GE(hangUp.Connections(), 16) << "each hanging-up domain bound at least once";
        kill(m_pid, SIGTERM);
        EXPECT_EQ(WaitForExit(m_pid), 0);
        m_pid = -1;
        // A bind that fails every pass is said once in its domain's error file by each pass: the
        // alert pass's, and the schedule pass's naming the schedule it kept from running.
        const std::string error = ReadAllBytes(Prog("info/AREFUSE10/error.txt"));
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), c.alertDue ? 2 : 1) << error;
        EXPECT_EQ(Occurrences(error, "The schedule \"AREFUSE10 report\" did not run: "), 1u) << error;
    }
}

// A controller that answers the test bind and then holds every answer for 10 s, its domain sorting
// before the real one with its alert due: the real alert goes while that answer is still held.
// Run one domain after the other, it went only once the hold was over.
TEST_F(SchedulerProgramTest, AControllerThatStallsAfterTheBindHoldsUpOnlyItsOwnDomain)
{
    SetProgramFolder(W(Prog("")));
    CountingRelay relay(PeerValue("TQB_DC1_ADDR").empty() ? "127.0.0.1" : PeerValue("TQB_DC1_ADDR"), 389);
    ASSERT_NE(relay.Port(), 0);
    // The first connection is the pass's test bind; the engine's own ones stall.
    relay.HoldFromConnection(2, 10);
    MakeScheduleDomain(Prog("info/ASTALL"), "ASTALL",
                       {W("127.0.0.1:" + std::to_string(relay.Port())), W(PeerValue("TQB_ADMIN_USER")),
                        W(PeerValue("TQB_ADMIN_PASSWORD"))},
                       TestMailServer());
    WriteDueAlert(Prog("info/ASTALL"), "Stall Template");
    MakeRealDomain(Domain(""), true);
    fs::remove(Domain("/ScheduleSetting/Real report"));

    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), QuickPassEnvironment(m_root.Path("lock")),
                         m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return relay.Connections() >= 2; }, std::chrono::seconds(60)))
        << ReadAllBytes(m_root.Path("scheduler.err"));
    ASSERT_TRUE(WaitUntil([&] { return Mails().count("\"QUELLBROOK\" Inactive Account Notification") == 1; },
                          std::chrono::seconds(60)))
        << ReadAllBytes(m_root.Path("scheduler.err"));
    EXPECT_EQ(relay.HeldAnswers(), 0);
    // The stalled domain's own alert still goes once its controller answers.
    EXPECT_TRUE(WaitUntil([&] { return Mails().count("\"ASTALL\" Inactive Account Notification") == 1; },
                          std::chrono::seconds(60)))
        << ReadAllBytes(m_root.Path("scheduler.err")) << ReadAllBytes(Prog("info/ASTALL/error.txt"));
    EXPECT_GE(relay.HeldAnswers(), 1);
}

namespace
{
/// A domain folder with a daily schedule due since midnight, its report mailed with subject
/// strName; its connection file's first line strDomain, its controller strServer.
void MakeDueFolder(const std::string& folder, const std::string& strDomain, const std::string& strServer,
                   const std::string& strName)
{
    MakeScheduleDomain(folder, W(strDomain),
                       {W(strServer), W(PeerValue("TQB_ADMIN_USER")), W(PeerValue("TQB_ADMIN_PASSWORD"))},
                       TestMailServer());
    WriteSchedule(folder, InactiveSchedule(W(strName), {"Daily;-;00:00;01/01/2024;-"}));
}

/// The mails the server holds with this subject.
std::vector<ReceivedMail> MailsTitled(const SmtpStore& store, const std::string& subject)
{
    std::vector<ReceivedMail> mails;
    for (const SmtpStoredMessage& message : store.Messages())
    {
        ReceivedMail mail = ReadReceivedMail(message.raw);
        if (mail.subject == subject)
            mails.push_back(mail);
    }
    return mails;
}

std::vector<std::string> AttachmentNames(const ReceivedMail& mail)
{
    std::vector<std::string> names;
    for (const auto& attachment : mail.attachments)
        names.push_back(attachment.name);
    return names;
}

}

// Three copies of the real domain folder, sorting before it with its domain name, whose controller
// answers the test bind and then holds every answer: the real folder's report comes within two
// schedule passes, with its file, while the copies' reports are still held; each copy's run, going longer
// than the bound, is named once in its own error file. Runs known by the domain name kept the real
// folder waiting until the copies gave up.
TEST_F(SchedulerProgramTest, StalledCopiesOfTheRealFolderLeaveItsReportToItsFirstTwoPasses)
{
    SetProgramFolder(W(Prog("")));
    HangUpPort passes;
    ASSERT_NE(passes.Port(), 0);
    MakeDueFolder(Prog("info/ACOUNT"), "ACOUNT", "127.0.0.1:" + std::to_string(passes.Port()), "Count report");
    const std::string dc = PeerValue("TQB_DC1_ADDR").empty() ? "127.0.0.1" : PeerValue("TQB_DC1_ADDR");
    std::vector<std::unique_ptr<CountingRelay>> relays;
    for (int i = 1; i <= 3; ++i)
    {
        relays.push_back(std::make_unique<CountingRelay>(dc, 389));
        ASSERT_NE(relays.back()->Port(), 0);
        // The first connection is the pass's test bind; the report's own ones stall.
        relays.back()->HoldFromConnection(2, 120);
        MakeDueFolder(Prog("info/ACOPY" + std::to_string(i)), "QUELLBROOK",
                      "127.0.0.1:" + std::to_string(relays.back()->Port()), "Copy report " + std::to_string(i));
    }
    MakeDueFolder(Prog("info/QUELLBROOK"), "QUELLBROOK", PeerValue("TQB_DC1"), "Real report");

    std::vector<std::string> env = QuickPassEnvironment(m_root.Path("lock"));
    env.push_back("TORVIKQB_LONG_RUN_MS=3000");
    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), env, m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return !MailsTitled(m_store, "Real report").empty(); }, std::chrono::seconds(120)))
        << ReadAllBytes(m_root.Path("scheduler.err"));
    const int nPasses = passes.Connections();
    EXPECT_LE(nPasses, 2) << "schedule passes before the real report came";
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_GE(relays[i - 1]->Connections(), 2) << "the report of copy " << i << " had begun";
        EXPECT_TRUE(MailsTitled(m_store, "Copy report " + std::to_string(i)).empty()) << "copy " << i << " was held";
    }
    const std::vector<ReceivedMail> real = MailsTitled(m_store, "Real report");
    ASSERT_EQ(real.size(), 1u);
    EXPECT_EQ(AttachmentNames(real[0]), std::vector<std::string>{"Inactive Accounts Report.CSV"});
    EXPECT_EQ(real[0].body.find("Missing Report File"), std::string::npos) << real[0].body;

    const std::string begin = "The scheduled reports run of \"ACOPY";
    const std::string end = " has not ended after 3 seconds; it is not started again until it ends.\r\n";
    for (int i = 1; i <= 3; ++i)
    {
        SCOPED_TRACE(i);
        const std::string error = Prog("info/ACOPY" + std::to_string(i) + "/error.txt");
        EXPECT_TRUE(WaitUntil([&] { return Occurrences(ReadAllBytes(error), end) == 1; }, std::chrono::seconds(60)))
            << ReadAllBytes(error);
    }
    // The copies end in their own time (a held answer is a time-out), and later passes say nothing
    // more of them.
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(WaitUntil([&] { return MailsTitled(m_store, "Copy report " + std::to_string(i)).size() == 1; },
                              std::chrono::seconds(180)))
            << i << ReadAllBytes(m_root.Path("scheduler.err"));
    const int nEnded = passes.Connections();
    ASSERT_TRUE(WaitUntil([&] { return passes.Connections() >= nEnded + 2; }, std::chrono::seconds(60)));
    for (int i = 1; i <= 3; ++i)
    {
        const std::string said = ReadAllBytes(Prog("info/ACOPY" + std::to_string(i) + "/error.txt"));
        ASSERT_EQ(Occurrences(said, end), 1u) << said;
        const size_t nEnd = said.find(end);
        const size_t nLine = said.rfind('\n', nEnd) == std::string::npos ? 0 : said.rfind('\n', nEnd) + 1;
        // The folder's own name, then the time of day it started, HH:MM:SS.
        EXPECT_EQ(said.substr(nLine, nEnd - nLine).size(), begin.size() + std::string("1\" started at ").size() + 8)
            << said;
        EXPECT_EQ(said.substr(nLine, begin.size() + 14), begin + std::to_string(i) + "\" started at ") << said;
    }
    EXPECT_EQ(MailsTitled(m_store, "Real report").size(), 1u);
}

// Folders whose connection file's first line cannot be a folder name, each with a schedule due and
// an account that binds, beside the real folder and a report folder of another domain: none of
// them builds or mails a report, each is named once in its error file, and nothing outside the real
// folder's report files is removed, neither the other domain's report nor what "../../../x" names.
TEST_F(SchedulerProgramTest, AFolderWhoseDomainNameCannotBeAFolderRunsNoReportAndRemovesNothing)
{
    SetProgramFolder(W(Prog("")));
    HangUpPort passes;
    ASSERT_NE(passes.Port(), 0);
    MakeDueFolder(Prog("info/ACOUNT"), "ACOUNT", "127.0.0.1:" + std::to_string(passes.Port()), "Count report");
    const struct
    {
        const char* folder;
        const char* domain;
    } planted[] = {{"ADOTS", "../../../x"}, {"ACOLON", "CO:RP"}, {"AUP", ".."}, {"ALONG", "QUELLBROOKQUELLBR"}};
    for (const auto& p : planted)
    {
        // The settings pages write no such name: a member plants it in place of the first line.
        MakeDueFolder(Prog("info/") + p.folder, "PLANTED", PeerValue("TQB_DC1"), std::string(p.folder) + " report");
        const std::string connection = Prog("info/") + p.folder + "/AdsSetting/AdsSettingFile";
        const std::string bytes = ReadAllBytes(connection);
        WriteAllBytes(connection, LeBytes(p.domain) + bytes.substr(LeBytes("PLANTED").size()));
    }
    MakeDueFolder(Prog("info/QUELLBROOK"), "QUELLBROOK", PeerValue("TQB_DC1"), "Real report");
    fs::create_directories(Prog("ZMRKReports/CSV/ZKEEP"));
    WriteAllBytes(Prog("ZMRKReports/CSV/ZKEEP/Inactive Accounts Report.CSV"), "another domain's");
    fs::create_directories(m_root.Path("x"));
    WriteAllBytes(m_root.Path("x/kept"), "outside");

    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), QuickPassEnvironment(m_root.Path("lock")),
                         m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return !MailsTitled(m_store, "Real report").empty(); }, std::chrono::seconds(120)))
        << ReadAllBytes(m_root.Path("scheduler.err"));
    // Two more schedule passes meet the planted folders again.
    const int nSeen = passes.Connections();
    ASSERT_TRUE(WaitUntil([&] { return passes.Connections() >= nSeen + 2; }, std::chrono::seconds(60)));
    kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitForExit(m_pid), 0);
    m_pid = -1;

    const std::vector<ReceivedMail> real = MailsTitled(m_store, "Real report");
    ASSERT_EQ(real.size(), 1u);
    EXPECT_EQ(AttachmentNames(real[0]), std::vector<std::string>{"Inactive Accounts Report.CSV"});
    for (const auto& p : planted)
    {
        SCOPED_TRACE(p.folder);
        EXPECT_TRUE(MailsTitled(m_store, std::string(p.folder) + " report").empty());
        const std::string connection = Prog("info/") + p.folder + "/AdsSetting/AdsSettingFile";
        EXPECT_EQ(ReadAllBytes(Prog("info/") + p.folder + "/error.txt"),
                  "The domain name \"" + std::string(p.domain) + "\" in \"" + connection +
                      "\" cannot be a folder name. No schedule of the domain runs.\r\n");
    }
    EXPECT_EQ(ReadAllBytes(Prog("ZMRKReports/CSV/ZKEEP/Inactive Accounts Report.CSV")), "another domain's");
    EXPECT_EQ(ReadAllBytes(m_root.Path("x/kept")), "outside");
    // The real folder's own files went with its mail.
    EXPECT_FALSE(fs::exists(Prog("ZMRKReports/CSV/QUELLBROOK")));
    EXPECT_EQ(Occurrences(ReadAllBytes(Prog("info/QUELLBROOK/error.txt")), "cannot be a folder name"), 0u);
}

// The real domain's controller refuses the bind (the stored password is wrong) while its schedule is
// due: its error file names the schedule it kept from running once, however many passes meet it,
// and once more for a schedule kept later, after the domain bound in between. A domain whose
// controller hangs up counts the passes.
TEST_F(SchedulerProgramTest, ARefusedBindNamesTheSchedulesItKeptFromRunningOnceUntilItBindsAgain)
{
    SetProgramFolder(W(Prog("")));
    HangUpPort passes;
    ASSERT_NE(passes.Port(), 0);
    MakeDueFolder(Prog("info/ACOUNT"), "ACOUNT", "127.0.0.1:" + std::to_string(passes.Port()), "Count report");
    const DomainAccount wrong{W(PeerValue("TQB_DC1")), W(PeerValue("TQB_ADMIN_USER")), "not the password"};
    const DomainAccount right{W(PeerValue("TQB_DC1")), W(PeerValue("TQB_ADMIN_USER")), W(PeerValue("TQB_ADMIN_PASSWORD"))};
    MakeScheduleDomain(Domain(""), "QUELLBROOK", wrong, TestMailServer());
    WriteSchedule(Domain(""), InactiveSchedule("Program report", {"Daily;-;00:00;01/01/2024;-"}));
    const auto errors = [&] { return ReadAllBytes(Domain("/error.txt")); };
    const std::string refused = " did not run: the bind to \"" + PeerValue("TQB_DC1") + "\" failed (Invalid credential !).";

    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), QuickPassEnvironment(m_root.Path("lock")),
                         m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return errors().find("\"Program report\"") != std::string::npos; },
                          std::chrono::seconds(120)))
        << errors() << ReadAllBytes(m_root.Path("scheduler.err"));
    // Two more schedule passes meet the refusal again.
    int nSeen = passes.Connections();
    ASSERT_TRUE(WaitUntil([&] { return passes.Connections() >= nSeen + 2; }, std::chrono::seconds(60)));
    EXPECT_EQ(errors(), "The schedule \"Program report\"" + refused + " A later pass tries again.\r\n");
    EXPECT_TRUE(MailsTitled(m_store, "Program report").empty());

    // The password mended, the report goes; wrong again, a schedule due later is named in its turn.
    ASSERT_TRUE(WriteConnectionFile(W(Domain("")), "QUELLBROOK", right));
    ASSERT_TRUE(WaitUntil([&] { return !MailsTitled(m_store, "Program report").empty(); }, std::chrono::seconds(120)))
        << errors() << ReadAllBytes(m_root.Path("scheduler.err"));
    ASSERT_TRUE(WriteConnectionFile(W(Domain("")), "QUELLBROOK", wrong));
    WriteSchedule(Domain(""), InactiveSchedule("Later report", {"Daily;-;00:00;01/01/2024;-"}));
    ASSERT_TRUE(WaitUntil([&] { return errors().find("\"Later report\"") != std::string::npos; },
                          std::chrono::seconds(120)))
        << errors() << ReadAllBytes(m_root.Path("scheduler.err"));
    nSeen = passes.Connections();
    ASSERT_TRUE(WaitUntil([&] { return passes.Connections() >= nSeen + 2; }, std::chrono::seconds(60)));
    EXPECT_EQ(errors(), "The schedule \"Program report\"" + refused + " A later pass tries again.\r\n" +
                            "The schedule \"Later report\"" + refused + " A later pass tries again.\r\n");
    EXPECT_EQ(MailsTitled(m_store, "Program report").size(), 1u);
    EXPECT_EQ(Occurrences(ReadAllBytes(Prog("info/ACOUNT/error.txt")), "The schedule \"Count report\" did not run: "),
              1u)
        << ReadAllBytes(Prog("info/ACOUNT/error.txt"));
}

// The report folder the installer made stays after the scheduled mails, emptied; one that is gone
// is made again; one that cannot be made (a file in its place) is named once in the domain's error
// file, however many of its schedules go without their reports. The cleaning removed the folder
// itself, which the service account cannot make again in root's program folder.
TEST_F(SchedulerProgramTest, TheReportFolderIsEmptiedNeverRemovedAndOneThatCannotBeMadeIsNamedOnce)
{
    const struct
    {
        const char* name;
        std::function<void()> plant;
        bool bFiles; ///< the mails carry their report files
    } cases[] = {
        {"made by the installer", [&] { fs::create_directories(Prog("ZMRKReports")); }, true},
        {"missing", [] {}, true},
        {"a file in its place", [&] { WriteAllBytes(Prog("ZMRKReports"), "not a folder"); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(Prog("info"));
        fs::remove_all(Prog("TempData"));
        fs::remove_all(Prog("ZMRKReports"));
        m_store.Clear();
        SetProgramFolder(W(Prog("")));
        MakeDueFolder(Domain(""), "QUELLBROOK", PeerValue("TQB_DC1"), "Program report");
        WriteSchedule(Domain(""), InactiveSchedule("Second report", {"Daily;-;00:00;01/01/2024;-"}));
        c.plant();
        m_pid = StartProgram(Prog("TorvikQuellbrookSch"), QuickPassEnvironment(m_root.Path("lock")),
                             m_root.Path("scheduler.err"));
        ASSERT_GT(m_pid, 0);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return !MailsTitled(m_store, "Program report").empty() && !MailsTitled(m_store, "Second report").empty();
            },
            std::chrono::seconds(120)))
            << ReadAllBytes(m_root.Path("scheduler.err"));
        kill(m_pid, SIGTERM);
        EXPECT_EQ(WaitForExit(m_pid), 0);
        m_pid = -1;

        const std::string errors = ReadAllBytes(Domain("/error.txt"));
        for (const char* subject : {"Program report", "Second report"})
        {
            const std::vector<ReceivedMail> mails = MailsTitled(m_store, subject);
            ASSERT_EQ(mails.size(), 1u);
            EXPECT_EQ(AttachmentNames(mails[0]).size(), c.bFiles ? 1u : 0u) << subject;
            EXPECT_EQ(mails[0].body.find("Missing Report File(s)") == std::string::npos, c.bFiles) << mails[0].body;
        }
        if (c.bFiles)
        {
            EXPECT_TRUE(IsEmptyFolder(Prog("ZMRKReports")));
            EXPECT_EQ(errors, "");
        }
        else
        {
            EXPECT_EQ(ReadAllBytes(Prog("ZMRKReports")), "not a folder");
            EXPECT_EQ(Occurrences(errors, "The folder of the scheduled reports cannot be made ("), 1u) << errors;
            EXPECT_NE(errors.find(Prog("ZMRKReports")), std::string::npos) << errors;
        }
    }
}

// An alert and a schedule due at 23:59, with silent domains beside the real one, whose first passes
// come only after midnight: each runs once, as the day's that ended, and nothing more that night.
TEST_F(SchedulerProgramTest, AnAlertAndAScheduleDueAt2359WhosePassesComeAfterMidnightRunOnceAsThatDays)
{
    SetProgramFolder(W(Prog("")));
    std::vector<std::unique_ptr<SilentPort>> silent;
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "AQUIET" + std::to_string(10 + i);
        silent.push_back(std::make_unique<SilentPort>("127.0.0." + std::to_string(10 + i)));
        ASSERT_NE(silent.back()->Port(), 0);
        MakeSilentDomain(Prog("info/" + name), name, *silent.back(), TestMailServer(), true);
    }
    const DomainAccount account{W(PeerValue("TQB_DC1")), W(PeerValue("TQB_ADMIN_USER")),
                                W(PeerValue("TQB_ADMIN_PASSWORD"))};
    MakeScheduleDomain(Domain(""), "QUELLBROOK", account, TestMailServer());
    WriteDueAlert(Domain(""), "Midnight Template");
    SettingsRead<AlertSettings> read = ReadAlertSettingsFile(W(Domain("/AlertSetting/NotificationFile")));
    ASSERT_EQ(read.m_state, SettingsFileState::Ok);
    AlertSettings& alert = read.m_value;
    alert.m_strHour = "23";
    alert.m_strMinute = "59";
    ASSERT_TRUE(WriteAlertSettingsFile(W(Domain("/AlertSetting/NotificationFile")), alert));
    WriteSchedule(Domain(""), InactiveSchedule("Before midnight", {"Daily;-;23:59;01/01/2024;-"}));

    std::vector<std::string> env = ServiceEnvironment(m_root.Path("lock"));
    env.erase(std::remove_if(env.begin(), env.end(), [](const std::string& e) { return e.rfind("TZ=", 0) == 0; }),
              env.end());
    env.push_back(ZoneFourSecondsBeforeMidnight());
    env.push_back(std::string(MAIL_SENDER_EXTRA_CA_VARIABLE) + "=" + PeerValue("TQB_CA_CERT"));
    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), env, m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);

    const std::string alertSubject = "\"QUELLBROOK\" Inactive Account Notification";
    ASSERT_TRUE(WaitUntil([&] { return Mails().count(alertSubject) == 1 && Mails().count("Before midnight") == 1; },
                          std::chrono::seconds(240)))
        << ReadAllBytes(m_root.Path("scheduler.err"));
    // Its pass came after midnight: the mail was made then.
    const std::string body = Mails()[alertSubject].body;
    EXPECT_TRUE(std::regex_search(body, std::regex("Generated on : </b>\\d\\d-\\w+-\\d{4},12:0\\d AM"))) << body;
    // The silent domains' alert and schedule of the day that ended are named with their day, the
    // schedule's by the schedule pass after the alert pass.
    const std::string quiet = Prog("info/AQUIET10/error.txt");
    const auto named = [&](const std::string& what) {
        return fs::exists(quiet) && ReadAllBytes(quiet).find(what) != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil([&] { return named("The alert of ") && named("The schedule \"Quiet report\" (Daily at 00:00) of "); },
                          std::chrono::seconds(240)))
        << (fs::exists(quiet) ? ReadAllBytes(quiet) : "") << ReadAllBytes(m_root.Path("scheduler.err"));
    EXPECT_NE(ReadAllBytes(quiet).find(" did not run that day and cannot run after it: "), std::string::npos);
    EXPECT_EQ(m_store.Messages().size(), 2u);
    EXPECT_FALSE(fs::exists(Domain("/error.txt"))) << ReadAllBytes(Domain("/error.txt"));
}

namespace
{
/// The lines of a text, without their line feeds; a last line without one counts too.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t nStart = 0;
    while (nStart < text.size())
    {
        const size_t nEnd = std::min(text.find('\n', nStart), text.size());
        lines.push_back(text.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return lines;
}

/// How many records a journal holds, closed or not.
size_t JournalRecords(const std::string& path)
{
    size_t nRecords = 0;
    for (const std::string& line : SplitLines(fs::exists(path) ? ReadAllBytes(path) : std::string()))
        nRecords += line.rfind("A\t", 0) == 0 ? 1 : 0;
    return nRecords;
}

/// The accounts of a day file's lines, each as often as it has a line.
std::multiset<std::string> DayFileAccounts(const std::string& path)
{
    std::multiset<std::string> accounts;
    if (!fs::exists(path))
        return accounts;
    const std::string bytes = ReadAllBytes(path);
    std::string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += bytes[i];
    for (const std::string& line : SplitLines(text))
        accounts.insert(line.substr(0, line.find("<<;Torvik;>>")));
    return accounts;
}

/// The mails the server holds titled so, bodies in the order they came.
std::vector<std::string> BodiesTitled(const SmtpStore& store, const std::string& subject)
{
    std::vector<std::string> bodies;
    for (const ReceivedMail& mail : MailsTitled(store, subject))
        bodies.push_back(mail.body);
    return bodies;
}

const std::string kAlertSubject = "\"QUELLBROOK\" Inactive Account Notification";
const std::string kDisableSubject = "\"QUELLBROOK\"Inactive account was disabled by Torvik Quellbrook";

/// Each name with the number of times it is there.
template <class Names> std::map<std::string, int> OnceEach(const Names& names)
{
    std::map<std::string, int> counts;
    for (const std::string& name : names)
        ++counts[name];
    return counts;
}

/// How many times each account is a cell "<TD>name</TD>" opening a row of the bodies.
std::map<std::string, int> RowsByAccount(const std::vector<std::string>& bodies)
{
    std::map<std::string, int> rows;
    const std::regex first("<TR><TD>([^<]*)</TD>");
    for (const std::string& body : bodies)
        for (auto it = std::sregex_iterator(body.begin(), body.end(), first); it != std::sregex_iterator(); ++it)
            ++rows[(*it)[1]];
    return rows;
}
}

void SchedulerProgramTest::MakeDisablingDomain(const std::string& unit)
{
    const DomainAccount account{W(PeerValue("TQB_DC1")), W(PeerValue("TQB_ADMIN_USER")),
                                W(PeerValue("TQB_ADMIN_PASSWORD"))};
    fs::remove_all(Prog("info"));
    fs::remove_all(Prog("TempData"));
    m_store.Clear();
    MakeScheduleDomain(Domain(""), "QUELLBROOK", account, TestMailServer());
    fs::create_directories(Domain("/ActionSetting"));
    WriteAllBytes(Domain("/ActionSetting/Disable Old"),
                  LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n30\n1\nMoveOUs No\nDelAcc No\n"));
    ASSERT_NO_FATAL_FAILURE(WriteUnitAlert(Domain(""), "Cut Template", "Disable Old", "Cut", unit));
}

// A real scheduler disabling a few hundred stale users, stopped as systemd stops it (SIGTERM) or
// killed (SIGKILL) once its journal holds a chosen number of changes: its day is not marked, and
// the next start finishes the day. Every user is disabled with one line, each is in one disable
// mail, and the day has one alert mail.
TEST_F(SchedulerProgramTest, APassStoppedOrKilledMidwayLeavesItsDayAndTheNextStartFinishesItOnce)
{
    constexpr int kUsers = 300;
    constexpr size_t kCutAtRecord = 40;
    SetProgramFolder(W(Prog("")));
    ASSERT_NO_FATAL_FAILURE(AddOwnUnitWithUnusedUser("TqbCutDay", "tqbc" + std::to_string(getpid())));
    LdapAdmin admin(PeerValue("TQB_DC1"));
    for (const int nSignal : {SIGTERM, SIGKILL})
    {
        SCOPED_TRACE(nSignal == SIGTERM ? "SIGTERM" : "SIGKILL");
        const std::string tag = nSignal == SIGTERM ? "t" : "k";
        const std::string unit = "OU=Cut" + tag + "," + m_unit;
        std::vector<std::string> sams;
        ASSERT_NO_FATAL_FAILURE(AddStaleUnit(admin, unit, tag, kUsers, sams));

        ASSERT_NO_FATAL_FAILURE(MakeDisablingDomain(unit));

        const std::string journal = Prog("TempData/TQBKjournal/QUELLBROOK");
        const std::string runLog = Prog("TempData/TQBK Backup/ZMRKAlertlogfile");
        const auto dayMarked = [&] { return ReadAllBytes(runLog).find(LeBytes("\nQUELLBROOK\n")) != std::string::npos; };
        m_pid = StartProgram(Prog("TorvikQuellbrookSch"), QuickPassEnvironment(m_root.Path("lock")),
                             m_root.Path("scheduler.err"));
        ASSERT_GT(m_pid, 0);
        ASSERT_TRUE(WaitUntil([&] { return JournalRecords(journal) >= kCutAtRecord; }, std::chrono::seconds(120)))
            << ReadAllBytes(m_root.Path("scheduler.err"));
        kill(m_pid, nSignal);
        WaitForExit(m_pid);
        m_pid = -1;

        const std::string dayFile = TodaysDisableLog();
        const size_t nLoggedAtCut = DayFileAccounts(dayFile).size();
        ASSERT_LT(nLoggedAtCut, static_cast<size_t>(kUsers)) << "the pass ended before the signal";
        EXPECT_GE(nLoggedAtCut + 1, kCutAtRecord);
        EXPECT_FALSE(dayMarked()) << "the day a cut pass left was marked";
        EXPECT_EQ(BodiesTitled(m_store, kAlertSubject).size(), 1u);
        EXPECT_EQ(BodiesTitled(m_store, kDisableSubject).size(), 0u) << "the cut pass mailed part of its changes";

        // Started again: the day is finished once.
        m_pid = StartProgram(Prog("TorvikQuellbrookSch"), QuickPassEnvironment(m_root.Path("lock")),
                             m_root.Path("scheduler.err"));
        ASSERT_GT(m_pid, 0);
        const auto restarted = Clock::now();
        ASSERT_TRUE(WaitUntil(dayMarked, std::chrono::seconds(200))) << ReadAllBytes(m_root.Path("scheduler.err"));
        std::cout << (nSignal == SIGTERM ? "SIGTERM" : "SIGKILL") << " at journal record " << kCutAtRecord << ": "
                  << nLoggedAtCut << " of " << kUsers << " logged at the cut; the next start marked the day after "
                  << SecondsSince(restarted) << " s" << std::endl;
        EXPECT_EQ(DisabledCount(admin, unit, sams), kUsers);
        const std::map<std::string, int> once = OnceEach(sams);
        EXPECT_EQ(OnceEach(DayFileAccounts(dayFile)), once) << "not every account has one line";
        EXPECT_EQ(ReadAllBytes(journal), "");
        EXPECT_EQ(BodiesTitled(m_store, kAlertSubject).size(), 1u) << "the alert mail went twice";
        const std::vector<std::string> disableMails = BodiesTitled(m_store, kDisableSubject);
        EXPECT_EQ(disableMails.size(), 1u);
        EXPECT_EQ(RowsByAccount(disableMails), once) << "not every change is in one disable mail";
        kill(m_pid, SIGTERM);
        WaitForExit(m_pid);
        m_pid = -1;
    }
}

// A real scheduler whose domain folder's disk fills in the middle of a pass: the change it cannot
// log stops the pass, whose mail names it; later passes make no change while it cannot be logged,
// and leave the day open; once there is space the running scheduler finishes the day, with one line
// for each account, each account in one disable mail and one alert mail.
TEST_F(SchedulerProgramTest, ADiskThatFillsMidPassLeavesTheDayOpenUntilThereIsSpaceAndTheDayIsFinishedOnce)
{
    constexpr int kUsers = 150;
    SetProgramFolder(W(Prog("")));
    ASSERT_NO_FATAL_FAILURE(AddOwnUnitWithUnusedUser("TqbFullDay", "tqbf" + std::to_string(getpid())));
    LdapAdmin admin(PeerValue("TQB_DC1"));
    const std::string unit = "OU=Full," + m_unit;
    std::vector<std::string> sams;
    ASSERT_NO_FATAL_FAILURE(AddStaleUnit(admin, unit, "f", kUsers, sams));
    ASSERT_NO_FATAL_FAILURE(MakeDisablingDomain(unit));
    SmallProgramFolder small(Prog("info"), "2m");
    TQB_REQUIRE_CONDITION(small.Error() != EPERM, "mounting a file system needs the right to");
    ASSERT_EQ(small.Error(), 0) << std::strerror(small.Error());

    const std::string journal = Prog("TempData/TQBKjournal/QUELLBROOK");
    const std::string runLog = Prog("TempData/TQBK Backup/ZMRKAlertlogfile");
    const std::string errors = m_root.Path("scheduler.err");
    const auto dayMarked = [&] { return ReadAllBytes(runLog).find(LeBytes("\nQUELLBROOK\n")) != std::string::npos; };
    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), QuickPassEnvironment(m_root.Path("lock")), errors);
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return JournalRecords(journal) >= 20; }, std::chrono::seconds(120)))
        << ReadAllBytes(errors);
    small.Fill();
    ASSERT_TRUE(WaitUntil([&] { return BodiesTitled(m_store, kDisableSubject).size() == 1; }, std::chrono::seconds(60)))
        << ReadAllBytes(errors);
    const std::string cutMail = BodiesTitled(m_store, kDisableSubject)[0];
    EXPECT_NE(cutMail.find("was made but could not be logged ("), std::string::npos) << cutMail;
    const int nDisabledAtCut = DisabledCount(admin, unit, sams);
    ASSERT_LT(nDisabledAtCut, kUsers) << "the pass ended before the disk filled";
    // A later pass finds the change still unlogged (its error file is on the full disk too).
    ASSERT_TRUE(WaitUntil([&] { return ReadAllBytes(errors).find("was made but is still not logged") != std::string::npos; },
                          std::chrono::seconds(60)))
        << ReadAllBytes(errors);
    EXPECT_EQ(DisabledCount(admin, unit, sams), nDisabledAtCut) << "a pass changed accounts it could not log";
    EXPECT_FALSE(dayMarked()) << "the day a full disk cut short was marked";
    EXPECT_EQ(BodiesTitled(m_store, kDisableSubject).size(), 1u);

    small.Free();
    const auto freed = Clock::now();
    ASSERT_TRUE(WaitUntil(dayMarked, std::chrono::seconds(120))) << ReadAllBytes(errors);
    std::cout << "full disk after 20 journal records: " << nDisabledAtCut << " of " << kUsers
              << " disabled at the cut; the running scheduler marked the day " << SecondsSince(freed)
              << " s after the space came back" << std::endl;
    EXPECT_EQ(DisabledCount(admin, unit, sams), kUsers);
    const std::map<std::string, int> once = OnceEach(sams);
    EXPECT_EQ(OnceEach(DayFileAccounts(TodaysDisableLog())), once) << "not every account has one line";
    EXPECT_EQ(ReadAllBytes(journal), "");
    EXPECT_EQ(BodiesTitled(m_store, kAlertSubject).size(), 1u) << "the alert mail went twice";
    EXPECT_EQ(RowsByAccount(BodiesTitled(m_store, kDisableSubject)), once) << "not every change is in one disable mail";
    kill(m_pid, SIGTERM);
    WaitForExit(m_pid);
    m_pid = -1;
}

// The real scheduler with its wall clock stepped, as an administrator or NTP steps it, and its
// monotonic clock left alone: back an hour, back a day, then forward across midnight. The pass
// after each step says it, within two minutes; the day's alert and report ran once, and the new
// day's each once.
TEST_F(SchedulerProgramTest, AWallClockSteppedBackOrForwardHoldsNoPassAndRunsNothingTwice)
{
    ASSERT_FALSE(SteppedWallClock::Library().empty()) << "libfaketime is not installed (scripts/install-deps)";
    const std::string sam = "tqbw" + std::to_string(getpid());
    ASSERT_NO_FATAL_FAILURE(AddOwnUnitWithUnusedUser("TqbStepped", sam));
    ASSERT_NO_FATAL_FAILURE(MakeUnitDomain("00", "00", "Do Not Perform any Action"));
    SteppedWallClock wall(m_root.Path("faketime"));
    std::vector<std::string> env = QuickPassEnvironment(m_root.Path("lock"));
    wall.AddTo(env);
    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), env, m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);

    const std::string alert = "\"QUELLBROOK\" Inactive Account Notification";
    const std::string report = "Program report";
    const auto ranTimes = [&](size_t n) {
        return [&, n] { return MailsWithSubject(alert) == n && MailsWithSubject(report) == n; };
    };
    const auto errors = [&] { return ReadAllBytes(m_root.Path("scheduler.err")); };
    ASSERT_TRUE(WaitUntil(ranTimes(1), std::chrono::seconds(120))) << errors();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return ReadAllBytes(Prog("TempData/TQBK Backup/ZMRKAlertlogfile")).find(LeBytes("\nQUELLBROOK\n")) !=
                   std::string::npos;
        },
        std::chrono::seconds(60)));

    const auto notes = [&] { return ReadAllBytes(Domain("/error.txt")); };
    const auto stepAndWaitForItsNote = [&](long nSeconds, const std::string& said) {
        wall.Step(nSeconds);
        return WaitUntil([&] { return notes().find(said) != std::string::npos; }, std::chrono::seconds(120));
    };
    ASSERT_TRUE(stepAndWaitForItsNote(-3600, "was moved back by 1 h 0 min")) << notes() << errors();
    ASSERT_TRUE(stepAndWaitForItsNote(-86400, "was moved back by 24 h 0 min")) << notes() << errors();
    EXPECT_TRUE(ranTimes(1)());

    // To five past midnight of the day after the one it ran on, today's by this test's own clock.
    const time_t now = std::time(nullptr);
    struct tm target{};
    localtime_r(&now, &target);
    target.tm_mday += 1;
    target.tm_hour = 0;
    target.tm_min = 5;
    target.tm_sec = 0;
    target.tm_isdst = -1;
    const long nForward = static_cast<long>(std::mktime(&target) - (now + wall.Offset()));
    ASSERT_TRUE(stepAndWaitForItsNote(nForward, "was moved forward by")) << notes() << errors();
    ASSERT_TRUE(WaitUntil(ranTimes(2), std::chrono::seconds(120))) << errors();

    // Two more passes find nothing due.
    ASSERT_TRUE(stepAndWaitForItsNote(3600, "was moved forward by 1 h 0 min")) << notes();
    ASSERT_TRUE(stepAndWaitForItsNote(7200, "was moved forward by 2 h 0 min")) << notes();
    EXPECT_EQ(MailsWithSubject(alert), 2u);
    EXPECT_EQ(MailsWithSubject(report), 2u);
    EXPECT_EQ(errors(), "");
}

namespace
{
/// The step that sets the wall clock to that local time of the day it shows now, or of a later day.
long StepTo(const SteppedWallClock& wall, int hour, int minute, int second, int daysLater = 0)
{
    const time_t shown = std::time(nullptr) + wall.Offset();
    struct tm target{};
    localtime_r(&shown, &target);
    target.tm_mday += daysLater;
    target.tm_hour = hour;
    target.tm_min = minute;
    target.tm_sec = second;
    target.tm_isdst = -1;
    return static_cast<long>(std::mktime(&target) - shown);
}

/// The domain's alert moved to that time of day.
void MoveAlertTo(const std::string& folder, const char* hour, const char* minute)
{
    SettingsRead<AlertSettings> read = ReadAlertSettingsFile(W(folder + "/AlertSetting/NotificationFile"));
    ASSERT_EQ(read.m_state, SettingsFileState::Ok);
    read.m_value.m_strHour = hour;
    read.m_value.m_strMinute = minute;
    ASSERT_TRUE(WriteAlertSettingsFile(W(folder + "/AlertSetting/NotificationFile"), read.m_value));
}
}

// A real scheduler whose alert at 10:00 disabled a few users, killed as a crash kills it and
// started again inside that minute (the launcher restarts it within ten seconds), or after the
// wall clock was stepped back a minute: the day's alert went once, its notice once, and each
// account has one line. A schedule at 10:01 is the mark that the passes of 10:00 went by.
TEST_F(SchedulerProgramTest, ARestartInsideTheAlertMinuteOrAfterAStepBackRunsTheDaysAlertOnce)
{
    ASSERT_FALSE(SteppedWallClock::Library().empty()) << "libfaketime is not installed (scripts/install-deps)";
    SetProgramFolder(W(Prog("")));
    ASSERT_NO_FATAL_FAILURE(AddOwnUnitWithUnusedUser("TqbRestart", "tqbr" + std::to_string(getpid())));
    LdapAdmin admin(PeerValue("TQB_DC1"));
    SteppedWallClock wall(m_root.Path("faketime"));
    const struct
    {
        const char* name;
        int nRestartMinute; ///< 09 or 10, at 50 s or 5 s past it
        int nRestartSecond;
    } cases[] = {{"restarted inside the minute", 0, 5}, {"stepped back a minute, then restarted", -1, 10}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string tag = "r" + std::to_string(i);
        const std::string unit = "OU=Restart" + tag + "," + m_unit;
        std::vector<std::string> sams;
        ASSERT_NO_FATAL_FAILURE(AddStaleUnit(admin, unit, tag, 3, sams));
        ASSERT_NO_FATAL_FAILURE(MakeDisablingDomain(unit));
        ASSERT_NO_FATAL_FAILURE(MoveAlertTo(Domain(""), "10", "00"));
        WriteSchedule(Domain(""), InactiveSchedule("After the alert", {"Daily;-;10:01;01/01/2024;-"}));

        const std::string runLog = Prog("TempData/TQBK Backup/ZMRKAlertlogfile");
        const auto dayMarked = [&] {
            return fs::exists(runLog) && ReadAllBytes(runLog).find(LeBytes("\nQUELLBROOK\n")) != std::string::npos;
        };
        const auto errors = [&] { return ReadAllBytes(m_root.Path("scheduler.err")); };
        std::vector<std::string> env = QuickPassEnvironment(m_root.Path("lock"));
        wall.AddTo(env);
        wall.Step(StepTo(wall, 9, 59, 55));
        m_pid = StartProgram(Prog("TorvikQuellbrookSch"), env, m_root.Path("scheduler.err"));
        ASSERT_GT(m_pid, 0);
        ASSERT_TRUE(WaitUntil(
            [&] { return dayMarked() && MailsWithSubject(kAlertSubject) == 1 && MailsWithSubject(kDisableSubject) == 1; },
            std::chrono::seconds(120)))
            << errors();
        kill(m_pid, SIGKILL);
        WaitForExit(m_pid);
        m_pid = -1;
        ASSERT_EQ(MailsWithSubject("After the alert"), 0u) << "the first start took past 10:01";

        wall.Step(StepTo(wall, 10 + c.nRestartMinute, c.nRestartMinute < 0 ? 59 : 0, c.nRestartSecond));
        m_pid = StartProgram(Prog("TorvikQuellbrookSch"), env, m_root.Path("scheduler.err"));
        ASSERT_GT(m_pid, 0);
        ASSERT_TRUE(WaitUntil([&] { return MailsWithSubject("After the alert") == 1; }, std::chrono::seconds(180)))
            << errors();
        EXPECT_EQ(MailsWithSubject(kAlertSubject), 1u) << "the day's alert went again";
        EXPECT_EQ(MailsWithSubject(kDisableSubject), 1u);
        EXPECT_EQ(OnceEach(DayFileAccounts(TodaysDisableLog())), OnceEach(sams));
        EXPECT_EQ(DisabledCount(admin, unit, sams), 3);
        kill(m_pid, SIGTERM);
        WaitForExit(m_pid);
        m_pid = -1;
        EXPECT_EQ(errors(), "");
    }
}

// A real scheduler with its alert (disabling) and a daily report at 23:59, stopped at 23:57 as
// systemd stops it and started at 00:01 (its wall clock stepped): the day's alert runs once as
// that day's, acting and mailing, and the report once; the logs are then the new day's.
TEST_F(SchedulerProgramTest, AStopAt2357AndAStartAt0001RunTheDaysAlertAndScheduleOnceAsThatDays)
{
    ASSERT_FALSE(SteppedWallClock::Library().empty()) << "libfaketime is not installed (scripts/install-deps)";
    SetProgramFolder(W(Prog("")));
    const std::string sam = "tqbm" + std::to_string(getpid());
    ASSERT_NO_FATAL_FAILURE(AddOwnUnitWithUnusedUser("TqbMidnight", sam));
    ASSERT_NO_FATAL_FAILURE(MakeUnitDomain("23", "59", "Disable Old"));
    SteppedWallClock wall(m_root.Path("faketime"));
    wall.Step(StepTo(wall, 23, 56, 55));
    const time_t shownDay = std::time(nullptr) + wall.Offset();
    struct tm day{};
    localtime_r(&shownDay, &day);
    char stopDay[16];
    std::strftime(stopDay, sizeof stopDay, "%Y-%m-%d", &day);
    std::vector<std::string> env = QuickPassEnvironment(m_root.Path("lock"));
    wall.AddTo(env);
    const auto errors = [&] { return ReadAllBytes(m_root.Path("scheduler.err")); };
    const std::string alertLog = Prog("TempData/TQBK Backup/ZMRKAlertlogfile");
    const std::string scheduleLog = Prog("TempData/TQBK Backup/ZMRKSchlogfile");
    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), env, m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(alertLog) && fs::exists(scheduleLog); }, std::chrono::seconds(30)))
        << errors();
    kill(m_pid, SIGTERM);
    WaitForExit(m_pid);
    m_pid = -1;
    ASSERT_EQ(m_store.Messages().size(), 0u);

    wall.Step(StepTo(wall, 0, 1, 0, 1));
    const time_t shownNext = std::time(nullptr) + wall.Offset();
    struct tm next{};
    localtime_r(&shownNext, &next);
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    char dayAndYear[16];
    std::snprintf(dayAndYear, sizeof dayAndYear, "%02d%04d", next.tm_mday, next.tm_year + 1900);
    const std::string newLogDate = kMonths[next.tm_mon] + std::string(dayAndYear);
    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), env, m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);
    const auto newDaysLogs = [&] {
        return ReadAllBytes(alertLog) == LeBytes(newLogDate + "\n") &&
               ReadAllBytes(scheduleLog) == LeBytes(newLogDate + "\n");
    };
    ASSERT_TRUE(WaitUntil(
        [&] { return MailsWithSubject(kAlertSubject) == 1 && MailsWithSubject("Program report") == 1 && newDaysLogs(); },
        std::chrono::seconds(120)))
        << errors() << (fs::exists(Domain("/error.txt")) ? ReadAllBytes(Domain("/error.txt")) : "");
    // The alert of the day that ended: its day is that day's, done.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return ReadAllBytes(Prog("TempData/TQBKday/QUELLBROOK")) ==
                   "day\t" + std::string(stopDay) + "\nminute\t2359\nalert\ndone\n";
        },
        std::chrono::seconds(30)))
        << ReadAllBytes(Prog("TempData/TQBKday/QUELLBROOK"));
    LdapAdmin admin(PeerValue("TQB_DC1"));
    EXPECT_EQ(DisabledCount(admin, m_unit, {sam}), 1);
    EXPECT_EQ(MailsWithSubject(kDisableSubject), 1u);
    EXPECT_EQ(m_store.Messages().size(), 3u);
    EXPECT_FALSE(fs::exists(Domain("/error.txt"))) << ReadAllBytes(Domain("/error.txt"));
    kill(m_pid, SIGTERM);
    WaitForExit(m_pid);
    m_pid = -1;
    EXPECT_EQ(errors(), "");
}

// A real scheduler that disables and then moves a few hundred stale users and one the directory
// marks critical, stopped as systemd stops it once the disable notice went (in the moves): the
// next start finishes the day, its move notice lists each account once, and no second disable
// notice goes, though the critical account is still there, not attempted.
TEST_F(SchedulerProgramTest, AStartFinishingADayWhoseNoticeWentMailsNoNoticeWithoutAChange)
{
    constexpr int kUsers = 200;
    SetProgramFolder(W(Prog("")));
    ASSERT_NO_FATAL_FAILURE(AddOwnUnitWithUnusedUser("TqbNotice", "tqbn" + std::to_string(getpid())));
    LdapAdmin admin(PeerValue("TQB_DC1"));
    const std::string unit = "OU=Notice," + m_unit;
    const std::string target = "OU=Moved," + m_unit;
    ASSERT_TRUE(admin.Add(target, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
    std::vector<std::string> sams;
    ASSERT_NO_FATAL_FAILURE(AddStaleUnit(admin, unit, "n", kUsers, sams));
    std::string strError;
    ASSERT_TRUE(ModifyOnDc1("dn: CN=" + sams.back() + "," + unit +
                                "\nchangetype: modify\nreplace: isCriticalSystemObject\nisCriticalSystemObject: TRUE\n",
                            strError))
        << strError;
    const std::string critical = sams.back();
    sams.pop_back();
    ASSERT_NO_FATAL_FAILURE(MakeDisablingDomain(unit));
    WriteAllBytes(Domain("/ActionSetting/Disable Old"),
                  LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n30\n1\nMoveOUs Yes\n30\n" + target +
                          "\n1\nDelAcc No\n"));
    const std::string moveSubject = "\"QUELLBROOK\"Inactive account was moved by Torvik Quellbrook";
    const std::string runLog = Prog("TempData/TQBK Backup/ZMRKAlertlogfile");
    const auto dayMarked = [&] { return ReadAllBytes(runLog).find(LeBytes("\nQUELLBROOK\n")) != std::string::npos; };
    const auto errors = [&] { return ReadAllBytes(m_root.Path("scheduler.err")); };
    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), QuickPassEnvironment(m_root.Path("lock")),
                         m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return MailsWithSubject(kDisableSubject) == 1; }, std::chrono::seconds(120)))
        << errors();
    kill(m_pid, SIGTERM);
    WaitForExit(m_pid);
    m_pid = -1;
    ASSERT_FALSE(dayMarked()) << "the moves ended before the stop";
    EXPECT_EQ(MailsWithSubject(moveSubject), 0u);

    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), QuickPassEnvironment(m_root.Path("lock")),
                         m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(WaitUntil(dayMarked, std::chrono::seconds(120))) << errors();
    EXPECT_EQ(MailsWithSubject(kAlertSubject), 1u);
    EXPECT_EQ(MailsWithSubject(kDisableSubject), 1u) << "a notice without a change of the day went";
    const std::vector<std::string> moveMails = BodiesTitled(m_store, moveSubject);
    ASSERT_EQ(moveMails.size(), 1u);
    // The critical account is in each notice once, not attempted.
    std::map<std::string, int> once = OnceEach(sams);
    once[critical] = 1;
    EXPECT_EQ(RowsByAccount(BodiesTitled(m_store, kDisableSubject)), once);
    EXPECT_EQ(RowsByAccount(moveMails), once);
    kill(m_pid, SIGTERM);
    WaitForExit(m_pid);
    m_pid = -1;
}
