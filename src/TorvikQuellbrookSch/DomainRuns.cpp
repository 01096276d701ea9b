#include "TorvikQuellbrookSch/DomainRuns.h"

#include <system_error>
#include <vector>

CDomainRuns::~CDomainRuns()
{
    for (auto& [strDomain, pRun] : m_runs)
        if (pRun->m_thread.joinable())
            pRun->m_thread.join();
}

void CDomainRuns::JoinEnded(std::unique_lock<std::mutex>& lock)
{
    std::vector<std::unique_ptr<Run>> ended;
    for (auto it = m_runs.begin(); it != m_runs.end();)
    {
        if (it->second->m_bDone)
        {
            ended.push_back(std::move(it->second));
            it = m_runs.erase(it);
        }
        else
            ++it;
    }
    lock.unlock();
    for (auto& pRun : ended)
        pRun->m_thread.join();
    lock.lock();
}

bool CDomainRuns::Start(const wxString& strDomain, std::function<void()> work)
{
    std::unique_lock<std::mutex> lock(m_lock);
    JoinEnded(lock);
    if (m_runs.count(strDomain) != 0)
        return false;
    auto pRun = std::make_unique<Run>();
    Run& run = *pRun;
    try
    {
        run.m_thread = std::thread([this, &run, work = std::move(work)] {
            work();
            {
                std::lock_guard<std::mutex> guard(m_lock);
                run.m_bDone = true;
            }
            m_ended.notify_all();
        });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    m_runs.emplace(strDomain, std::move(pRun));
    return true;
}

bool CDomainRuns::IsGoing(const wxString& strDomain)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_runs.find(strDomain);
    return it != m_runs.end() && !it->second->m_bDone;
}

bool CDomainRuns::WaitFor(const wxString& strDomain, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_lock);
    const auto ended = [&] {
        const auto it = m_runs.find(strDomain);
        return m_bStopped || it == m_runs.end() || it->second->m_bDone;
    };
    if (deadline == std::chrono::steady_clock::time_point::max())
        m_ended.wait(lock, ended);
    else
        (void)m_ended.wait_until(lock, deadline, ended);
    const auto it = m_runs.find(strDomain);
    if (it == m_runs.end())
        return true;
    if (!it->second->m_bDone)
        return false;
    std::unique_ptr<Run> pRun = std::move(it->second);
    m_runs.erase(it);
    lock.unlock();
    pRun->m_thread.join();
    return true;
}

void CDomainRuns::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bStopped = true;
    }
    m_ended.notify_all();
}
