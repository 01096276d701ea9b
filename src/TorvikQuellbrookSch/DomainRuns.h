#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "platform/process/KeyedThreads.h"

// Each domain folder's work of a pass (its alert and actions, or its scheduled reports) on a thread
// of its own, so that a controller that answers the bind and then stalls holds up its own folder
// only: the pass waits for the others no longer than a small bound and goes on; a run still going
// is not started again, and a later pass learns that it ended. Runs are known by the domain
// folder's name, so that a copy of a folder that stalls holds up no other folder of its domain. A
// run still going long after it started is named once in its folder's error file.
//
// Each run carries a Data of the pass's (what its work was given and what it found), handed back
// with its end by TakeEnded; a run that ended is held, and its folder not started again, until then.
//
// Threads: Start, IsGoing, IsHeld, WaitFor, TakeEnded, SayLongRuns, GiveBackMemory and the
// destructor are called from one thread at a time (the dialog thread, or one schedule worker); Stop
// from any. A run's thread touches its work and its Data; the run's end is handed over under the
// lock, so that what the work wrote is the caller's to read once it is taken. The destructor waits
// for every run: a run ends when its work does, which is bounded by the network time-outs of the
// directory and the mail.

/// How long a pass waits, from the start of its runs, for its domains' work to end.
constexpr int kRunWaitMilliseconds = 3000;

/// What the error file is told of a run: when and for which folder it started.
struct DomainRunInfo
{
    std::chrono::steady_clock::time_point m_started;
    wxString m_strStarted; ///< the local time of day it started, "HH:MM:SS"
    wxString m_strFolder;
    bool m_bSaid = false; ///< named as going on too long

    /// A run of strFolder starting now.
    static DomainRunInfo StartedNow(const wxString& strFolder);
    /// The error file's line of a run still going when the scheduler ends without it.
    wxString CutOffLine(const wxString& strKind, const wxString& strDomain) const;
    /// The error file's line of a run going for longer than bound.
    wxString LongRunLine(const wxString& strKind, const wxString& strDomain, std::chrono::milliseconds bound) const;
};

/// Writes each (folder, line) to its folder's error file.
void SayRunLines(const std::vector<std::pair<wxString, wxString>>& lines);
/// Hands the memory the allocator keeps back to the system.
void GiveBackFreedMemory();

