#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/thread.h>

#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "support/PeerEnv.h"

namespace
{
// A receiver that tells when something was queued for it.
class CQueueWatchingHandler : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* pEvent) override
    {
        wxEvtHandler::QueueEvent(pEvent);
        m_bQueued = true;
    }
    std::atomic<bool> m_bQueued{false};
};

class PrivateMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("DISPLAY");
        m_pLoop = std::make_unique<wxGUIEventLoop>();
        m_pActivate = std::make_unique<wxEventLoopActivator>(m_pLoop.get());
    }

    // Runs the window thread's events until the condition holds or five seconds have passed.
    template <typename Condition> bool PumpUntil(Condition done)
    {
        wxStopWatch watch;
        while (!done() && watch.Time() < 5000)
        {
            while (m_pLoop->Pending())
                m_pLoop->Dispatch();
            wxTheApp->ProcessPendingEvents();
            wxMilliSleep(2);
        }
        return done();
    }

    std::unique_ptr<wxGUIEventLoop> m_pLoop;
    std::unique_ptr<wxEventLoopActivator> m_pActivate;
};
}

TEST_F(PrivateMessagesTest, SentFromAWorkerRunsOnTheWindowThreadWhileTheWorkerWaits)
{
    wxEvtHandler page;
    std::atomic<bool> bHandled{false};
    bool bOnWindowThread = false;
    wxUIntPtr nWParam = 0;
    page.Bind(EVT_PRIVATE_MESSAGE_TYPE, [&](CPrivateMessageEvent& event) {
        bOnWindowThread = wxThread::IsMain();
        nWParam = event.GetWParam();
        wxMilliSleep(50); // the worker must still be waiting when this ends
        bHandled = true;
        event.SetResult(7);
    }, WM_INACTIVE_PROGRESS);

    std::atomic<bool> bDone{false};
    wxIntPtr nResult = 0;
    bool bHandledWhenReturned = false;
    std::thread worker([&] {
        nResult = SendPrivateMessage(&page, WM_INACTIVE_PROGRESS, 3);
        bHandledWhenReturned = bHandled;
        bDone = true;
    });
    const bool bFinished = PumpUntil([&] { return bDone.load(); });
    if (bFinished)
        worker.join();
    else
        worker.detach();
    ASSERT_TRUE(bFinished);
    EXPECT_TRUE(bOnWindowThread);
    EXPECT_TRUE(bHandledWhenReturned);
    EXPECT_EQ(3u, nWParam);
    EXPECT_EQ(7, nResult);
}

TEST_F(PrivateMessagesTest, OnlyTheBoundNumberReachesItsHandler)
{
    wxEvtHandler view;
    std::vector<int> received;
    view.Bind(EVT_PRIVATE_MESSAGE_TYPE, [&](CPrivateMessageEvent& event) {
        received.push_back(event.GetMessage());
        event.SetResult(1);
    }, WM_ADD_DOMAIN);

    EXPECT_EQ(1, SendPrivateMessage(&view, WM_ADD_DOMAIN));
    EXPECT_EQ(0, SendPrivateMessage(&view, WM_ADD_ANOTHER_DOMAIN));
    EXPECT_EQ(std::vector<int>{WM_ADD_DOMAIN}, received);
}

TEST_F(PrivateMessagesTest, PostedRunsAfterTheHandlerThatPostedIt)
{
    wxEvtHandler view;
    std::vector<std::string> steps;
    view.Bind(EVT_PRIVATE_MESSAGE_TYPE, [&](CPrivateMessageEvent&) {
        steps.push_back("remove domain: begin");
        PostPrivateMessage(&view, WM_DOMAIN_REMOVED, 2);
        steps.push_back("remove domain: end");
    }, WM_ADD_ANOTHER_DOMAIN);
    view.Bind(EVT_PRIVATE_MESSAGE_TYPE, [&](CPrivateMessageEvent& event) {
        steps.push_back("tab " + std::to_string(event.GetWParam()) + " removed");
    }, WM_DOMAIN_REMOVED);

    SendPrivateMessage(&view, WM_ADD_ANOTHER_DOMAIN);
    EXPECT_EQ(2u, steps.size());
    ASSERT_TRUE(PumpUntil([&] { return steps.size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"remove domain: begin", "remove domain: end", "tab 2 removed"}), steps);
}

TEST_F(PrivateMessagesTest, WorkerIsReleasedWhenTheReceiverGoesAwayFirst)
{
    auto* pPage = new CQueueWatchingHandler;
    pPage->Bind(EVT_PRIVATE_MESSAGE_TYPE, [](CPrivateMessageEvent& event) { event.SetResult(5); },
                WM_REALLOGON_PROGRESS);
    std::atomic<bool> bDone{false};
    wxIntPtr nResult = -1;
    std::thread worker([&] {
        nResult = SendPrivateMessage(pPage, WM_REALLOGON_PROGRESS);
        bDone = true;
    });
    // The message is queued but the window thread deletes the page before handling it.
    wxStopWatch watch;
    while (!pPage->m_bQueued && watch.Time() < 5000)
        wxMilliSleep(1);
    ASSERT_TRUE(pPage->m_bQueued);
    delete pPage;

    wxStopWatch wait;
    while (!bDone && wait.Time() < 5000)
        wxMilliSleep(5);
    const bool bFinished = bDone;
    if (bFinished)
        worker.join();
    else
        worker.detach();
    ASSERT_TRUE(bFinished);
    EXPECT_EQ(0, nResult);
}
