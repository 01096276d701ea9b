#include "TorvikQuellbrookSch/DomainRuns.h"

#include <malloc.h>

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
    // Before the members the runs' ends touch go.
    m_runs.JoinAll();
}

bool CDomainRuns::Start(const wxString& strDomain, std::function<void()> work, const wxString& strFolder)
{
    auto lock = m_runs.Hold();
    m_runs.JoinEnded(lock);
    RunInfo info;
    info.m_started = std::chrono::steady_clock::now();
    info.m_strStarted = wxDateTime::Now().Format("%H:%M:%S");
    info.m_strFolder = strFolder;
    return m_runs.Start(lock, strDomain, std::move(info), [this, work = std::move(work)](RunInfo&) {
        work();
        m_bEndedSinceGiveBack = true;
    });
}

bool CDomainRuns::IsGoing(const wxString& strDomain)
{
    return m_runs.IsGoing(strDomain);
}

bool CDomainRuns::WaitFor(const wxString& strDomain, std::chrono::steady_clock::time_point deadline)
{
    return m_runs.WaitFor(strDomain, deadline);
}

void CDomainRuns::Stop()
{
    m_runs.Stop();
}

bool CDomainRuns::WaitForAll(std::chrono::steady_clock::time_point deadline)
{
    return m_runs.WaitForAll(deadline);
}

void CDomainRuns::SayCutOff()
{
    std::vector<std::pair<wxString, wxString>> lines; // folder, line
    {
        const auto lock = m_runs.Hold();
        for (const auto& [strDomain, pRun] : m_runs.Held(lock))
            if (!pRun->m_bEnded && !pRun->m_data.m_strFolder.empty())
                lines.emplace_back(pRun->m_data.m_strFolder, "The " + m_strKind + " of \"" + strDomain +
                                                                 "\" started at " + pRun->m_data.m_strStarted +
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
        const auto lock = m_runs.Hold();
        const auto now = std::chrono::steady_clock::now();
        for (auto& [strDomain, pRun] : m_runs.Held(lock))
        {
            RunInfo& info = pRun->m_data;
            if (pRun->m_bEnded || info.m_bSaid || info.m_strFolder.empty() || now - info.m_started < m_longRun)
                continue;
            info.m_bSaid = true;
            lines.emplace_back(info.m_strFolder, "The " + m_strKind + " of \"" + strDomain + "\" started at " +
                                                      info.m_strStarted + " has not ended after " +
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
    if (!m_bEndedSinceGiveBack.exchange(false))
        return;
    (void)::malloc_trim(0);
}
