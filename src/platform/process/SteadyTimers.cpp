/*
 * A thread of its own sleeps until the earliest due time in the timer map, marks the timers then
 * due and posts one delivery for each to the owner. The delivery looks its timer up again on the
 * owner's thread and calls the callback only if that same start is still in the map. Map, callback
 * and closed flag live in a block held by shared pointer, so a delivery that runs after the
 * destructor still finds the flag and does nothing.
 */
#include "platform/process/SteadyTimers.h"

#include <utility>
#include <vector>

#include <pthread.h>
#include <signal.h>

#include <wx/event.h>

PostToOwner PostTo(wxEvtHandler& handler)
{
    // The handler is held by reference, so it must outlive the timers' thread, which posts through
    // it.
    return [&handler](std::function<void()> work) { handler.CallAfter(std::move(work)); };
}

CSteadyTimers::CSteadyTimers(std::function<void(int)> onTimer, PostToOwner post)
    : m_pShared(std::make_shared<Shared>()), m_post(std::move(post))
{
    // Set before the thread exists and not changed later, so it can be called without the lock.
    m_pShared->m_onTimer = std::move(onTimer);
    // The program's signals (a stop, a child's end) go to its other threads: the new thread takes
    // this mask with it.
    sigset_t all, before;
    sigfillset(&all);
    (void)pthread_sigmask(SIG_SETMASK, &all, &before);
    try
    {
        m_thread = std::thread([this] { Run(); });
    }
    catch (...)
    {
        (void)pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw;
    }
    (void)pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

CSteadyTimers::~CSteadyTimers()
{
    {
        std::lock_guard<std::mutex> lock(m_pShared->m_lock);
        m_pShared->m_bClosed = true;
    }
    m_pShared->m_changed.notify_all();
    // The thread uses this object's members, so it must have ended before they are destroyed.
    m_thread.join();
}

void CSteadyTimers::Start(int nTimerId, std::chrono::milliseconds period, bool bOnce)
{
    {
        std::lock_guard<std::mutex> lock(m_pShared->m_lock);
        Timer& timer = m_pShared->m_timers[nTimerId];
        timer = Timer();
        timer.m_next = std::chrono::steady_clock::now() + period;
        timer.m_period = period;
        timer.m_bOnce = bOnce;
        // A new number outdates a tick already posted: one carrying start 1 is dropped once the
        // timer is at start 2.
        timer.m_nStart = ++m_pShared->m_nStarts;
    }
    m_pShared->m_changed.notify_all();
}

void CSteadyTimers::Stop(int nTimerId)
{
    std::lock_guard<std::mutex> lock(m_pShared->m_lock);
    // No wake is needed: the thread at worst wakes at the old time and finds nothing due.
    m_pShared->m_timers.erase(nTimerId);
}

bool CSteadyTimers::IsRunning(int nTimerId) const
{
    std::lock_guard<std::mutex> lock(m_pShared->m_lock);
    return m_pShared->m_timers.count(nTimerId) != 0;
}

void CSteadyTimers::Run()
{
    using SteadyClock = std::chrono::steady_clock;
    Shared& shared = *m_pShared;
    std::unique_lock<std::mutex> lock(shared.m_lock);
    while (!shared.m_bClosed)
    {
        const SteadyClock::time_point now = SteadyClock::now();
        SteadyClock::time_point next = SteadyClock::time_point::max();
        std::vector<std::pair<int, unsigned long>> due;
        for (auto& [nTimerId, timer] : shared.m_timers)
        {
            if (timer.m_next <= now)
            {
                if (!timer.m_bHanded)
                {
                    timer.m_bHanded = true;
                    due.emplace_back(nTimerId, timer.m_nStart);
                }
                // A once timer waits for its tick to be called; a repeating one keeps its beat
                // unless it fell behind it.
                if (timer.m_bOnce)
                    timer.m_next = SteadyClock::time_point::max();
                else
                {
                    // With a period of 100 ms and a tick due at 1000, a wake at 1030 sets 1100; a
                    // wake at 1250 finds 1100 already past and sets 1350.
                    timer.m_next += timer.m_period;
                    if (timer.m_next <= now)
                        timer.m_next = now + timer.m_period;
                }
            }
            if (timer.m_next < next)
                next = timer.m_next;
        }
        if (!due.empty())
        {
            // Unlocked: the owner may be starting or stopping a timer meanwhile.
            lock.unlock();
            for (const auto& [nTimerId, nStart] : due)
                m_post([pShared = m_pShared, nTimerId = nTimerId, nStart = nStart] {
                    Deliver(pShared, nTimerId, nStart);
                });
            lock.lock();
            // The map or the closed flag may have changed while unlocked, so both are looked at
            // again before any wait.
            continue;
        }
        if (next == SteadyClock::time_point::max())
            shared.m_changed.wait(lock);
        else
            shared.m_changed.wait_until(lock, next);
    }
}

void CSteadyTimers::Deliver(const std::shared_ptr<Shared>& pShared, int nTimerId, unsigned long nStart)
{
    {
        std::lock_guard<std::mutex> lock(pShared->m_lock);
        if (pShared->m_bClosed)
            return;
        const auto it = pShared->m_timers.find(nTimerId);
        if (it == pShared->m_timers.end() || it->second.m_nStart != nStart)
            return;
        it->second.m_bHanded = false;
        if (it->second.m_bOnce)
            pShared->m_timers.erase(it);
    }
    // Called unlocked and after the erase, so the callback may itself start or stop timers, this
    // one included.
    pShared->m_onTimer(nTimerId);
}
