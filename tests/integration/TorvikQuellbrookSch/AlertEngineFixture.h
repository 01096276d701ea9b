#pragma once
// What the alert engine's tests against the test domain and the test mail server share: a unit of
// the suite's own with one per test below it, a program folder with the domain bound to the test
// domain, the engine on a clock the test sets, and the logs, lists and mails it leaves read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/directory/AccountQuery.h"
#include "core/reports/ActionLog.h"
#include "core/reports/MailDataFile.h"
#include "core/settings/AlertSettingsFile.h"
#include "core/settings/ConnectionFile.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/CAlertActionEngine.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"
#include "integration/core/reports/ReceivedMail.h"
#include "platform/files/ProgramFolder.h"
#include "platform/process/NetworkWaits.h"
#include "platform/protect/DataProtection.h"
#include "support/CountingRelay.h"
#include "support/EngineDomainFolder.h"
#include "support/FakeSchedulerSeams.h"
#include "support/LdapAdmin.h"
#include "support/LeBytes.h"
#include "support/PeerEnv.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedMachineKey.h"
#include "support/SingleThreaded.h"
#include "support/SmtpStore.h"
#include "support/TempFolder.h"

namespace alertengine
{
namespace fs = std::filesystem;

inline wxString W(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

inline wxString Peer(const char* name)
{
    return W(PeerValue(name));
}

/// Whole seconds a request waits for the directory's next answer in this run (a test's run may
/// shorten the network limits): an answer held longer than this times out.
inline int ReplyLimitSeconds()
{
    return static_cast<int>((NetworkWaitLimits().m_ldapReply.count() + 999) / 1000);
}

inline constexpr char kSeparator[] = "<<;Torvik;>>";
inline constexpr char kUserPassword[] = "Engine-Test-2026!";

/// The password attribute of an account as the directory takes it: the quoted text in UTF-16LE.
inline std::string UnicodePwd(const std::string& password)
{
    return LeBytes("\"" + password + "\"");
}

inline std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t next; (next = text.find(separator, at)) != std::string::npos; at = next + separator.size())
        parts.push_back(text.substr(at, next - at));
    parts.push_back(text.substr(at));
    return parts;
}

/// The ASCII text of a UTF-16LE file.
inline std::string Narrow(const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += bytes[i];
    return text;
}

/// The lines of a UTF-16LE file, each split into its fields; none when the file is not there.
inline std::vector<std::vector<std::string>> LogLines(const std::string& path)
{
    std::vector<std::vector<std::string>> lines;
    if (!fs::exists(path))
        return lines;
    std::string text = Narrow(ReadAllBytes(path));
    EXPECT_TRUE(!text.empty() && text.back() == '\n') << path;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    for (const std::string& line : Split(text, "\n"))
        lines.push_back(Split(line, kSeparator));
    return lines;
}

/// The rows of the HTML table of a mail body, cell texts as written.
inline std::vector<std::vector<std::string>> TableRows(const std::string& body)
{
    std::vector<std::vector<std::string>> rows;
    const std::regex row("<TR>((?:<TD>[^<]*</TD>)+)</TR>");
    const std::regex cell("<TD>([^<]*)</TD>");
    for (auto r = std::sregex_iterator(body.begin(), body.end(), row); r != std::sregex_iterator(); ++r)
    {
        std::vector<std::string> cells;
        const std::string inner = (*r)[1];
        for (auto c = std::sregex_iterator(inner.begin(), inner.end(), cell); c != std::sregex_iterator(); ++c)
            cells.push_back((*c)[1]);
        rows.push_back(cells);
    }
    return rows;
}

/// The row of an account, or none.
inline std::vector<std::string> RowOf(const std::vector<std::vector<std::string>>& rows, const std::string& sam)
{
    for (const auto& row : rows)
        if (!row.empty() && row[0] == sam)
            return row;
    return {};
}

/// A clock whose first answer, the pass's start (by which the accounts' ages are told), is days
/// ahead, and every later one the real time: the changes' records then carry times the
/// controllers' clocks agree with, as a reset settled from the journal needs.
class StartAheadClock : public ISchedulerClock
{
public:
    explicit StartAheadClock(const CDateTime& start) : m_start(start) {}
    CDateTime Now() const override { return m_nCalls++ == 0 ? m_start : CDateTime::Now(); }

private:
    CDateTime m_start;
    mutable int m_nCalls = 0;
};

