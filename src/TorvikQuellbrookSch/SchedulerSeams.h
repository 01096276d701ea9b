#pragma once
#include <chrono>
#include <functional>
#include <set>
#include <vector>

#include <wx/string.h>

#include "core/directory/DomainAccount.h"
#include "TorvikQuellbrookSch/AlertRunRequest.h"
#include "TorvikQuellbrookSch/DomainRuns.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/SchedulerNotes.h"
#include "platform/datetime/DateTime.h"
#include "platform/process/StopToken.h"

/// The gap between one pass and the next.
constexpr int kSchedulerTimerGapMs = 30000;
/// How long a domain folder's run goes before its error file names it.
constexpr int kLongRunMilliseconds = 10 * 60 * 1000;

// What the scheduler takes from outside, so that tests set the time, fire the timers and watch the
// work it hands on, without waiting.

/// Every time the scheduler reads: the local date and time now.
class ISchedulerClock
{
public:
    virtual ~ISchedulerClock() = default;
    virtual CDateTime Now() const = 0;
    /// How far the wall clock is ahead of the monotonic clock, in seconds: it stays put as time goes
    /// by and changes only when the wall clock is stepped (summer time changes neither). A clock
    /// that is never stepped keeps 0.
    virtual int64_t WallClockLead() const { return 0; }
};

/// The two timers of the scheduler, each firing every nMilliseconds until stopped.
class ISchedulerTimers
{
public:
    virtual ~ISchedulerTimers() = default;
    virtual void Start(int nTimerId, int nMilliseconds) = 0;
    virtual void Stop(int nTimerId) = 0;
};

/// Starts the schedule worker, one at a time.
class IWorkerStarter
{
public:
    virtual ~IWorkerStarter() = default;
    /// Starts work on a worker of its own; false when the last one started has not ended, or no
    /// thread could be started (the work is not done then).
    virtual bool Start(std::function<void()> work) = 0;
    /// Whether the last worker started has not ended; it goes from its Start.
    virtual bool IsGoing() const = 0;
    /// Waits until the last worker started has ended, or until deadline (time_point::max(): for as
    /// long as it takes); whether it ended.
    virtual bool WaitUntil(std::chrono::steady_clock::time_point deadline) = 0;
};

/// The alert and action engine, run for one domain on a thread of its own; runs of other domains
/// go on at the same time.
class IAlertEngine
{
public:
    virtual ~IAlertEngine() = default;
    /// Asks stop between its steps and while it waits for a mail server: at a stop it makes no
    /// further change and sends no further mail, and leaves the day open.
    virtual AlertRunResult RunAlertAndActions(const AlertRunRequest& request, const StopToken& stop) = 0;
    /// The alert pass's test bind of a domain before its run; asks stop while it waits
    /// for the server; called on a thread of its own for each domain.
    virtual bool TestDomainBind(const DomainAccount& account, const StopToken& stop, wxString& strError) = 0;
};

class CDomainBinds;

/// A day that ended while the scheduler ran, for either pass: what was due that day and had not run
/// is owed, and runs once, as that day's, at the next pass that finds it, or is named with its day.
/// Only the pass's own thread uses it while it runs. Row is a row of the pass's run list.
template <class Row>
struct PassDayEnd
{
    CDateTime m_lastMinute; ///< 23:59 of the day that ended
    std::vector<Row> m_ran; ///< the run list when it ended
    /// Set until the first pass after it has looked at every domain folder; from then on only the
    /// folders whose owed work waited for a bind's answer or for a run still going are looked at.
    bool m_bFirstPass = true;
    std::set<wxString> m_waiting;

    /// The end of day (its date; the time is left aside) whose list held ran.
    static PassDayEnd Of(const CDateTime& day, std::vector<Row> ran)
    {
        PassDayEnd end;
        end.m_lastMinute = CDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), 23, 59, 0);
        end.m_ran = std::move(ran);
        return end;
    }
    /// Whether a pass looks at what the folder owes the day: at the first pass, or while it waits.
    bool LooksAt(const wxString& strFolderName) const
    {
        return m_bFirstPass || m_waiting.count(strFolderName) != 0;
    }
};
using ScheduleDayEnd = PassDayEnd<ScheduleRunRow>;
using AlertDayEnd = PassDayEnd<AlertRunRow>;

/// What the schedule worker is handed: the time, the program folder, the run list and log it
/// records each run in, the notes it says once, the scheduler's stop request, and the binds and
/// runs kept from pass to pass. They are the dialog's, which clears the list on a new day. Without
/// binds a pass binds on its own; without runs it builds every domain's reports itself.
struct ScheduleRunContext
{
    const ISchedulerClock& m_clock;
    wxString m_strProgramFolder; ///< with a trailing "/"
    CScheduleRunList& m_runs;
    wxString m_strRunLogPath;
    CSchedulerNotes& m_notes;
    StopToken m_stop{};
    CDomainBinds* m_pBinds = nullptr;
    CDomainRuns<>* m_pRuns = nullptr;
    /// None: no day ended since the last pass the worker made.
    ScheduleDayEnd* m_pDayEnd = nullptr;
};

/// The schedule runner, run on the schedule worker.
class IScheduleRunner
{
public:
    virtual ~IScheduleRunner() = default;
    virtual void RunSchedules(const ScheduleRunContext& context) = 0;
    /// A domain's test bind before its schedules run; called on a thread of its own for each domain.
    virtual bool TestDomainBind(const DomainAccount& account, const StopToken& stop, wxString& strError) = 0;
};

/// The seams one scheduler works with; they outlive it.
struct SchedulerSeams
{
    ISchedulerClock& m_clock;
    ISchedulerTimers& m_timers;
    IWorkerStarter& m_workers;
    IAlertEngine& m_engine;
    IScheduleRunner& m_runner;
    /// Between the passes; shorter only for tests of the program.
    int m_nTimerGapMs = kSchedulerTimerGapMs;
    /// How long a domain folder's run goes before its error file names it; shorter only for tests.
    int m_nLongRunMs = kLongRunMilliseconds;
};
