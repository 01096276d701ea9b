// The alert pass's rules on the fakes: which domains it binds and runs, a failed bind said once,
// the alert a day that ended owes it, the day a cut run left open before the start, and a run that
// throws. The binds are the engine fake's, so no socket is opened.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/AlertSettingsFile.h"
#include "core/settings/ConnectionFile.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "platform/files/ProgramFolder.h"
#include "support/FakeSchedulerSeams.h"
#include "support/LeBytes.h"
#include "support/ScopedMachineKey.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

class AlertPassOnFakesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.IsMade());
        m_key = std::make_unique<ScopedMachineKey>(m_root.Path("machine.key"));
        SetProgramFolder(m_root.Path("prog"));
        MakeDomain("CORP", "14", "30");
        // The fake controller refuses the servers named in m_refused.
        m_fakes.m_engine.m_bind = [this](const DomainAccount& account, const StopToken&,
                                         wxString& strError) {
            if (m_refused.count(account.m_strServer.utf8_string()) == 0)
                return true;
            strError = " Invalid credential !";
            return false;
        };
    }
    void TearDown() override
    {
        m_dlg.reset();
        SetProgramFolder("");
    }

    std::string Domain(const std::string& name, const std::string& rest = "") const
    {
        return m_root.Path("prog/info/" + name + "/" + rest);
    }
    std::string ErrorFile(const std::string& name = "CORP") const
    {
        const std::string path = Domain(name, "error.txt");
        return fs::exists(path) ? ReadAllBytes(path) : std::string();
    }
    std::string AlertLog() const { return ReadAllBytes(m_root.Path("prog/TempData/TQBK Backup/ZMRKAlertlogfile")); }

    /// A domain folder whose controller is "dc.<name>" and whose alert, without actions, is at the time.
    void MakeDomain(const std::string& name, const char* hour, const char* minute)
    {
        fs::create_directories(Domain(name, "AdsSetting"));
        fs::create_directories(Domain(name, "AlertSetting"));
        const std::string folder = Domain(name);
        const FileResult written = WriteConnectionFile(folder.substr(0, folder.size() - 1), wxString::FromUTF8(name),
                                                       {wxString::FromUTF8("dc." + name), "ADMIN\\admin", "S3cret!"});
        ASSERT_TRUE(written) << written.m_strError;
        AlertSettings alert;
        alert.m_strHour = hour;
        alert.m_strMinute = minute;
        alert.m_strInactiveDays = "30";
        alert.m_strActionTemplate = "Do Not Perform any Action";
        alert.m_strSelection = "All";
        ASSERT_TRUE(WriteAlertSettingsFile(Domain(name, "AlertSetting/NotificationFile"), alert));
    }

    void StartAt(const CDateTime& now)
    {
        m_dlg.reset();
        m_fakes.m_clock.m_now = now;
        m_dlg = std::make_unique<CTorvikQuellbrookSchDlg>(m_fakes.Seams());
        m_dlg->OnInitDialog();
    }
    /// One alert pass at the time of 15 December 2026 (or the day given).
    void PassAt(int hour, int minute, int day = 15)
    {
        m_fakes.m_clock.m_now = CDateTime(2026, 12, day, hour, minute, 0);
        m_dlg->OnTimer(kAlertTimerId);
    }
    std::vector<wxString> RunFolders() const
    {
        std::vector<wxString> folders;
        for (const AlertRunRequest& run : m_fakes.m_engine.Runs())
            folders.push_back(run.m_strDomainFolder);
        std::sort(folders.begin(), folders.end());
        return folders;
    }
    std::vector<std::string> RunDays() const
    {
        std::vector<std::string> days;
        for (const AlertRunRequest& run : m_fakes.m_engine.Runs())
            days.push_back(run.m_runDay.Format("%Y-%m-%d").utf8_string());
        return days;
    }

    TempFolder m_root;
    std::unique_ptr<ScopedMachineKey> m_key;
    FakeSchedulerSeams m_fakes;
    std::set<std::string> m_refused;
    std::unique_ptr<CTorvikQuellbrookSchDlg> m_dlg;
};
}

