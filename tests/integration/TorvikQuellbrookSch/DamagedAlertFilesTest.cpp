// Damaged alert and connection files through the scheduler's real alert pass and engine against the
// test domain: no account changes, and the file is named once with its path and reason.
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/directory/AccountQuery.h"
#include "core/settings/AlertSettingsFile.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/EmailSettingsFile.h"
#include "TorvikQuellbrookSch/CAlertActionEngine.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"
#include "core/reports/MailDataFile.h"
#include "integration/core/reports/ReceivedMail.h"
#include "platform/files/ProgramFolder.h"
#include "support/DirectoryWriteFixture.h"
#include "support/EngineDomainFolder.h"
#include "support/FakeSchedulerSeams.h"
#include "support/LdapAdmin.h"
#include "support/LeBytes.h"
#include "support/PeerEnv.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedMachineKey.h"
#include "support/SmtpStore.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// Goes through c_str(), so the text ends at the first NUL, and wxWidgets gives an empty string for
// bytes that are not valid UTF-8.
wxString W(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

/// The suite's unit (DirectoryWriteFixture) with an enabled user directly in it and one in its unit
/// "Target", and a program folder whose alert chooses only "Target", with a template that disables
/// at 5 days.
class DamagedAlertFilesTest : public DirectoryWriteFixture<DamagedAlertFilesTest>
{
public:
    static constexpr const char* kUnitPrefix = "TqbDamaged";
    // Starts the account names AddEnabledUser makes. Process id, tag and counter follow, and
    // Active Directory allows a user's sAMAccountName 20 characters, so this has to stay short.
    static constexpr const char* kUserPrefix = "tqbd";

protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
        TQB_REQUIRE_PEER("TQB_SMTP_HOST");
        TQB_REQUIRE_PEER("TQB_CA_CERT");
        DirectoryWriteFixture::SetUp();
        // The alert mail goes to the test server, whose certificate is the test CA's.
        m_env.Set(MAIL_SENDER_EXTRA_CA_VARIABLE, PeerValue("TQB_CA_CERT"));
        // The key file, the program folder and the settings below all lie under this folder, so
        // setup stops here if it could not be made.
        ASSERT_TRUE(m_root.IsMade());
        m_key = std::make_unique<ScopedMachineKey>(m_root.Path("machine.key"));
        SetProgramFolder(m_root.Path("prog"));
        WriteEngineDomainFolder(m_root.Path("prog/info/QUELLBROOK"),
                                {"AdsSetting", "EmailSetting", "TemplateSetting", "AlertSetting", "ActionSetting"});
        WriteAllBytes(Domain("TemplateSetting/T"), LeBytes("T\n<COLUMN NAMES><SAMAccountName;>"));
        // Disabling is the one action switched on, so a run of this template shows in
        // userAccountControl, the attribute the tests read.
        WriteAllBytes(Domain("ActionSetting/Disable"),
                      LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n5\n0\nMoveOUs No\nDelAcc No\n"));

        // Both accounts must exist before the exclusion list is built below: ExcludeAllBut expects
        // to find each account it keeps in the domain.
        m_chosen = AddEnabledUser("c", TargetUnit());
        m_other = AddEnabledUser("o", s_unit);
        m_alert.m_strHour = "00";
        m_alert.m_strMinute = "00";
        // The accounts are new and the passes run ten days ahead, so they count as about 10 days
        // old, past the 5 days here and in the action template.
        m_alert.m_strInactiveDays = "5";
        m_alert.m_strRecipients = "admin@quellbrook.test";
        m_alert.m_strEmailTemplate = "T";
        // A reader that widened the scope must still reach only this test's two accounts.
        m_alert.m_strExcluded = W(ExcludeAllBut({Sam(m_chosen), Sam(m_other)}));
        m_alert.m_strActionTemplate = "Disable";
        // With this selection only the units listed next are in scope. m_other sits in the parent
        // unit, outside "Target", and shows whether the scope held.
        m_alert.m_strSelection = "[SELECTED]";
        m_alert.m_units = {{"Target", W(TargetUnit())}};
    }
    // The program folder is set outside the fixture object, so it is put back here, before m_root
    // is destroyed.
    void TearDown() override { SetProgramFolder(wxString()); }

    std::string Domain(const std::string& rest) const { return m_root.Path("prog/info/QUELLBROOK/" + rest); }

    /// A new enabled user in a unit; its distinguished name.
    std::string AddEnabledUser(const std::string& tag, const std::string& unit)
    {
        // Static, so the number keeps rising over all cases and tests of the process and no name
        // comes twice; the process id keeps parallel runs apart.
        static int s_nUser = 0;
        const std::string sam = kUserPrefix + std::to_string(getpid()) + tag + std::to_string(++s_nUser);
        const std::string dn = "CN=" + sam + "," + unit;
        LdapAdmin admin(PeerValue("TQB_DC1"));
        // Active Directory takes unicodePwd only as the quoted password in UTF-16LE. 512 is a
        // normal, enabled account. The check is an EXPECT because an ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(admin.Add(dn, {{"objectClass", {"user"}},
                                   {"sAMAccountName", {sam}},
                                   {"unicodePwd", {LeBytes("\"Damaged-Test-2026!\"")}},
                                   {"userAccountControl", {"512"}}}))
            << admin.LastError();
        return dn;
    }

    // Skips "CN=" and stops at the first comma: in "CN=tqbd42c1,OU=Target" the comma is at 11, so
    // 8 characters from 3 on give "tqbd42c1". This holds only for names without a comma of their
    // own, as AddEnabledUser makes them.
    static std::string Sam(const std::string& dn) { return dn.substr(3, dn.find(',') - 3); }

    /// Every account of the domain but these, joined with "," as the exclusion line holds them.
    std::string ExcludeAllBut(const std::set<std::string>& kept)
    {
        // The list is a snapshot: an account added after this call is not excluded. That is why
        // each case that adds accounts builds it again.
        AccountQueryContext context(AccountQueryProgram::Scheduler);
        std::vector<wxString> unavailable;
        EXPECT_TRUE(CollectDomainAccounts(context, unavailable, "QUELLBROOK",
                                          {W(PeerValue("TQB_DC1")), W(PeerValue("TQB_ADMIN_USER")),
                                           W(PeerValue("TQB_ADMIN_PASSWORD"))}));
        std::string excluded;
        size_t nKept = 0;
        for (const CSelDomainUsersInfo& account : context.m_accounts)
        {
            const std::string sam = account.sAMAccountName.utf8_string();
            if (kept.count(sam) == 0)
                excluded += (excluded.empty() ? "" : ",") + sam;
            else
                ++nKept;
        }
        // A kept name the query did not return would leave the alert nothing to act on, and "no
        // account changed" would then prove nothing.
        EXPECT_EQ(nKept, kept.size());
        return excluded;
    }

    // Gives the first value only, or an empty string when there is none, which equals neither
    // "512" nor "514" and so fails the tests' comparisons.
    std::string Attribute(const std::string& dn, const char* attribute)
    {
        LdapAdmin admin(PeerValue("TQB_DC1"));
        const std::vector<std::string> values = admin.Read(dn, attribute);
        return values.empty() ? std::string() : values[0];
    }

    // A file that is not there reads as empty, so a comparison with "" means that nothing was
    // noted. The tests that repeat passes remove the file before each case.
    std::string ErrorFile() const
    {
        return fs::exists(Domain("error.txt")) ? ReadAllBytes(Domain("error.txt")) : std::string();
    }

    /// Two alert passes of one scheduler ten days ahead, the second a minute after the first.
    void TwoPasses()
    {
        SchedulerSeams seams{m_fakes.m_clock, m_fakes.m_timers, m_fakes.m_workers, m_engine, m_fakes.m_runner};
        // Both removals come before the two passes, never between them: the second pass meets what
        // the first one left, which is how a note or a mail given twice would show.
        fs::remove(m_root.Path("prog/TempData/TQBK Backup/ZMRKAlertlogfile"));
        // A day its day file marks done does not run again: each case is a day of its own.
        fs::remove_all(m_root.Path("prog/TempData/TQBKday"));
        (void)AlertPassesAtNoon(seams, m_fakes.m_clock, CDateTime::Now().AddDays(10));
    }

    ScopedEnvironment m_env;
    TempFolder m_root;
    // Declared after m_root, and so destroyed before it: the key file's path lies in that folder.
    std::unique_ptr<ScopedMachineKey> m_key;
    FakeSchedulerSeams m_fakes;
    // Holds on to the clock of m_fakes, so it has to be declared after it.
    CAlertActionEngine m_engine{m_fakes.m_clock};
    AlertSettings m_alert;
    std::string m_chosen;
    std::string m_other;
};
}

