/*
 * Runs real worker threads behind a report page and checks how progress, results, cancelling,
 * errors and closing pass between worker and window thread. A test calls Start with a work
 * function and a completion callback, then pumps events. SendProgress blocks the worker until the
 * page's handler has answered on the window thread, so a test that does not pump holds the worker
 * there. Latch lets a test keep a work function busy until it has looked at the dialog and the
 * flags. Other tests drive the busy dialog directly or call window functions from a foreign
 * thread.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "TorvikQuellbrook/controls/CAnimation.h"
#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/controls/CReportWorker.h"
#include "TorvikQuellbrook/controls/DialogFit.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "platform/files/ProgramFolder.h"
#include "window/PersonActsNow.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
// A report page as the later pages are: it owns its worker and handles its progress message.
class CFakeReportPage : public wxPanel
{
public:
    explicit CFakeReportPage(wxWindow* pParent) : wxPanel(pParent), m_worker(this)
    {
        Bind(EVT_PRIVATE_MESSAGE_TYPE, &CFakeReportPage::OnProgress, this, WM_INACTIVE_PROGRESS);
    }
    // What the handler saw for one message: whether it ran on the window thread, and the row count
    // at that moment.
    struct Progress
    {
        bool m_bWindowThread;
        int m_nRowsSeen;
    };
    std::vector<Progress> m_progress;
    /// Written by the worker before each progress message; read by the handler.
    std::atomic<int> m_nRows{0};
    // Declared last, so it is destroyed first, while m_progress and m_nRows, which running work
    // may still lead to, exist.
    CReportWorker m_worker;

private:
    void OnProgress(CPrivateMessageEvent& event)
    {
        // The answer is the number of messages handled so far: the first gets 1, the fifth 5. A
        // test can thus tell from the answers whether messages were lost or reordered.
        m_progress.push_back({wxThread::IsMain(), m_nRows.load()});
        event.SetResult(static_cast<wxIntPtr>(m_progress.size()));
    }
};

// What the tests' workers and the windows share; held by both, so it outlives the page.
struct Latch
{
    std::atomic<bool> m_bRelease{false};
    std::atomic<bool> m_bEnded{false};
    // Starts true, so a later false proves that the work ran and stored the flag it found.
    std::atomic<bool> m_bSawStopAtStart{true};
    /// Waits until released, the page's run is stopped, or 20 s have passed.
    void Wait(CWorkerRun& run)
    {
        // The time limit lets the worker end even when a failed test never releases it.
        for (int i = 0; i < 2000 && !m_bRelease && !run.StopRequested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

class CReportWorkerTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "report"));
        m_pPage = new CFakeReportPage(m_pFrame);
        m_pFrame->SetClientSize(600, 400);
        m_pFrame->Show();
        ASSERT_TRUE(PumpUntilShown(m_pFrame));
    }
    // m_nDone is a count rather than a flag, so a completion that came twice for one run would
    // show.
    bool Done() const { return m_nDone > 0; }

    wxFrame* m_pFrame = nullptr;
    CFakeReportPage* m_pPage = nullptr;
    // The work functions capture this pointer by value and so keep the latch alive by themselves,
    // even after the fixture is gone.
    std::shared_ptr<Latch> m_pLatch = std::make_shared<Latch>();
    int m_nDone = 0;
    WorkerOutcome<int> m_outcome;
};

TEST_F(CReportWorkerTest, ProgressReachesThePageInOrderOnTheWindowThreadAndTheResultComesBack)
{
    // Each flag starts at the opposite of what is expected, so the checks fail if the handler
    // never runs.
    bool bDialogUpDuringProgress = false, bCancelShown = true, bFrameEnabled = true;
    std::shared_ptr<std::vector<long>> pAnswers = std::make_shared<std::vector<long>>();
    CFakeReportPage* pPage = m_pPage;
    // Handlers bound later run first, so this one looks at the dialog before the page's own. Skip
    // then passes the event on to OnProgress, which sets the answer the worker waits for.
    pPage->Bind(EVT_PRIVATE_MESSAGE_TYPE, [&](CPrivateMessageEvent& event) {
        CAnimation* pDialog = pPage->m_worker.GetBusyDialog();
        bDialogUpDuringProgress = pDialog && pDialog->IsShown();
        bCancelShown = pDialog && pDialog->FindWindow(IDC_BUSY_CANCEL)->IsShown();
        bFrameEnabled = m_pFrame->IsEnabled();
        event.Skip();
    }, WM_INACTIVE_PROGRESS);

    ASSERT_TRUE(m_pPage->m_worker.Start<int>(
        [pPage, pAnswers](CWorkerRun& run) {
            for (int nRow = 1; nRow <= 5; ++nRow)
            {
                // Stored before the message is sent. If SendProgress did not wait, a later row
                // could overwrite it before the handler reads it.
                pPage->m_nRows = nRow;
                pAnswers->push_back(run.SendProgress(WM_INACTIVE_PROGRESS));
            }
            return 42;
        },
        [this](WorkerOutcome<int>& outcome) {
            ++m_nDone;
            m_outcome = outcome;
        },
        false));
    // No events have been pumped since Start, so the worker can be no further than waiting in its
    // first SendProgress.
    EXPECT_TRUE(m_pPage->m_worker.IsRunning());
    // A second run is refused while one is going.
    EXPECT_FALSE(m_pPage->m_worker.Start<int>([](CWorkerRun&) { return 0; }, [](WorkerOutcome<int>&) {}, false));

    ASSERT_TRUE(PumpUntil([&] { return Done(); }));
    ASSERT_EQ(5u, m_pPage->m_progress.size());
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(m_pPage->m_progress[i].m_bWindowThread);
        // The worker waited for each handler: it saw the row count of its own message.
        EXPECT_EQ(i + 1, m_pPage->m_progress[i].m_nRowsSeen);
    }
    EXPECT_EQ((std::vector<long>{1, 2, 3, 4, 5}), *pAnswers);
    EXPECT_TRUE(bDialogUpDuringProgress);
    EXPECT_FALSE(bCancelShown);
    EXPECT_FALSE(bFrameEnabled);

    EXPECT_EQ(1, m_nDone);
    EXPECT_TRUE(m_outcome.m_bCompleted);
    EXPECT_FALSE(m_outcome.m_bStopped);
    EXPECT_EQ("", m_outcome.m_strError);
    EXPECT_EQ(42, m_outcome.m_result);
    EXPECT_FALSE(m_pPage->m_worker.IsRunning());
    EXPECT_EQ(nullptr, m_pPage->m_worker.GetBusyDialog());
    EXPECT_TRUE(m_pFrame->IsEnabled());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(CReportWorkerTest, AProgressMessageIsHandledOnTheWindowThreadWhileTheWorkerWaitsForItsResult)
{
    // Shared by the handler and the worker, so it outlives a test that fails midway.
    struct Seen
    {
        // The initial values are ones a passing run replaces; -1 cannot be mistaken for the answer
        // 7.
        std::atomic<bool> m_bHandled{false};
        std::atomic<bool> m_bOnWindowThread{false};
        std::atomic<bool> m_bHandledWhenReturned{false};
        std::atomic<long> m_nResult{-1};
    };
    auto pSeen = std::make_shared<Seen>();
    m_pPage->Bind(EVT_PRIVATE_MESSAGE_TYPE, [pSeen](CPrivateMessageEvent& event) {
        pSeen->m_bOnWindowThread = wxThread::IsMain();
        wxMilliSleep(50); // the worker must still be waiting when this ends
        pSeen->m_bHandled = true;
        event.SetResult(7);
    }, WM_REALLOGON_PROGRESS);

    ASSERT_TRUE(m_pPage->m_worker.Start<int>(
        [pSeen](CWorkerRun& run) {
            pSeen->m_nResult = run.SendProgress(WM_REALLOGON_PROGRESS);
            // Read right after SendProgress returns. It is true only if the handler had got past
            // its 50 ms sleep, which a call that merely queued the message would not wait for.
            pSeen->m_bHandledWhenReturned = pSeen->m_bHandled.load();
            return 0;
        },
        [this](WorkerOutcome<int>&) { ++m_nDone; }, false));
    ASSERT_TRUE(PumpUntil([&] { return Done(); }));
    EXPECT_TRUE(pSeen->m_bOnWindowThread);
    EXPECT_TRUE(pSeen->m_bHandledWhenReturned);
    EXPECT_EQ(7, pSeen->m_nResult.load());
}

TEST_F(CReportWorkerTest, WithoutTheBusyDialogARunShowsNoWindowAndTheFrameStaysUsable)
{
    // A second worker for the same page, with the busy dialog turned off by the false argument.
    // Its progress still goes to the page's handler.
    CReportWorker worker(m_pPage, false);
    std::shared_ptr<Latch> pLatch = m_pLatch;
    ASSERT_TRUE(worker.Start<int>(
        [pLatch](CWorkerRun& run) {
            // Sent before the wait, so that the page's progress list tells the test when the work
            // is really running.
            run.SendProgress(WM_INACTIVE_PROGRESS);
            pLatch->Wait(run);
            return 5;
        },
        [this](WorkerOutcome<int>& o) {
            ++m_nDone;
            m_outcome = o;
        },
        true));
    // The work is under way: its progress has reached the page and it waits for the latch.
    ASSERT_TRUE(PumpUntil([&] { return !m_pPage->m_progress.empty(); }));
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_EQ(nullptr, worker.GetBusyDialog());
    // GetBusyDialog could be null while a dialog is open, so the list of top level windows is
    // searched as well.
    for (wxWindow* pTop : wxTopLevelWindows)
        EXPECT_EQ(nullptr, dynamic_cast<CAnimation*>(pTop));
    EXPECT_TRUE(m_pFrame->IsEnabled());
    EXPECT_TRUE(m_pPage->IsEnabled());

    m_pLatch->m_bRelease = true;
    ASSERT_TRUE(PumpUntil([&] { return Done(); }));
    EXPECT_TRUE(m_outcome.m_bCompleted);
    EXPECT_FALSE(m_outcome.m_bStopped);
    EXPECT_EQ(5, m_outcome.m_result);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_TRUE(m_pFrame->IsEnabled());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(CReportWorkerTest, CancelSetsTheStopFlagKeepsTheDialogUpUntilTheWorkEndsAndTheNextRunClearsIt)
{
    std::shared_ptr<Latch> pLatch = m_pLatch;
    // Used for both runs below. It records the stop flag first, reports progress, then waits for
    // the latch or for a stop.
    auto work = [pLatch](CWorkerRun& run) {
        pLatch->m_bSawStopAtStart = run.StopRequested();
        run.SendProgress(WM_INACTIVE_PROGRESS);
        pLatch->Wait(run);
        // Stopped, it still finishes its step: the dialog waits for it.
        while (!pLatch->m_bRelease)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 7;
    };
    ASSERT_TRUE(m_pPage->m_worker.Start<int>(work, [this](WorkerOutcome<int>& o) { ++m_nDone; m_outcome = o; }, true));
    ASSERT_TRUE(PumpUntil([&] { return !m_pPage->m_progress.empty(); }));
    // The work stored this before it sent its progress, and that progress has arrived, so the
    // value belongs to this run.
    EXPECT_FALSE(m_pLatch->m_bSawStopAtStart);
    CAnimation* pDialog = m_pPage->m_worker.GetBusyDialog();
    ASSERT_NE(nullptr, pDialog);
    auto* pCancel = dynamic_cast<wxButton*>(pDialog->FindWindow(IDC_BUSY_CANCEL));
    ASSERT_NE(nullptr, pCancel);
    EXPECT_TRUE(pCancel->IsShown());
    EXPECT_EQ("Cancel", pCancel->GetLabel());

    // The click is processed inside this call, so its effects can be checked at once without
    // pumping events.
    wxCommandEvent click(wxEVT_BUTTON, IDC_BUSY_CANCEL);
    click.SetEventObject(pCancel);
    pCancel->ProcessWindowEvent(click);
    // The click sets the flag and disables the button but ends nothing: the work decides when to
    // stop, and the dialog stays until it returns.
    EXPECT_TRUE(m_pPage->m_worker.m_bStop);
    EXPECT_TRUE(pDialog->m_bCancelRequested);
    EXPECT_FALSE(pCancel->IsEnabled());
    EXPECT_TRUE(pDialog->IsShown());
    EXPECT_TRUE(m_pPage->m_worker.IsRunning());

    m_pLatch->m_bRelease = true;
    ASSERT_TRUE(PumpUntil([&] { return Done(); }));
    // Completed and stopped are both true: work that returns after Cancel still delivers its
    // result, marked as stopped.
    EXPECT_TRUE(m_outcome.m_bCompleted);
    EXPECT_TRUE(m_outcome.m_bStopped);
    EXPECT_EQ(7, m_outcome.m_result);
    EXPECT_EQ(nullptr, m_pPage->m_worker.GetBusyDialog());

    // The next run starts with the flag cleared, and a fresh dialog with Cancel enabled.
    m_pLatch->m_bRelease = false;
    // Cleared before the second run, or the wait for progress would be met at once by the entry of
    // the first.
    m_pPage->m_progress.clear();
    ASSERT_TRUE(m_pPage->m_worker.Start<int>(work, [this](WorkerOutcome<int>& o) { ++m_nDone; m_outcome = o; }, true));
    ASSERT_TRUE(PumpUntil([&] { return !m_pPage->m_progress.empty(); }));
    EXPECT_FALSE(m_pLatch->m_bSawStopAtStart);
    EXPECT_FALSE(m_pPage->m_worker.m_bStop);
    EXPECT_TRUE(m_pPage->m_worker.GetBusyDialog()->FindWindow(IDC_BUSY_CANCEL)->IsEnabled());
    m_pLatch->m_bRelease = true;
    // m_nDone still holds the 1 of the first run, so Done() would be true already; the second
    // completion makes it 2.
    ASSERT_TRUE(PumpUntil([&] { return m_nDone == 2; }));
    EXPECT_FALSE(m_outcome.m_bStopped);
}

TEST_F(CReportWorkerTest, AnExceptionInTheWorkClosesTheDialogAndIsShownAsAnError)
{
    ASSERT_TRUE(m_pPage->m_worker.Start<int>(
        [](CWorkerRun&) -> int { throw std::runtime_error("the directory went away"); },
        [this](WorkerOutcome<int>& o) { ++m_nDone; m_outcome = o; }, true));
    ASSERT_TRUE(PumpUntil([&] { return Done(); }));
    // The box shows the exception's text after a fixed first line, while m_strError holds that
    // text alone. The completion callback runs here too, with m_bCompleted false.
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("The operation could not be completed:\nthe directory went away", m_boxes[0].m_strText);
    EXPECT_EQ("Torvik Quellbrook", m_boxes[0].m_strCaption);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_ERROR);
    EXPECT_FALSE(m_outcome.m_bCompleted);
    EXPECT_EQ("the directory went away", m_outcome.m_strError);
    EXPECT_EQ(nullptr, m_pPage->m_worker.GetBusyDialog());
    EXPECT_FALSE(m_pPage->m_worker.IsRunning());
    EXPECT_TRUE(m_pFrame->IsEnabled());
}

TEST_F(CReportWorkerTest, APageClosedMidRunStopsAndJoinsItsWorkerAndDropsTheResult)
{
    // The page goes while the worker works, and while it waits for a progress answer that the
    // window thread has not given yet.
    for (const bool bWaitingForAnswer : {false, true})
    {
        SCOPED_TRACE(bWaitingForAnswer ? "waiting for an answer" : "working");
        // Each pass closes a page of its own, so the fixture's page and the frame live on.
        auto* pPage = new CFakeReportPage(m_pFrame);
        ASSERT_TRUE(PumpUntilSettled());
        std::shared_ptr<Latch> pLatch = std::make_shared<Latch>();
        std::atomic<bool> bAsking{false};
        // Starts at -1 for no answer yet. It ends at 1 when the page handled its first message,
        // and at 0 when the page went before answering.
        std::shared_ptr<std::atomic<long>> pLastAnswer = std::make_shared<std::atomic<long>>(-1);
        bool bDone = false;
        ASSERT_TRUE(pPage->m_worker.Start<int>(
            [pLatch, pLastAnswer, &bAsking, bWaitingForAnswer](CWorkerRun& run) {
                if (bWaitingForAnswer)
                {
                    // Set before the question, because in this pass SendProgress returns only when
                    // the page goes.
                    bAsking = true;
                    *pLastAnswer = run.SendProgress(WM_INACTIVE_PROGRESS);
                }
                else
                {
                    *pLastAnswer = run.SendProgress(WM_INACTIVE_PROGRESS);
                    // Set after the answer, so the test closes the page while the work is in its
                    // wait and no longer in SendProgress.
                    bAsking = true;
                    pLatch->Wait(run);
                }
                pLatch->m_bEnded = true;
                return 1;
            },
            [&bDone](WorkerOutcome<int>&) { bDone = true; }, true));
        // The weak reference turns null when the dialog is destroyed, so its end can be awaited
        // without a dangling pointer.
        wxWeakRef<CAnimation> pDialog(pPage->m_worker.GetBusyDialog());
        ASSERT_TRUE(pDialog);
        if (bWaitingForAnswer)
        {
            // No events are run here, so the answer cannot come before the page goes. The question
            // is queued on the application once the worker asks; the queue was empty before.
            wxStopWatch watch;
            // bAsking alone is not enough, as it is set just before the question is sent. The
            // pending event shows that the question has really been queued.
            while ((!bAsking || !wxTheApp->HasPendingEvents()) && watch.Time() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(wxTheApp->HasPendingEvents()) << "the worker's question was not queued";
        }
        else
            ASSERT_TRUE(PumpUntil([&] { return bAsking.load(); }));

        // The page is a child window, which Destroy deletes at once, so its destructor has
        // finished when the next line runs. The worker sees the stop in Wait or gets 0 from
        // SendProgress, and then sets m_bEnded.
        pPage->Destroy();
        // Destroying it waited for the worker: the thread has ended.
        EXPECT_TRUE(pLatch->m_bEnded);
        EXPECT_EQ(bWaitingForAnswer ? 0 : 1, pLastAnswer->load());
        ASSERT_TRUE(PumpUntil([&] { return !pDialog; }));
        EXPECT_TRUE(PumpUntilSettled());
        // Checked after the queue has drained, so a completion still on its way would have arrived
        // by now.
        EXPECT_FALSE(bDone);
        EXPECT_TRUE(m_pFrame->IsEnabled());
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(CReportWorkerTest, WindowEntryPointsRefuseToRunOffTheWindowThread)
{
    CDomainRightPage* pHost = new CDomainRightPage(m_pFrame, DomainOfTab{"ALPHA", "/nonexistent"});
    // Static because the assert handler is a plain function pointer, so its lambda can capture
    // nothing. It is set to 0 here since a static keeps its count if the test is repeated.
    static std::atomic<int> nAsserts;
    nAsserts = 0;
    // Counts asserts instead of reporting them; the previous handler is put back once the calls
    // are done.
    wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++nAsserts; });

    struct Case
    {
        const char* m_szName;
        std::function<void()> m_call;
    };
    CAnimation* pDialog = new CAnimation;
    pDialog->m_bCancellable = true;
    pDialog->m_pOwnerPage = m_pPage;
    // bStarted and bCreated begin true and nSent at -1, so the later false and 0 must come from
    // the refused calls themselves.
    bool bStarted = true, bCreated = true, bMessageHandled = false;
    m_pPage->Bind(EVT_PRIVATE_MESSAGE_TYPE, [&](CPrivateMessageEvent&) { bMessageHandled = true; },
                  WM_REALLOGON_PROGRESS);
    wxIntPtr nSent = -1;
    const Case cases[] = {
        {"CReportWorker::Start",
         [&] { bStarted = m_pPage->m_worker.Start<int>([](CWorkerRun&) { return 0; }, [](WorkerOutcome<int>&) {}, true); }},
        {"CAnimation::Create", [&] { bCreated = pDialog->Create(); }},
        {"CAnimation::OnCancelClicked",
         [&] {
             wxCommandEvent click(wxEVT_BUTTON, IDC_BUSY_CANCEL);
             pDialog->OnCancelClicked(click);
         }},
        {"SendPrivateMessage", [&] { nSent = SendPrivateMessage(m_pPage, WM_REALLOGON_PROGRESS); }},
        {"CDomainRightPage::ShowPage", [&] { pHost->ShowPage(PAGE_DOMAIN_CONFIGURATION); }},
        {"CDomainRightPage::SetPageDomain", [&] { pHost->SetPageDomain("ALPHA"); }},
    };
    for (const Case& c : cases)
    {
        const int nBefore = nAsserts;
        // Joined at once, so the calls run one after another and the rise in the count belongs to
        // this case. Exactly one more assert is expected: the check is made at the entry, and
        // nothing behind it asserts again.
        std::thread(c.m_call).join();
        EXPECT_EQ(nBefore + 1, nAsserts.load()) << c.m_szName;
    }
    wxSetAssertHandler(previous);

    EXPECT_FALSE(bStarted);
    EXPECT_FALSE(m_pPage->m_worker.IsRunning());
    EXPECT_FALSE(bCreated);
    EXPECT_EQ(0, nSent);
    // Pumped before the next check, so that a message which had been queued despite the refusal
    // would be handled and noticed.
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_FALSE(bMessageHandled);
    EXPECT_FALSE(pDialog->m_bCancelRequested);
    EXPECT_FALSE(m_pPage->m_worker.m_bStop);
    EXPECT_EQ(PAGE_DASHBOARD, pHost->GetCurrentPage());
    // Its Create was refused, so no parent or fixture owns the dialog and the test deletes it.
    delete pDialog;
}

TEST_F(CReportWorkerTest, TheBusyDialogPlaysItsClipOnlyEscapePressesItsCancelAndNoCloseRequestEndsIt)
{
    wxUIActionSimulator sim;
    auto* pDialog = new CAnimation;
    pDialog->m_bCancellable = true;
    // The dialog tells this page about Cancel, and that is how m_bStop of the page's worker gets
    // set although no run is going.
    pDialog->m_pOwnerPage = m_pPage;
    ASSERT_TRUE(pDialog->Create(m_pFrame));
    Track(pDialog);
    int nKeys = 0;
    // Bound after the dialog's own handler, so run before it: it sees each key arrive.
    pDialog->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& event) {
        ++nKeys;
        event.Skip();
    });
    // As the worker shows it: it takes the keys as it shows.
    TakeKeysAsShown(*pDialog);
    ASSERT_TRUE(PersonActsNow());
    pDialog->Show();
    ASSERT_TRUE(PumpUntil([&] { return pDialog->IsShownOnScreen(); }));
    EXPECT_EQ("Please wait....", dynamic_cast<wxStaticText*>(pDialog->FindWindow(IDC_BUSY_TEXT))->GetLabel());
    EXPECT_TRUE(pDialog->IsPlaying());
    EXPECT_TRUE(pDialog->FindWindow(IDC_BUSY_CANCEL)->IsShown());

    ASSERT_TRUE(PumpUntil([&] { return pDialog->IsActive(); }));
    // Return, Space on the button and Alt+F4 do nothing.
    sim.Char(WXK_RETURN);
    sim.Char(WXK_SPACE);
    sim.Char(WXK_F4, wxMOD_ALT);
    // Waits for the three keys to reach the dialog. Without this the checks that nothing happened
    // could pass just because the keys were still under way.
    ASSERT_TRUE(PumpUntil([&] { return nKeys >= 3; }, 3000));
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_TRUE(pDialog->IsShown());
    EXPECT_FALSE(pDialog->m_bCancelRequested);
    EXPECT_FALSE(m_pPage->m_worker.m_bStop);
    // Escape presses Cancel: the page is told, the dialog stays for its owner to close.
    sim.Char(WXK_ESCAPE);
    // The count goes on from the three keys above, so Escape is the fourth.
    ASSERT_TRUE(PumpUntil([&] { return nKeys >= 4; }, 3000));
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_TRUE(pDialog->IsShown());
    EXPECT_TRUE(pDialog->m_bCancelRequested);
    EXPECT_TRUE(m_pPage->m_worker.m_bStop);
    EXPECT_FALSE(pDialog->FindWindow(IDC_BUSY_CANCEL)->IsEnabled());

    // The close box (the window manager's close request) is refused as well.
    EXPECT_FALSE(pDialog->Close());
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_TRUE(pDialog->IsShown());
    // No run was started that would clear the flag, so the test does it.
    m_pPage->m_worker.m_bStop = false;
}
}

namespace
{
TEST_F(CReportWorkerTest, WithoutItsClipTheBusyDialogIsShownBlankAndEndsNormally)
{
    // An empty program folder has no clip in it. It is set before Start, which makes the dialog.
    ASSERT_EQ(0, ::mkdir(m_temp.Path("empty").c_str(), 0700));
    SetProgramFolder(m_temp.Path("empty"));
    ASSERT_TRUE(m_pPage->m_worker.Start<int>([](CWorkerRun& run) {
        run.SendProgress(WM_INACTIVE_PROGRESS);
        return 3;
    }, [this](WorkerOutcome<int>& o) { ++m_nDone; m_outcome = o; }, false));
    bool bShownBlank = false;
    // Binding after Start is early enough: the message is handled on the window thread, which
    // pumps no events before PumpUntil below.
    m_pPage->Bind(EVT_PRIVATE_MESSAGE_TYPE, [&](CPrivateMessageEvent& event) {
        CAnimation* pDialog = m_pPage->m_worker.GetBusyDialog();
        bShownBlank = pDialog && pDialog->IsShown() && !pDialog->IsPlaying();
        event.Skip();
    }, WM_INACTIVE_PROGRESS);
    // The result is kept rather than asserted here, because a failed ASSERT would leave the test
    // before the program folder is reset.
    const bool bDone = PumpUntil([&] { return Done(); });
    SetProgramFolder(wxString());
    ASSERT_TRUE(bDone);
    EXPECT_TRUE(bShownBlank);
    EXPECT_EQ(3, m_outcome.m_result);
    EXPECT_TRUE(m_boxes.empty());
}
}
