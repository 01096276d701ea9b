// Against a controller that takes the connection and never answers, no window waits on it: each
// handler that asks the directory leaves the window painting while it waits, and Cancel (or the
// window going) ends the wait within a second. The run forbids directory calls on the window
// thread, so a handler that asked there would end the run.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "TorvikQuellbrook/controls/CAnimation.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "TorvikQuellbrook/frame/CDomainLeftPage.h"
#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/frame/CDomainView.h"
#include "TorvikQuellbrook/frame/CInitialADSSettingDlg.h"
#include "TorvikQuellbrook/pickers/CEnumOUs.h"
#include "TorvikQuellbrook/pickers/CSelOUs.h"
#include "TorvikQuellbrook/pickers/CSelUserforExclude.h"
#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"
#include "core/directory/DomainConnection.h"
#include "core/settings/NewDomainFolder.h"
#include "support/SilentPort.h"
#include "window/DrawnWindow.h"
#include "window/ModalDriver.h"
#include "window/PersonActsNow.h"
#include "window/XCloseRequest.h"
#include "window/TorvikQuellbrook/settingspages/SettingsDialogScript.h"
#include "MainFrameFixture.h"

namespace
{
/// The busy dialog shown now, or null.
CAnimation* ShownBusyDialog()
{
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* pBusy = dynamic_cast<CAnimation*>(pWindow); pBusy && pBusy->IsShown())
            return pBusy;
    return nullptr;
}

/// Works the busy dialog of a handler from inside whatever loop runs while it waits: once the dialog
/// shows and the silent server has the handler's connection, the window is refreshed and must
/// paint while the wait goes on; then Cancel is pressed.
class BusyDialogCanceller : public wxTimer
{
public:
    BusyDialogCanceller(wxWindow& window, const SilentPort& port)
        : m_window(window), m_port(port), m_nConnectionsBefore(port.Connections())
    {
        Start(20);
    }
    void Notify() override
    {
        CAnimation* pBusy = ShownBusyDialog();
        if (!pBusy)
        {
            if (++m_nTicks > 1000)
                Stop();
            return;
        }
        Stop();
        m_bShown = true;
        m_bConnected = RunActiveLoopUntil([this] { return m_port.Connections() > m_nConnectionsBefore; }, 5000);
        bool bPainted = false;
        {
            const PaintWatch watch(m_window, bPainted);
            m_window.Refresh();
            RunActiveLoopUntil([&] { return bPainted; }, 5000);
        }
        m_bPaintedWhileWaiting = bPainted && ShownBusyDialog() == pBusy;
        auto* pCancel = dynamic_cast<wxButton*>(pBusy->FindWindow(IDC_BUSY_CANCEL));
        m_bCancelShown = pCancel && pCancel->IsShown();
        if (!pCancel)
            return;
        m_sinceCancel.Start();
        m_bCancelPressed = true;
        wxCommandEvent click(wxEVT_BUTTON, IDC_BUSY_CANCEL);
        click.SetEventObject(pCancel);
        pCancel->ProcessWindowEvent(click);
    }

    bool m_bShown = false;
    bool m_bConnected = false;
    bool m_bPaintedWhileWaiting = false;
    bool m_bCancelShown = false;
    bool m_bCancelPressed = false;
    wxStopWatch m_sinceCancel;

private:
    wxWindow& m_window;
    const SilentPort& m_port;
    int m_nConnectionsBefore;
    int m_nTicks = 0;
};
} // namespace

class SilentControllerTest : public MainFrameWindowTest
{
protected:
    void SetUp() override
    {
        MainFrameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pPort = std::make_unique<SilentPort>("127.0.0.1");
        ASSERT_NE(0, m_pPort->Port());
    }
    void TearDown() override
    {
        MainFrameWindowTest::TearDown();
        m_pPort.reset();
    }

    /// A domain whose stored server is the silent one; its folder.
    wxString RegisterSilentDomain()
    {
        const DomainFolderResult result =
            CreateDomainFolder("QUIET", {m_pPort->Server(), "administrator@quiet.test", "Secret-1"});
        EXPECT_EQ(result.m_outcome, DomainFolderOutcome::Created) << result.m_strMessage;
        return result.m_strFolder;
    }

