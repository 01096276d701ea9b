#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <wx/string.h>

// Each domain's work of a pass (its alert and actions, or its scheduled reports) on a thread of its
// own, so that a controller that answers the bind and then stalls holds up its own domain only: the
// pass waits for the others no longer than a small bound and goes on; a run still going is not
// started again, and a later pass learns that it ended.
//
// Threads: Start, IsGoing, WaitFor and the destructor are called from one thread at a time (the
// dialog thread, or one schedule worker); Stop from any. A run's thread touches what its work was
// given; the run's end is handed over under the lock, so that what the work wrote is the caller's
// to read once WaitFor said it ended. The destructor waits for every run: a run ends when its work
// does, which is bounded by the network time-outs of the directory and the mail.

/// How long a pass waits, from the start of its runs, for its domains' work to end.
constexpr int kRunWaitMilliseconds = 3000;

class CDomainRuns
{
public:
    CDomainRuns() = default;
    ~CDomainRuns();
    CDomainRuns(const CDomainRuns&) = delete;
    CDomainRuns& operator=(const CDomainRuns&) = delete;

    /// Starts the work on a thread of its own; false when a run of the domain is still going, or
    /// when no thread can be made (the work is not done then). The work must catch what it throws.
    [[nodiscard]] bool Start(const wxString& strDomain, std::function<void()> work);
    /// Whether a run of the domain started and has not ended.
    bool IsGoing(const wxString& strDomain);
    /// Waits until deadline (time_point::max(): for as long as it takes) or Stop for the domain's
    /// run; true when it has ended, or none was started. An ended run's thread is joined.
    bool WaitFor(const wxString& strDomain, std::chrono::steady_clock::time_point deadline);
    /// Every wait returns at once from now on.
    void Stop();

private:
    struct Run
    {
        std::thread m_thread;
        bool m_bDone = false;
    };
    /// The threads of ended runs joined and dropped; with the lock held on entry and exit.
    void JoinEnded(std::unique_lock<std::mutex>& lock);

    std::mutex m_lock;
    std::condition_variable m_ended;
    std::map<wxString, std::unique_ptr<Run>> m_runs; ///< by domain; only the caller removes
    bool m_bStopped = false;
};
