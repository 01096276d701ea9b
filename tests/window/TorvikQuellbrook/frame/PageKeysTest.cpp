// The main window worked from the keyboard as a person does it, keys pressed on the X server: Tab
// and Shift+Tab through every page with the focus drawn, Space and Return on the focused button,
// Return in a page's entry pressing that page's main button, the task pane's links, and the
// add-domain page's Configure after the last domain is gone.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "core/settings/AddDomain.h"
#include "TorvikQuellbrook/controls/CGenricTaskPane.h"
#include "TorvikQuellbrook/controls/GtkCall.h"
#include "TorvikQuellbrook/frame/CDomainLeftPage.h"
#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/frame/CDomainView.h"
#include "TorvikQuellbrook/frame/CInitialADSSettingDlg.h"
#include "TorvikQuellbrook/reportpages/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/reportpages/CGraph2DBar.h"
#include "TorvikQuellbrook/reportpages/CEnabledDisabledUsersReport.h"
#include "TorvikQuellbrook/reportpages/CInactiveUserReport.h"
#include "TorvikQuellbrook/reportpages/CNeverLoggedOnUsersReport.h"
#include "TorvikQuellbrook/reportpages/CPerformActionReport.h"
#include "TorvikQuellbrook/reportpages/CRealLastLogonReport.h"
#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"
#include "TorvikQuellbrook/settingspages/CDomainEMailSettings.h"
#include "TorvikQuellbrook/settingspages/CDomainNotification.h"
#include "TorvikQuellbrook/settingspages/CDomainSchedule.h"
#include "window/DrawnWindow.h"
#include "window/XFrame.h"
#include "window/KeysAndWheel.h"
#include "window/ModalDriver.h"
#include "support/OffWindowThread.h"
#include "MainFrameFixture.h"

namespace
{
class PageKeysTest : public MainFrameWindowTest
{
protected:
    void SetUp() override
    {
        MainFrameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const DomainSetupOutcome outcome = OffWindowThread(
            [&] { return AddDomain(m_strDns, m_strUser, m_strPassword, AddDomainForm::Page); });
        ASSERT_TRUE(outcome) << outcome.m_strMessage;
        NewFrame();
        // Inside the screen, whatever its size.
        m_pFrame->SetSize(wxDisplay(0u).GetClientArea());
        ASSERT_TRUE(PumpUntilSettled());
        ASSERT_EQ(1u, Tabs()->GetPageCount());
        m_pDomainView = dynamic_cast<CDomainView*>(Tabs()->GetPage(0));
        m_pHost = m_pDomainView->GetRightPage();
        ASSERT_TRUE(PumpUntil([&] { return HasTheKeys(*m_pFrame); }));
    }

    wxWindow* Show(int nPage)
    {
        m_pHost->ShowPage(nPage);
        EXPECT_TRUE(PumpUntilSettled());
        return m_pHost->GetPage(nPage)->GetPageWindow();
    }

    /// Presses the key on the X server and runs events until it has been handled.
    void Press(int nKey, int nModifiers = wxMOD_NONE)
    {
        m_keys.Char(nKey, nModifiers);
        EXPECT_TRUE(PumpUntilSettled());
    }

    /// Presses Tab (or Shift+Tab) until the focus is on the control, at most nMost times; the
    /// number of presses, or -1 when the focus never came to it.
    int TabTo(const wxWindow& control, bool bBack = false, int nMost = 40)
    {
        for (int n = 1; n <= nMost; ++n)
        {
            Press(WXK_TAB, bBack ? wxMOD_SHIFT : wxMOD_NONE);
            if (FocusIsOn(*m_pFrame, control))
                return n;
        }
        return -1;
    }