TEST_F(DamagedAlertFilesTest, ACutOrDamagedAlertFileChangesNoAccountAndIsNamedOnceWithItsReason)
{
    /// A whole file, where each of its lines ends (its line feed included), and lines 1 to 7.
    struct Whole
    {
        std::string bytes;
        std::vector<size_t> lineEnds;
        std::string head;
        // Counts lines from 1 and keeps the last line feed. With line ends at 6 and 12, Cut(2) is
        // the first 12 bytes; 0 would index before the vector's start.
        std::string Cut(size_t nLines) const { return bytes.substr(0, lineEnds[nLines - 1]); }
    };
    struct Case
    {
        std::string name;
        std::function<std::string(const Whole&)> bytes;
        std::function<std::string(const Whole&)> why; ///< empty: the file is whole, and no note is due
    };
    // Wraps a reason that does not depend on the file's bytes. The text is captured by value
    // because the parameter is gone by the time the case runs.
    const auto said = [](const std::string& why) { return [why](const Whole&) { return why; }; };
    // One unit as the file holds it, in four lines: the opening mark, the name, the distinguished
    // name and the closing mark.
    const auto unitBlock = [this] { return LeBytes("<\nTarget\n" + TargetUnit() + "\n>\n"); };
    std::vector<Case> cases;
    for (size_t n = 1; n <= 7; ++n)
        cases.push_back({"cut after line " + std::to_string(n), [n](const Whole& w) { return w.Cut(n); },
                         said("it ends after " + std::to_string(n) + " of its 8 lines")});
    // Between whole blocks a cut cannot be told from fewer units: the alert narrows to none.
    cases.push_back({"cut after line 8", [](const Whole& w) { return w.Cut(8); }, said("")});
    // The whole file has 12 lines, 8 fixed ones and one unit block of 4, so these cuts leave 1, 2
    // or 3 lines of the block.
    for (size_t n = 9; n <= 11; ++n)
        cases.push_back({"cut after line " + std::to_string(n), [n](const Whole& w) { return w.Cut(n); },
                         said("its unit block at line 9 is not four whole lines")});
    cases.push_back({"cut inside the last line feed",
                     [](const Whole& w) { return w.bytes.substr(0, w.bytes.size() - 1); },
                     said("it has an odd number of bytes, so it ends inside a character")});
    // Dropping both bytes of the line feed leaves an even count, so the length no longer gives the
    // cut away; only the missing line feed does.
    cases.push_back({"cut before the last line feed",
                     [](const Whole& w) { return w.bytes.substr(0, w.bytes.size() - 2); },
                     said("its last line has no line feed, so it was cut")});
    cases.push_back({"a selection line ending in a carriage return",
                     [&](const Whole& w) { return w.head + LeBytes("[SELECTED]\r\n") + unitBlock(); },
                     said("its unit selection \"[SELECTED]\\u000D\" is neither \"All\" nor \"[SELECTED]\"")});
    cases.push_back({"a lone surrogate in the selection line",
                     [&](const Whole& w) { return w.head + LeBytes(u"[SELECTED]\xD800\n") + unitBlock(); },
                     [](const Whole& w) {
                         // The position counts from 1 in two-byte characters: a head of 100 bytes
                         // is 50 characters, "[SELECTED]" takes 10 more, and the surrogate is
                         // number 61, which is 50 + 11.
                         return "it holds half of a surrogate pair (U+D800) at character " +
                                std::to_string(w.head.size() / 2 + 11);
                     }});
    // U+FFFD is a valid character, so the file decodes, and the hour, its first line, is refused
    // by its value instead.
    cases.push_back({"a replacement character before the hour",
                     [](const Whole& w) { return LeBytes(u"\uFFFD") + w.bytes; },
                     said("its hour \"\\uFFFD00\" is not a number from 0 to 23")});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Accounts of the case's own, so that what one case did is not seen by the next.
        const std::string chosen = AddEnabledUser("c", TargetUnit());
        const std::string other = AddEnabledUser("o", s_unit);
        m_alert.m_strExcluded = W(ExcludeAllBut({Sam(chosen), Sam(other)}));
        Whole whole{AlertSettingsFileBytes(m_alert), {}, {}};
        // Steps by whole two-byte characters and tests both bytes, so a character such as U+010A
        // is not taken for a line feed. For "00\n" the feed is at 4 and the line's end is 6.
        for (size_t i = 0; i + 1 < whole.bytes.size(); i += 2)
            if (whole.bytes[i] == '\n' && whole.bytes[i + 1] == 0)
                whole.lineEnds.push_back(i + 2);
        // Cut indexes lineEnds unchecked, so the count has to be right before the head and the
        // cases use it.
        ASSERT_EQ(whole.lineEnds.size(), 12u);
        whole.head = whole.Cut(7);

        WriteAllBytes(Domain("AlertSetting/NotificationFile"), c.bytes(whole));
        fs::remove(Domain("error.txt"));
        TwoPasses();

        EXPECT_EQ(Attribute(chosen, "userAccountControl"), "512");
        EXPECT_EQ(Attribute(other, "userAccountControl"), "512");
        // The comparison takes in the whole error file, so a second note from the second pass
        // would fail it as well as a wrong reason.
        const std::string why = c.why(whole);
        if (why.empty())
            EXPECT_EQ(ErrorFile(), "");
        else
            EXPECT_EQ(ErrorFile(), "\"" + Domain("AlertSetting/NotificationFile") + "\" is damaged: " + why +
                                       ". The alert and its actions do not run.\r\n");
    }

    // The whole file acts on the chosen unit alone, so the fixture could have changed both.
    m_alert.m_strExcluded = W(ExcludeAllBut({Sam(m_chosen), Sam(m_other)}));
    WriteAllBytes(Domain("AlertSetting/NotificationFile"), AlertSettingsFileBytes(m_alert));
    fs::remove(Domain("error.txt"));
    TwoPasses();
    // 514 is 512 plus 2, the flag of a disabled account.
    EXPECT_EQ(Attribute(m_chosen, "userAccountControl"), "514");
    EXPECT_EQ(Attribute(m_other, "userAccountControl"), "512");
}

