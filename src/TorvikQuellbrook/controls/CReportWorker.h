#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include <wx/evtloop.h>
#include <wx/string.h>

#include "platform/process/StopToken.h"

class wxWindow;
class CAnimation;
class CPrivateMessageEvent;

// How a report page, or a dialog, runs a long piece of work (a search, a save, a mail) off the
// window thread, and the one way such work asks its window something and waits for the answer.
//
//     // On the window thread, in the page's Generate handler:
//     SearchInputs inputs = ReadFilters();                  // plain data, taken from the controls now
//     m_worker.Start<SearchResult>(
//         [inputs](CWorkerRun& run) { return Search(inputs, run); },  // worker thread: no window here
//         [this](WorkerOutcome<SearchResult>& outcome) { ShowRows(outcome); },  // window thread
//         true);                                            // the busy dialog offers Cancel
//
// The page holds one CReportWorker as a member. While the work runs the busy dialog, when the worker
// has one, is up and every other window of the program refuses input. run.SendProgress(WM_INACTIVE_PROGRESS) delivers the
// message to the page's handler on the window thread and waits for it, so the handler may read
// whatever the worker shares with it. Cancel sends WM_REPORT_CANCEL to the page, which this class
// answers by setting m_bStop; the work tests run.StopRequested() (or hands run.Stop() to the
// account query). When the work returns, or throws, any dialog closes and onDone runs on the window
// thread with the result; a throw is shown as an error first and gives an outcome without result.
// A page destroyed mid-run stops the worker and waits for it; its result is dropped. Cancel and a
// page that goes end the work's waits for a directory server at once.

/// What the work sees of its run, on the worker thread.
class CWorkerRun
{
public:
    /// Set by Cancel, or when the page goes away.
    bool StopRequested() const { return m_stop.StopRequested(); }
    /// The same stop, for the calls the work makes.
    StopToken Stop() const { return m_stop; }

    /// Sends a private message to the page and waits until its handler has run on the window
    /// thread; returns the handler's result. Returns 0 at once, without waiting, when the page has
    /// gone or is going.
    long SendProgress(int nMessage);

private:
    friend class CReportWorker;
    struct Shared;
    CWorkerRun(std::shared_ptr<Shared> pShared, StopToken stop) : m_pShared(std::move(pShared)), m_stop(stop)
    {
    }
    std::shared_ptr<Shared> m_pShared;
    StopToken m_stop;
};

/// How a run ended, handed to onDone on the window thread.
template <typename Result> struct WorkerOutcome
{
    /// The work returned; m_result holds what it returned.
    bool m_bCompleted = false;
    /// The stop flag was set when the work ended (Cancel was pressed).
    bool m_bStopped = false;
    /// What the work threw, when it did; it has been shown to the user already.
    wxString m_strError;
    Result m_result{};
};

/// Shown when the work threw; followed by the exception's own text.
inline const wxString WORKER_FAILED_TEXT = "The operation could not be completed:\n";

/// One report page's worker: at most one run at a time. Every member is for the window thread only
/// (each checks it); the work itself sees only its CWorkerRun.
class CReportWorker
{
public:
    /// pPage is the page that owns this worker; it gets the progress messages and WM_REPORT_CANCEL.
    /// Without bBusyDialog a run shows no busy dialog and leaves the other windows usable: the
    /// page shows the work going on itself (the dashboard's panels).
    explicit CReportWorker(wxWindow* pPage, bool bBusyDialog = true);
    /// Stops a run still going and waits for its thread; its result is dropped.
    ~CReportWorker();
    CReportWorker(const CReportWorker&) = delete;
    CReportWorker& operator=(const CReportWorker&) = delete;

    /// Clears the stop flag, starts the work on a thread of its own and, when the worker has a busy
    /// dialog, shows it with Cancel when bCancellable. Returns at once; false, starting nothing,
    /// while a run is going.
    template <typename Result, typename Work, typename Done>
    bool Start(Work work, Done onDone, bool bCancellable);

    bool IsRunning() const { return m_pRun != nullptr; }
    /// The busy dialog of the run going; null between runs.
    CAnimation* GetBusyDialog() const;

    /// The page's stop flag: set by Cancel, cleared when the next run starts.
    std::atomic<bool> m_bStop{false};

private:
    struct Run;
    // The work with its result kept as an opaque pointer; the template above restores its type.
    using ErasedWork = std::function<std::shared_ptr<void>(CWorkerRun&)>;
    using ErasedDone = std::function<void(std::shared_ptr<void>, bool bCompleted, bool bStopped, const wxString&)>;

    bool StartErased(ErasedWork work, ErasedDone onDone, bool bCancellable);
    void Finish(const std::shared_ptr<CWorkerRun::Shared>& pShared);
    void OnReportCancel(CPrivateMessageEvent& event);

    wxWindow* m_pPage;
    bool m_bBusyDialog;
    std::unique_ptr<Run> m_pRun;
};

template <typename Result, typename Work, typename Done>
bool CReportWorker::Start(Work work, Done onDone, bool bCancellable)
{
    return StartErased(
        [work = std::move(work)](CWorkerRun& run) mutable -> std::shared_ptr<void> {
            return std::make_shared<Result>(work(run));
        },
        [onDone = std::move(onDone)](std::shared_ptr<void> pResult, bool bCompleted, bool bStopped,
                                     const wxString& strError) mutable {
            WorkerOutcome<Result> outcome;
            outcome.m_bCompleted = bCompleted;
            outcome.m_bStopped = bStopped;
            outcome.m_strError = strError;
            if (pResult)
                outcome.m_result = std::move(*std::static_pointer_cast<Result>(pResult));
            onDone(outcome);
        },
        bCancellable);
}

/// Runs work as a CReportWorker of pOwner does, behind the busy dialog (with Cancel when
/// bCancellable), and returns its outcome once it has ended: for a handler that needs the answer
/// before it goes on, as a picker fills itself before it shows. Meanwhile the windows repaint and
/// the busy dialog takes Cancel. pOwner must have no CReportWorker of its own.
template <typename Result, typename Work>
WorkerOutcome<Result> WaitForWork(wxWindow* pOwner, Work work, bool bCancellable)
{
    CReportWorker worker(pOwner);
    WorkerOutcome<Result> ended;
    wxGUIEventLoop loop;
    const bool bStarted = worker.Start<Result>(
        std::move(work),
        [&ended, &loop](WorkerOutcome<Result>& outcome) {
            ended = std::move(outcome);
            loop.Exit();
        },
        bCancellable);
    if (bStarted)
        loop.Run();
    return ended;
}
