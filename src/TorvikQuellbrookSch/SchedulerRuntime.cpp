#include "TorvikQuellbrookSch/SchedulerRuntime.h"

#include <utility>

bool CWorkerThread::Start(std::function<void()> work)
{
    auto lock = m_thread.Hold();
    // The last worker's end is the next one's start: its thread is joined first.
    (void)m_thread.JoinEnded(lock, kWorkerRun);
    return m_thread.Start(lock, kWorkerRun, {}, [work = std::move(work)](NoRunData&) { work(); });
}
