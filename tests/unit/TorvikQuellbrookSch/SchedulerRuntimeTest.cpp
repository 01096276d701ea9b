// The schedule worker on a thread of its own, held at a gate the test opens: one at a time, its
// waits end by their deadline, and the scheduler's stop waits for it no longer than its deadline.
#include <atomic>
#include <chrono>

#include <gtest/gtest.h>

#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"
#include "TorvikQuellbrookSch/SchedulerRuntime.h"
#include "platform/files/ProgramFolder.h"
#include "support/FakeSchedulerSeams.h"
#include "support/Gate.h"
#include "support/TempFolder.h"

namespace
{
using Clock = std::chrono::steady_clock;

/// Each run counted, and held at the gate until the test opens it.
class GatedRunner : public IScheduleRunner
{
public:
    void RunSchedules(const ScheduleRunContext&) override
    {
        ++m_nRuns;
        m_gate.Pass();
    }
    bool TestDomainBind(const DomainAccount&, const StopToken&, wxString& strError) override
    {
        strError = "not bound";
        return false;
    }
    Gate m_gate;
    std::atomic<int> m_nRuns{0};
};
}

TEST(WorkerThread, OneWorkerGoesAtATimeItsWaitEndsAtTheDeadlineAndANewOneStartsOnceItEnded)
{
    CWorkerThread worker;
    EXPECT_FALSE(worker.IsGoing());
    EXPECT_TRUE(worker.WaitUntil(Clock::now()));

    Gate gate;
    std::atomic<int> nRuns{0};
    ASSERT_TRUE(worker.Start([&] {
        gate.Pass();
        ++nRuns;
    }));
    EXPECT_TRUE(worker.IsGoing());
    EXPECT_FALSE(worker.Start([&] { ++nRuns; }));
    const auto deadline = Clock::now() + std::chrono::milliseconds(50);
    EXPECT_FALSE(worker.WaitUntil(deadline));
    EXPECT_GE(Clock::now(), deadline);

    gate.Open();
    EXPECT_TRUE(worker.WaitUntil(Clock::time_point::max()));
    EXPECT_FALSE(worker.IsGoing());
    EXPECT_EQ(nRuns, 1);
    ASSERT_TRUE(worker.Start([&] { ++nRuns; }));
    EXPECT_TRUE(worker.WaitUntil(Clock::now() + std::chrono::seconds(30)));
    EXPECT_EQ(nRuns, 2);
}

// A worker that does not end holds the stop no longer than its deadline; timer 2 starts no second
// one meanwhile, and one that ended lets the stop end at once.
TEST(WorkerThread, TheSchedulersStopWaitsForItsWorkerUntilTheDeadline)
{
    TempFolder root;
    ASSERT_TRUE(root.IsMade());
    SetProgramFolder(root.Path(""));
    FakeSchedulerSeams fakes;
    CWorkerThread worker;
    GatedRunner runner;
    {
        CTorvikQuellbrookSchDlg dlg({fakes.m_clock, fakes.m_timers, worker, fakes.m_engine, runner});
        dlg.OnInitDialog();
        dlg.OnTimer(kScheduleTimerId);
        EXPECT_TRUE(dlg.IsScheduleRunning());
        dlg.OnTimer(kScheduleTimerId);

        const auto deadline = Clock::now() + std::chrono::milliseconds(50);
        EXPECT_FALSE(dlg.EndBy(deadline));
        EXPECT_GE(Clock::now(), deadline);
        runner.m_gate.Open();
        EXPECT_TRUE(dlg.EndBy(Clock::now() + std::chrono::seconds(30)));
        EXPECT_FALSE(dlg.IsScheduleRunning());
    }
    EXPECT_EQ(runner.m_nRuns, 1);
    SetProgramFolder("");
}
