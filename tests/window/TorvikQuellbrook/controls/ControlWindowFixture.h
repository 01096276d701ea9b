#pragma once
#include <functional>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

/// A shown frame to put one control in, and a pump that waits for a condition.
class ControlWindowTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(640, 480)));
        m_pFrame->SetSizer(new wxBoxSizer(wxVERTICAL));
        m_pFrame->Show();
        ASSERT_TRUE(PumpUntil([this] { return m_pFrame->IsShownOnScreen(); }));
    }

    /// Puts a control into the frame, filling it.
    template <typename T> T* Place(T* pControl)
    {
        m_pFrame->GetSizer()->Add(pControl, 1, wxEXPAND);
        m_pFrame->Layout();
        EXPECT_TRUE(PumpUntilSettled());
        return pControl;
    }

    /// Runs the window thread's events until the condition holds; false after ten seconds.
    bool PumpUntil(const std::function<bool()>& condition)
    {
        wxStopWatch watch;
        while (!condition())
        {
            if (watch.Time() > 10000)
                return false;
            Pump(10);
        }
        return true;
    }

    wxFrame* m_pFrame = nullptr;
};
