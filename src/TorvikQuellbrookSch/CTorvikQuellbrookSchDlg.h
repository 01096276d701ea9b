#pragma once
#include <atomic>
#include <chrono>
#include <map>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <wx/string.h>

#include "core/settings/AlertSettingsFile.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolder.h"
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
/// A step of the wall clock between two passes larger than this is said in the error files.
constexpr int64_t kClockMoveNoteSeconds = 3 * 60;

/// The scheduler's timers, run lists and run logs. It has no window: the timers and the worker
/// come through the seams, and every time it reads comes from the clock. Each pass gets what it
/// needs in a request of its own.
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
    bool IsScheduleRunning() const { return m_bScheduleRunning; }
    /// Whether the start-up settle is still at work (the destructor ends it).
    bool IsSettling() const { return m_settle.IsGoing(kSettleRun); }

    wxString m_strProgramFolder; ///< with a trailing "/"
    CDateTime m_timeScheduleListReset;
    CDateTime m_timeAlertListReset;
    CScheduleRunList m_listScheduleRuns;
    CAlertRunList m_listAlertRuns;
    wxString m_strAlertRunLogPath;
    wxString m_strScheduleRunLogPath;

private:
    /// A domain whose alert is due now, with what its run needs.
    struct DueAlert
    {
        DomainFolderRef m_folder;
        ConnectionSettings m_connection;
        AlertSettings m_alert;
        int64_t m_nCurrentSpan = 0;
        bool m_bOwed = false; ///< the alert of a day that ended, not run or not finished that day
        CDateTime m_owedDay;  ///< that day
        bool m_bOwedCut = false; ///< that day's run was cut short
    };

    void SettleStoppedPasses(const CDomainFolderListing& listing);
    void SettleDomain(const CDomainFolderListing& listing, const wxString& strFolderName);
    /// False when the start-up settle is working on the domain and does not finish it within the
    /// bind wait; else the settle will not take it up.
    bool TakeFromSettle(const wxString& strFolderName);
    void RunAlertPass();
    /// At the first pass of a new day: the alerts of the day the last pass was on that had not
    /// run when it ended are owed, and the passes run them as that day's once their binds answer.
    void TakeEndedAlertDay(const CDateTime& now);
    bool IsAlertOwed(const wxString& strFolderName, int64_t nConfiguredSpan);
    /// Says in the error file that the day's alert did not run (or, bCut, was not finished) that day
    /// and why it cannot now.
    void NoteOwedAlertNotRun(const wxString& strFolder, const CDateTime& day, const wxString& strWhy,
                             bool bCut = false) const;
    /// At start-up: the days an alert run cut short left open before today are owed, and run as
    /// those days' by the first pass.
    void TakeOpenAlertDays(const CDomainFolderListing& listing, const CDateTime& today);
    bool FindDueAlert(const DomainFolderRef& folder, DueAlert& due);
    /// The state of one domain's engine run, shared with its thread until it ends.
    struct AlertRunState
    {
        DomainFolderRef m_folder;
        int64_t m_nCurrentSpan = 0;
        long m_nDay = 0; ///< the day of the pass that started it
        bool m_bOwed = false;
        bool m_bOwedCut = false;
        CDateTime m_day; ///< the day it is the run of
        AlertRunRequest m_request;
        AlertRunResult m_result;
        wxString m_strFailure; ///< what the engine threw
    };
    /// Starts the domain's engine run beside the others (on this thread when none can be made).
    void RunAlertForDomain(const DueAlert& due);
    /// The runs started by this or an earlier pass that have ended by deadline are ended.
    void EndAlertRuns(std::chrono::steady_clock::time_point deadline);
    /// Where a domain's engine outcome is taken and its day marked, on the dialog thread.
    void EndAlertRun(const AlertRunState& run);
    /// Waits until the flag is down or deadline; whether it is down.
    static bool WaitUntilDown(const std::atomic<bool>& flag, std::chrono::steady_clock::time_point deadline);
    void StartScheduleWorker();
    void ScheduleThreadProc();

    SchedulerSeams m_seams;
    /// Set by timer 2 before the worker starts and cleared by the worker at its end, so timer 2
    /// never starts a second worker.
    std::atomic<bool> m_bScheduleRunning{false};
    /// What this scheduler said once in the error files, which no pass repeats.
    CSchedulerNotes m_notes;

    /// Set by the destructor; every thread of the scheduler asks it, through Stopping.
    std::atomic<bool> m_bStopRequested{false};
    /// The destructor runs, or the program is being stopped (its network waits end then too).
    bool Stopping() const;
    StopToken Stop() const;
    /// Each pass's binds, kept from pass to pass so that a late answer is not lost and the order of
    /// the outcomes holds.
    std::unique_ptr<CDomainBinds> m_pBinds;
    std::unique_ptr<CDomainBinds> m_pScheduleBinds;
    /// Each domain's engine run and scheduled reports; an alert run's state until it is ended.
    std::unique_ptr<CDomainRuns> m_pAlertRuns;
    std::unique_ptr<CDomainRuns> m_pScheduleRuns;
    std::map<wxString, std::shared_ptr<AlertRunState>> m_alertRuns;
    /// Domains whose failed bind is in their error file, until they bind again.
    std::set<wxString> m_bindFailuresNoted;
    /// A day that ended, from the list's clearing until a worker is started, then the workers'.
    std::unique_ptr<ScheduleDayEnd> m_pendingDayEnd;
    std::unique_ptr<ScheduleDayEnd> m_pWorkerDayEnd;
    /// The latest time an alert pass ran at (the start, before the first): a clock stepped back
    /// leaves it, so that no day a pass reached ends twice or is owed again.
    CDateTime m_lastAlertPass;
    /// The last pass's wall-clock time and the wall clock's lead then; the note of a step of the
    /// clock found at this pass, which each domain's error file is given once.
    CDateTime m_lastPassTime;
    int64_t m_nLastWallClockLead = 0;
    wxString m_strClockMoveNote;
    /// Compares the wall clock with the last pass's; the note of a step, or empty.
    wxString TakeClockMove(const CDateTime& now);
    /// Set for the first pass after a day ended; that day, the alerts that ran on it, and those
    /// owed to it that were neither run nor named yet.
    bool m_bAlertDayJustEnded = false;
    CDateTime m_endedAlertDay;
    std::set<wxString> m_endedAlertRuns;
    /// A day owed, and whether a run of it was cut short.
    struct OwedDay
    {
        CDateTime m_day;
        bool m_bCut = false;
    };
    std::map<wxString, OwedDay> m_endedAlertOwed;

    /// The start-up settle, its one run under kSettleRun.
    static constexpr const char* kSettleRun = "settle";
    CKeyedThreads<> m_settle;
    std::mutex m_settleLock;
    std::condition_variable m_settleChanged;
    std::vector<wxString> m_settleLeft; ///< names the settle has not reached and no pass has taken
    wxString m_strSettling;             ///< the name it settles now
};