// Each case spoils one of the two templates and keeps the other good, so it shows that they fail
// apart: a bad mail template still lets the action run, and a bad action template still lets the
// mail go with its table.
TEST_F(DamagedAlertFilesTest, AMissingOrUnnamableTemplateIsADamagedOneTheAlertGoesAndSaysWhatItLacks)
{
    struct Case
    {
        std::string alertTemplate;
        std::string actionTemplate;
        // Holds plain quotes, while redLine has them as &quot;, since the mail's body is HTML.
        std::string errorFile;
        std::string redLine; ///< as the mail's HTML holds it
        bool bTable;         ///< the alert has its columns
        bool bDisabled;      ///< the template's action ran
    };
    const std::string alertGone = " so the alert mail goes without its columns.\r\n";
    const std::string alertRed = " cannot be read, so this mail goes without its columns.";
    const std::string actionRed = " cannot be read, so no action runs.";
    const std::vector<Case> cases = {
        {"Mon/Tue", "Disable", "The alert mail template \"Mon/Tue\" cannot be a file name," + alertGone,
         "The alert mail template &quot;Mon/Tue&quot;" + alertRed, false, true},
        {"..", "Disable", "The alert mail template \"..\" cannot be a file name," + alertGone,
         "The alert mail template &quot;..&quot;" + alertRed, false, true},
        {"Gone", "Disable",
         "The alert mail template \"Gone\" is not there (\"" + Domain("TemplateSetting/Gone") + "\")," + alertGone,
         "The alert mail template &quot;Gone&quot;" + alertRed, false, true},
        {"T", "Dis/able", "The action template \"Dis/able\" cannot be a file name, so no action runs.\r\n",
         "The action template &quot;Dis/able&quot;" + actionRed, true, false},
        {"T", "..", "The action template \"..\" cannot be a file name, so no action runs.\r\n",
         "The action template &quot;..&quot;" + actionRed, true, false},
        {"T", "Gone",
         "The action template \"Gone\" is not there (\"" + Domain("ActionSetting/Gone") + "\"), so no action runs.\r\n",
         "The action template &quot;Gone&quot;" + actionRed, true, false},
    };
    const SmtpStore store = SmtpStore::FromPeerEnv();
    const std::string runLog = m_root.Path("prog/TempData/TQBK Backup/ZMRKAlertlogfile");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alertTemplate + " / " + c.actionTemplate);
        const std::string chosen = AddEnabledUser("c", TargetUnit());
        const std::string other = AddEnabledUser("o", s_unit);
        m_alert.m_strExcluded = W(ExcludeAllBut({Sam(chosen), Sam(other)}));
        m_alert.m_strEmailTemplate = W(c.alertTemplate);
        m_alert.m_strActionTemplate = W(c.actionTemplate);
        // Written by the regular writer, so the alert file itself is sound and only the template
        // it names is at fault.
        ASSERT_TRUE(WriteAlertSettingsFile(W(Domain("AlertSetting/NotificationFile")), m_alert));
        fs::remove(Domain("error.txt"));
        // Emptied for each case, so that the single message expected below is this case's own,
        // from two passes.
        store.Clear();
        TwoPasses();

        EXPECT_EQ(ErrorFile(), c.errorFile);
        const std::vector<SmtpStoredMessage> messages = store.Messages();
        ASSERT_EQ(messages.size(), 1u);
        const ReceivedMail mail = ReadReceivedMail(messages[0].raw);
        EXPECT_EQ(mail.subject, "\"QUELLBROOK\" Inactive Account Notification");
        EXPECT_NE(mail.body.find("<b><font color=red>" + c.redLine + "</font></b><br>"), std::string::npos)
            << mail.body;
        EXPECT_EQ(mail.body.find("<TABLE") != std::string::npos, c.bTable) << mail.body;
        // The day is run: its log names the domain.
        const std::string log = ReadAllBytes(runLog);
        // Compares the log's last 24 bytes: 12 characters, the line feeds included, at two bytes
        // each.
        EXPECT_EQ(log.substr(log.size() - LeBytes("\nQUELLBROOK\n").size()), LeBytes("\nQUELLBROOK\n"));
        EXPECT_EQ(Attribute(chosen, "userAccountControl"), c.bDisabled ? "514" : "512");
        EXPECT_EQ(Attribute(other, "userAccountControl"), "512");
    }
}

TEST_F(DamagedAlertFilesTest, ACutConnectionFileRunsNoAlertAndIsNamedOnce)
{
    // A sound alert file, so the connection file alone can be what keeps the alert from running.
    ASSERT_TRUE(WriteAlertSettingsFile(W(Domain("AlertSetting/NotificationFile")), m_alert));
    const std::string connection = Domain("AdsSetting/AdsSettingFile");
    // Read back from what SetUp wrote, so the cut follows the real layout. The search below gives
    // its length of 2 because the line feed's second byte is a NUL, which would end a plain
    // literal.
    const std::string whole = ReadAllBytes(connection);
    // Cut at the start of the server line: three lines, the last one the stored password.
    const size_t serverAt = whole.rfind(std::string("\n\0", 2)) + 2;
    // The three lines left are complete, line feeds included, so only their number tells that the
    // file was cut.
    WriteAllBytes(connection, whole.substr(0, serverAt));
    TwoPasses();
    EXPECT_EQ(Attribute(m_chosen, "userAccountControl"), "512");
    EXPECT_EQ(ErrorFile(), "\"" + connection + "\" is damaged: it holds 3 lines, not 4. "
                           "The alert and its actions do not run.\r\n");
}