    /// What the key does: the text of the message box it brought, or "dialog " and the title of the
    /// modal dialog it opened (closed again), or "" when neither came.
    std::string OutcomeOf(int nKey)
    {
        std::string strOpened;
        ModalDriver driver([&](wxDialog& dialog) {
            strOpened = "dialog " + dialog.GetTitle().utf8_string();
            dialog.EndModal(wxID_CANCEL);
        });
        const size_t nBoxes = m_boxes.size();
        m_keys.Char(nKey);
        PumpUntil([&] { return !strOpened.empty() || m_boxes.size() > nBoxes; }, 3000);
        EXPECT_TRUE(PumpUntilSettled());
        if (m_boxes.size() > nBoxes)
            return m_boxes.back().m_strText.utf8_string();
        return strOpened;
    }

    CGenricTaskPane* Pane() const { return m_pDomainView->GetLeftPage()->GetTaskPane(); }

    wxUIActionSimulator m_keys;
    CDomainView* m_pDomainView = nullptr;
    CDomainRightPage* m_pHost = nullptr;
};

TEST_F(PageKeysTest, OnEveryPageTabReachesTheButtonsWithTheFocusDrawnAndSpaceOrReturnPressesThem)
{
    const struct
    {
        int m_nPage;
        int m_nButton;
        const char* m_szPressed; ///< what a press of the button brings
    } cases[] = {
        {PAGE_DASHBOARD, IDC_GRAPH_SELECT_OUS, "dialog All OUs"},
        {PAGE_INACTIVE_ACCOUNTS, IDC_REPORT_SAVE, "There are no accounts to save."},
        {PAGE_NEVER_LOGGED_ON, IDC_REPORT_EMAIL, "There are no accounts to email."},
        {PAGE_REAL_LAST_LOGON, IDC_REPORT_SAVE, "There are no accounts to save."},
        {PAGE_SOFTWARE_ACTIVITY, IDC_REPORT_EMAIL, "There are no accounts to email."},
        {PAGE_ENABLED_DISABLED_USERS, IDC_ENABLED_DISABLED_SAVE, "There are no accounts to save."},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_APPLY, "Please enter administrator email address."},
        {PAGE_EMAIL_CONFIGURATION, IDC_EMAILPAGE_EDIT, "dialog Configure Email Settings"},
        {PAGE_SCHEDULE_REPORTS, IDC_SCHEDULE_ADD, "Email settings are not configured. Please configure."},
        {PAGE_DOMAIN_CONFIGURATION, IDC_ADS_EDIT, "dialog Active Directory Domain Settings"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nPage);
        wxWindow* pPage = Show(c.m_nPage);
        wxWindow* pButton = pPage->FindWindow(c.m_nButton);
        ASSERT_NE(nullptr, pButton);
        // From wherever showing the page put the focus, Tab comes to the button inside the page.
        const int nTabs = TabTo(*pButton);
        ASSERT_GT(nTabs, 0);
        std::printf("page %d: button %d after %d Tab presses\n", c.m_nPage, c.m_nButton, nTabs);
        EXPECT_TRUE(FocusDrawn(*m_pFrame));
        EXPECT_EQ(c.m_szPressed, OutcomeOf(WXK_SPACE));
        // The page handing the focus back after its box, Tab finds the button again.
        if (!FocusIsOn(*m_pFrame, *pButton))
        {
            ASSERT_GT(TabTo(*pButton), 0);
        }
        EXPECT_EQ(c.m_szPressed, OutcomeOf(WXK_RETURN));
        // Shift+Tab leaves it for the control before, Tab comes back.
        if (!FocusIsOn(*m_pFrame, *pButton))
        {
            ASSERT_GT(TabTo(*pButton), 0);
        }
        Press(WXK_TAB, wxMOD_SHIFT);
        EXPECT_FALSE(FocusIsOn(*m_pFrame, *pButton));
        // Before a page's first stop comes the task pane, on its last link.
        wxWindow* pBefore = wxWindow::FindFocus();
        if (pBefore == Pane())
        {
            EXPECT_EQ(ID_TASK_SCHEDULE_REPORTS, Pane()->GetKeyCommand());
        }
        else
        {
            EXPECT_TRUE(FocusIsOn(*m_pFrame, *pPage));
        }
        EXPECT_EQ(1, TabTo(*pButton, false, 1));
    }
}

