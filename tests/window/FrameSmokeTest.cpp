/*
 * Opens a plain wxFrame on the X server, runs events by hand until it is on screen with a real
 * client width, then closes it.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>

#include "support/PeerEnv.h"

TEST(XServer, FrameOpensShowsAndCloses)
{
    TQB_REQUIRE_PEER("DISPLAY");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Torvik Quellbrook", wxDefaultPosition, wxSize(400, 300));
    new wxStaticText(frame, wxID_ANY, "smoke");
    frame->Show();
    // Has to be the active loop while the frame's events are dispatched below.
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    // Until the frame has its size, with a bound that only a dead X server reaches.
    wxStopWatch watch;
    while (!(frame->IsShownOnScreen() && frame->GetClientSize().GetWidth() > 0) && watch.Time() < 10000) {
        while (loop.Pending())
            loop.Dispatch();
        wxMilliSleep(2);
    }
    EXPECT_TRUE(frame->IsShownOnScreen());
    EXPECT_GT(frame->GetClientSize().GetWidth(), 0);
    EXPECT_TRUE(frame->Close(true));
    // Close only schedules a frame's deletion; idle processing carries it out.
    wxTheApp->ProcessIdle();
}
