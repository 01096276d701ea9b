#pragma once
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "TorvikQuellbrook/controls/DesktopOpen.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/service/InstanceLock.h"
#include "platform/files/Profile.h"
#include "platform/service/SchedulerService.h"
#include "support/PeerEnv.h"
#include "support/ScopedEnvironment.h"
#include "support/SystemctlStandIn.h"
#include "support/TempFolder.h"

/// Windows of the shell under the test X server: the user's profile in a folder of the test, the
/// recording systemctl first on the PATH with the service installed and running, message boxes
/// answered by script (the button that changes nothing unless told) and the desktop recorded.
class ShellWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("DISPLAY");
        ASSERT_TRUE(m_temp.IsMade());
        m_pLoop = std::make_unique<wxGUIEventLoop>();
        m_pActivate = std::make_unique<wxEventLoopActivator>(m_pLoop.get());
        for (const char* folder : {"home", "config", "units", "locks"})
            ASSERT_EQ(0, ::mkdir(m_temp.Path(folder).c_str(), 0700));
        // No scheduler of the machine's, or of another test, counts as this test's.
        m_env.Set(LOCK_FOLDER_VARIABLE, m_temp.Path("locks"));
        m_env.Set("HOME", m_temp.Path("home"));
        m_env.Set("XDG_CONFIG_HOME", m_temp.Path("config"));
        m_env.Set(UNIT_FOLDER_VARIABLE, m_temp.Path("units"));
        WriteAllBytes(m_temp.Path("units/TorvikQBKService.service"), "[Unit]\nDescription=TorvikQBKService\n");
        m_systemctl.SetUnit("loaded", "active");
        OpenProfile();

        SetMessageBoxHook([this](const MessageBoxCall& call) { return RecordBox(call); });
        SetDesktopOpenHook([this](const wxString& strTarget, int nContext) {
            m_opened.emplace_back(strTarget, nContext);
            return true;
        });
        m_bReady = true;
    }

    void TearDown() override
    {
        if (!m_bReady)
            return;
        for (wxWeakRef<wxTopLevelWindow>& window : m_windows)
            if (window)
                window->Destroy();
        EXPECT_TRUE(PumpUntil([this] {
            for (const wxWeakRef<wxTopLevelWindow>& window : m_windows)
                if (window)
                    return false;
            return true;
        }));
        SetMessageBoxHook(MessageBoxHook());
        SetDesktopOpenHook(DesktopOpenHook());
        CloseProfile();
    }

    /// A window the fixture destroys at the end unless the test did.
    template <typename T> T* Track(T* pWindow)
    {
        m_windows.emplace_back(pWindow);
        return pWindow;
    }

    /// Runs the window thread's events for a while.
    void Pump(long nMs = 50)
    {
        wxStopWatch watch;
        do
        {
            while (m_pLoop->Pending())
                m_pLoop->Dispatch();
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            wxMilliSleep(5);
        } while (watch.Time() < nMs);
    }

    /// Runs the window thread's events until the condition holds or nMaxMs have passed; the condition's last value.
    template <typename Condition> bool PumpUntil(Condition done, long nMaxMs = 10000)
    {
        wxStopWatch watch;
        while (!done() && watch.Time() < nMaxMs)
        {
            while (m_pLoop->Pending())
                m_pLoop->Dispatch();
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            wxMilliSleep(2);
        }
        return done();
    }

    /// Runs the window thread's events until none is waiting, nothing posted is left and no idle
    /// handler asks for more (or nMaxMs have passed): what the last action set going has run.
    bool PumpUntilSettled(long nMaxMs = 10000)
    {
        wxStopWatch watch;
        do
        {
            while (m_pLoop->Pending())
                m_pLoop->Dispatch();
            wxTheApp->ProcessPendingEvents();
            const bool bMoreIdle = wxTheApp->ProcessIdle();
            if (!bMoreIdle && !m_pLoop->Pending() && !wxTheApp->HasPendingEvents())
                return true;
            wxMilliSleep(2);
        } while (watch.Time() < nMaxMs);
        return false;
    }

    /// Runs events until the window is on screen and what showing it set going has run.
    [[nodiscard]] bool PumpUntilShown(wxWindow* pWindow)
    {
        return PumpUntil([pWindow] { return pWindow->IsShownOnScreen(); }) && PumpUntilSettled();
    }

    /// Destroys a window and runs events until it is gone.
    [[nodiscard]] bool DestroyAndWait(wxWindow* pWindow)
    {
        wxWeakRef<wxWindow> gone(pWindow);
        pWindow->Destroy();
        return PumpUntil([&] { return !gone; });
    }

    /// The profile as the next start reads it: written out and read back from its file.
    void ReopenProfile()
    {
        CloseProfile();
        OpenProfile();
    }

    /// Keeps the box in m_boxes and answers it with the next of m_answers, or the safe answer.
    int RecordBox(const MessageBoxCall& call)
    {
        m_boxes.push_back(call);
        if (m_answers.empty())
            return SafeAnswer(call.m_nStyle);
        const int nAnswer = m_answers.front();
        m_answers.pop_front();
        return nAnswer;
    }

    TempFolder m_temp;
    ScopedEnvironment m_env;
    SystemctlStandIn m_systemctl;
    std::unique_ptr<wxGUIEventLoop> m_pLoop;
    std::unique_ptr<wxEventLoopActivator> m_pActivate; // destroyed before the loop
    std::vector<MessageBoxCall> m_boxes;
    std::deque<int> m_answers;
    std::vector<std::pair<wxString, int>> m_opened;
    std::vector<wxWeakRef<wxTopLevelWindow>> m_windows;
    bool m_bReady = false;
};
