#include <algorithm>
#include <array>
#include <ctime>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/settings/ActionTemplateFile.h"
#include "core/settings/AlertSettingsFile.h"
#include "core/settings/ConnectionFile.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/DomainPass.h"
#include "platform/files/ProgramFolder.h"
#include "support/FakeSchedulerSeams.h"
#include "support/LdapAdmin.h"
#include "support/LeBytes.h"
#include "support/PeerEnv.h"
#include "support/ScopedMachineKey.h"
#include "support/ScopedTimeZone.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

wxString Peer(const char* name)
{
    return wxString::FromUTF8(PeerValue(name).c_str());
}

/// A program folder of the test's own with one domain folder, "QUELLBROOK", bound against the
/// Samba domain, and its alert at 14:30.
class AlertPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
        ASSERT_TRUE(m_root.IsMade());
        m_fakes.m_engine.m_bind = BindDomainOfPass;
        m_key = std::make_unique<ScopedMachineKey>(m_root.Path("machine.key"));
        SetProgramFolder(m_root.Path("prog"));
        for (const char* sub : {"AdsSetting", "AlertSetting", "ActionSetting"})
            fs::create_directories(Domain(sub));
        WriteConnection(Peer("TQB_ADMIN_PASSWORD"));
        m_alert.m_strHour = "14";
        m_alert.m_strMinute = "30";
        m_alert.m_strInactiveDays = "40";
        m_alert.m_strRecipients = "admin@quellbrook.test";
        m_alert.m_strEmailTemplate = "Default Email Template1";
        m_alert.m_strExcluded = "Administrator,Guest";
        m_alert.m_strActionTemplate = "Quarterly";
        m_alert.m_strSelection = "[SELECTED]";
        m_alert.m_units = {{"Staff", "OU=Staff,DC=quellbrook,DC=test"}, {"Lab", "OU=Lab,OU=Workstations,DC=quellbrook,DC=test"}};
        ASSERT_TRUE(WriteAlertSettingsFile(Domain("AlertSetting/NotificationFile"), m_alert));
        WriteAllBytes(Domain("ActionSetting/Quarterly"),
                      LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n60\n1\nMoveOUs Yes\n75\n"
                              "OU=Archive,DC=quellbrook,DC=test\n0\nDelAcc No\n"));
    }
    void TearDown() override { SetProgramFolder(wxString()); }

    std::string Domain(const std::string& rest) const { return m_root.Path("prog/info/QUELLBROOK/" + rest); }
    std::string AlertLog() const { return m_root.Path("prog/TempData/TQBK Backup/ZMRKAlertlogfile"); }
    /// ZETA copied from QUELLBROOK beside it, and a scheduler over the engine started at 14:00.
    std::unique_ptr<CTorvikQuellbrookSchDlg> StartWithZetaBeside(IAlertEngine& engine)
    {
        fs::create_directories(m_root.Path("prog/info/ZETA"));
        fs::copy(Domain(""), m_root.Path("prog/info/ZETA"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        m_fakes.m_clock.m_now = CDateTime(2026, 12, 15, 14, 0, 0);
        auto dlg = std::make_unique<CTorvikQuellbrookSchDlg>(
            SchedulerSeams{m_fakes.m_clock, m_fakes.m_timers, m_fakes.m_workers, engine, m_fakes.m_runner});
        dlg->OnInitDialog();
        return dlg;
    }

    void WriteConnection(const wxString& password)
    {
        const FileResult connectionWritten = WriteConnectionFile(
            Domain("").substr(0, Domain("").size() - 1), "QUELLBROOK", {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), password});
        ASSERT_TRUE(connectionWritten) << connectionWritten.m_strError;
    }

    /// A scheduler started at the given time of 15 December 2026.
    std::unique_ptr<CTorvikQuellbrookSchDlg> StartAt(int hour, int minute, int second, int day = 15)
    {
        m_fakes.m_clock.m_now = CDateTime(2026, 12, day, hour, minute, second);
        auto dlg = std::make_unique<CTorvikQuellbrookSchDlg>(m_fakes.Seams());
        dlg->OnInitDialog();
        return dlg;
    }

    /// One alert pass at the given time.
    void PassAt(CTorvikQuellbrookSchDlg& dlg, int hour, int minute, int second, int day = 15)
    {
        m_fakes.m_clock.m_now = CDateTime(2026, 12, day, hour, minute, second);
        dlg.OnTimer(kAlertTimerId);
    }

    /// Passes at that time, again and again, until the alert log is one of the texts or a minute
    /// has gone by: a run's thread ends when it does, and a pass marks its day only after its end.
    ::testing::AssertionResult PassUntilLogIs(CTorvikQuellbrookSchDlg& dlg, int hour, int minute, int second,
                                              const std::vector<std::string>& texts)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;)
        {
            PassAt(dlg, hour, minute, second);
            const std::string log = ReadAllBytes(AlertLog());
            if (std::find(texts.begin(), texts.end(), log) != texts.end())
                return ::testing::AssertionSuccess();
            if (std::chrono::steady_clock::now() >= deadline)
                return ::testing::AssertionFailure() << "the alert log holds " << Hex(log);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    size_t Runs() const { return m_fakes.m_engine.Runs().size(); }

    TempFolder m_root;
    std::unique_ptr<ScopedMachineKey> m_key;
    FakeSchedulerSeams m_fakes;
    AlertSettings m_alert;
};
}

