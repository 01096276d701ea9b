/*
 * Runs private messages, sent and posted, through real wxWidgets event handlers on the window
 * thread. A send calls the bound handler before it returns and hands back the result the handler
 * set; a post waits in a queue until events are processed. The fixture therefore makes its own
 * event loop active, and PumpUntil turns it while a test waits.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>

#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "support/PeerEnv.h"

namespace
{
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
            // Dispatch blocks when nothing is waiting, so Pending is asked first and the time
            // limit stays in force.
            while (m_pLoop->Pending())
                m_pLoop->Dispatch();
            wxTheApp->ProcessPendingEvents();
            wxMilliSleep(2);
        }
        // Asked once more, so a condition met in the last pass counts even when the time is up.
        return done();
    }

    // Members are destroyed in reverse order, so the activator, which was given a plain pointer to
    // the loop, goes first and the loop outlives it. Keep this order.
    std::unique_ptr<wxGUIEventLoop> m_pLoop;
    std::unique_ptr<wxEventLoopActivator> m_pActivate;
};
}

// A worker's half, sent and waited for from its thread, is CWorkerRun::SendProgress's (CReportWorkerTest).
TEST_F(PrivateMessagesTest, SentOnTheWindowThreadItsHandlerRunsAtOnceWithTheWParamAndGivesItsResult)
{
    wxEvtHandler page;
    wxUIntPtr nWParam = 0;
    page.Bind(EVT_PRIVATE_MESSAGE_TYPE, [&](CPrivateMessageEvent& event) {
        nWParam = event.GetWParam();
        event.SetResult(7);
    }, WM_INACTIVE_PROGRESS);

    EXPECT_EQ(7, SendPrivateMessage(&page, WM_INACTIVE_PROGRESS, 3));
    EXPECT_EQ(3u, nWParam);
    EXPECT_EQ(0, SendPrivateMessage(nullptr, WM_INACTIVE_PROGRESS, 3));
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
    // The send has returned and only begin and end are there, so the posted message has not run
    // inside its poster.
    EXPECT_EQ(2u, steps.size());
    ASSERT_TRUE(PumpUntil([&] { return steps.size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"remove domain: begin", "remove domain: end", "tab 2 removed"}), steps);
}