    /// Runs a handler that waits on the silent server behind the busy dialog (it may return at once
    /// or only when its wait is over) and checks what a person meets: the window paints meanwhile,
    /// Cancel is offered and ends the wait within a second, and nothing is said.
    void ExpectPaintingAndCancelWithinASecond(wxWindow& window, const std::function<void()>& handler)
    {
        m_boxes.clear();
        BusyDialogCanceller canceller(window, *m_pPort);
        handler();
        // The loop that runs now: a dialog's, when the handler is its button's.
        ASSERT_TRUE(RunActiveLoopUntil([&] { return canceller.m_bCancelPressed && !ShownBusyDialog(); }, 30000))
            << "busy dialog shown: " << canceller.m_bShown;
        const long nEndedAfter = canceller.m_sinceCancel.Time();
        std::printf("the wait ended %ld ms after Cancel\n", nEndedAfter);
        EXPECT_TRUE(canceller.m_bConnected);
        EXPECT_TRUE(canceller.m_bPaintedWhileWaiting);
        EXPECT_TRUE(canceller.m_bCancelShown);
        EXPECT_LT(nEndedAfter, 1000);
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    }

    std::unique_ptr<SilentPort> m_pPort;
};

TEST_F(SilentControllerTest, ATaskBindsBehindTheBusyDialogAndCancelKeepsTheShownPage)
{
    RegisterSilentDomain();
    NewFrame();
    ASSERT_EQ(1u, Tabs()->GetPageCount());
    auto* pView = dynamic_cast<CDomainView*>(Tabs()->GetPage(0));
    ASSERT_NE(nullptr, pView);
    CDomainRightPage* pHost = pView->GetRightPage();
    pHost->ShowPage(PAGE_DOMAIN_CONFIGURATION);
    ASSERT_TRUE(PumpUntilSettled());
    for (const int nTask : {ID_TASK_INACTIVE_ACCOUNTS, ID_TASK_ALERT_CONFIGURATION, ID_TASK_DASHBOARD})
    {
        SCOPED_TRACE(nTask);
        ExpectPaintingAndCancelWithinASecond(*m_pFrame, [&] {
            wxCommandEvent command(wxEVT_MENU, nTask);
            pView->GetLeftPage()->ProcessWindowEvent(command);
        });
        EXPECT_EQ(PAGE_DOMAIN_CONFIGURATION, pHost->GetCurrentPage());
    }
}

// Escape pressed on the X server ends a task's wait as Cancel does: the task pane's Domain
// Configuration then opens its page, which mends the domain, as after a failed bind; another task
// leaves the page that was shown.
TEST_F(SilentControllerTest, EscapeEndsATasksWaitAndDomainConfigurationOpensAfterIt)
{
    RegisterSilentDomain();
    NewFrame();
    ASSERT_EQ(1u, Tabs()->GetPageCount());
    auto* pView = dynamic_cast<CDomainView*>(Tabs()->GetPage(0));
    ASSERT_NE(nullptr, pView);
    CDomainRightPage* pHost = pView->GetRightPage();
    const struct
    {
        int m_nTask;
        int m_nPageShown; ///< before the task
        int m_nPageAfter; ///< once the wait has ended
    } cases[] = {
        {ID_TASK_DOMAIN_CONFIGURATION, PAGE_INACTIVE_ACCOUNTS, PAGE_DOMAIN_CONFIGURATION},
        {ID_TASK_ALERT_CONFIGURATION, PAGE_INACTIVE_ACCOUNTS, PAGE_INACTIVE_ACCOUNTS},
    };
    wxUIActionSimulator keys;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nTask);
        pHost->ShowPage(c.m_nPageShown);
        ASSERT_TRUE(PumpUntilSettled());
        m_boxes.clear();
        const int nConnections = m_pPort->Connections();
        // As a click on the task would: the busy dialog takes the keys as of now.
        ASSERT_TRUE(PersonActsNow());
        wxCommandEvent command(wxEVT_MENU, c.m_nTask);
        pView->GetLeftPage()->ProcessWindowEvent(command);
        CAnimation* pBusy = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            pBusy = ShownBusyDialog();
            return pBusy && HasTheKeys(*pBusy) && m_pPort->Connections() > nConnections;
        })) << "busy dialog shown: " << (ShownBusyDialog() != nullptr);
        wxStopWatch sinceEscape;
        keys.Char(WXK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return !ShownBusyDialog(); }, 5000));
        std::printf("the wait ended %ld ms after Escape\n", sinceEscape.Time());
        EXPECT_LT(sinceEscape.Time(), 1000);
        ASSERT_TRUE(PumpUntilSettled());
        EXPECT_EQ(c.m_nPageAfter, pHost->GetCurrentPage());
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    }
}