TEST_F(AlertPassTest, AlertRunsOnceAtItsMinuteWithTheDomainsSettings)
{
    auto dlg = StartAt(14, 0, 0);
    PassAt(*dlg, 14, 29, 59);
    EXPECT_EQ(Runs(), 0u);
    PassAt(*dlg, 14, 30, 0);
    ASSERT_EQ(Runs(), 1u);
    PassAt(*dlg, 14, 30, 45); // the same minute again
    PassAt(*dlg, 14, 31, 0);
    PassAt(*dlg, 23, 59, 59);
    EXPECT_EQ(Runs(), 1u);

    const AlertRunRequest r = m_fakes.m_engine.Runs()[0];
    const auto action = [](const AlertActionChoice& choice) {
        return wxString(choice.m_bOn ? "on " : "off ") + choice.m_strDays + (choice.m_bNotify ? " mail" : " quiet");
    };
    const std::vector<wxString> values = {
        r.m_strDomainFolder,     r.m_strInactiveDays,    r.m_strEmailTemplate, r.m_strRecipients, r.m_strAccountType,
        action(r.m_setPassword), action(r.m_disable),    action(r.m_move),     r.m_strMoveTargetOU,
        action(r.m_delete),      r.m_strExcluded,        r.m_strProgramFolder};
    EXPECT_EQ(values, (std::vector<wxString>{"QUELLBROOK", "40", "Default Email Template1", "admin@quellbrook.test",
                                             "USER ONLY", "off  quiet", "on 60 mail", "on 75 quiet",
                                             "OU=Archive,DC=quellbrook,DC=test", "off  quiet", "Administrator,Guest",
                                             wxString(m_root.Path("prog/"))}));
    EXPECT_TRUE(r.m_bSelectedUnits);
    std::vector<wxString> names, dns;
    for (const AlertUnit& unit : r.m_units)
    {
        names.push_back(unit.m_strName);
        dns.push_back(unit.m_strDistinguishedName);
    }
    EXPECT_EQ(names, (std::vector<wxString>{"Staff", "Lab"}));
    EXPECT_EQ(dns,
              (std::vector<wxString>{"OU=Staff,DC=quellbrook,DC=test", "OU=Lab,OU=Workstations,DC=quellbrook,DC=test"}));
    ASSERT_EQ(dlg->AlertRuns().Rows().size(), 1u);
    EXPECT_EQ(dlg->AlertRuns().Rows()[0].m_strRunTime, "1430");
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\nQUELLBROOK\n")));
    EXPECT_FALSE(fs::exists(Domain("error.txt")));
}

TEST_F(AlertPassTest, RestartKeepsTodaysRunEvenWithinTheMinuteAndTheNextDayRunsAgain)
{
    {
        auto dlg = StartAt(14, 0, 0);
        PassAt(*dlg, 14, 30, 0);
    }
    ASSERT_EQ(Runs(), 1u);
    {
        auto later = StartAt(14, 45, 0);
        PassAt(*later, 14, 45, 10);
        EXPECT_EQ(Runs(), 1u);
    }
    {
        // Within the minute itself too: the loaded row's minute is not known (the engine here
        // keeps no day file), and counts as this one.
        auto within = StartAt(14, 30, 20);
        PassAt(*within, 14, 30, 30);
        EXPECT_EQ(Runs(), 1u);
    }
    auto dlg = StartAt(14, 50, 0);
    PassAt(*dlg, 0, 0, 30, 16); // past midnight, before the alert time: the list and log are the new day's
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December162026\n")));
    PassAt(*dlg, 14, 30, 0, 16);
    EXPECT_EQ(Runs(), 2u);
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December162026\nQUELLBROOK\n")));
}

