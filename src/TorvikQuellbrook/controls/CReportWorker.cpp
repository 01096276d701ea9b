#include "TorvikQuellbrook/controls/CReportWorker.h"

#include <condition_variable>
#include <exception>
#include <mutex>

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "TorvikQuellbrook/controls/CAnimation.h"
#include "TorvikQuellbrook/controls/DialogFit.h"
#include "TorvikQuellbrook/controls/FocusChains.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "TorvikQuellbrook/controls/WindowThread.h"
#include "platform/adsi/DirectoryThread.h"
#include "platform/text/ShownText.h"

// What the worker thread and the window thread share for one run. The worker holds it through its
// CWorkerRun and its queued calls, so it outlives a page that goes first.
struct CWorkerRun::Shared
{
    std::mutex m_mutex;
    std::condition_variable m_answered;
    /// Set when the CReportWorker goes: nothing reaches the page any more and no one waits for it.
    bool m_bAbandoned = false;
    /// Window thread only, and only while not abandoned.
    CReportWorker* m_pOwner = nullptr;
    wxWindow* m_pPage = nullptr;
    // The end of the work, set by the worker before it queues Finish.
    std::shared_ptr<void> m_pResult;
    bool m_bCompleted = false;
    wxString m_strError;
};

struct CReportWorker::Run
{
    std::shared_ptr<CWorkerRun::Shared> m_pShared;
    std::thread m_thread;
    ErasedDone m_onDone;
    wxWeakRef<CAnimation> m_pDialog;
    std::unique_ptr<wxWindowDisabler> m_pDisabler;

    void CloseDialog(wxWindow* pPage)
    {
        if (!m_pDisabler)
            return; // a run without the dialog disabled nothing
        const bool bHadTheKeys = m_pDialog && m_pDialog->IsActive();
        m_pDisabler.reset();
        if (m_pDialog)
        {
            m_pDialog->Hide();
            m_pDialog->Destroy();
        }
        wxWindow* pOwner = pPage ? wxGetTopLevelParent(pPage) : nullptr;
        if (!pOwner || pOwner->IsBeingDeleted())
            return;
        // The windows disabled meanwhile take their places in the keyboard's order again, and the
        // keys come back from the dialog, which without a window manager nobody else does.
        if (bHadTheKeys)
            GiveKeysBackToOwner(pOwner);
        else
            RenewFocusChains(*pOwner);
    }
};

long CWorkerRun::SendProgress(int nMessage)
{
    const std::shared_ptr<Shared> pShared = m_pShared;
    struct Answer
    {
        bool m_bDone = false;
        long m_nResult = 0;
    };
    auto pAnswer = std::make_shared<Answer>();
    {
        std::lock_guard<std::mutex> lock(pShared->m_mutex);
        if (pShared->m_bAbandoned || !wxTheApp)
            return 0;
    }
    wxTheApp->CallAfter([pShared, pAnswer, nMessage]() {
        bool bDeliver;
        {
            std::lock_guard<std::mutex> lock(pShared->m_mutex);
            bDeliver = !pShared->m_bAbandoned;
        }
        // Outside the lock: the handler may take its time, and the worker only waits.
        const long nResult = bDeliver ? static_cast<long>(SendPrivateMessage(pShared->m_pPage, nMessage)) : 0;
        {
            std::lock_guard<std::mutex> lock(pShared->m_mutex);
            pAnswer->m_bDone = true;
            pAnswer->m_nResult = nResult;
        }
        pShared->m_answered.notify_all();
    });
    std::unique_lock<std::mutex> lock(pShared->m_mutex);
    pShared->m_answered.wait(lock, [&] { return pAnswer->m_bDone || pShared->m_bAbandoned; });
    return pAnswer->m_bDone ? pAnswer->m_nResult : 0;
}

CReportWorker::CReportWorker(wxWindow* pPage, bool bBusyDialog) : m_pPage(pPage), m_bBusyDialog(bBusyDialog)
{
    CheckWindowThread("CReportWorker::CReportWorker");
    if (m_pPage)
        m_pPage->Bind(EVT_PRIVATE_MESSAGE_TYPE, &CReportWorker::OnReportCancel, this, WM_REPORT_CANCEL);
}

