#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/AlertPass.h"
#include "TorvikQuellbrookSch/DomainBinds.h"
#include "TorvikQuellbrookSch/DomainRuns.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/SchedulerNotes.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"
#include "platform/datetime/DateTime.h"
#include "platform/process/KeyedThreads.h"
#include "platform/process/StopToken.h"

/// Timer 1 runs the alert pass, timer 2 starts the schedule worker; each arms the other when done.
constexpr int kAlertTimerId = 1;
constexpr int kScheduleTimerId = 2;
constexpr int kFirstPassDelayMs = 10000;
constexpr int kTimerGapMs = kSchedulerTimerGapMs;

/// The scheduler's timers, its two passes (the alert pass, CAlertPass, and the schedule pass on its
/// worker, IScheduleRunner), the schedule run list's day, the start-up settle and the stop. It has
/// no window: the timers and the worker come through the seams, and every time it reads comes from
/// the clock. Each pass gets what it needs in a context of its own.
///
/// Threads: the timers run on the dialog thread, and so does all of the alert pass but each domain's
/// engine run. Besides it run the schedule worker, the start-up settle (one thread, over the
/// journals a stopped pass left), the test binds of both passes (see CDomainBinds), each domain's
/// engine run and each domain's scheduled reports (see CDomainRuns). Only the dialog thread reads
/// the alert run list and marks a day of an alert, once the domain's run has ended; the schedule
/// run list, the notes and the stop flag are safe for every thread. A domain's journal is worked by
/// one thread at a time: a run still going is not started again, and the settle and a pass never
/// work on one domain at once (a pass takes a domain the settle has not reached from it, and leaves
/// the one it is settling for the next pass). Passes of each kind come one at a time; the pass lock
/// of the program keeps every other scheduler from the folder. The destructor asks every thread to
/// stop and waits for them: the binds end within moments, a domain's run when its directory and
/// mail time-outs let it.
class CTorvikQuellbrookSchDlg
{
public:
    explicit CTorvikQuellbrookSchDlg(const SchedulerSeams& seams);
    ~CTorvikQuellbrookSchDlg();
    CTorvikQuellbrookSchDlg(const CTorvikQuellbrookSchDlg&) = delete;
    CTorvikQuellbrookSchDlg& operator=(const CTorvikQuellbrookSchDlg&) = delete;

    /// Start-up: the tables, the run-log folder and both logs (loaded, or made with today's date),
    /// the reset times, the settle of what a stopped pass left unlogged started on its own thread,
    /// and timer 1 armed for the first pass.
    void OnInitDialog();

    /// A timer fired: id 1 the alert pass, id 2 the schedule start; any other id does nothing.
    void OnTimer(int nTimerId);
    /// The stop: every thread asked to end, and waited for until deadline; the days of the alert
    /// runs that ended are marked. False when some still run then, each named in its folder's
    /// error file: the caller ends the program without them, since destroying this object would
    /// wait for them.
    [[nodiscard]] bool EndBy(std::chrono::steady_clock::time_point deadline);

    const ISchedulerClock& Clock() const { return m_seams.m_clock; }
    bool IsScheduleRunning() const { return m_seams.m_workers.IsGoing(); }
    /// Whether the start-up settle is still at work (the destructor ends it).
    bool IsSettling() const { return m_settle.IsGoing(kSettleRun); }
    /// Today's alerts and schedules that ran, as their run logs hold them.
    const CAlertRunList& AlertRuns() const { return m_pAlertPass->RunList(); }
    const CScheduleRunList& ScheduleRuns() const { return m_listScheduleRuns; }

private:
    /// What the start-up settle has not done yet, its run's data, read and changed under the set's lock.
    struct SettleState
    {
        std::vector<wxString> m_left; ///< names it has not reached and no pass has taken
        wxString m_strSettling;       ///< the name it settles now
    };
    void SettleStoppedPasses(const CDomainFolderListing& listing, SettleState& state);
    /// Whether the settle works on the domain now.
    bool SettlesNow(const CKeyedThreads<SettleState>::Lock& lock, const wxString& strFolderName);
    void SettleDomain(const CDomainFolderListing& listing, const wxString& strFolderName);
    /// False when the start-up settle is working on the domain and does not finish it within the
    /// bind wait; else the settle will not take it up.
    bool TakeFromSettle(const wxString& strFolderName);
    void StartScheduleWorker();
    void ScheduleThreadProc();

    SchedulerSeams m_seams;
    wxString m_strProgramFolder; ///< with a trailing "/"
    CDateTime m_timeScheduleListReset = CDateTime::Invalid();
    CScheduleRunList m_listScheduleRuns;
    wxString m_strScheduleRunLogPath;
    /// What this scheduler said once in the error files, which no pass repeats.
    CSchedulerNotes m_notes;

    /// Set by the destructor; every thread of the scheduler asks it, through Stopping.
    std::atomic<bool> m_bStopRequested{false};
    /// The destructor runs, or the program is being stopped (its network waits end then too).
    bool Stopping() const;
    StopToken Stop() const;
    /// The schedule pass's binds, kept from pass to pass so that a late answer is not lost and the
    /// order of the outcomes holds, and each domain's scheduled reports.
    std::unique_ptr<CDomainBinds> m_pScheduleBinds;
    std::unique_ptr<CDomainRuns<>> m_pScheduleRuns;
    std::unique_ptr<CAlertPass> m_pAlertPass;
    /// A day that ended, from the list's clearing until a worker is started, then the workers'.
    std::unique_ptr<ScheduleDayEnd> m_pendingDayEnd;
    std::unique_ptr<ScheduleDayEnd> m_pWorkerDayEnd;
    /// The start-up settle, its one run under kSettleRun.
    static constexpr const char* kSettleRun = "settle";
    CKeyedThreads<SettleState> m_settle;
};