/// The first text box inside the window, depth first.
wxTextCtrl* FirstBoxIn(wxWindow& window)
{
    for (wxWindow* pChild : window.GetChildren())
    {
        if (auto* pBox = dynamic_cast<wxTextCtrl*>(pChild))
            return pBox;
        if (wxTextCtrl* pBox = FirstBoxIn(*pChild))
            return pBox;
    }
    return nullptr;
}

void Choose(wxWindow& page, int nId, const wxString& strItem)
{
    auto* pChoice = dynamic_cast<wxChoice*>(page.FindWindow(nId));
    ASSERT_NE(nullptr, pChoice);
    const int nItem = pChoice->FindString(strItem);
    ASSERT_NE(wxNOT_FOUND, nItem);
    pChoice->SetSelection(nItem);
    wxCommandEvent chosen(wxEVT_CHOICE, nId);
    chosen.SetEventObject(pChoice);
    chosen.SetInt(nItem);
    pChoice->ProcessWindowEvent(chosen);
}

TEST_F(PageKeysTest, ReturnInAPagesOwnEntryPressesItsMainButtonAndNowhereElse)
{
    constexpr int kGridSearchBox = -1;
    const struct
    {
        int m_nPage;
        int m_nEntry;          ///< kGridSearchBox: the first search box of the report's grid
        bool m_bCustomPeriod;  ///< the period's custom item chosen, its days left empty
        const char* m_szSaid;  ///< the box the press brings; "" none
    } cases[] = {
        // Generate refuses a custom period without days: Return in the days box pressed it.
        {PAGE_INACTIVE_ACCOUNTS, IDC_REPORT_DAYS, true, "Please enter the no. of days."},
        {PAGE_REAL_LAST_LOGON, IDC_REPORT_DAYS, true, "Please enter the no. of days."},
        // A read-only box is the page's entry too.
        {PAGE_INACTIVE_ACCOUNTS, IDC_REPORT_UNITS, true, "Please enter the no. of days."},
        // Apply refuses the settings without an administrator's address.
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_DAYS, false, "Please enter administrator email address."},
        // A page without a main button presses nothing, a hidden page's button least of all.
        {PAGE_SCHEDULE_REPORTS, IDC_SCHEDULE_REPORT_TYPE, false, ""},
        // The grid's search box keeps its Return, and the addresses' box of several lines its new line.
        {PAGE_INACTIVE_ACCOUNTS, kGridSearchBox, true, ""},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_ADMIN_EMAIL, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_nPage) + " " + std::to_string(c.m_nEntry));
        wxWindow* pPage = Show(c.m_nPage);
        if (c.m_bCustomPeriod)
        {
            Choose(*pPage, IDC_REPORT_PERIOD, "Custom");
            dynamic_cast<wxTextCtrl*>(pPage->FindWindow(IDC_REPORT_DAYS))->ChangeValue(wxString());
            ASSERT_TRUE(PumpUntilSettled());
        }
        wxWindow* pEntry = c.m_nEntry == kGridSearchBox
                               ? FirstBoxIn(*dynamic_cast<CReportPage*>(pPage)->GetGrid())
                               : pPage->FindWindow(c.m_nEntry);
        ASSERT_NE(nullptr, pEntry);
        pEntry->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return FocusIsOn(*m_pFrame, *pEntry); }));
        const wxString strBefore = dynamic_cast<wxTextCtrl*>(pEntry)->GetValue();
        EXPECT_EQ(c.m_szSaid, OutcomeOf(WXK_RETURN));
        if (c.m_nEntry == IDC_ALERT_ADMIN_EMAIL)
        {
            EXPECT_EQ(strBefore + "\n", dynamic_cast<wxTextCtrl*>(pEntry)->GetValue());
        }
    }
}