// The window's close button during a wait (the window manager's request, sent as it sends it)
// ends the wait first, then asks as every close does; answered No, the window stays.
TEST_F(SilentControllerTest, ClosingTheWindowDuringAWaitEndsTheWaitThenAsks)
{
    RegisterSilentDomain();
    NewFrame();
    auto* pView = dynamic_cast<CDomainView*>(Tabs()->GetPage(0));
    ASSERT_NE(nullptr, pView);
    pView->GetRightPage()->ShowPage(PAGE_DOMAIN_CONFIGURATION);
    ASSERT_TRUE(PumpUntilSettled());
    m_boxes.clear();
    const int nConnections = m_pPort->Connections();
    wxCommandEvent command(wxEVT_MENU, ID_TASK_INACTIVE_ACCOUNTS);
    pView->GetLeftPage()->ProcessWindowEvent(command);
    ASSERT_TRUE(PumpUntil([&] { return ShownBusyDialog() && m_pPort->Connections() > nConnections; }));
    wxStopWatch sinceClose;
    ASSERT_TRUE(AskToCloseOnX(*m_pFrame));
    ASSERT_TRUE(PumpUntil([&] { return !ShownBusyDialog() && !m_boxes.empty(); }, 5000))
        << "busy dialog shown: " << (ShownBusyDialog() != nullptr) << ", boxes: " << m_boxes.size();
    std::printf("the wait ended and the question came %ld ms after the close\n", sinceClose.Time());
    EXPECT_LT(sinceClose.Time(), 1000);
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("Are you sure you want to close the application ?", m_boxes[0].m_strText);
    ASSERT_TRUE(PumpUntilSettled());
    EXPECT_TRUE(m_pFrame->IsShown());
    EXPECT_EQ(PAGE_DOMAIN_CONFIGURATION, pView->GetRightPage()->GetCurrentPage());
    // Asked again once the wait is over, the window closes at once, as ever.
    m_boxes.clear();
    m_answers = {wxID_YES};
    wxWeakRef<CMainFrame> pFrame(m_pFrame);
    ASSERT_TRUE(AskToCloseOnX(*m_pFrame));
    EXPECT_TRUE(PumpUntil([&] { return !pFrame; }));
    EXPECT_EQ(1u, m_boxes.size());
}

TEST_F(SilentControllerTest, ATabsBindRunsWithoutHoldingTheWindowAndEndsWithItsView)
{
    RegisterSilentDomain();
    wxStopWatch started;
    NewFrame();
    std::printf("the window was shown and idle %ld ms after it was made\n", started.Time());
    ASSERT_EQ(1u, Tabs()->GetPageCount());
    auto* pView = dynamic_cast<CDomainView*>(Tabs()->GetPage(0));
    ASSERT_NE(nullptr, pView);
    // The tab was activated as it showed: its bind waits on the silent server while the window
    // paints and no dialog is up.
    EXPECT_TRUE(PumpUntil([&] { return m_pPort->Connections() > 0; }));
    bool bPainted = false;
    {
        const PaintWatch watch(*m_pFrame, bPainted);
        m_pFrame->Refresh();
        EXPECT_TRUE(PumpUntil([&] { return bPainted; }));
    }
    EXPECT_TRUE(pView->IsTestBinding());
    EXPECT_EQ(nullptr, ShownBusyDialog());
    EXPECT_TRUE(m_pFrame->IsEnabled());
    // Activated again meanwhile, it does not wait either.
    wxStopWatch handled;
    SendPrivateMessage(pView, WM_DOMAIN_TAB_ACTIVATED, 0);
    EXPECT_LT(handled.Time(), 1000);
    // The domain removed while its bind waits: the view goes within a second, its result dropped.
    wxStopWatch removed;
    m_pView->OnDomainRemoved(0);
    EXPECT_TRUE(PumpUntil([&] { return Tabs()->GetPageCount() == 0; }));
    std::printf("the view went %ld ms after its domain was removed\n", removed.Time());
    EXPECT_LT(removed.Time(), 1000);
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
}