TEST_F(AlertPassOnFakesTest, OnlyADueAlertIsBoundAndRunsOnceADayWithTheStoredAccount)
{
    StartAt(CDateTime(2026, 12, 15, 14, 0, 0));
    PassAt(14, 29);
    EXPECT_TRUE(m_fakes.m_engine.Binds().empty());
    PassAt(14, 30);
    ASSERT_EQ(m_fakes.m_engine.Binds().size(), 1u);
    const DomainAccount bound = m_fakes.m_engine.Binds()[0];
    EXPECT_EQ(bound.m_strServer, "dc.CORP");
    EXPECT_EQ(bound.m_strUser, "ADMIN\\admin");
    EXPECT_EQ(bound.m_strPassword, "S3cret!");
    EXPECT_EQ(RunFolders(), std::vector<wxString>{"CORP"});
    PassAt(14, 31);
    PassAt(18, 0);
    EXPECT_EQ(m_fakes.m_engine.Binds().size(), 1u);
    EXPECT_EQ(m_fakes.m_engine.Runs().size(), 1u);
    ASSERT_EQ(m_dlg->AlertRuns().Rows().size(), 1u);
    EXPECT_EQ(m_dlg->AlertRuns().Rows()[0].m_strRunTime, "1430");
    EXPECT_EQ(Hex(AlertLog()), Hex(LeBytes("December152026\nCORP\n")));
    EXPECT_EQ(ErrorFile(), "");
}

// Said once, not every pass, until the domain binds again; a domain that fails holds up no other.
TEST_F(AlertPassOnFakesTest, AFailedBindIsSaidOnceUntilTheDomainBindsAgainAndRunsNothing)
{
    MakeDomain("ZETA", "14", "30");
    m_refused = {"dc.CORP"};
    StartAt(CDateTime(2026, 12, 15, 14, 0, 0));
    PassAt(14, 30);
    PassAt(14, 31);
    PassAt(14, 32);
    EXPECT_EQ(ErrorFile(), " Invalid credential !\r\n");
    EXPECT_EQ(RunFolders(), std::vector<wxString>{"ZETA"});
    EXPECT_EQ(m_fakes.m_engine.Binds().size(), 4u) << "a failed domain is bound again by each pass";

    // Bound, it runs; failing again the next day, it is said again, once.
    m_refused.clear();
    PassAt(14, 33);
    EXPECT_EQ(RunFolders(), (std::vector<wxString>{"CORP", "ZETA"}));
    m_refused = {"dc.CORP"};
    PassAt(14, 30, 16);
    PassAt(14, 31, 16);
    EXPECT_EQ(ErrorFile(), " Invalid credential !\r\n Invalid credential !\r\n");
    EXPECT_EQ(ErrorFile("ZETA"), "");
    EXPECT_EQ(Hex(AlertLog()), Hex(LeBytes("December162026\nZETA\n")));
}

// The first pass after midnight owes the day that ended the alert that had not run on it: run as
// that day's once its bind answers, or named with the bind's error; a domain that ran is owed
// nothing, and the new day's alert is its own.
TEST_F(AlertPassOnFakesTest, TheDayThatEndedIsOwedTheAlertThatDidNotRunOnItOnce)
{
    MakeDomain("CORP", "23", "59");
    MakeDomain("ZETA", "23", "59");
    MakeDomain("EARLY", "10", "00");
    for (const bool bBinds : {true, false})
    {
        SCOPED_TRACE(bBinds ? "it binds" : "it does not bind");
        m_fakes.m_engine.Clear();
        fs::remove(Domain("CORP", "error.txt"));
        fs::remove(m_root.Path("prog/TempData/TQBK Backup/ZMRKAlertlogfile"));
        m_refused.clear();
        StartAt(CDateTime(2026, 12, 15, 12, 0, 0));
        PassAt(12, 0);
        ASSERT_EQ(RunFolders(), std::vector<wxString>{"EARLY"});
        PassAt(23, 58);
        if (!bBinds)
            m_refused = {"dc.CORP"};
        // The passes were slow: the next comes after midnight.
        PassAt(0, 0, 16);
        PassAt(0, 1, 16);
        PassAt(9, 0, 16);
        EXPECT_EQ(RunFolders(), bBinds ? (std::vector<wxString>{"CORP", "EARLY", "ZETA"})
                                       : (std::vector<wxString>{"EARLY", "ZETA"}));
        for (const std::string& day : RunDays())
            EXPECT_EQ(day, "2026-12-15");
        // They are that day's runs, which its day files hold; the log is the new day's from its
        // first pass, so that a start tells which day was the last a pass was on.
        EXPECT_EQ(Hex(AlertLog()), Hex(LeBytes("December162026\n")));
        EXPECT_EQ(ErrorFile(), bBinds ? "" : " Invalid credential !\r\n"
                                             "The alert of December 15 2026 did not run that day and cannot run after "
                                             "it: Invalid credential !.\r\n");
        // The new day's alerts are its own, each once.
        m_refused.clear();
        PassAt(23, 59, 16);
        PassAt(23, 59, 16);
        EXPECT_EQ(m_fakes.m_engine.Runs().size(), bBinds ? 6u : 5u);
        EXPECT_EQ(Hex(AlertLog()), Hex(LeBytes("December162026\nCORP\nEARLY\nZETA\n")));
    }
}