TEST_F(PageKeysTest, ReturnInAReportsFilterStartsItsSearch)
{
    auto* pPage = dynamic_cast<CReportPage*>(Show(PAGE_NEVER_LOGGED_ON));
    ASSERT_NE(nullptr, pPage);
    wxWindow* pCount = pPage->FindWindow(IDC_REPORT_COUNT);
    ASSERT_NE(nullptr, pCount);
    const wxString strCountBefore = pCount->GetLabel();
    wxWindow* pUnits = pPage->FindWindow(IDC_REPORT_UNITS);
    pUnits->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return FocusIsOn(*m_pFrame, *pUnits); }));
    Press(WXK_RETURN);
    // The search of the domain runs and shows its count.
    EXPECT_TRUE(PumpUntil([&] { return !pPage->IsWorking() && pCount->GetLabel() != strCountBefore; }, 30000))
        << pCount->GetLabel().utf8_string();
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
}

/// The pane as it paints itself now.
wxImage PaneAsDrawn(CGenricTaskPane& pane)
{
    wxBitmap bitmap(pane.GetClientSize());
    {
        wxMemoryDC dc(bitmap);
        pane.Paint(dc);
    }
    return bitmap.ConvertToImage();
}

/// Where the pane has the link of the command.
wxRect LinkRect(const CGenricTaskPane& pane, int nCommand)
{
    for (const CGenricTaskPane::Group& group : pane.GetGroups())
        for (const CGenricTaskPane::Task& task : group.m_tasks)
            if (task.m_nCommand == nCommand)
                return task.m_rect;
    return wxRect();
}

bool SameIn(const wxImage& a, const wxImage& b, const wxRect& rect)
{
    for (int y = rect.y; y < rect.GetBottom(); ++y)
        for (int x = rect.x; x < rect.GetRight(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                return false;
    return true;
}

TEST_F(PageKeysTest, TheTaskPanesLinksAreReachedByTabAndOpenedByReturnOrSpace)
{
    wxWindow* pPage = Show(PAGE_INACTIVE_ACCOUNTS);
    wxWindow* pUnits = pPage->FindWindow(IDC_REPORT_UNITS);
    pUnits->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return FocusIsOn(*m_pFrame, *pUnits); }));

    // Shift+Tab from the page's first control goes to the pane, on its last link, drawn framed.
    Press(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(FocusIsOn(*m_pFrame, *Pane()));
    EXPECT_EQ(ID_TASK_SCHEDULE_REPORTS, Pane()->GetKeyCommand());
    const wxImage onSchedule = PaneAsDrawn(*Pane());
    Press(WXK_UP);
    EXPECT_EQ(ID_TASK_ALERT_CONFIGURATION, Pane()->GetKeyCommand());
    const wxImage onAlert = PaneAsDrawn(*Pane());
    for (int nCommand : {ID_TASK_SCHEDULE_REPORTS, ID_TASK_ALERT_CONFIGURATION})
    {
        const wxRect link = LinkRect(*Pane(), nCommand);
        ASSERT_FALSE(link.IsEmpty());
        EXPECT_FALSE(SameIn(onSchedule, onAlert, link)) << nCommand;
    }
    EXPECT_TRUE(SameIn(onSchedule, onAlert, LinkRect(*Pane(), ID_TASK_DASHBOARD)));

    // Return opens the link's page, as a click does.
    Press(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return m_pHost->GetCurrentPage() == PAGE_ALERT_CONFIGURATION; }, 20000));

    // Back in the pane, the links go by Home and the arrows, and Space opens one. The page shows
    // once its bind's busy dialog is gone; the keys come back to the frame after it.
    ASSERT_TRUE(PumpUntilSettled());
    ASSERT_TRUE(PumpUntil([&] { return HasTheKeys(*m_pFrame); }));
    ASSERT_GT(TabTo(*Pane(), true), 0);
    Press(WXK_HOME);
    EXPECT_EQ(ID_TASK_DASHBOARD, Pane()->GetKeyCommand());
    Press(WXK_DOWN);
    EXPECT_EQ(ID_TASK_INACTIVE_ACCOUNTS, Pane()->GetKeyCommand());
    Press(WXK_SPACE);
    EXPECT_TRUE(PumpUntil([&] { return m_pHost->GetCurrentPage() == PAGE_INACTIVE_ACCOUNTS; }, 20000));

    // Tab goes link by link and, after the last, on into the page.
    ASSERT_TRUE(PumpUntilSettled());
    ASSERT_TRUE(PumpUntil([&] { return HasTheKeys(*m_pFrame); }));
    ASSERT_GT(TabTo(*Pane(), true), 0);
    Press(WXK_HOME);
    Press(WXK_TAB);
    EXPECT_EQ(ID_TASK_INACTIVE_ACCOUNTS, Pane()->GetKeyCommand());
    Press(WXK_END);
    Press(WXK_TAB);
    EXPECT_FALSE(FocusIsOn(*m_pFrame, *Pane()));
    EXPECT_TRUE(FocusIsOn(*m_pFrame, *m_pHost->GetPage(PAGE_INACTIVE_ACCOUNTS)->GetPageWindow()));
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
}