template <class Data = NoRunData>
class CDomainRuns
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    /// strKind names a run in the error file ("alert and actions run"); a run going nLongRunMs
    /// after its start is named there.
    CDomainRuns(const wxString& strKind, int nLongRunMs) : m_strKind(strKind), m_longRun(nLongRunMs) {}
    ~CDomainRuns()
    {
        // Before the members the runs' ends touch go.
        m_runs.JoinAll();
    }
    CDomainRuns(const CDomainRuns&) = delete;
    CDomainRuns& operator=(const CDomainRuns&) = delete;

    /// Starts the work on a thread of its own with data; false when a run of the domain folder is
    /// held, or when no thread can be made (the work is not done then, and data is left as it
    /// was). The work must catch what it throws. strFolder is the domain folder whose error file
    /// names a run that goes on too long.
    [[nodiscard]] bool Start(const wxString& strDomain, Data&& data, std::function<void(Data&)> work,
                             const wxString& strFolder = "")
    {
        auto lock = m_runs.Hold();
        Run run{DomainRunInfo::StartedNow(strFolder), std::move(data)};
        const bool bStarted = m_runs.Start(lock, strDomain, std::move(run), [this, work = std::move(work)](Run& going) {
            work(going.m_data);
            m_bEndedSinceGiveBack = true;
        });
        if (!bStarted)
            data = std::move(run.m_data);
        return bStarted;
    }
    [[nodiscard]] bool Start(const wxString& strDomain, std::function<void()> work, const wxString& strFolder = "")
    {
        return Start(strDomain, Data(), [work = std::move(work)](Data&) { work(); }, strFolder);
    }
    /// Whether a run of the domain started and has not ended.
    bool IsGoing(const wxString& strDomain) const { return m_runs.IsGoing(strDomain); }
    /// Whether a run of the domain is held: going, or ended and not taken yet.
    bool IsHeld(const wxString& strDomain)
    {
        const auto lock = m_runs.Hold();
        return m_runs.Find(lock, strDomain) != nullptr;
    }
    /// Waits until deadline (time_point::max(): for as long as it takes) or Stop for the domain's
    /// run; true when it has ended, or none is held.
    bool WaitFor(const wxString& strDomain, TimePoint deadline)
    {
        auto lock = m_runs.Hold();
        return m_runs.WaitForEnd(lock, strDomain, deadline);
    }
    /// Waits for each run held, in the order of their domains, until deadline or Stop; hands take
    /// the Data of each that has ended, its thread joined. take is called without the lock held, so
    /// a run that ends meanwhile is not kept waiting for what take writes.
    void TakeEnded(TimePoint deadline, const std::function<void(const wxString& strDomain, Data&& data)>& take)
    {
        std::vector<wxString> domains;
        {
            const auto lock = m_runs.Hold();
            for (const auto& [strDomain, pRun] : m_runs.Held(lock))
                domains.push_back(strDomain);
        }
        for (const wxString& strDomain : domains)
            if (std::optional<Run> ended = m_runs.TakeEnded(strDomain, deadline))
                take(strDomain, std::move(ended->m_data));
    }
    /// Every wait returns at once from now on.
    void Stop() { m_runs.Stop(); }
    /// Waits until every run has ended, Stop or not, or until deadline; whether they all ended.
    [[nodiscard]] bool WaitForAll(TimePoint deadline) { return m_runs.WaitForAll(deadline); }
    /// Names in its folder's error file each run still going, which the program is ending without.
    void SayCutOff()
    {
        std::vector<std::pair<wxString, wxString>> lines; // folder, line
        {
            const auto lock = m_runs.Hold();
            for (const auto& [strDomain, pRun] : m_runs.Held(lock))
                if (!pRun->m_bEnded && !pRun->m_data.m_info.m_strFolder.empty())
                    lines.emplace_back(pRun->m_data.m_info.m_strFolder,
                                       pRun->m_data.m_info.CutOffLine(m_strKind, strDomain));
        }
        SayRunLines(lines);
    }
    /// Names in its folder's error file, once, each run going for longer than the constructor's
    /// bound; each pass calls it.
    void SayLongRuns()
    {
        std::vector<std::pair<wxString, wxString>> lines; // folder, line
        {
            const auto lock = m_runs.Hold();
            const auto now = std::chrono::steady_clock::now();
            for (auto& [strDomain, pRun] : m_runs.Held(lock))
            {
                DomainRunInfo& info = pRun->m_data.m_info;
                if (pRun->m_bEnded || info.m_bSaid || info.m_strFolder.empty() || now - info.m_started < m_longRun)
                    continue;
                info.m_bSaid = true;
                lines.emplace_back(info.m_strFolder, info.LongRunLine(m_strKind, strDomain, m_longRun));
            }
        }
        // Written without the lock: a run that ends meanwhile is not kept waiting for the file.
        SayRunLines(lines);
    }
    /// Hands the memory freed by the runs that ended since the last call back to the system; each
    /// pass calls it once its waits are over. The allocator would keep it for good: a hundred
    /// stalled runs' directory answers and TLS state are freed at their end, but their pages stay.
    void GiveBackMemory()
    {
        if (m_bEndedSinceGiveBack.exchange(false))
            GiveBackFreedMemory();
    }

private:
    struct Run
    {
        DomainRunInfo m_info;
        Data m_data;
    };

    CKeyedThreads<Run> m_runs; ///< by domain
    std::atomic<bool> m_bEndedSinceGiveBack{false};
    const wxString m_strKind;
    const std::chrono::milliseconds m_longRun;
};