TEST_F(AlertPassTest, AnAlertDueBeforeMidnightThatDidNotRunRunsOnceAfterItAsThatDaysOrIsNamed)
{
    m_alert.m_strHour = "23";
    m_alert.m_strMinute = "59";
    ASSERT_TRUE(WriteAlertSettingsFile(Domain("AlertSetting/NotificationFile"), m_alert));
    for (const bool bBinds : {true, false})
    {
        SCOPED_TRACE(bBinds ? "it binds" : "it does not bind");
        m_fakes.m_engine.Clear();
        fs::remove(Domain("error.txt"));
        fs::remove(AlertLog());
        WriteConnection(Peer("TQB_ADMIN_PASSWORD"));
        auto dlg = StartAt(23, 58, 0);
        PassAt(*dlg, 23, 58, 40);
        ASSERT_EQ(Runs(), 0u);
        if (!bBinds)
            WriteConnection("wrong-password");
        // The passes were slow: the next comes after midnight.
        PassAt(*dlg, 0, 0, 20, 16);
        if (bBinds)
        {
            ASSERT_EQ(Runs(), 1u);
            EXPECT_EQ(m_fakes.m_engine.Runs()[0].m_strDomainFolder, "QUELLBROOK");
            EXPECT_FALSE(fs::exists(Domain("error.txt")));
            // It is that day's run; the log is the new day's from its first pass.
            EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December162026\n")));
        }
        else
        {
            EXPECT_EQ(Runs(), 0u);
            const std::string errors = ReadAllBytes(Domain("error.txt"));
            const std::string bindLine = errors.substr(0, errors.find("\r\n"));
            ASSERT_FALSE(bindLine.empty()) << errors;
            EXPECT_EQ(errors, bindLine + "\r\nThe alert of December 15 2026 did not run that day and cannot run after it: " +
                                  wxString::FromUTF8(bindLine).Trim(true).Trim(false).utf8_string() + ".\r\n");
            WriteConnection(Peer("TQB_ADMIN_PASSWORD"));
        }
        // Once: the day that ended is not run again, and the new day's alert is its own.
        PassAt(*dlg, 0, 1, 0, 16);
        PassAt(*dlg, 23, 58, 0, 16);
        EXPECT_EQ(Runs(), bBinds ? 1u : 0u);
        PassAt(*dlg, 23, 59, 10, 16);
        EXPECT_EQ(Runs(), bBinds ? 2u : 1u);
        EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December162026\nQUELLBROOK\n")));
    }
}

// A run cut short leaves its day: a later pass of the day runs it again, and only a run that
// finishes marks it.
TEST_F(AlertPassTest, ARunCutShortLeavesItsDayForALaterPassWhichRunsItAsThatDays)
{
    auto dlg = StartAt(14, 0, 0);
    m_fakes.m_engine.m_bCut = true;
    PassAt(*dlg, 14, 30, 0);
    ASSERT_EQ(Runs(), 1u);
    PassAt(*dlg, 14, 30, 30);
    ASSERT_EQ(Runs(), 2u) << "the day of a cut run was marked";
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\n")));
    m_fakes.m_engine.m_bCut = false;
    PassAt(*dlg, 14, 31, 0);
    ASSERT_EQ(Runs(), 3u);
    PassAt(*dlg, 14, 31, 30);
    PassAt(*dlg, 16, 0, 0);
    EXPECT_EQ(Runs(), 3u);
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\nQUELLBROOK\n")));
    for (const AlertRunRequest& run : m_fakes.m_engine.Runs())
        EXPECT_EQ(run.m_runDay.Format("%Y-%m-%d"), "2026-12-15");
    EXPECT_FALSE(fs::exists(Domain("error.txt")));
}

// A day a cut run left open before the start is owed: the first pass runs it as that day's, before
// the day's own alert is due and without marking it; a run of it cut short again is named.
TEST_F(AlertPassTest, ADayLeftOpenBeforeTheStartIsRunAsThatDaysByTheFirstPassOrNamed)
{
    for (const bool bCutAgain : {false, true})
    {
        SCOPED_TRACE(bCutAgain ? "cut again" : "finished");
        m_fakes.m_engine.Clear();
        fs::remove(AlertLog());
        fs::remove(Domain("error.txt"));
        fs::create_directories(m_root.Path("prog/TempData/TQBKday"));
        WriteAllBytes(m_root.Path("prog/TempData/TQBKday/QUELLBROOK"),
                      "day\t2026-12-14\nalert\nunmailed\tdisable\t12_14_2026.txt\t0\n");
        m_fakes.m_engine.m_bCut = bCutAgain;
        auto dlg = StartAt(9, 0, 0);
        PassAt(*dlg, 9, 0, 10);
        ASSERT_EQ(Runs(), 1u);
        EXPECT_EQ(m_fakes.m_engine.Runs()[0].m_runDay.Format("%Y-%m-%d"), "2026-12-14");
        PassAt(*dlg, 9, 0, 40);
        EXPECT_EQ(Runs(), 1u) << "the owed day ran twice";
        EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\n")));
        EXPECT_EQ(fs::exists(Domain("error.txt")) ? ReadAllBytes(Domain("error.txt")) : std::string(),
                  bCutAgain ? "The alert of December 14 2026 was cut short that day and cannot be finished after it: "
                              "its run was cut short again, as its error file says.\r\n"
                            : "");
        // The day's own alert still runs at its time, as its own.
        m_fakes.m_engine.m_bCut = false;
        PassAt(*dlg, 14, 30, 0);
        ASSERT_EQ(Runs(), 2u);
        EXPECT_EQ(m_fakes.m_engine.Runs()[1].m_runDay.Format("%Y-%m-%d"), "2026-12-15");
        PassAt(*dlg, 14, 30, 30);
        EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\nQUELLBROOK\n")));
    }
    // A day left open today is no owed day: the day's alert runs at its time.
    m_fakes.m_engine.Clear();
    fs::remove(AlertLog());
    WriteAllBytes(m_root.Path("prog/TempData/TQBKday/QUELLBROOK"), "day\t2026-12-15\nalert\n");
    auto dlg = StartAt(9, 0, 0);
    PassAt(*dlg, 9, 0, 10);
    EXPECT_EQ(Runs(), 0u);
    PassAt(*dlg, 14, 30, 0);
    EXPECT_EQ(Runs(), 1u);
}