TEST_F(PageKeysTest, ThePaneUnderlinesTheLinkOfThePageThatIsOpenWhenTheKeysOpenedIt)
{
    wxWindow* pPage = Show(PAGE_INACTIVE_ACCOUNTS);
    // The pointer off the pane, where it draws nothing underlined for itself.
    m_keys.MouseMove(m_pFrame->GetScreenRect().GetBottomRight() - wxPoint(5, 5));
    wxWindow* pUnits = pPage->FindWindow(IDC_REPORT_UNITS);
    pUnits->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return FocusIsOn(*m_pFrame, *pUnits); }));
    const wxImage inactiveOpen = PaneAsDrawn(*Pane());

    // Into the pane from the page, up to Alert Configuration, opened by Return; then back to the page.
    Press(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(FocusIsOn(*m_pFrame, *Pane()));
    while (Pane()->GetKeyCommand() != ID_TASK_ALERT_CONFIGURATION && Pane()->GetKeyCommand() != ID_TASK_DASHBOARD)
        Press(WXK_UP);
    ASSERT_EQ(ID_TASK_ALERT_CONFIGURATION, Pane()->GetKeyCommand());
    Press(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return m_pHost->GetCurrentPage() == PAGE_ALERT_CONFIGURATION; }, 20000));
    ASSERT_TRUE(PumpUntilSettled());
    ASSERT_TRUE(PumpUntil([&] { return HasTheKeys(*m_pFrame); }));
    ASSERT_FALSE(FocusIsOn(*m_pFrame, *Pane()));
    const wxImage alertOpen = PaneAsDrawn(*Pane());

    // The open page's link is drawn otherwise than before, the one that was open as the others are.
    EXPECT_FALSE(SameIn(inactiveOpen, alertOpen, LinkRect(*Pane(), ID_TASK_ALERT_CONFIGURATION)));
    EXPECT_FALSE(SameIn(inactiveOpen, alertOpen, LinkRect(*Pane(), ID_TASK_INACTIVE_ACCOUNTS)));
    EXPECT_TRUE(SameIn(inactiveOpen, alertOpen, LinkRect(*Pane(), ID_TASK_DASHBOARD)));
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
}

