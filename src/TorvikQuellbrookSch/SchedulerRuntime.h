#pragma once
#include <thread>

#include <wx/event.h>
#include <wx/timer.h>

#include "TorvikQuellbrookSch/SchedulerSeams.h"

// The seams as the running scheduler has them: the system clock, two timers on the program's
// event loop and a thread for the schedule worker.

class CSystemClock : public ISchedulerClock
{
public:
    CDateTime Now() const override { return CDateTime::Now(); }
};

/// Two wxTimers that call back on the event loop's thread.
class CEventLoopTimers : public wxEvtHandler, public ISchedulerTimers
{
public:
    explicit CEventLoopTimers(std::function<void(int)> onTimer);
    ~CEventLoopTimers() override;
    void Start(int nTimerId, int nMilliseconds) override;
    void Stop(int nTimerId) override;

private:
    void OnTimerEvent(wxTimerEvent& event);
    wxTimer* TimerOf(int nTimerId);

    std::function<void(int)> m_onTimer;
    wxTimer m_timer1;
    wxTimer m_timer2;
};

/// One std::thread at a time; a new one is started only after the last one said it was done.
class CThreadStarter : public IWorkerStarter
{
public:
    ~CThreadStarter() override { Wait(); }
    bool Start(std::function<void()> work) override;
    void Wait() override;

private:
    std::thread m_thread;
};
