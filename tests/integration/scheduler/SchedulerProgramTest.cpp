// The real scheduler program, with its own timers and the system clock, against the test domain
// and mail server: an alert due at the next minute acts on the domain and mails, and a schedule due
// at the next minute mails its report.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "TorvikQuellbrook/reports/MailDataFile.h"
#include "TorvikQuellbrook/settings/AlertSettingsFile.h"
#include "TorvikQuellbrook/settings/ConnectionFile.h"
#include "TorvikQuellbrook/settings/EmailSettingsFile.h"
#include "TorvikQuellbrook/settings/ScheduleFile.h"
#include "integration/mail/ReceivedMail.h"
#include "support/ChildProcess.h"
#include "support/LdapAdmin.h"
#include "support/LeBytes.h"
#include "support/PeerEnv.h"
#include "support/ScheduleFixture.h"
#include "support/ScopedMachineKey.h"
#include "support/SmtpStore.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The peer values and test paths are UTF-8 std::string, while the settings structures take
// wxString.
wxString W(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// Asks every 200 ms, on the steady clock so that a change of the system time cannot stretch or cut
// the wait. The last call after the deadline catches a condition that came true during the final
// sleep. The bound does not interrupt a condition that itself takes long.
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

/// The local time one minute from now, as "HH" and "MM"; false when that is already tomorrow.
bool NextMinute(std::string& hour, std::string& minute)
{
    // Adding 60 s before the conversion lets localtime_r carry the hour and the day: 14:59:20
    // gives "15" and "00", while 23:59:30 gives "00" and "00" with another day of the month, hence
    // false. Both strings are written even then.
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

// Gives the test a temporary folder with its own copy of both programs, a machine key and an
// emptied mail store. m_pid and m_unit record what TearDown has to undo, so the test sets them as
// soon as there is something to clean up, and a failed assertion still leads to the cleanup.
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
        // The programs run from copies because the test writes their settings under prog/info and
        // reads their log under prog/TempData, which keeps both inside the temporary folder.
        fs::create_directories(Prog(""));
        fs::copy_file(TQB_SCHEDULER_BINARY, Prog("TorvikQuellbrookSch"));
        fs::copy_file(TQB_MAIL_SENDER_BINARY, Prog("QBK_MailSender"));
        fs::create_directories(m_root.Path("lock"));
        // The test waits for mails by subject, so one left from an earlier run would end the wait
        // too soon.
        m_store.Clear();
    }
    void TearDown() override
    {
        // The scheduler is stopped before its unit is deleted, so it does not work on a vanishing
        // tree. The check matters because kill with -1, the value before a start, would signal
        // every process this user may signal.
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            WaitForExit(m_pid);
        }
        if (!m_unit.empty())
            LdapAdmin(PeerValue("TQB_DC1")).DeleteTree(m_unit);
    }
    std::string Prog(const std::string& rest) const { return m_root.Path("prog/" + rest); }
    std::string Domain(const std::string& rest) const { return Prog("info/QUELLBROOK" + rest); }

    /// The mails the server holds, by subject.
    std::map<std::string, ReceivedMail> Mails() const
    {
        // Keyed by subject, a later mail replaces an earlier one with the same subject, so the map
        // cannot show that a mail came twice.
        std::map<std::string, ReceivedMail> mails;
        for (const SmtpStoredMessage& message : m_store.Messages())
        {
            ReceivedMail mail = ReadReceivedMail(message.raw);
            mails[mail.subject] = mail;
        }
        return mails;
    }

    // Declared before m_key, which is given a path inside this folder, and therefore destroyed
    // after it.
    TempFolder m_root;
    std::unique_ptr<ScopedMachineKey> m_key;
    SmtpStore m_store = SmtpStore::FromPeerEnv();
    std::string m_unit;
    pid_t m_pid = -1;
};
}

