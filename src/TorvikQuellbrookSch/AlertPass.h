#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include <wx/string.h>

#include "core/settings/AlertSettingsFile.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrookSch/AlertDayFile.h"
#include "TorvikQuellbrookSch/DomainBinds.h"
#include "TorvikQuellbrookSch/DomainPass.h"
#include "TorvikQuellbrookSch/DomainRuns.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/SchedulerNotes.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"
#include "platform/datetime/DateTime.h"

/// A step of the wall clock between two passes larger than this is said in the error files.
constexpr int64_t kClockMoveNoteSeconds = 3 * 60;

/// What the alert pass is handed: the seams it binds, runs and reads the time through, the notes it
/// says once, the scheduler's stop request, and the way a domain is taken from the start-up settle
/// (false when the settle works on it and does not finish within the bind wait).
struct AlertPassContext
{
    const SchedulerSeams& m_seams;
    CSchedulerNotes& m_notes;
    StopToken m_stop;
    std::function<bool(const wxString& strFolderName)> m_takeFromSettle;
};

/// A domain whose alert is due now, with what its run needs.
struct DueAlert
{
    DomainFolderRef m_folder;
    ConnectionSettings m_connection;
    AlertSettings m_alert;
    int64_t m_nRunSpan = 0; ///< the alert time of day the run is for
    bool m_bOwed = false; ///< the alert of a day that ended, not run or not finished that day
    CDateTime m_owedDay;  ///< that day
    bool m_bOwedCut = false; ///< that day's run was cut short
};

/// One domain's engine run: what it was given and what it found, carried by the run until it has
/// ended and its day is marked.
struct AlertRunState
{
    DomainFolderRef m_folder;
    int64_t m_nRunSpan = 0;
    long m_nDay = 0; ///< the day of the list of the pass that started it
    bool m_bOwed = false;
    bool m_bOwedCut = false;
    CDateTime m_day; ///< the day it is the run of
    AlertRunRequest m_request;
    AlertRunResult m_result;
    wxString m_strFailure; ///< what the engine threw
};

/// The alert pass (timer 1): every domain folder whose alert time of day has been reached and whose
/// alert has not run today is bound and, bound, its alert and actions are run by the engine, each
/// domain on a thread of its own (see RunDomainPass). A domain's day is marked in the alert run list
/// and log once its run has ended. The first pass of a new day owes the day that ended the alerts
/// that had not run on it, and at start-up the days a run cut short left open are owed: each runs
/// as its day's once its bind answers, or is named in the error file.
///
/// Threads: everything but each domain's engine run is on the thread that calls it (the dialog
/// thread); only that thread reads the run list and marks a day, once the domain's run has ended.
class CAlertPass : private IDomainPassSteps<DueAlert, AlertRunState>
{
public:
    explicit CAlertPass(const AlertPassContext& context);
    /// Waits for every run still going and ends it.
    ~CAlertPass() override;
    CAlertPass(const CAlertPass&) = delete;
    CAlertPass& operator=(const CAlertPass&) = delete;

    /// Start-up at start: the run log at strLogPath loaded, or made with its date; the days the day
    /// files mark done counted as run; the days an alert run cut short left open before it owed;
    /// and a day before it the log is of ended at the first pass, as a running scheduler ends it.
    void Start(const wxString& strProgramFolder, const wxString& strLogPath, const CDateTime& start);
    /// One pass at the clock's time.
    void Run();
    /// The runs that have ended by deadline (time_point::max(): every run, for as long as it takes)
    /// are ended: their outcome taken and their day marked.
    void EndRuns(std::chrono::steady_clock::time_point deadline);
    /// Waits for the binds still going, which end within moments once the stop is asked.
    void EndBinds();
    /// Waits until every run has ended, or until deadline; whether they all ended.
    [[nodiscard]] bool WaitForAll(std::chrono::steady_clock::time_point deadline);
    /// Names in its folder's error file each run still going, which the program ends without.
    void SayCutOff();

    /// Today's alerts that ran, as the run log holds them.
    const CAlertRunList& RunList() const { return m_list; }

private:
    bool FindDue(const DomainFolderRef& folder, DueAlert& due) override;
    const DomainFolderRef& FolderOf(const DueAlert& due) const override;
    DomainAccount BindAccount(DueAlert& due) override;
    void KeepOwed(const DueAlert& due, bool bWaits) override;
    void NoteOwedNotRun(const DueAlert& due, const wxString& strWhy) override;
    wxString BindFailureLine(const DueAlert& due, const wxString& strWhy) const override;
    std::function<void(AlertRunState&)> RunOf(DueAlert&& due, AlertRunState& run) override;
    void Drop(DueAlert& due) override;
    void RunsWaited(std::chrono::steady_clock::time_point deadline) override;
    void RunEnded(AlertRunState&& run) override;

    /// Where a domain's engine outcome is taken and its day marked, on the pass's thread.
    void EndRun(const AlertRunState& run);
    /// At the first pass of a new day, the day the last pass was on ends, and the list and the log
    /// are the new day's.
    void TakeEndedDay(const CDateTime& now);
    /// The list holds the domain's run of its day for that minute ("%H%M", empty: not known), the
    /// log its name.
    void CountAsRun(const wxString& strFolderName, const wxString& strRunMinute);
    /// Whether the domain owes a day that ended its alert; at the first pass after the day ended it
    /// is found owed when it had not run that day.
    bool IsOwed(const wxString& strFolderName, int64_t nConfiguredSpan);
    /// Says in the error file that the day's alert did not run (or, bCut, was not finished) that day
    /// and why it cannot now; the day file then marks that day done, so that no start owes it again.
    void NoteNotRun(const DomainFolderRef& folder, const CDateTime& day, const wxString& strWhy, bool bCut);
    /// Until its run begins, the day a domain owes is held open in its day file, so that a stop
    /// before then leaves it to the next start.
    void HoldOwedDay(const wxString& strFolderName, const CDateTime& day) const;
    /// Compares the wall clock with the last pass's; the note of a step, or empty.
    wxString TakeClockMove(const CDateTime& now);
    bool Stopping() const { return m_context.m_stop.StopRequested(); }

    AlertPassContext m_context;
    wxString m_strProgramFolder; ///< with a trailing "/"
    wxString m_strLogPath;
    CAlertRunList m_list;
    /// The day the list is of (when it was last cleared, or the day of the log it was loaded from):
    /// the day the last pass was on.
    CDateTime m_listReset = CDateTime::Invalid();
    /// The binds, kept from pass to pass so that a late answer is not lost and the order of the
    /// outcomes holds; each domain's engine run, with its state until it is ended.
    std::unique_ptr<CDomainBinds> m_pBinds;
    std::unique_ptr<CDomainRuns<AlertRunState>> m_pRuns;
    /// The latest time a pass ran at (the start, before the first): a clock stepped back leaves it,
    /// so that no day a pass reached ends twice or is owed again.
    CDateTime m_lastPass;
    /// The last day that ended; none before one has.
    std::unique_ptr<AlertDayEnd> m_pDayEnd;
    /// A day owed that a run cut short or a stop left open before the start, as its file held it: it
    /// is owed until a day ends.
    std::map<wxString, AlertDayState> m_openDays;
    /// The last pass's wall-clock time and the wall clock's lead then; the note of a step of the
    /// clock found at this pass, which each domain's error file is given once.
    CDateTime m_lastPassTime;
    int64_t m_nLastWallClockLead = 0;
    wxString m_strClockMoveNote;
};