/// The template's days and the mails' period text.
struct Thresholds
{
    std::string setPassword, disable, move, remove;
};

/// A unit of the suite's own, with one unit per test below it (and a move target in that), a
/// program folder with the domain QUELLBROOK bound to the test domain, its mail server, the
/// alert template of every column, and the engine on a scheduler with a clock the test sets.
class AlertEngineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (PeerValue("TQB_ADMIN_PASSWORD").empty())
            return;
        s_suiteUnit = "OU=TqbEngine" + std::to_string(getpid()) + "," + DomainBaseDN();
        LdapAdmin admin(PeerValue("TQB_DC1"));
        ASSERT_TRUE(admin.IsOpen()) << admin.LastError();
        admin.DeleteTree(s_suiteUnit);
        ASSERT_TRUE(admin.Add(s_suiteUnit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
    }
    static void TearDownTestSuite()
    {
        if (s_suiteUnit.empty())
            return;
        LdapAdmin admin(PeerValue("TQB_DC1"));
        EXPECT_TRUE(admin.DeleteTree(s_suiteUnit)) << admin.LastError();
    }

    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
        TQB_REQUIRE_PEER("TQB_SMTP_STORE");
        TQB_REQUIRE_PEER("TQB_CA_CERT");
        // The set-password mail goes over TLS only, to the test server's certificate.
        m_env.Set(MAIL_SENDER_EXTRA_CA_VARIABLE, PeerValue("TQB_CA_CERT"));
        ASSERT_TRUE(m_root.IsMade());
        m_key = std::make_unique<ScopedMachineKey>(m_root.Path("machine.key"));
        SetProgramFolder(m_root.Path("prog"));
        WriteEngineDomainFolder(m_root.Path("prog/info/QUELLBROOK"),
                                {"AdsSetting", "EmailSetting", "TemplateSetting", "AlertSetting"});
        WriteAllBytes(Domain("TemplateSetting/Engine Template"),
                      LeBytes("Engine Template\n<COLUMN NAMES><SAMAccountName;AccountType;InactivityTime(days);"
                              "AccountAge(days);Mail;>"));

        static int s_nTest = 0;
        m_strTest = std::to_string(++s_nTest);
        m_unit = "OU=T" + m_strTest + "," + s_suiteUnit;
        m_target = "OU=Target," + m_unit;
        LdapAdmin admin(PeerValue("TQB_DC1"));
        ASSERT_TRUE(admin.Add(m_unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
        ASSERT_TRUE(admin.Add(m_target, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();

        m_units = {{"T" + m_strTest, W(m_unit)}, {"Target", W(m_target)}};
        m_store.Clear();
    }
    void TearDown() override { SetProgramFolder(wxString()); }

    std::string Domain(const std::string& rest) const { return m_root.Path("prog/info/QUELLBROOK/" + rest); }

    /// A new enabled user (of the class given, "user" or a class derived from it) with a password
    /// directly under the test's unit; its sAMAccountName, which holds the test's number, as names
    /// are the domain's and the suite runs in one process.
    std::string AddUser(const std::string& tag, const std::string& mail = "", const std::string& objectClass = "user")
    {
        const std::string sam = "tqbe" + std::to_string(getpid()) + "n" + m_strTest + tag;
        std::map<std::string, std::vector<std::string>> attributes = {
            {"objectClass", {objectClass}},
            {"sAMAccountName", {sam}},
            {"userPrincipalName", {sam + "@" + PeerValue("TQB_DOMAIN_DNS")}},
            {"unicodePwd", {UnicodePwd(kUserPassword)}},
            {"userAccountControl", {"512"}}};
        if (!mail.empty())
            attributes["mail"] = {mail};
        LdapAdmin admin(PeerValue("TQB_DC1"));
        EXPECT_TRUE(admin.Add(Dn(sam), attributes)) << admin.LastError();
        return sam;
    }

    /// A new enabled workstation account under the test's unit; its sAMAccountName.
    std::string AddComputer(const std::string& tag)
    {
        const std::string name = "TQBE" + std::to_string(getpid() % 100000) + "N" + m_strTest + tag;
        LdapAdmin admin(PeerValue("TQB_DC1"));
        EXPECT_TRUE(admin.Add("CN=" + name + "," + m_unit,
                              {{"objectClass", {"computer"}}, {"sAMAccountName", {name + "$"}},
                               {"userAccountControl", {"4096"}}}))
            << admin.LastError();
        return name + "$";
    }

    std::string Dn(const std::string& sam) const { return "CN=" + sam + "," + m_unit; }

    /// The exclusion list that leaves out every account of the test's unit but these.
    std::string ExcludeAllBut(const std::set<std::string>& kept)
    {
        AccountQueryContext context(AccountQueryProgram::Scheduler);
        context.m_bSubtree = 0;
        std::vector<wxString> unavailable;
        EXPECT_TRUE(CollectOUAccounts(context, unavailable, {W(m_unit)}, "QUELLBROOK",
                                      {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")}));
        std::string excluded;
        for (const CSelDomainUsersInfo& account : context.m_accounts)
            if (kept.count(account.sAMAccountName.utf8_string()) == 0)
                excluded += account.sAMAccountName.utf8_string() + ",";
        return excluded;
    }
    std::string DnInTarget(const std::string& sam) const { return "CN=" + sam + "," + m_target; }

    std::string Attribute(const std::string& dn, const char* attribute)
    {
        LdapAdmin admin(PeerValue("TQB_DC1"));
        const std::vector<std::string> values = admin.Read(dn, attribute);
        return values.empty() ? std::string() : values[0];
    }

    /// How many times the account's password was set on DC1: the version of unicodePwd in the
    /// entry's replication metadata (a head of 16 bytes, the format's version 1 first and the count
    /// of attributes at byte 8, then 48 bytes per attribute, its id and its version first); 0 when
    /// it was never set, -1 when the metadata cannot be read.
    int PasswordSets(const std::string& dn)
    {
        const std::string blob = Attribute(dn, "replPropertyMetaData");
        const auto word = [&](size_t at) {
            return static_cast<uint32_t>(static_cast<unsigned char>(blob[at])) |
                   static_cast<uint32_t>(static_cast<unsigned char>(blob[at + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<unsigned char>(blob[at + 2])) << 16 |
                   static_cast<uint32_t>(static_cast<unsigned char>(blob[at + 3])) << 24;
        };
        if (blob.size() < 16 || word(0) != 1 || blob.size() != 16 + 48 * static_cast<size_t>(word(8)))
            return -1;
        constexpr uint32_t kUnicodePwd = 0x9005A;
        for (size_t at = 16; at < blob.size(); at += 48)
            if (word(at) == kUnicodePwd)
                return static_cast<int>(word(at + 4));
        return 0;
    }

    /// A run whose actions are all off, at the alert's 10 days, over the test's units.
    AlertRunRequest Request() const
    {
        AlertRunRequest r;
        r.m_strDomainFolder = "QUELLBROOK";
        r.m_strInactiveDays = "10";
        r.m_strProgramFolder = W(m_root.Path("prog/"));
        r.m_bSelectedUnits = true;
        r.m_strEmailTemplate = "Engine Template";
        r.m_strRecipients = "admin@quellbrook.test";
        r.m_strAccountType = "USER/COMPUTER";
        return r;
    }

    /// The request of a template with all four actions, each mailing.
    AlertRunRequest FourActions(const Thresholds& days) const
    {
        AlertRunRequest r = Request();
        r.m_setPassword.m_bOn = true;
        r.m_setPassword.m_strDays = W(days.setPassword);
        r.m_setPassword.m_bNotify = true;
        r.m_disable.m_bOn = true;
        r.m_disable.m_strDays = W(days.disable);
        r.m_disable.m_bNotify = true;
        r.m_move.m_bOn = true;
        r.m_move.m_strDays = W(days.move);
        r.m_strMoveTargetOU = W(m_target);
        r.m_move.m_bNotify = true;
        r.m_delete.m_bOn = true;
        r.m_delete.m_strDays = W(days.remove);
        r.m_delete.m_bNotify = true;
        return r;
    }

    /// Runs the engine with today nDays after the real today.
    void RunDaysAhead(int nDays, const AlertRunRequest& request)
    {
        m_fakes.m_clock.m_now = CDateTime::Now().AddDays(nDays);
        AlertRunRequest withUnits = request;
        withUnits.m_units = m_units;
        m_lastResult = m_engine.RunAlertAndActions(withUnits, StopToken::Program());
    }

    /// RunDaysAhead, the changes timed by the real clock (see StartAheadClock).
    void RunDaysAheadAtRealTimes(int nDays, const AlertRunRequest& request)
    {
        m_fakes.m_clock.m_now = CDateTime::Now().AddDays(nDays);
        StartAheadClock clock(m_fakes.m_clock.m_now);
        CAlertActionEngine engine(clock);
        AlertRunRequest withUnits = request;
        withUnits.m_units = m_units;
        m_lastResult = engine.RunAlertAndActions(withUnits, StopToken::Program());
    }

    /// A disable over three new accounts (their names into sams), with today six days ahead.
    AlertRunRequest DisableOfThree(const std::string& tag, std::set<std::string>& sams)
    {
        for (const char* n : {"1", "2", "3"})
            sams.insert(AddUser(tag + n));
        AlertRunRequest request = Request();
        request.m_units = m_units;
        request.m_disable = {true, "5", true};
        m_fakes.m_clock.m_now = CDateTime::Now().AddDays(6);
        return request;
    }

    /// The run day's log file of an action folder.
    std::string DayLog(const std::string& folder) const
    {
        const CDateTime& d = m_fakes.m_clock.m_now;
        char name[32];
        std::snprintf(name, sizeof name, "%02d_%02d_%04d.txt", d.GetMonth(), d.GetDay(), d.GetYear());
        return Domain("LogData/" + folder + "/" + name);
    }

    /// Passes at the clock's time, again and again, until the scheduler has taken that many runs or a
    /// minute has gone by: a run may outlast a pass's own wait, and a later pass learns that it ended.
    ::testing::AssertionResult PassUntilRunsTaken(CTorvikQuellbrookSchDlg& dlg, size_t nRuns)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;)
        {
            dlg.OnTimer(kAlertTimerId);
            if (dlg.AlertRuns().Rows().size() >= nRuns)
                return ::testing::AssertionSuccess();
            if (std::chrono::steady_clock::now() >= deadline)
                return ::testing::AssertionFailure() << dlg.AlertRuns().Rows().size() << " runs taken, not " << nRuns;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    /// The mails received since the last call, by subject. Each has left its copy, the message as
    /// received, under the alert copies' Success folder (the set-password one sealed).
    std::map<std::string, ReceivedMail> TakeMails()
    {
        std::map<std::string, ReceivedMail> mails;
        std::multiset<std::string> received;
        for (const SmtpStoredMessage& message : m_store.Messages())
        {
            ReceivedMail mail = ReadReceivedMail(message.raw);
            EXPECT_EQ(mails.count(mail.subject), 0u) << "two mails titled " << mail.subject;
            mails[mail.subject] = mail;
            received.insert(message.raw);
        }
        m_store.Clear();

        std::vector<fs::path> copyPaths;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(m_root.Path("prog/AlertLogData"), ec))
            if (entry.is_regular_file() && entry.path().parent_path().filename() == "Success")
                copyPaths.push_back(entry.path());
        std::multiset<std::string> copies;
        for (const fs::path& path : copyPaths)
        {
            std::string bytes = ReadAllBytes(path.string());
            if (path.filename().string().rfind("Set Random Password", 0) == 0)
            {
                std::string plain;
                wxString error;
                EXPECT_TRUE(UnprotectData(bytes, plain, error)) << error;
                bytes.swap(plain);
            }
            copies.insert(bytes);
            fs::remove(path);
        }
        EXPECT_TRUE(copies == received) << copies.size() << " copies of " << received.size() << " mails";
        return mails;
    }

    /// Runs the request in a child process on an engine of its own; status is the child's, which
    /// exits 0 when its day was left open by a cut, 1 when it was marked done, 2 otherwise.
    void RunForked(const AlertRunRequest& request, int& status)
    {
        ASSERT_TRUE(WaitUntilSingleThreaded()) << RunningThreads() << " threads run: a forked pass could not mail";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            CAlertActionEngine engine(m_fakes.m_clock);
            const AlertRunResult result = engine.RunAlertAndActions(request, StopToken::Program());
            ::_exit(result.m_bDayDone ? 1 : result.m_bCut ? 0 : 2);
        }
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }

    /// Points the domain's connection file at that server ("address:port", a proxy's, say).
    void ConnectTo(const std::string& server)
    {
        const FileResult connectionWritten =
            WriteConnectionFile(W(m_root.Path("prog/info/QUELLBROOK")), "QUELLBROOK",
                                {W(server), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")});
        ASSERT_TRUE(connectionWritten) << connectionWritten.m_strError;
    }

    std::string ErrorFile() const
    {
        return fs::exists(Domain("error.txt")) ? ReadAllBytes(Domain("error.txt")) : std::string();
    }

    /// The domain's alert at 00:00 over the test's unit at 10 days, with the engine's alert template
    /// and the action template named.
    void WriteAlertSettings(const std::string& actionTemplate)
    {
        AlertSettings alert;
        alert.m_strHour = "00";
        alert.m_strMinute = "00";
        alert.m_strInactiveDays = "10";
        alert.m_strRecipients = "admin@quellbrook.test";
        alert.m_strEmailTemplate = "Engine Template";
        alert.m_strActionTemplate = W(actionTemplate);
        alert.m_strSelection = "[SELECTED]";
        alert.m_units = {{"T", W(m_unit)}};
        ASSERT_TRUE(WriteAlertSettingsFile(Domain("AlertSetting/NotificationFile"), alert));
    }

    inline static std::string s_suiteUnit;
    std::string m_strTest; ///< the test's number in the suite
    ScopedEnvironment m_env;
    std::string m_unit;
    std::string m_target;
    TempFolder m_root;
    std::unique_ptr<ScopedMachineKey> m_key;
    FakeSchedulerSeams m_fakes;
    CAlertActionEngine m_engine{m_fakes.m_clock};
    std::vector<AlertUnit> m_units;
    AlertRunResult m_lastResult;
    SmtpStore m_store = SmtpStore::FromPeerEnv();
};

inline constexpr char kAlertSubject[] = "\"QUELLBROOK\" Inactive Account Notification";
inline constexpr char kResetSubject[] = "\"QUELLBROOK\"Random password was set by Torvik Quellbrook";
inline constexpr char kDisableSubject[] = "\"QUELLBROOK\"Inactive account was disabled by Torvik Quellbrook";
inline constexpr char kMoveSubject[] = "\"QUELLBROOK\"Inactive account was moved by Torvik Quellbrook";
inline constexpr char kDeleteSubject[] = "\"QUELLBROOK\"Inactive account was deleted by Torvik Quellbrook";

/// The domain's connection file naming DC1 through a relay that counts the connections made to it.
class AlertEngineRelayTest : public AlertEngineTest
{
protected:
    void SetUp() override
    {
        AlertEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(m_relay.Port(), 0);
        const FileResult connectionWritten =
            WriteConnectionFile(W(m_root.Path("prog/info/QUELLBROOK")), "QUELLBROOK",
                                {wxString::Format("127.0.0.1:%d", m_relay.Port()), Peer("TQB_ADMIN_USER"),
                                 Peer("TQB_ADMIN_PASSWORD")});
        ASSERT_TRUE(connectionWritten) << connectionWritten.m_strError;
    }

    /// Runs each action over a new account of its own, arm(n) called at its first change with the
    /// number of messages the change sends (the one whose answer arm keeps back is the last), and
    /// kept() the answers kept back so far. Each change must reach the directory, get one line and
    /// be reported done, with nothing in the error file.
    void ExpectEachChangeReadBack(const std::string& tag, const std::function<void(int)>& arm,
                                  const std::function<int()>& kept);

    CountingRelay m_relay{PeerValue("TQB_DC1_ADDR").empty() ? "127.0.0.1" : PeerValue("TQB_DC1_ADDR"), 389};
};

/// The accounts of a day file's lines, each as often as it has a line.
inline std::multiset<std::string> LoggedAccounts(const std::vector<std::vector<std::string>>& lines)
{
    std::multiset<std::string> accounts;
    for (const auto& line : lines)
    {
        EXPECT_EQ(line.size(), 8u) << line.at(0);
        accounts.insert(line.at(0));
    }
    return accounts;
}

/// The journal record of a change to an account of the test's, as its pass would have written it.
inline JournalEntry RecordOf(ActionLogKind kind, const std::string& sam, const std::string& dn, const char* detail,
                             const CDateTime& day, const char* time, const std::string& before = "")
{
    JournalEntry e;
    e.m_kind = kind;
    e.m_strDayFile = ActionLogDayFileName(day);
    e.m_record = {W(sam), "user", W(dn), wxString(), detail, time, "Never logon", "6"};
    e.m_strBefore = W(before);
    return e;
}
} // namespace alertengine
