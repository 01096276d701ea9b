#include "TorvikQuellbrookSch/DomainRuns.h"

#include <malloc.h>

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include <wx/datetime.h>

#include "TorvikQuellbrookSch/RunLists.h"

namespace
{
/// A bound as the error file gives it: whole minutes as minutes, else seconds.
wxString BoundText(std::chrono::milliseconds bound)
{
    const long long nMs = bound.count();
    if (nMs % 60000 == 0)
        return wxString::Format("%lld minute%s", nMs / 60000, nMs == 60000 ? "" : "s");
    return wxString::Format("%g seconds", static_cast<double>(nMs) / 1000.0);
}
}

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

bool CDomainRuns::Start(const wxString& strDomain, std::function<void()> work, const wxString& strFolder)
{
    std::unique_lock<std::mutex> lock(m_lock);
    JoinEnded(lock);
    if (m_runs.count(strDomain) != 0)
        return false;
    auto pRun = std::make_unique<Run>();
    Run& run = *pRun;
    run.m_started = std::chrono::steady_clock::now();
    run.m_strStarted = wxDateTime::Now().Format("%H:%M:%S");
    run.m_strFolder = strFolder;
    try
    {
        run.m_thread = std::thread([this, &run, work = std::move(work)] {
            work();
            {
                std::lock_guard<std::mutex> guard(m_lock);
                run.m_bDone = true;
                m_bEndedSinceGiveBack = true;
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

bool CDomainRuns::WaitForAll(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_ended.wait_until(lock, deadline, [&] {
        return std::all_of(m_runs.begin(), m_runs.end(), [](const auto& run) { return run.second->m_bDone; });
    });
}

void CDomainRuns::SayCutOff()
{
    std::vector<std::pair<wxString, wxString>> lines; // folder, line
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& [strDomain, pRun] : m_runs)
            if (!pRun->m_bDone && !pRun->m_strFolder.empty())
                lines.emplace_back(pRun->m_strFolder, "The " + m_strKind + " of \"" + strDomain + "\" started at " +
                                                          pRun->m_strStarted +
                                                          " had not ended when the scheduler stopped, and was cut "
                                                          "off; what it had not finished is not counted as run.");
    }
    for (const auto& [strFolder, strLine] : lines)
        AppendDomainErrorLine(strFolder, strLine);
}

void CDomainRuns::SayLongRuns()
{
    std::vector<std::pair<wxString, wxString>> lines; // folder, line
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto now = std::chrono::steady_clock::now();
        for (auto& [strDomain, pRun] : m_runs)
        {
            if (pRun->m_bDone || pRun->m_bSaid || pRun->m_strFolder.empty() || now - pRun->m_started < m_longRun)
                continue;
            pRun->m_bSaid = true;
            lines.emplace_back(pRun->m_strFolder, "The " + m_strKind + " of \"" + strDomain + "\" started at " +
                                                      pRun->m_strStarted + " has not ended after " +
                                                      BoundText(m_longRun) +
                                                      "; it is not started again until it ends.");
        }
    }
    // Written without the lock: a run that ends meanwhile is not kept waiting for the file.
    for (const auto& [strFolder, strLine] : lines)
        AppendDomainErrorLine(strFolder, strLine);
}

void CDomainRuns::GiveBackMemory()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_bEndedSinceGiveBack)
            return;
        m_bEndedSinceGiveBack = false;
    }
    (void)::malloc_trim(0);
}