namespace
{
/// The local time of an instant with its offset, as "02:40 +0200".
std::string LocalWithOffset(time_t t)
{
    struct tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%H:%M %z", &local);
    return text;
}
}

TEST_F(AlertPassTest, TheRepeatedHourAndTheGapRunTheAlertOnceWhateverMinuteTheDaysRunWasIn)
{
    ScopedTimeZone zone("Europe/Berlin");
    m_alert.m_strHour = "02";
    m_alert.m_strMinute = "30";
    ASSERT_TRUE(WriteAlertSettingsFile(Domain("AlertSetting/NotificationFile"), m_alert));
    // 25 October 2026: 03:00 summer time is 02:00 winter time again. 29 March 2026: 02:00 winter
    // time is 03:00 summer time.
    const struct
    {
        const char* name;
        time_t from;
        time_t to;
        std::vector<std::string> runs;
    } cases[] = {
        {"autumn, on time", UtcInstant(2026, 10, 25, 0, 20), UtcInstant(2026, 10, 25, 2, 10), {"02:30 +0200"}},
        {"autumn, started after the minute in summer time", UtcInstant(2026, 10, 25, 0, 40),
         UtcInstant(2026, 10, 25, 2, 10), {"02:40 +0200"}},
        {"autumn, started in the repeated hour after the minute", UtcInstant(2026, 10, 25, 1, 40),
         UtcInstant(2026, 10, 25, 2, 10), {"02:40 +0100"}},
        {"spring, the minute falls into the gap", UtcInstant(2026, 3, 29, 0, 50), UtcInstant(2026, 3, 29, 1, 40),
         {"03:00 +0200"}},
        {"spring, started after the gap", UtcInstant(2026, 3, 29, 1, 10), UtcInstant(2026, 3, 29, 1, 40),
         {"03:10 +0200"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(AlertLog());
        m_fakes.m_engine.Clear();
        m_fakes.m_clock.m_now = CDateTime(c.from);
        auto dlg = std::make_unique<CTorvikQuellbrookSchDlg>(m_fakes.Seams());
        dlg->OnInitDialog();
        std::vector<std::string> runs;
        for (time_t t = c.from; t <= c.to; t += 30)
        {
            const size_t nBefore = Runs();
            m_fakes.m_clock.m_now = CDateTime(t);
            dlg->OnTimer(kAlertTimerId);
            if (Runs() != nBefore)
                runs.push_back(LocalWithOffset(t));
        }
        EXPECT_EQ(runs, c.runs);
        EXPECT_FALSE(fs::exists(Domain("error.txt"))) << ReadAllBytes(Domain("error.txt"));
    }
}

TEST_F(AlertPassTest, AClockSteppedBackRunsNothingTwiceAndSteppedForwardRunsWhatBecameDueOnce)
{
    auto dlg = StartAt(14, 0, 0);
    PassAt(*dlg, 14, 30, 0);
    ASSERT_EQ(Runs(), 1u);
    const struct
    {
        const char* name;
        int64_t step; ///< seconds the wall clock is moved before the first pass
        std::vector<std::array<int, 4>> passes; ///< day, hour, minute, second
        size_t runsAfter;
    } steps[] = {
        {"back a minute", -60, {{15, 14, 29, 30}, {15, 14, 30, 0}, {15, 14, 31, 0}}, 1},
        {"back an hour", -3600, {{15, 13, 31, 0}, {15, 14, 30, 0}, {15, 14, 30, 40}, {15, 14, 31, 0}}, 1},
        {"back a day", -86400, {{14, 14, 32, 0}, {14, 23, 59, 30}, {15, 0, 0, 30}, {15, 14, 30, 0}, {15, 14, 31, 0}}, 1},
        {"forward across midnight past the alert", 25 * 3600, {{16, 15, 32, 0}, {16, 15, 33, 0}}, 2},
        {"forward across midnight before the alert", 12 * 3600, {{17, 3, 33, 0}, {17, 3, 34, 0}}, 2},
        // The day left owes its alert, run as that day's, and the new day's runs at the next pass.
        {"forward past a whole day's alert", 36 * 3600, {{18, 15, 34, 0}, {18, 15, 34, 30}, {18, 15, 35, 0}}, 4},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        m_fakes.m_clock.m_nWallClockLead += step.step;
        for (const auto& pass : step.passes)
            PassAt(*dlg, pass[1], pass[2], pass[3], pass[0]);
        EXPECT_EQ(Runs(), step.runsAfter);
    }
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December182026\nQUELLBROOK\n")));
    // Each step beyond a few minutes is said once, by the pass that finds it.
    const std::string tail = "; what ran does not run again, and what is due by the new time runs once.\r\n";
    EXPECT_EQ(ReadAllBytes(Domain("error.txt")),
              "The clock of this machine was moved back by 1 h 0 min between two passes of the scheduler, from "
              "December 15 2026 14:31:00 to December 15 2026 13:31:00" + tail +
              "The clock of this machine was moved back by 24 h 0 min between two passes of the scheduler, from "
              "December 15 2026 14:31:00 to December 14 2026 14:32:00" + tail +
              "The clock of this machine was moved forward by 25 h 0 min between two passes of the scheduler, from "
              "December 15 2026 14:31:00 to December 16 2026 15:32:00" + tail +
              "The clock of this machine was moved forward by 12 h 0 min between two passes of the scheduler, from "
              "December 16 2026 15:33:00 to December 17 2026 03:33:00" + tail +
              "The clock of this machine was moved forward by 36 h 0 min between two passes of the scheduler, from "
              "December 17 2026 03:34:00 to December 18 2026 15:34:00" + tail);
}

TEST_F(AlertPassTest, NoActionTemplateInAnyCaseOrAMissingOneTurnsEveryActionOff)
{
    for (const char* name : {"do not perform any action", "Do Not Perform any Action", "Missing template", "",
                             "../AdsSetting/AdsSettingFile"})
    {
        m_alert.m_strActionTemplate = name;
        m_alert.m_strSelection = "All";
        ASSERT_TRUE(WriteAlertSettingsFile(Domain("AlertSetting/NotificationFile"), m_alert));
        fs::remove(AlertLog());
        m_fakes.m_engine.Clear();
        auto dlg = StartAt(14, 0, 0);
        PassAt(*dlg, 14, 30, 0);
        ASSERT_EQ(Runs(), 1u) << name;
        const AlertRunRequest run = m_fakes.m_engine.Runs()[0];
        EXPECT_FALSE(run.m_bSelectedUnits) << name;
        EXPECT_TRUE(run.m_units.empty()) << name;
        for (const AlertActionChoice* action : {&run.m_setPassword, &run.m_disable, &run.m_move, &run.m_delete})
            EXPECT_FALSE(action->m_bOn) << name;
        EXPECT_EQ(run.m_strAccountType, "") << name;
        EXPECT_EQ(run.m_strRecipients, "admin@quellbrook.test") << name;
        // Only a template asked for and not found is one the alert mail names.
        EXPECT_EQ(run.m_bActionTemplateUnusable, wxString(name).CmpNoCase("do not perform any action") != 0) << name;
        EXPECT_EQ(run.m_strUnusableActionTemplate, name);
    }
}

TEST_F(AlertPassTest, OnlyANotifyLineOfExactlyOneAsksForTheActionsMail)
{
    const struct
    {
        const char* line;
        bool notify;
    } cases[] = {{"1", true},  {"0", false},  {"2", false}, {"01", false},
                 {" 1", false}, {"1 ", false}, {"", false},  {"yes", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("notify \"") + c.line + "\"");
        WriteAllBytes(Domain("ActionSetting/Quarterly"),
                      LeBytes(std::string("USER ONLY\nSetRandPass Yes\n5\n") + c.line + "\nDisAcc No\nMoveOUs No\n"
                              "DelAcc Yes\n90\n" + c.line + "\n"));
        fs::remove(AlertLog());
        m_fakes.m_engine.Clear();
        auto dlg = StartAt(14, 0, 0);
        PassAt(*dlg, 14, 30, 0);
        ASSERT_EQ(Runs(), 1u);
        const AlertRunRequest run = m_fakes.m_engine.Runs()[0];
        EXPECT_TRUE(run.m_setPassword.m_bOn);
        EXPECT_EQ(run.m_setPassword.m_bNotify, c.notify);
        EXPECT_TRUE(run.m_delete.m_bOn);
        EXPECT_EQ(run.m_delete.m_strDays, "90");
        EXPECT_EQ(run.m_delete.m_bNotify, c.notify);
    }
}

TEST_F(AlertPassTest, AFailedBindIsNamedOnceUntilTheDomainBindsAgainAndRunsNoAlert)
{
    WriteConnection("wrong-password");
    auto dlg = StartAt(14, 0, 0);
    PassAt(*dlg, 14, 30, 0);
    EXPECT_EQ(ReadAllBytes(Domain("error.txt")), " Invalid credential !\r\n");
    PassAt(*dlg, 14, 31, 10);
    PassAt(*dlg, 14, 32, 10);
    EXPECT_EQ(ReadAllBytes(Domain("error.txt")), " Invalid credential !\r\n");
    EXPECT_EQ(Runs(), 0u);
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\n")));

    // Corrected, the next pass runs the alert and adds no line.
    WriteConnection(Peer("TQB_ADMIN_PASSWORD"));
    PassAt(*dlg, 14, 33, 0);
    EXPECT_EQ(Runs(), 1u);
    EXPECT_EQ(ReadAllBytes(Domain("error.txt")), " Invalid credential !\r\n");

    // Failing again the next day, it is named again, once.
    WriteConnection("wrong-password");
    PassAt(*dlg, 14, 30, 0, 16);
    PassAt(*dlg, 14, 31, 0, 16);
    EXPECT_EQ(ReadAllBytes(Domain("error.txt")), " Invalid credential !\r\n Invalid credential !\r\n");
    EXPECT_EQ(Runs(), 1u);
}

TEST_F(AlertPassTest, DomainWithoutAlertSettingsOrConnectionIsSkipped)
{
    fs::remove(Domain("AlertSetting/NotificationFile"));
    fs::create_directories(m_root.Path("prog/info/EMPTY"));
    auto dlg = StartAt(14, 0, 0);
    PassAt(*dlg, 14, 30, 0);
    EXPECT_EQ(Runs(), 0u);
    EXPECT_FALSE(fs::exists(Domain("error.txt")));
    EXPECT_FALSE(fs::exists(m_root.Path("prog/info/EMPTY/error.txt")));
    EXPECT_EQ(m_fakes.m_timers.m_calls.back(), "start 2 30000");
}

TEST_F(AlertPassTest, TwinFoldersOfOneDomainRunItOnceAndAreNamedOnce)
{
    // Folders a member made beside it that resolve to the same domain.
    for (const char* twin : {"quellbrook", "QUELLBROOK "})
        fs::create_directories(m_root.Path("prog/info/") + twin);
    auto dlg = StartAt(14, 0, 0);
    PassAt(*dlg, 14, 30, 0);
    PassAt(*dlg, 14, 31, 0);
    ASSERT_EQ(Runs(), 1u);
    EXPECT_EQ(m_fakes.m_engine.Runs()[0].m_strDomainFolder, "QUELLBROOK");
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\nQUELLBROOK\n")));
    EXPECT_EQ(ReadAllBytes(Domain("error.txt")),
              "The folder \"quellbrook\" is the domain folder \"QUELLBROOK\" once more; it is not run.\r\n"
              "The folder \"QUELLBROOK \" is the domain folder \"QUELLBROOK\" once more; it is not run.\r\n");
}

TEST_F(AlertPassTest, AnEngineThatThrowsIsThatDaysRunAndTheNextDomainStillRuns)
{
    fs::create_directories(m_root.Path("prog/info/ZETA"));
    fs::copy(Domain(""), m_root.Path("prog/info/ZETA"), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    m_fakes.m_engine.m_strThrowFor = "QUELLBROOK";
    auto dlg = StartAt(14, 0, 0);
    PassAt(*dlg, 14, 30, 0);
    // Each domain runs on a thread of its own: the runs end, and are marked, in either order.
    ASSERT_TRUE(PassUntilLogIs(*dlg, 14, 31, 0,
                               {LeBytes("December152026\nQUELLBROOK\nZETA\n"),
                                LeBytes("December152026\nZETA\nQUELLBROOK\n")}));
    std::vector<wxString> folders;
    for (const AlertRunRequest& run : m_fakes.m_engine.Runs())
        folders.push_back(run.m_strDomainFolder);
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<wxString>{"QUELLBROOK", "ZETA"}));
    EXPECT_EQ(ReadAllBytes(Domain("error.txt")), "The alert and actions run failed: the directory went away\r\n");
    EXPECT_FALSE(fs::exists(m_root.Path("prog/info/ZETA/error.txt")));
}

TEST_F(AlertPassTest, DamagedAlertSettingsOrTemplateAreNamedOnceWithWhatTheyTurnOff)
{
    const std::string settings = Domain("AlertSetting/NotificationFile");
    const std::string actions = Domain("ActionSetting/Quarterly");
    const struct
    {
        const char* name;
        std::function<void()> damage;
        const char* line; ///< the error file's line after the path
        size_t runs;
    } cases[] = {
        {"settings a FIFO", [&] { fs::remove(settings); ASSERT_EQ(::mkfifo(settings.c_str(), 0660), 0); },
         "NotificationFile\" is not a regular file. The alert and its actions do not run.\r\n", 0},
        {"settings of 200 MB", [&] { ASSERT_EQ(::truncate(settings.c_str(), 200LL * 1024 * 1024), 0); },
         "NotificationFile\" is damaged: it is larger than 4194304 bytes. The alert and its actions do not run.\r\n", 0},
        {"settings a folder", [&] { fs::remove(settings); fs::create_directory(settings); },
         "NotificationFile\" is not a regular file. The alert and its actions do not run.\r\n", 0},
        {"action template binary", [&] { WriteAllBytes(actions, std::string("\x7f" "ELF\0\0\0\0", 8)); },
         "Quarterly\" is damaged: it holds a zero character, as binary files do. No action runs.\r\n", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteAlertSettingsFile(wxString::FromUTF8(settings.c_str()), m_alert));
        c.damage();
        fs::remove(Domain("error.txt"));
        fs::remove(AlertLog());
        m_fakes.m_engine.Clear();
        auto dlg = StartAt(14, 0, 0);
        PassAt(*dlg, 14, 30, 0);
        PassAt(*dlg, 14, 30, 30);
        EXPECT_EQ(Runs(), c.runs);
        if (c.runs == 1)
        {
            EXPECT_FALSE(m_fakes.m_engine.Runs()[0].m_disable.m_bOn);
        }
        const std::string error = ReadAllBytes(Domain("error.txt"));
        const std::string path = c.runs ? actions : settings;
        EXPECT_EQ(error, "\"" + path.substr(0, path.rfind('/') + 1) + c.line) << error;
        fs::remove_all(settings);
        WriteAllBytes(actions, LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n60\n1\nMoveOUs Yes\n75\n"
                                       "OU=Archive,DC=quellbrook,DC=test\n0\nDelAcc No\n"));
    }
}

