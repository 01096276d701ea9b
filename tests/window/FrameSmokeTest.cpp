#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "support/PeerEnv.h"

TEST(XServer, FrameOpensShowsAndCloses)
{
    TQB_REQUIRE_PEER("DISPLAY");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Torvik Quellbrook", wxDefaultPosition, wxSize(400, 300));
    new wxStaticText(frame, wxID_ANY, "smoke");
    frame->Show();
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    for (int i = 0; i < 20 && !frame->IsShownOnScreen(); ++i) {
        while (loop.Pending())
            loop.Dispatch();
        wxMilliSleep(20);
    }
    EXPECT_TRUE(frame->IsShownOnScreen());
    EXPECT_GT(frame->GetClientSize().GetWidth(), 0);
    EXPECT_TRUE(frame->Close(true));
    wxTheApp->ProcessIdle();
}
