// The dialogs and boxes of the main window open above it as the X server stacks the windows, with
// a window manager and without one (where nothing but the program decides which window is on top),
// however they were opened: a real click on the toolbar, the menu's command.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "TorvikQuellbrook/controls/CGenricToolBar.h"
#include "TorvikQuellbrook/controls/WindowFrame.h"
#include "TorvikQuellbrook/frame/CMainFrame.h"
#include "platform/files/SettingsFile.h"
#include "window/DrawnWindow.h"
#include "window/ModalDriver.h"
#include "window/NativeBoxDriver.h"
#include "window/PersonActsNow.h"
#include "window/XStacking.h"
#include "MainFrameFixture.h"

namespace
{
/// The modal dialog open now, or null.
wxDialog* OpenModalDialog()
{
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* pDialog = dynamic_cast<wxDialog*>(pWindow); pDialog && pDialog->IsModal())
            return pDialog;
    return nullptr;
}

/// What the X server shows of a modal dialog over its window once it has opened and what opened it
/// has run: which of the two it stacks higher, and whether the dialog has the keys.
struct Stacked
{
    bool m_bSeen = false;
    int m_nDialog = -1;
    int m_nWindow = -1;
    bool m_bKeys = false;
    std::string Describe() const
    {
        return "dialog at " + std::to_string(m_nDialog) + ", its window at " + std::to_string(m_nWindow) +
               " from the bottom; the dialog " + (m_bKeys ? "has" : "lacks") + " the keys";
    }
};

class DialogsOverTheirWindowTest : public MainFrameWindowTest
{
protected:
    void SetUp() override
    {
        MainFrameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A domain whose tab binds to nothing: its password is empty, refused before anything is sent.
        std::filesystem::create_directories(Info("ALPHA/AdsSetting"));
        ASSERT_TRUE(WriteSettingsFile(Info("ALPHA/AdsSetting/AdsSettingFile"), {"ALPHA", "u@d", "", "s"}, false));
        NewFrame();
        ASSERT_TRUE(PumpUntilSettled());
    }

    /// The steps of a ModalDriver: waits for the dialog to be shown with the keys and for what opened
    /// it to have run, then reads the stacking and closes the dialog.
    std::function<void(wxDialog&)> ReadStacking(Stacked& stacked)
    {
        return [this, &stacked](wxDialog& dialog) {
            RunActiveLoopUntil([&] { return dialog.IsShownOnScreen() && HasTheKeys(dialog); });
            RunActiveLoopUntilSettled();
            stacked.m_bSeen = true;
            stacked.m_bKeys = HasTheKeys(dialog);
            stacked.m_nDialog = XStackingPlace(dialog);
            stacked.m_nWindow = XStackingPlace(*m_pFrame);
            dialog.EndModal(wxID_CANCEL);
        };
    }
};
} // namespace

TEST_F(DialogsOverTheirWindowTest, TheToolbarsAddDomainClickedOpensTheDialogAboveTheWindowWithTheKeys)
{
    CGenricToolBar* pToolBar = m_pFrame->GetMainToolBar();
    const wxRect tool = pToolBar->GetToolRect(ID_ADD_DOMAIN);
    ASSERT_FALSE(tool.IsEmpty());
    Stacked stacked;
    ModalDriver driver(ReadStacking(stacked));
    ASSERT_TRUE(PersonActsNow());
    wxUIActionSimulator mouse;
    mouse.MouseMove(pToolBar->ClientToScreen(wxPoint(tool.x + tool.width / 2, tool.y + tool.height / 2)));
    mouse.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return stacked.m_bSeen && !OpenModalDialog(); }, 20000));
    std::printf("Add Domain from the toolbar, window manager %s: %s\n", WindowManagerRuns() ? "running" : "none",
                stacked.Describe().c_str());
    EXPECT_GE(stacked.m_nWindow, 0);
    EXPECT_GT(stacked.m_nDialog, stacked.m_nWindow) << stacked.Describe();
    // Without a window manager nobody but the program gives the dialog the keys. (Under openbox the
    // dialog is at times left without them after a click; the window manager decides that.)
    if (!WindowManagerRuns())
    {
        EXPECT_TRUE(stacked.m_bKeys) << stacked.Describe();
    }
}

// Whatever asks for the keys for the window while a modal window is over it (here the toolbar given
// the focus, as the toolbar does itself after a press) raises the window without a window manager:
// the modal window comes back on top of it, a dialog as a message box.
TEST_F(DialogsOverTheirWindowTest, AModalWindowComesBackAboveTheWindowWhenTheWindowTakesTheFocus)
{
    const auto focusTheWindow = [this](wxTopLevelWindow& modal, Stacked& stacked) {
        RunActiveLoopUntil([&] { return modal.GetHandle() && XStackingPlace(modal) > XStackingPlace(*m_pFrame); });
        RunActiveLoopUntilSettled();
        m_pFrame->GetMainToolBar()->SetFocus();
        RunActiveLoopUntilSettled();
        RunActiveLoopUntil([&] { return XStackingPlace(modal) > XStackingPlace(*m_pFrame); }, 3000);
        stacked.m_bSeen = true;
        stacked.m_nDialog = XStackingPlace(modal);
        stacked.m_nWindow = XStackingPlace(*m_pFrame);
    };
    {
        SCOPED_TRACE("a dialog: File > Add Domain");
        Stacked stacked;
        ModalDriver driver([&](wxDialog& dialog) {
            focusTheWindow(dialog, stacked);
            dialog.EndModal(wxID_CANCEL);
        });
        wxCommandEvent command(wxEVT_MENU, ID_ADD_DOMAIN);
        m_pFrame->ProcessWindowEvent(command);
        EXPECT_TRUE(PumpUntil([&] { return stacked.m_bSeen && !OpenModalDialog(); }));
        EXPECT_GT(stacked.m_nDialog, stacked.m_nWindow) << stacked.Describe();
    }
    {
        SCOPED_TRACE("a message box");
        // The real box, as a person sees it.
        SetMessageBoxHook(MessageBoxHook());
        Stacked stacked;
        wxStopWatch sinceFocus;
        NativeBoxDriver driver([&](wxDialog& box) {
            if (!stacked.m_bSeen)
            {
                if (XStackingPlace(box) < XStackingPlace(*m_pFrame))
                    return false;
                stacked.m_bSeen = true;
                m_pFrame->GetMainToolBar()->SetFocus();
                sinceFocus.Start();
                return false;
            }
            stacked.m_nDialog = XStackingPlace(box);
            stacked.m_nWindow = XStackingPlace(*m_pFrame);
            return stacked.m_nDialog > stacked.m_nWindow || sinceFocus.Time() > 3000;
        });
        EXPECT_EQ(wxID_OK, TqbMessageBox("Over the window?", wxOK, m_pFrame));
        SetMessageBoxHook([this](const MessageBoxCall& call) { return RecordBox(call); });
        EXPECT_TRUE(stacked.m_bSeen);
        EXPECT_GT(stacked.m_nDialog, stacked.m_nWindow) << stacked.Describe();
    }
}