TEST_F(AlertPassTest, AtStartAChangeAKilledPassLeftUnloggedIsLoggedBeforeTheAlertIsDue)
{
    const std::string unit = "OU=TqbPassStart" + std::to_string(getpid()) + "," + DomainBaseDN();
    const std::string sam = "tqbs" + std::to_string(getpid());
    const std::string dn = "CN=" + sam + "," + unit;
    LdapAdmin admin(PeerValue("TQB_DC1"));
    admin.DeleteTree(unit); // left over by an interrupted run
    ASSERT_TRUE(admin.Add(unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
    ASSERT_TRUE(admin.Add(dn, {{"objectClass", {"user"}}, {"sAMAccountName", {sam}}, {"userAccountControl", {"514"}}}))
        << admin.LastError();
    JournalEntry entry;
    entry.m_kind = ActionLogKind::Disable;
    entry.m_strDayFile = "12_14_2026.txt";
    entry.m_record = {wxString::FromUTF8(sam), "user", wxString::FromUTF8(dn), wxString(), "Disable",
                      "12/14/2026,14:30:00", "Never logon", "6"};
    // Found by its GUID: the account is made now, after the record's time, which an earlier build's
    // record read by its DN would take for another object that took the name.
    entry.m_strGuid = wxString::FromUTF8(admin.Guid(dn));
    ASSERT_EQ(entry.m_strGuid.length(), 38u);
    ASSERT_TRUE(CActionJournal(ActionJournalPath(GetProgramFolder(), "QUELLBROOK")).Begin(entry));

    // Started the next morning, long before the alert's minute.
    const auto dlg = StartAt(9, 0, 0);
    // The settle runs beside the timers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (dlg->IsSettling() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(dlg->IsSettling());
    EXPECT_EQ(Runs(), 0u);
    EXPECT_EQ(ReadAllBytes(Domain("LogData/DisableAccountLog/12_14_2026.txt")),
              LeBytes(sam + "<<;Torvik;>>user<<;Torvik;>>" + dn +
                      "<<;Torvik;>><<;Torvik;>>Disable<<;Torvik;>>12/14/2026,14:30:00<<;Torvik;>>Never logon<<;Torvik;>>6\n"));
    EXPECT_EQ(ReadAllBytes(Domain("error.txt")), "The change \"Disable Account\" to the account \"" + sam +
                                                     "\" was made but not logged when its pass stopped; it is logged "
                                                     "now.\r\n");
    EXPECT_TRUE(admin.DeleteTree(unit)) << admin.LastError();
}

namespace
{
/// Records each run's domain; the run of m_strHeld waits until it is let go.
class HoldingEngine : public IAlertEngine
{
public:
    bool TestDomainBind(const DomainAccount& account, const StopToken& stop, wxString& strError) override
    {
        return BindDomainOfPass(account, stop, strError);
    }
    AlertRunResult RunAlertAndActions(const AlertRunRequest& request, const StopToken&) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_runs.push_back(request.m_strDomainFolder);
        m_reached.notify_all();
        if (request.m_strDomainFolder == m_strHeld)
            m_letGo.wait(lock, [&] { return m_bLetGo; });
        AlertRunResult result;
        result.m_bDayDone = true;
        return result;
    }
    /// Whether n runs have reached the engine within a minute.
    bool WaitForRuns(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_reached.wait_for(lock, std::chrono::seconds(60), [&] { return m_runs.size() >= n; });
    }
    void LetGo()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bLetGo = true;
        }
        m_letGo.notify_all();
    }
    std::vector<wxString> Runs()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_runs;
    }

    wxString m_strHeld;