CReportWorker::~CReportWorker()
{
    CheckWindowThread("CReportWorker::~CReportWorker");
    if (m_pPage)
        m_pPage->Unbind(EVT_PRIVATE_MESSAGE_TYPE, &CReportWorker::OnReportCancel, this, WM_REPORT_CANCEL);
    if (!m_pRun)
        return;
    m_bStop = true;
    {
        std::lock_guard<std::mutex> lock(m_pRun->m_pShared->m_mutex);
        m_pRun->m_pShared->m_bAbandoned = true;
    }
    m_pRun->m_pShared->m_answered.notify_all();
    m_pRun->CloseDialog(m_pPage);
    // The work sees the stop flag and its progress calls return at once; its result is dropped.
    if (m_pRun->m_thread.joinable())
        m_pRun->m_thread.join();
}

CAnimation* CReportWorker::GetBusyDialog() const
{
    return m_pRun ? m_pRun->m_pDialog.get() : nullptr;
}

bool CReportWorker::StartErased(ErasedWork work, ErasedDone onDone, bool bCancellable)
{
    if (!CheckWindowThread("CReportWorker::Start") || m_pRun || !m_pPage)
        return false;
    m_bStop = false;
    auto pRun = std::make_unique<Run>();
    pRun->m_pShared = std::make_shared<CWorkerRun::Shared>();
    pRun->m_pShared->m_pOwner = this;
    pRun->m_pShared->m_pPage = m_pPage;
    pRun->m_onDone = std::move(onDone);

    if (m_bBusyDialog)
    {
        auto* pDialog = new CAnimation;
        pDialog->m_bCancellable = bCancellable;
        pDialog->m_bCancelRequested = false;
        pDialog->m_pOwnerPage = m_pPage;
        pDialog->Create(wxGetTopLevelParent(m_pPage));
        pRun->m_pDialog = pDialog;
        // The keys go to the dialog, so that Escape reaches its Cancel, window manager or not.
        TakeKeysAsShown(*pDialog);
        pDialog->Show();
        // Modal for the user: every other window refuses input until the run ends.
        pRun->m_pDisabler = std::make_unique<wxWindowDisabler>(pDialog);
    }

    std::shared_ptr<CWorkerRun::Shared> pShared = pRun->m_pShared;
    const StopToken stop(m_bStop);
    m_pRun = std::move(pRun);
    m_pRun->m_thread = std::thread([pShared, stop, work = std::move(work)]() mutable {
        CWorkerRun run(pShared, stop);
        // Cancel, or the page going, ends a wait for a directory server at once.
        const DirectoryStopScope stopScope(run.Stop());
        std::shared_ptr<void> pResult;
        bool bCompleted = false;
        wxString strError;
        try
        {
            pResult = work(run);
            bCompleted = true;
        }
        catch (const std::exception& e)
        {
            strError = wxString::FromUTF8(e.what());
            if (strError.empty())
                strError = "Unknown error.";
        }
        catch (...)
        {
            strError = "Unknown error.";
        }
        {
            std::lock_guard<std::mutex> lock(pShared->m_mutex);
            pShared->m_pResult = std::move(pResult);
            pShared->m_bCompleted = bCompleted;
            pShared->m_strError = strError;
            if (pShared->m_bAbandoned || !wxTheApp)
                return;
        }
        wxTheApp->CallAfter([pShared]() {
            CReportWorker* pOwner;
            {
                std::lock_guard<std::mutex> lock(pShared->m_mutex);
                if (pShared->m_bAbandoned)
                    return;
                pOwner = pShared->m_pOwner;
            }
            pOwner->Finish(pShared);
        });
    });
    return true;
}

void CReportWorker::Finish(const std::shared_ptr<CWorkerRun::Shared>& pShared)
{
    if (!CheckWindowThread("CReportWorker::Finish") || !m_pRun || m_pRun->m_pShared != pShared)
        return;
    std::unique_ptr<Run> pRun = std::move(m_pRun);
    if (pRun->m_thread.joinable())
        pRun->m_thread.join(); // it has queued this call and ends now
    pRun->CloseDialog(m_pPage);
    const bool bStopped = m_bStop;
    const wxString strError = pShared->m_strError;
    wxWeakRef<wxWindow> pPage(m_pPage);
    if (!strError.empty())
    {
        TqbMessageBox(WORKER_FAILED_TEXT + ShownLine(strError), wxOK | wxICON_ERROR, m_pPage);
        // The page may have gone while the box was up; then so has this worker.
        if (!pPage)
            return;
    }
    // Last: the page may destroy itself, and this worker with it, in its handler.
    pRun->m_onDone(pShared->m_pResult, pShared->m_bCompleted, bStopped, strError);
}

void CReportWorker::OnReportCancel(CPrivateMessageEvent& event)
{
    if (!CheckWindowThread("CReportWorker::OnReportCancel"))
        return;
    m_bStop = true;
    event.SetResult(1);
}
