#pragma once
#include <chrono>

#include <wx/event.h>

#include "TorvikQuellbrookSch/SchedulerSeams.h"
#include "platform/process/KeyedThreads.h"
#include "platform/process/SteadyTimers.h"

// The seams as the running scheduler has them: the system clock, two timers on the monotonic
// clock that call back on the program's event loop, and the schedule worker on a thread of its own.

class CSystemClock : public ISchedulerClock
{
public:
    CDateTime Now() const override { return CDateTime::Now(); }
    int64_t WallClockLead() const override
    {
        const auto lead = std::chrono::system_clock::now().time_since_epoch() -
                          std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::seconds>(lead).count();
    }
};

/// Timers that call back on the event loop's thread; a step of the wall clock moves none of them.
class CEventLoopTimers : public wxEvtHandler, public ISchedulerTimers
{
public:
    explicit CEventLoopTimers(std::function<void(int)> onTimer) : m_timers(std::move(onTimer), PostTo(*this)) {}
    void Start(int nTimerId, int nMilliseconds) override
    {
        m_timers.Start(nTimerId, std::chrono::milliseconds(nMilliseconds));
    }
    void Stop(int nTimerId) override { m_timers.Stop(nTimerId); }

private:
    // Ended before the handler it posts to.
    CSteadyTimers m_timers;
};

/// The schedule worker, a thread of its own, as the one run of a keyed set.
class CWorkerThread : public IWorkerStarter
{
public:
    bool Start(std::function<void()> work) override;
    bool IsGoing() const override { return m_thread.IsGoing(kWorkerRun); }
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) override
    {
        return m_thread.WaitFor(kWorkerRun, deadline);
    }

private:
    static constexpr const char* kWorkerRun = "schedule worker";
    CKeyedThreads<> m_thread;
};
