#pragma once
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TorvikQuellbrookSch/AlertDayFile.h"
#include "TorvikQuellbrookSch/CTorvikQuellbrookSchDlg.h"

/// A clock the test sets; a step of the wall clock is told by the lead.
class FakeClock : public ISchedulerClock
{
public:
    CDateTime Now() const override { return m_now; }
    int64_t WallClockLead() const override { return m_nWallClockLead; }
    CDateTime m_now{2026, 12, 15, 9, 0, 0};
    int64_t m_nWallClockLead = 0;
};

/// Records what the scheduler did with its timers, as "start 1 10000" and "stop 1".
class RecordingTimers : public ISchedulerTimers
{
public:
    void Start(int nTimerId, int nMilliseconds) override
    {
        m_calls.push_back("start " + std::to_string(nTimerId) + " " + std::to_string(nMilliseconds));
    }
    void Stop(int nTimerId) override { m_calls.push_back("stop " + std::to_string(nTimerId)); }
    std::vector<std::string> m_calls;
};

/// Keeps the work it is given; the test runs it when it wants the worker to have run. A worker
/// held goes until the test has run it, so no wait for it ends before.
class HeldWorkers : public IWorkerStarter
{
public:
    bool Start(std::function<void()> work) override
    {
        if (m_bGoing || !m_bCanStart)
            return false;
        m_bGoing = true;
        m_work.push_back([this, work = std::move(work)] {
            work();
            m_bGoing = false;
        });
        return true;
    }
    bool IsGoing() const override { return m_bGoing; }
    bool WaitUntil(std::chrono::steady_clock::time_point) override { return !m_bGoing; }
    bool m_bCanStart = true;
    std::vector<std::function<void()>> m_work;

private:
    bool m_bGoing = false;
};

/// Records each alert run's request and each bind's account. Each domain's run and bind calls it
/// from a thread of its own, so the records are locked and read as copies. The binds are fakes that
/// bind every account unless told otherwise; a test against a real controller gives it the real bind.
class RecordingEngine : public IAlertEngine
{
public:
    bool TestDomainBind(const DomainAccount& account, const StopToken& stop, wxString& strError) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_binds.push_back(account);
        }
        return m_bind(account, stop, strError);
    }
    /// The accounts bound so far, in the order their binds reached the engine.
    std::vector<DomainAccount> Binds() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_binds;
    }
    /// The bind; set before the scheduler starts.
    std::function<bool(const DomainAccount&, const StopToken&, wxString&)> m_bind =
        [](const DomainAccount&, const StopToken&, wxString&) { return true; };

    AlertRunResult RunAlertAndActions(const AlertRunRequest& request, const StopToken& stop) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_runs.push_back(request);
        }
        if (request.m_strDomainFolder == m_strThrowFor)
            throw std::runtime_error("the directory went away");
        // A run that waits for its stop ends cut short when it comes; one never given it gives up
        // after a minute, as if it had finished.
        bool bStopped = false;
        if (m_bWaitsForStop)
        {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!(bStopped = stop.StopRequested()) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            m_nStopped += bStopped ? 1 : 0;
        }
        AlertRunResult result;
        result.m_bDayDone = !m_bCut && !bStopped;
        result.m_bCut = m_bCut || bStopped;
        // As the engine marks a day it finished.
        if (m_bKeepsDayFiles && result.m_bDayDone && request.m_runDay.IsValid())
        {
            AlertDayState day;
            day.m_day = request.m_runDay.DateOnly();
            day.m_strRunMinute = request.m_strRunMinute;
            day.m_bAlertSent = true;
            day.m_bDone = true;
            (void)WriteAlertDayFile(AlertDayFilePath(request.m_strProgramFolder, request.m_strDomainFolder), day);
        }
        return result;
    }
    /// The requests so far, in the order the runs reached the engine.
    std::vector<AlertRunRequest> Runs() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_runs;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_runs.clear();
        m_binds.clear();
    }
    wxString m_strThrowFor; ///< the domain folder whose run throws; set before the scheduler starts
    bool m_bKeepsDayFiles = false; ///< a run that finishes its day marks it in the day file
    /// Every run is cut short (a stop, a full disk) and leaves its day open; set between passes.
    std::atomic<bool> m_bCut{false};
    /// Every run goes on until its stop is requested; set between passes.
    std::atomic<bool> m_bWaitsForStop{false};
    /// The runs that ended at their stop.
    std::atomic<int> m_nStopped{0};

private:
    mutable std::mutex m_lock;
    std::vector<AlertRunRequest> m_runs;
    std::vector<DomainAccount> m_binds;
};

/// Counts the runs, and whether the dialog said it was running during each.
class CountingRunner : public IScheduleRunner
{
public:
    void RunSchedules(const ScheduleRunContext&) override
    {
        m_bRunningSeen = m_pDlg && m_pDlg->IsScheduleRunning();
        ++m_nRuns;
    }
    bool TestDomainBind(const DomainAccount&, const StopToken&, wxString& strError) override
    {
        strError = "not bound";
        return false;
    }
    const CTorvikQuellbrookSchDlg* m_pDlg = nullptr;
    int m_nRuns = 0;
    bool m_bRunningSeen = false;
};

/// All the fakes, and the seams made of them.
struct FakeSchedulerSeams
{
    FakeClock m_clock;
    RecordingTimers m_timers;
    HeldWorkers m_workers;
    RecordingEngine m_engine;
    CountingRunner m_runner;
    SchedulerSeams Seams() { return {m_clock, m_timers, m_workers, m_engine, m_runner}; }
};

/// A scheduler on seams, started at noon of the clock's day, whose alert pass has run then and
/// again a minute later.
inline std::unique_ptr<CTorvikQuellbrookSchDlg> AlertPassesAtNoon(const SchedulerSeams& seams, FakeClock& clock,
                                                                  const CDateTime& day)
{
    clock.m_now = CDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), 12, 0, 0);
    auto dlg = std::make_unique<CTorvikQuellbrookSchDlg>(seams);
    dlg->OnInitDialog();
    dlg->OnTimer(kAlertTimerId);
    clock.m_now = CDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), 12, 1, 0);
    dlg->OnTimer(kAlertTimerId);
    return dlg;
}
