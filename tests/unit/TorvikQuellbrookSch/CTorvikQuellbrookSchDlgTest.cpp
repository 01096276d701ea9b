/*
 * Drives the scheduler dialog by hand through OnInitDialog and OnTimer, and checks the run logs on
 * disk, the rows in memory and the exact timer calls. A start reads the two logs or creates them;
 * timer 1 then makes the alert pass and timer 2 the schedule pass, each stopping itself and arming
 * the other. The fake workers only store the work they are given, so a schedule run takes place
 * when a test calls it.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "platform/files/ProgramFolder.h"
#include "support/FakeSchedulerSeams.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
// Gives each test an empty temporary program folder, so a log exists only if the test or the
// dialog writes it. The dialogs are locals of the tests and are gone before TearDown clears the
// folder.
class SchedulerDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.IsMade());
        SetProgramFolder(m_root.Path(""));
    }
    void TearDown() override { SetProgramFolder(""); }

    std::string AlertLog() const { return m_root.Path("TempData/TQBK Backup/ZMRKAlertlogfile"); }
    std::string ScheduleLog() const { return m_root.Path("TempData/TQBK Backup/ZMRKSchlogfile"); }

    TempFolder m_root;
    FakeSchedulerSeams m_fakes;
};
}

TEST_F(SchedulerDialogTest, FreshTreeGetsBothLogsWithTheStartDateAndTheFirstPassInTenSeconds)
{
    m_fakes.m_clock.m_now = CDateTime(2026, 12, 15, 9, 0, 0);
    CTorvikQuellbrookSchDlg dlg(m_fakes.Seams());
    dlg.OnInitDialog();
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December152026\n")));
    EXPECT_EQ(Hex(ReadAllBytes(ScheduleLog())), Hex(LeBytes("December152026\n")));
    // Only the first wait is 10 seconds; the passes after it arm their timers with 30.
    EXPECT_EQ(m_fakes.m_timers.m_calls, std::vector<std::string>{"start 1 10000"});
}

TEST_F(SchedulerDialogTest, RestartTheSameDayKeepsTheRunsAndALaterDaysFirstPassRewrites)
{
    std::filesystem::create_directories(m_root.Path("TempData/TQBK Backup"));
    const std::string alert = LeBytes("December152026\nCORP\n");
    const std::string schedule = LeBytes("December152026\nCORP`Staff`Daily`08:00\n");
    WriteAllBytes(AlertLog(), alert);
    WriteAllBytes(ScheduleLog(), schedule);

    // The last second of the day the logs are of; the second start below comes one second later,
    // on the next day.
    m_fakes.m_clock.m_now = CDateTime(2026, 12, 15, 23, 59, 59);
    {
        CTorvikQuellbrookSchDlg dlg(m_fakes.Seams());
        dlg.OnInitDialog();
        ASSERT_EQ(dlg.AlertRuns().Rows().size(), 1u);
        EXPECT_EQ(dlg.AlertRuns().Rows()[0].m_strDomain, "CORP");
        // The log line holds the schedule's four fields parted by backticks. Read back, it keeps
        // that schedule from running twice in a day.
        EXPECT_FALSE(dlg.ScheduleRuns().IsScheduleDue({"CORP", "Staff", "Daily", "08:00"}));
        EXPECT_EQ(ReadAllBytes(AlertLog()), alert);
        EXPECT_EQ(ReadAllBytes(ScheduleLog()), schedule);
    }
    // A start on a later day keeps the earlier day's runs for its first pass, which ends that day
    // (owing what it did not run) and rewrites the logs for the new one.
    m_fakes.m_clock.m_now = CDateTime(2026, 12, 16, 0, 0, 0);
    CTorvikQuellbrookSchDlg dlg(m_fakes.Seams());
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.AlertRuns().Rows().size(), 1u);
    EXPECT_EQ(ReadAllBytes(AlertLog()), alert);
    EXPECT_EQ(ReadAllBytes(ScheduleLog()), schedule);
    // Each timer ends the day for its own list and log only, so both passes are needed here.
    dlg.OnTimer(1);
    dlg.OnTimer(2);
    EXPECT_TRUE(dlg.AlertRuns().Rows().empty());
    EXPECT_TRUE(dlg.ScheduleRuns().Rows().empty());
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December162026\n")));
    EXPECT_EQ(Hex(ReadAllBytes(ScheduleLog())), Hex(LeBytes("December162026\n")));
}

TEST_F(SchedulerDialogTest, TimersAlternateAndOnlyOneScheduleWorkerRunsAtATime)
{
    CTorvikQuellbrookSchDlg dlg(m_fakes.Seams());
    // The fake runner asks the dialog during its run whether a schedule is running, which
    // m_bRunningSeen records below.
    m_fakes.m_runner.m_pDlg = &dlg;
    dlg.OnInitDialog();
    dlg.OnTimer(1); // no domain folder: only arms timer 2
    dlg.OnTimer(2);
    ASSERT_EQ(m_fakes.m_workers.m_work.size(), 1u);
    // Were the flag set by the worker itself, a timer 2 pass before the worker began would start a
    // second one.
    EXPECT_TRUE(dlg.IsScheduleRunning()); // set before the worker has even begun
    dlg.OnTimer(1);
    dlg.OnTimer(2); // the first worker is still running: none started
    EXPECT_EQ(m_fakes.m_workers.m_work.size(), 1u);
    // An unknown timer id does nothing: the calls listed below have no entry for it.
    dlg.OnTimer(7);

    // Runs the stored work to its end, which clears the flag and lets the next timer 2 pass start
    // a worker.
    m_fakes.m_workers.m_work[0]();
    EXPECT_EQ(m_fakes.m_runner.m_nRuns, 1);
    EXPECT_TRUE(m_fakes.m_runner.m_bRunningSeen);
    EXPECT_FALSE(dlg.IsScheduleRunning());
    dlg.OnTimer(2);
    EXPECT_EQ(m_fakes.m_workers.m_work.size(), 2u);

    // One start and five passes of two calls each make eleven entries. The last "stop 2" follows
    // no "start 2" because the test calls OnTimer(2) out of turn.
    EXPECT_EQ(m_fakes.m_timers.m_calls,
              (std::vector<std::string>{"start 1 10000", "stop 1", "start 2 30000", "stop 2", "start 1 30000", "stop 1",
                                        "start 2 30000", "stop 2", "start 1 30000", "stop 2", "start 1 30000"}));
    EXPECT_TRUE(m_fakes.m_engine.Runs().empty());
}

// The flag goes up before the worker starts, so a failed start must take it down again; left set,
// it would hold back every later schedule pass.
TEST_F(SchedulerDialogTest, WorkerThatCannotStartLeavesTheFlagClear)
{
    m_fakes.m_workers.m_bCanStart = false;
    CTorvikQuellbrookSchDlg dlg(m_fakes.Seams());
    dlg.OnInitDialog();
    dlg.OnTimer(2);
    EXPECT_FALSE(dlg.IsScheduleRunning());
}

TEST_F(SchedulerDialogTest, ScheduleListIsClearedAtTheFirstTimerTwoPassOfANewDay)
{
    // A schedule that ran at 23:00, as the log the scheduler starts with holds it.
    std::filesystem::create_directories(m_root.Path("TempData/TQBK Backup"));
    WriteAllBytes(ScheduleLog(), LeBytes("December312026\nCORP`Staff`Daily`23:00\n"));
    m_fakes.m_clock.m_now = CDateTime(2026, 12, 31, 23, 59, 0);
    CTorvikQuellbrookSchDlg dlg(m_fakes.Seams());
    dlg.OnInitDialog();
    dlg.OnTimer(2);
    EXPECT_EQ(dlg.ScheduleRuns().Rows().size(), 1u);
    // Ends the first pass's worker, so that no running schedule is in the way of the pass after
    // midnight.
    m_fakes.m_workers.m_work.back()();

    m_fakes.m_clock.m_now = CDateTime(2027, 1, 1, 0, 0, 30);
    dlg.OnTimer(2);
    EXPECT_TRUE(dlg.ScheduleRuns().Rows().empty());
    EXPECT_EQ(Hex(ReadAllBytes(ScheduleLog())), Hex(LeBytes("January012027\n")));
    // The alert log waits for the first alert that is due on the new day.
    EXPECT_EQ(Hex(ReadAllBytes(AlertLog())), Hex(LeBytes("December312026\n")));
}