TEST_F(PageKeysTest, OnAlertConfigurationTabFollowsTheScreenFromTopToBottomAndLeftToRight)
{
    wxWindow* pPage = Show(PAGE_ALERT_CONFIGURATION);
    wxWindow* pUnits = pPage->FindWindow(IDC_ALERT_UNITS);
    pUnits->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return FocusIsOn(*m_pFrame, *pUnits); }));
    // Row by row as the page shows them; the multi-line address box takes Tab for itself only with Ctrl.
    const std::vector<int> expected = {IDC_ALERT_UNITS,
                                       IDC_ALERT_SELECT_UNITS,
                                       IDC_ALERT_HOUR,
                                       IDC_ALERT_MINUTE,
                                       IDC_ALERT_DAYS,
                                       IDC_ALERT_EMAIL_TEMPLATES,
                                       IDC_ALERT_ADD_EMAIL_TEMPLATE,
                                       IDC_ALERT_MODIFY_EMAIL_TEMPLATE,
                                       IDC_ALERT_REMOVE_EMAIL_TEMPLATE,
                                       IDC_ALERT_ACTION_TEMPLATES,
                                       IDC_ALERT_ADD_ACTION_TEMPLATE,
                                       IDC_ALERT_MODIFY_ACTION_TEMPLATE,
                                       IDC_ALERT_REMOVE_ACTION_TEMPLATE,
                                       IDC_ALERT_EXCLUDED,
                                       IDC_ALERT_SELECT_EXCLUDED,
                                       IDC_ALERT_ADMIN_EMAIL,
                                       IDC_ALERT_APPLY};
    std::vector<int> walked;
    for (size_t n = 0; n < expected.size() + 3; ++n)
    {
        int nOn = -1;
        for (wxWindow* pChild : pPage->GetChildren())
            if (pChild->IsShown() && FocusIsOn(*m_pFrame, *pChild))
                nOn = pChild->GetId();
        if (nOn == -1)
            break; // out of the page
        walked.push_back(nOn);
        Press(WXK_TAB);
    }
    EXPECT_EQ(expected, walked);
    // After Apply the keys leave the page, with no stop on the page itself.
    EXPECT_NE(pPage, wxWindow::FindFocus());
}

TEST_F(PageKeysTest, AfterTheLastDomainIsRemovedReturnOnTheAddDomainPagePressesConfigure)
{
    // Not while the dashboard's start-up count runs.
    ASSERT_TRUE(PumpUntil([&] { return !m_pFrame->m_bBusy; }, 30000));
    m_answers = {wxID_YES};
    m_pFrame->RemoveCurrentDomain();
    ASSERT_TRUE(PumpUntil([&] { return Tabs()->GetPageCount() == 0; }));
    CInitialADSSettingDlg* pAddPage = m_pView->GetAddDomainPage();
    ASSERT_TRUE(PumpUntil([&] { return pAddPage->IsShownOnScreen(); }));
    wxWindow* pDomain = pAddPage->FindWindow(IDC_INIT_DOMAIN);
    ASSERT_TRUE(PumpUntil([&] { return FocusIsOn(*m_pFrame, *pDomain); }));
    m_boxes.clear();

    // Configure checks the empty fields: Return pressed it.
    EXPECT_EQ("Please enter domain name.", OutcomeOf(WXK_RETURN));

    dynamic_cast<wxTextCtrl*>(pDomain)->ChangeValue(m_strDns);
    dynamic_cast<wxTextCtrl*>(pAddPage->FindWindow(IDC_INIT_USER))->ChangeValue(m_strUser);
    dynamic_cast<wxTextCtrl*>(pAddPage->FindWindow(IDC_INIT_PASSWORD))->ChangeValue(m_strPassword);
    wxWindow* pPassword = pAddPage->FindWindow(IDC_INIT_PASSWORD);
    ASSERT_GT(TabTo(*pPassword), 0);
    m_boxes.clear();
    Press(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return Tabs()->GetPageCount() == 1; }, 20000));
    EXPECT_EQ(m_strNetBIOS.Upper(), Tabs()->GetActiveDomainName());
}

/// The colour of one pixel of the screen, as ImageMagick names it: "#RRGGBB".
std::string ScreenColour(const wxPoint& at)
{
    const std::string strPixel = CommandOutput("import -window root -crop 1x1+" + std::to_string(at.x) + "+" +
                                               std::to_string(at.y) + " txt:- 2>/dev/null");
    const size_t nHash = strPixel.rfind('#');
    return nHash == std::string::npos ? std::string() : strPixel.substr(nHash, 7);
}