TEST_F(SilentControllerTest, APickerBindsAndListsBehindTheBusyDialogAndCancelShowsNoPicker)
{
    const wxString strFolder = RegisterSilentDomain();
    NewFrame();
    struct Case
    {
        const char* m_szPicker;
        std::function<wxDialog*()> m_make;
    } cases[] = {
        {"CEnumOUs",
         [&] {
             auto* pPicker = new CEnumOUs(m_pFrame);
             pPicker->SetDomain(strFolder, "QUIET");
             return pPicker;
         }},
        {"CSelOUs",
         [&] {
             auto* pPicker = new CSelOUs(m_pFrame);
             pPicker->SetDomain(strFolder, "QUIET");
             return pPicker;
         }},
        {"CSelUserforExclude",
         [&] {
             auto* pPicker = new CSelUserforExclude(m_pFrame);
             pPicker->SetDomain(strFolder, "QUIET");
             return pPicker;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_szPicker);
        wxDialog* pPicker = Track(c.m_make());
        bool bPickerShown = false;
        int nResult = wxID_NONE;
        ModalDriver never([&](wxDialog&) { bPickerShown = true; });
        ExpectPaintingAndCancelWithinASecond(*m_pFrame, [&] { nResult = pPicker->ShowModal(); });
        EXPECT_EQ(wxID_CANCEL, nResult);
        EXPECT_FALSE(bPickerShown);
        EXPECT_FALSE(pPicker->IsShown());
    }
}

TEST_F(SilentControllerTest, AddingADomainChecksItBehindTheBusyDialogAndCancelKeepsTheEntries)
{
    NewFrame();
    const wxString strServer = m_pPort->Server();
    {
        SCOPED_TRACE("the add-domain page");
        CInitialADSSettingDlg* pPage = m_pView->GetAddDomainPage();
        ASSERT_NE(nullptr, pPage);
        bool bAdded = false;
        pPage->m_onDomainAdded = [&](const wxString&, const wxString&) { bAdded = true; };
        TypeInto(*pPage, IDC_INIT_DOMAIN, strServer);
        TypeInto(*pPage, IDC_INIT_USER, "administrator@quiet.test");
        TypeInto(*pPage, IDC_INIT_PASSWORD, "Secret-1");
        ExpectPaintingAndCancelWithinASecond(*m_pFrame, [&] { ClickOn(*pPage, IDC_INIT_CONFIGURE); });
        EXPECT_FALSE(bAdded);
        EXPECT_EQ(strServer, TypedIn(*pPage, IDC_INIT_DOMAIN));
        EXPECT_EQ("administrator@quiet.test", TypedIn(*pPage, IDC_INIT_USER));
    }
    for (const DomainSettingsMode mode : {DomainSettingsMode::Add, DomainSettingsMode::Edit})
    {
        SCOPED_TRACE(mode == DomainSettingsMode::Add ? "the add-domain dialog" : "the edit dialog");
        CDomainADSSettings dialog;
        dialog.m_bShowAsDialog = true;
        dialog.m_mode = mode;
        dialog.m_strDomain = mode == DomainSettingsMode::Add ? strServer : wxString("QUIET");
        dialog.m_strServer = strServer;
        dialog.m_strUserName = "administrator@quiet.test";
        dialog.m_strPassword = "Secret-1";
        const int nButton = mode == DomainSettingsMode::Add ? IDC_ADS_ADD : IDC_ADS_EDIT;
        bool bOpenAfterCancel = false;
        ModalDriver driver([&](wxDialog& shown) {
            ExpectPaintingAndCancelWithinASecond(shown, [&] { ClickOn(shown, nButton); });
            bOpenAfterCancel = shown.IsModal();
            ClickOn(shown, IDC_ADS_CANCEL);
        });
        EXPECT_EQ(wxID_CANCEL, dialog.DoModal(m_pFrame));
        EXPECT_TRUE(driver.m_bFound);
        EXPECT_TRUE(bOpenAfterCancel);
        EXPECT_FALSE(driver.m_bLeftOpen);
    }
    // Nothing was added.
    EXPECT_TRUE(!std::filesystem::exists(Info()) || std::filesystem::is_empty(Info()));
}

// The window tests run as the program does when asked for the check: a directory call made on the
// window thread ends the run at once, saying so, instead of freezing a window.
TEST(WindowThreadDeathTest, ADirectoryCallOnTheWindowThreadEndsTheRunSayingSo)
{
    // Without a display the program's application object, which asks for the check, is not made.
    TQB_REQUIRE_PEER("DISPLAY");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SilentPort port("127.0.0.1");
    ASSERT_NE(0, port.Port());
    EXPECT_DEATH(
        {
            wxString strError;
            (void)TestDomainBind({wxString(port.Server()), "administrator@quiet.test", "Secret-1"}, strError);
        },
        "directory call on the window thread: opening a connection to the directory");
}