private:
    std::mutex m_lock;
    std::condition_variable m_letGo;
    std::condition_variable m_reached;
    bool m_bLetGo = false;
    std::vector<wxString> m_runs;
};

/// Whatever fails in a test, the held run ends before the scheduler waits for it.
struct LetGoAtEnd
{
    HoldingEngine& m_engine;
    ~LetGoAtEnd() { m_engine.LetGo(); }
};
}

// A domain whose run does not end holds up neither the domain after it nor the passes: the pass
// goes on after its wait, a later pass does not start the run again, and its day is marked once it
// has ended.
TEST_F(AlertPassTest, ARunThatDoesNotEndIsNotStartedAgainAndItsDayIsMarkedWhenItEnds)
{
    HoldingEngine engine;
    engine.m_strHeld = "QUELLBROOK";
    const std::unique_ptr<CTorvikQuellbrookSchDlg> dlg = StartWithZetaBeside(engine);
    const LetGoAtEnd letGo{engine};

    // The first pass goes on after its wait; ZETA's run, not held, is marked once it has ended.
    ASSERT_TRUE(PassUntilLogIs(*dlg, 14, 30, 0, {LeBytes("December152026\nZETA\n")}));
    ASSERT_TRUE(engine.WaitForRuns(2));
    std::vector<wxString> runs = engine.Runs();
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ(runs, (std::vector<wxString>{"QUELLBROOK", "ZETA"}));
    PassAt(*dlg, 14, 31, 0);
    EXPECT_EQ(engine.Runs().size(), 2u);
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\nZETA\n")));

    // Let go, the run ends on its thread; a pass after its end marks its day and starts nothing.
    engine.LetGo();
    EXPECT_TRUE(PassUntilLogIs(*dlg, 14, 32, 0, {LeBytes("December152026\nZETA\nQUELLBROOK\n")}));
    EXPECT_EQ(engine.Runs().size(), 2u);
    PassAt(*dlg, 14, 33, 0);
    EXPECT_EQ(engine.Runs().size(), 2u);
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\nZETA\nQUELLBROOK\n")));
}

