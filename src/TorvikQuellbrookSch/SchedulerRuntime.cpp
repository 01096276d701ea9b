#include "TorvikQuellbrookSch/SchedulerRuntime.h"

#include <system_error>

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