struct Rgba
{
    double m_dRed, m_dGreen, m_dBlue, m_dAlpha;
};
using ContextGetter = void* (*)(void*);
using StyleGetter = void (*)(void*, unsigned, const char*, ...);
using RgbaFree = void (*)(Rgba*);
using ChildGetter = void* (*)(void*);
using CursorVisible = int (*)(void*);
constexpr char STYLE_CONTEXT[] = "gtk_widget_get_style_context";
constexpr char STYLE_GET[] = "gtk_style_context_get";
constexpr char RGBA_FREE[] = "gdk_rgba_free";
constexpr char BIN_CHILD[] = "gtk_bin_get_child";
constexpr char CURSOR_VISIBLE[] = "gtk_text_view_get_cursor_visible";
constexpr unsigned kFocusedState = 1u << 5; // GTK_STATE_FLAG_FOCUSED

/// Whether GTK would draw the box's caret when the box has the focus: a box of several lines says
/// so itself, an entry by the caret's colour in its style.
bool DrawsACaret(wxTextCtrl& box)
{
    if (box.IsMultiLine())
    {
        const auto child = GtkCall<ChildGetter, BIN_CHILD>();
        const auto visible = GtkCall<CursorVisible, CURSOR_VISIBLE>();
        void* pView = child ? child(box.GetHandle()) : nullptr;
        return pView && visible && visible(pView);
    }
    const auto context = GtkCall<ContextGetter, STYLE_CONTEXT>();
    const auto get = GtkCall<StyleGetter, STYLE_GET>();
    const auto release = GtkCall<RgbaFree, RGBA_FREE>();
    if (!context || !get || !release)
        return true;
    Rgba* pCaret = nullptr;
    get(context(box.GetHandle()), kFocusedState, "caret-color", &pCaret, nullptr);
    const bool bDrawn = !pCaret || pCaret->m_dAlpha > 0;
    if (pCaret)
        release(pCaret);
    return bDrawn;
}

TEST_F(PageKeysTest, ReadOnlyBoxesShowTheFaceColourAndNoCaret)
{
    const struct
    {
        int m_nPage;
        int m_nBox;
        bool m_bReadOnly;
    } cases[] = {
        {PAGE_INACTIVE_ACCOUNTS, IDC_REPORT_UNITS, true},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_UNITS, true},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_EXCLUDED, true},
        {PAGE_SCHEDULE_REPORTS, IDC_SCHEDULE_UNITS, true},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_DAYS, false},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_ADMIN_EMAIL, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_nPage) + " " + std::to_string(c.m_nBox));
        wxWindow* pPage = Show(c.m_nPage);
        auto* pBox = dynamic_cast<wxTextCtrl*>(pPage->FindWindow(c.m_nBox));
        ASSERT_NE(nullptr, pBox);
        ASSERT_TRUE(pBox->IsShownOnScreen());
        // Brought into view by the focus, on whatever screen the test has.
        pBox->SetFocus();
        const auto onScreen = [&] {
            const wxRect client(pPage->ClientToScreen(wxPoint(0, 0)), pPage->GetClientSize());
            return FocusIsOn(*m_pFrame, *pBox) && client.Contains(pBox->GetScreenRect()) &&
                   wxDisplay(0u).GetGeometry().Contains(pBox->GetScreenRect());
        };
        ASSERT_TRUE(PumpUntil(onScreen));
        DrawNow(*m_pFrame);
        // Behind the text, right of it, clear of the frame: white only where the box takes typing.
        const wxRect inside = pBox->GetScreenRect().Deflate(6);
        const wxPoint behind(inside.GetRight() - 2, inside.y + 2);
        EXPECT_EQ(c.m_bReadOnly, ScreenColour(behind) != "#FFFFFF") << ScreenColour(behind);
        EXPECT_EQ(!c.m_bReadOnly, DrawsACaret(*pBox));
    }
}
}
