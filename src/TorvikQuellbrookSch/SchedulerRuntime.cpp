#include "TorvikQuellbrookSch/SchedulerRuntime.h"

#include <system_error>

CEventLoopTimers::CEventLoopTimers(std::function<void(int)> onTimer)
    : m_onTimer(std::move(onTimer)), m_timer1(this, 1), m_timer2(this, 2)
{
    Bind(wxEVT_TIMER, &CEventLoopTimers::OnTimerEvent, this);
}

CEventLoopTimers::~CEventLoopTimers()
{
    m_timer1.Stop();
    m_timer2.Stop();
}

wxTimer* CEventLoopTimers::TimerOf(int nTimerId)
{
    return nTimerId == 1 ? &m_timer1 : nTimerId == 2 ? &m_timer2 : nullptr;
}

void CEventLoopTimers::Start(int nTimerId, int nMilliseconds)
{
    if (wxTimer* timer = TimerOf(nTimerId))
        timer->Start(nMilliseconds, wxTIMER_CONTINUOUS);
}

void CEventLoopTimers::Stop(int nTimerId)
{
    if (wxTimer* timer = TimerOf(nTimerId))
        timer->Stop();
}

void CEventLoopTimers::OnTimerEvent(wxTimerEvent& event)
{
    m_onTimer(event.GetId());
}

bool CThreadStarter::Start(std::function<void()> work)
{
    Wait();
    try
    {
        m_thread = std::thread(std::move(work));
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

void CThreadStarter::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