// A day that a cut run left open before the start is owed: run as that day's by the first pass,
// before the day's own alert, or named when its bind fails or its run is cut again.
TEST_F(AlertPassOnFakesTest, ADayLeftOpenBeforeTheStartIsRunAsThatDaysOrNamed)
{
    const struct
    {
        const char* name;
        bool bRefused;
        bool bCutAgain;
        const char* errors;
    } cases[] = {
        {"finished", false, false, ""},
        {"cut again", false, true,
         "The alert of December 14 2026 was cut short that day and cannot be finished after it: its run was cut short "
         "again, as its error file says.\r\n"},
        {"not bound", true, false,
         " Invalid credential !\r\nThe alert of December 14 2026 was cut short that day and cannot be finished after "
         "it: Invalid credential !.\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_fakes.m_engine.Clear();
        fs::remove(m_root.Path("prog/TempData/TQBK Backup/ZMRKAlertlogfile"));
        fs::remove(Domain("CORP", "error.txt"));
        fs::create_directories(m_root.Path("prog/TempData/TQBKday"));
        WriteAllBytes(m_root.Path("prog/TempData/TQBKday/CORP"), "day\t2026-12-14\nalert\n");
        m_refused = c.bRefused ? std::set<std::string>{"dc.CORP"} : std::set<std::string>{};
        m_fakes.m_engine.m_bCut = c.bCutAgain;
        StartAt(CDateTime(2026, 12, 15, 9, 0, 0));
        PassAt(9, 0);
        PassAt(9, 1);
        EXPECT_EQ(RunDays(), c.bRefused ? std::vector<std::string>{} : std::vector<std::string>{"2026-12-14"});
        EXPECT_EQ(ErrorFile(), c.errors);
        EXPECT_EQ(Hex(AlertLog()), Hex(LeBytes("December152026\n")));

        // The day's own alert still runs at its time, as its own.
        m_refused.clear();
        m_fakes.m_engine.m_bCut = false;
        PassAt(14, 30);
        ASSERT_FALSE(RunDays().empty());
        EXPECT_EQ(RunDays().back(), "2026-12-15");
        EXPECT_EQ(RunDays().size(), c.bRefused ? 1u : 2u);
        EXPECT_EQ(Hex(AlertLog()), Hex(LeBytes("December152026\nCORP\n")));
    }
}

// A start in the configured minute of a day its day file marks done (a restart after a crash, a
// clock stepped back, the repeated autumn hour) runs nothing again, whatever the log kept of it and
// whichever build wrote the file; only an alert time moved to this minute after the day's run runs
// again, as that day's.
TEST_F(AlertPassOnFakesTest, ARestartRunsNoDayItsDayFileMarksDoneButAnAlertTimeMovedToTheMinute)
{
    const struct
    {
        const char* name;
        const char* log;
        const char* dayFile;
        int day; ///< of December 2026, the start's
        bool bRuns;
        const char* logAfter;
    } cases[] = {
        {"done in this minute", "December152026\nCORP\n", "day\t2026-12-15\nminute\t1430\nalert\ndone\n", 15, false,
         "December152026\nCORP\n"},
        {"done, the log lost its line", "December152026\n", "day\t2026-12-15\nminute\t1430\nalert\ndone\n", 15, false,
         "December152026\nCORP\n"},
        {"done by an earlier build, no minute", "December152026\nCORP\n", "day\t2026-12-15\nalert\ndone\n", 15, false,
         "December152026\nCORP\n"},
        {"a later day done, the clock stepped back", "December162026\nCORP\n",
         "day\t2026-12-16\nminute\t1430\nalert\ndone\n", 15, false, "December162026\nCORP\n"},
        {"done at 10:00, the alert time moved to 14:30 since", "December152026\nCORP\n",
         "day\t2026-12-15\nminute\t1000\nalert\ndone\n", 15, true, "December152026\nCORP\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_fakes.m_engine.Clear();
        fs::create_directories(m_root.Path("prog/TempData/TQBK Backup"));
        WriteAllBytes(m_root.Path("prog/TempData/TQBK Backup/ZMRKAlertlogfile"), LeBytes(c.log));
        fs::create_directories(m_root.Path("prog/TempData/TQBKday"));
        WriteAllBytes(m_root.Path("prog/TempData/TQBKday/CORP"), c.dayFile);
        m_fakes.m_clock.m_now = CDateTime(2026, 12, c.day, 14, 30, 5);
        StartAt(m_fakes.m_clock.m_now);
        PassAt(14, 30, c.day);
        PassAt(14, 30, c.day);
        PassAt(14, 31, c.day);
        EXPECT_EQ(RunDays(), c.bRuns ? std::vector<std::string>{"2026-12-15"} : std::vector<std::string>{});
        if (c.bRuns)
        {
            EXPECT_EQ(m_fakes.m_engine.Runs()[0].m_strRunMinute, "1430");
        }
        EXPECT_EQ(Hex(AlertLog()), Hex(LeBytes(c.logAfter)));
    }
}

// A start after a stop across midnight ends the day the log is of, as a running scheduler ends it:
// the alert that did not run on it runs once as that day's, or is named once; what ran on it, by
// the log or its day file, is owed nothing. A start after that owes it nothing again, but for a
// stop before its run began (its bind had not answered), which leaves it to the next start.
TEST_F(AlertPassOnFakesTest, AStartAfterAStopAcrossMidnightOwesTheDayTheLogIsOfOnce)
{
    MakeDomain("CORP", "23", "59");
    MakeDomain("EARLY", "10", "00");
    MakeDomain("ZETA", "23", "58");
    m_fakes.m_engine.m_bKeepsDayFiles = true;
    const std::string named = " Invalid credential !\r\nThe alert of December 14 2026 did not run that day and cannot "
                              "run after it: Invalid credential !.\r\n";
    enum class Bind
    {
        Answers,
        Refused,
        StoppedWhileItWaits
    };
    const struct
    {
        const char* name;
        Bind bind;
        std::vector<std::string> runDays;
        const char* errors;
    } cases[] = {
        {"it binds", Bind::Answers, {"2026-12-14"}, ""},
        {"it does not bind", Bind::Refused, {}, named.c_str()},
        {"stopped while its bind waits", Bind::StoppedWhileItWaits, {"2026-12-14"}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_fakes.m_engine.Clear();
        fs::remove(Domain("CORP", "error.txt"));
        fs::remove_all(m_root.Path("prog/TempData/TQBKday"));
        fs::create_directories(m_root.Path("prog/TempData/TQBK Backup"));
        WriteAllBytes(m_root.Path("prog/TempData/TQBK Backup/ZMRKAlertlogfile"), LeBytes("December142026\nEARLY\n"));
        fs::create_directories(m_root.Path("prog/TempData/TQBKday"));
        WriteAllBytes(m_root.Path("prog/TempData/TQBKday/ZETA"), "day\t2026-12-14\nminute\t2358\nalert\ndone\n");
        m_refused = c.bind == Bind::Refused ? std::set<std::string>{"dc.CORP"} : std::set<std::string>{};
        const auto answers = m_fakes.m_engine.m_bind;
        if (c.bind == Bind::StoppedWhileItWaits)
            m_fakes.m_engine.m_bind = [](const DomainAccount&, const StopToken& stop, wxString& strError) {
                while (!stop.StopRequested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                strError = "stopped";
                return false;
            };
        StartAt(CDateTime(2026, 12, 15, 0, 1, 0));
        PassAt(0, 1);
        EXPECT_EQ(Hex(AlertLog()), Hex(LeBytes("December152026\n")));
        m_fakes.m_engine.m_bind = answers;
        if (c.bind == Bind::StoppedWhileItWaits)
            EXPECT_TRUE(RunDays().empty());
        else
            PassAt(0, 2);

        // Started again, the day is owed what the stop left of it only.
        m_refused.clear();
        StartAt(CDateTime(2026, 12, 15, 0, 5, 0));
        PassAt(0, 5);
        PassAt(0, 6);
        EXPECT_EQ(RunFolders(), c.runDays.empty() ? std::vector<wxString>{} : std::vector<wxString>{"CORP"});
        EXPECT_EQ(RunDays(), c.runDays);
        EXPECT_EQ(ErrorFile(), c.errors);
        EXPECT_EQ(ErrorFile("EARLY") + ErrorFile("ZETA"), "");
    }
}

// A run that throws is still that day's run, said in its error file, and the domain beside it runs.
TEST_F(AlertPassOnFakesTest, ARunThatThrowsIsThatDaysRunAndTheNextDomainStillRuns)
{
    MakeDomain("ZETA", "14", "30");
    m_fakes.m_engine.m_strThrowFor = "CORP";
    StartAt(CDateTime(2026, 12, 15, 14, 0, 0));
    PassAt(14, 30);
    PassAt(14, 31);
    PassAt(14, 32);
    EXPECT_EQ(RunFolders(), (std::vector<wxString>{"CORP", "ZETA"}));
    EXPECT_EQ(ErrorFile(), "The alert and actions run failed: the directory went away\r\n");
    EXPECT_EQ(ErrorFile("ZETA"), "");
    std::vector<wxString> marked;
    for (const AlertRunRow& row : m_dlg->AlertRuns().Rows())
        marked.push_back(row.m_strDomain);
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, (std::vector<wxString>{"CORP", "ZETA"}));
}

// The scheduler's stop reaches a run going: the scheduler does not wait it out, and the day the
// stop left open runs at the next start.
TEST_F(AlertPassOnFakesTest, ARunGoingWhenTheSchedulerStopsIsStoppedAndItsDayRunsAtTheNextStart)
{
    m_fakes.m_engine.m_bWaitsForStop = true;
    StartAt(CDateTime(2026, 12, 15, 14, 0, 0));
    PassAt(14, 30);
    m_dlg.reset();
    EXPECT_EQ(m_fakes.m_engine.m_nStopped, 1);
    EXPECT_EQ(AlertLog(), LeBytes("December152026\n"));

    m_fakes.m_engine.m_bWaitsForStop = false;
    StartAt(CDateTime(2026, 12, 15, 14, 40, 0));
    PassAt(14, 40);
    PassAt(14, 41);
    EXPECT_EQ(RunDays(), (std::vector<std::string>{"2026-12-15", "2026-12-15"}));
    EXPECT_EQ(AlertLog(), LeBytes("December152026\nCORP\n"));
    EXPECT_EQ(ErrorFile(), "");
}

// Run logs that are there and cannot be read are named once in the service's error log at each
// start; they are left as they are, and the passes still run.
TEST_F(AlertPassOnFakesTest, RunLogsThatCannotBeReadAreNamedInTheServiceErrorLogAndLeftAlone)
{
    const std::string backup = m_root.Path("prog/TempData/TQBK Backup/");
    fs::create_directories(backup);
    const std::string odd = LeBytes("December152026\nCORP\n") + "x";
    WriteAllBytes(backup + "ZMRKAlertlogfile", odd);
    fs::create_directories(backup + "ZMRKSchlogfile");
    const std::string line = "TorvikQuellbrookSch: the run log cannot be read, so what ran today may run again after a "
                             "restart: ";
    const std::string expected = line + "\"" + backup + "ZMRKAlertlogfile\" is damaged: it has an odd number of " +
                                 "bytes, so it ends inside a character.\n" + line + "\"" + backup + "ZMRKSchlogfile\" is not a " +
                                 "regular file.\n";
    const std::string serviceLog = m_root.Path("prog/TempData/serviceErrorLog.txt");
    StartAt(CDateTime(2026, 12, 15, 14, 0, 0));
    EXPECT_EQ(fs::exists(serviceLog) ? ReadAllBytes(serviceLog) : std::string(), expected);
    PassAt(14, 30);
    EXPECT_EQ(RunFolders(), std::vector<wxString>{"CORP"});
    EXPECT_EQ(Hex(AlertLog()), Hex(odd));
    EXPECT_TRUE(fs::is_directory(backup + "ZMRKSchlogfile"));
    EXPECT_EQ(ErrorFile(), "");
}