// A stop that a run does not obey in time ends without it: the run is named in its folder's error
// file and its day stays unmarked, while the day of the run that ended is marked. Once it ends, the
// stop waits for it and marks its day.
TEST_F(AlertPassTest, AStopThatARunDoesNotObeyInTimeNamesItAndLeavesItsDay)
{
    HoldingEngine engine;
    engine.m_strHeld = "QUELLBROOK";
    const std::unique_ptr<CTorvikQuellbrookSchDlg> dlg = StartWithZetaBeside(engine);
    const LetGoAtEnd letGo{engine};
    // ZETA's run has ended and its day is marked; QUELLBROOK's is held.
    ASSERT_TRUE(PassUntilLogIs(*dlg, 14, 30, 0, {LeBytes("December152026\nZETA\n")}) && engine.WaitForRuns(2));
    const auto stop = std::chrono::steady_clock::now();
    EXPECT_FALSE(dlg->EndBy(stop + std::chrono::milliseconds(500)));
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(5));
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\nZETA\n")));
    const std::string errors = ReadAllBytes(Domain("error.txt"));
    EXPECT_NE(errors.find("The alert and actions run of \"QUELLBROOK\" started at "), std::string::npos) << errors;
    EXPECT_NE(errors.find(" had not ended when the scheduler stopped, and was cut off; what it had not finished is "
                          "not counted as run.\r\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(ReadAllBytes(m_root.Path("prog/info/ZETA/error.txt")), "");

    engine.LetGo();
    EXPECT_TRUE(dlg->EndBy(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\nZETA\nQUELLBROOK\n")));
}