TEST_F(SchedulerProgramTest, AnAlertAndAScheduleDueAtTheNextMinuteRunOnTheirOwnTimers)
{
    // NextMinute refuses only during 23:59, at most 60 s, so 90 s is enough. Its last call leaves
    // the accepted hour and minute here.
    std::string hour, minute;
    // A run across midnight would find the alert of a day gone: then the test starts once the day has
    // turned.
    ASSERT_TRUE(WaitUntil([&] { return NextMinute(hour, minute); }, std::chrono::seconds(90)));

    // An account of the test's own unit, created long ago and never logged on.
    const std::string base = DomainBaseDN();
    // The process id keeps the names of two runs apart. m_unit is set before the unit is added, so
    // TearDown also covers a failure halfway.
    m_unit = "OU=TqbProgram" + std::to_string(getpid()) + "," + base;
    const std::string sam = "tqbp" + std::to_string(getpid());
    const std::string dn = "CN=" + sam + "," + m_unit;
    {
        LdapAdmin admin(PeerValue("TQB_DC1"));
        ASSERT_TRUE(admin.Add(m_unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
        ASSERT_TRUE(admin.Add(dn, {{"objectClass", {"user"}}, {"sAMAccountName", {sam}},
                                   {"userAccountControl", {"544"}}}))
            << admin.LastError();
        // The directory keeps whenCreated itself, so the date is changed through the control
        // command and not through admin. A creation in 2020 puts the account far beyond the 30
        // inactive days of the alert.
        const std::string ldif = m_root.Path("created.ldif");
        WriteAllBytes(ldif, "dn: " + dn + "\nchangetype: modify\nreplace: whenCreated\nwhenCreated: 20200101000000.0Z\n");
        ASSERT_EQ(std::system(("\"" + PeerValue("TQB_SAMBA_CTL") + "\" modify-on-dc1 \"" + ldif + "\"").c_str()), 0);
    }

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
    // Only DisAcc is Yes. With MoveOUs and DelAcc at No the entry stays at dn, where the wait
    // below reads it.
    WriteAllBytes(Domain("/ActionSetting/Disable Old"),
                  LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n30\n1\nMoveOUs No\nDelAcc No\n"));
    AlertSettings alert;
    alert.m_strHour = W(hour);
    alert.m_strMinute = W(minute);
    alert.m_strInactiveDays = "30";
    alert.m_strRecipients = "admin@quellbrook.test";
    // The two template names must equal the file names written above.
    alert.m_strEmailTemplate = "Program Template";
    alert.m_strActionTemplate = "Disable Old";
    alert.m_strSelection = "[SELECTED]";
    // The alert names only the test's own unit, since its action disables accounts.
    alert.m_units = {{"Program", W(m_unit)}};
    ASSERT_TRUE(WriteAlertSettingsFile(W(Domain("/AlertSetting/NotificationFile")), alert));
    // With a due time of 15:00 the entry reads "Daily;-;15:00;01/01/2024;-", the same minute as
    // the alert.
    ScheduleSettings schedule = InactiveSchedule("Program report", {"Daily;-;" + W(hour + ":" + minute) + ";01/01/2024;-"});
    schedule.m_strOUText = "[SELECTED]";
    schedule.m_units = {{"Program", W(m_unit)}};
    WriteSchedule(Domain(""), schedule);

    std::vector<std::string> env = ServiceEnvironment(m_root.Path("lock"));
    env.push_back(std::string(MAIL_SENDER_EXTRA_CA_VARIABLE) + "=" + PeerValue("TQB_CA_CERT"));
    m_pid = StartProgram(Prog("TorvikQuellbrookSch"), env, m_root.Path("scheduler.err"));
    ASSERT_GT(m_pid, 0);

    // Nothing happens before the minute; then the alert pass disables and mails, and the schedule
    // worker mails the report. The timers alternate every 30 s after a first pass at 10 s.
    LdapAdmin admin(PeerValue("TQB_DC1"));
    // 546 is the 544 set at creation plus 2, the disabled bit of userAccountControl. The due
    // minute begins at most 60 s after NextMinute read the clock, and the rest of the 200 s is for
    // the timers and the work.
    ASSERT_TRUE(WaitUntil([&] { return admin.Read(dn, "userAccountControl") == std::vector<std::string>{"546"}; },
                          std::chrono::seconds(200)))
        << ReadAllBytes(m_root.Path("scheduler.err"));
    // These are looked up whole as keys of Mails(), so even the absent blank after the closing
    // quote in the second one counts.
    const char* subjects[] = {"\"QUELLBROOK\" Inactive Account Notification",
                              "\"QUELLBROOK\"Inactive account was disabled by Torvik Quellbrook", "Program report"};
    // A disabled account does not yet mean a delivered mail, and the three may arrive in any
    // order, so the poll asks for all of them together.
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
    // An assertion that ends the test, because the next lines index the first attachment.
    ASSERT_EQ(mails[subjects[2]].attachments.size(), 1u);
    EXPECT_EQ(mails[subjects[2]].attachments[0].name, "Inactive Accounts Report.CSV");
    // The report's text is UTF-16LE, so the account name is converted before the search.
    EXPECT_NE(mails[subjects[2]].attachments[0].bytes.find(LeBytes(sam)), std::string::npos);
    // Each ran once in its day.
    EXPECT_NE(ReadAllBytes(Prog("TempData/TQBK Backup/ZMRKAlertlogfile")).find(LeBytes("\nQUELLBROOK\n")),
              std::string::npos);
    // Read while the scheduler still runs, so what it may write while stopping is not covered.
    EXPECT_EQ(ReadAllBytes(m_root.Path("scheduler.err")), "");
}
