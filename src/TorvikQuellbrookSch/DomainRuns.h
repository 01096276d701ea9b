#pragma once
#include <atomic>
#include <chrono>
#include <functional>

#include <wx/string.h>

#include "platform/process/KeyedThreads.h"

// Each domain folder's work of a pass (its alert and actions, or its scheduled reports) on a thread
// of its own, so that a controller that answers the bind and then stalls holds up its own folder
// only: the pass waits for the others no longer than a small bound and goes on; a run still going
// is not started again, and a later pass learns that it ended. Runs are known by the domain
// folder's name, so that a copy of a folder that stalls holds up no other folder of its domain. A
// run still going long after it started is named once in its folder's error file.
//
// Threads: Start, IsGoing, WaitFor, SayLongRuns, GiveBackMemory and the destructor are called from
// one thread at a time (the dialog thread, or one schedule worker); Stop from any. A run's thread
// touches what its work was given; the run's end is handed over under the lock, so that what the
// work wrote is the caller's to read once WaitFor said it ended. The destructor waits for every
// run: a run ends when its work does, which is bounded by the network time-outs of the directory
// and the mail.

/// How long a pass waits, from the start of its runs, for its domains' work to end.
constexpr int kRunWaitMilliseconds = 3000;

class CDomainRuns
{
public:
    /// strKind names a run in the error file ("alert and actions run"); a run going nLongRunMs
    /// after its start is named there.
    CDomainRuns(const wxString& strKind, int nLongRunMs)
        : m_strKind(strKind), m_longRun(nLongRunMs)
    {
    }
    ~CDomainRuns();
    CDomainRuns(const CDomainRuns&) = delete;
    CDomainRuns& operator=(const CDomainRuns&) = delete;

    /// Starts the work on a thread of its own; false when a run of the domain folder is still
    /// going, or when no thread can be made (the work is not done then). The work must catch what
    /// it throws. strFolder is the domain folder whose error file names a run that goes on too long.
    [[nodiscard]] bool Start(const wxString& strDomain, std::function<void()> work, const wxString& strFolder = "");
    /// Whether a run of the domain started and has not ended.
    bool IsGoing(const wxString& strDomain);
    /// Waits until deadline (time_point::max(): for as long as it takes) or Stop for the domain's
    /// run; true when it has ended, or none was started. An ended run's thread is joined.
    bool WaitFor(const wxString& strDomain, std::chrono::steady_clock::time_point deadline);
    /// Every wait returns at once from now on.
    void Stop();
    /// Waits until every run has ended, Stop or not, or until deadline; whether they all ended.
    [[nodiscard]] bool WaitForAll(std::chrono::steady_clock::time_point deadline);
    /// Names in its folder's error file each run still going, which the program is ending without.
    void SayCutOff();
    /// Names in its folder's error file, once, each run going for longer than the constructor's
    /// bound; each pass calls it.
    void SayLongRuns();
    /// Hands the memory freed by the runs that ended since the last call back to the system; each
    /// pass calls it once its waits are over. The allocator would keep it for good: a hundred
    /// stalled runs' directory answers and TLS state are freed at their end, but their pages stay.
    void GiveBackMemory();

private:
    struct RunInfo
    {
        std::chrono::steady_clock::time_point m_started;
        wxString m_strStarted; ///< the local time of day it started, "HH:MM:SS"
        wxString m_strFolder;
        bool m_bSaid = false; ///< named as going on too long
    };

    CKeyedThreads<RunInfo> m_runs; ///< by domain
    std::atomic<bool> m_bEndedSinceGiveBack{false};
    const wxString m_strKind;
    const std::chrono::milliseconds m_longRun;
};
