// The main window at its default 750 x 660 against the Samba domain: every page the task pane opens
// starts at its start with its description, filters and Generate (a settings page its labels, values
// and buttons) in view, focus scrolls nothing away, a page made narrower than its content scrolls
// sideways with its own bar, GTK complains of nothing, and a date column of a report sorts by date.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glib-object.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/datetime.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/uiaction.h>

#include "TorvikQuellbrook/pickers/CSelOUs.h"
#include "TorvikQuellbrook/reportpages/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/reportpages/CDashBoardReport.h"
#include "TorvikQuellbrook/reportpages/CDomainDashboard.h"
#include "TorvikQuellbrook/reportpages/CEmailAddressRecipient.h"
#include "TorvikQuellbrook/reportpages/CGraph2DBar.h"
#include "TorvikQuellbrook/reportpages/CEnabledDisabledUsersReport.h"
#include "TorvikQuellbrook/reportpages/CInactiveUserReport.h"
#include "TorvikQuellbrook/reportpages/CNeverLoggedOnUsersReport.h"
#include "TorvikQuellbrook/reportpages/CPerformActionReport.h"
#include "TorvikQuellbrook/reportpages/CRealLastLogonReport.h"
#include "TorvikQuellbrook/reportpages/CReportPage.h"
#include "TorvikQuellbrook/reportpages/CReportSaveDialog.h"
#include "TorvikQuellbrook/controls/GtkCall.h"
#include "core/settings/AddDomain.h"
#include "core/settings/EmailSettingsFile.h"
#include "TorvikQuellbrook/settingspages/CActionSetting.h"
#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"
#include "TorvikQuellbrook/settingspages/CDomainEMailSettings.h"
#include "TorvikQuellbrook/settingspages/CDomainNotification.h"
#include "TorvikQuellbrook/settingspages/CDomainSchedule.h"
#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/frame/CDomainView.h"
#include "TorvikQuellbrook/controls/WindowFrame.h"
#include "support/OffWindowThread.h"
#include "window/CutControls.h"
#include "window/DrawnWindow.h"
#include "window/GtkLog.h"
#include "window/KeysAndWheel.h"
#include "window/ModalDriver.h"
#include "window/XFrame.h"
#include "window/TorvikQuellbrook/settingspages/SettingsDialogScript.h"
#include "MainFrameFixture.h"

namespace
{
/// Whether the X server shows the window where wxWidgets has it, with the window manager's frame
/// when one runs: the window manager has placed it.
bool PlacedAsWxHasIt(const XFramedWindow& shown, const wxTopLevelWindow& window)
{
    return shown.m_bFound && (!WindowManagerRuns() || shown.m_nTop > 0) && shown.Framed() == window.GetScreenRect();
}

std::string DescribeRect(const wxRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
           std::to_string(r.y);
}

class DefaultSizeWindowTest : public MainFrameWindowTest
{
protected:
    void SetUp() override
    {
        MainFrameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const DomainSetupOutcome outcome =
            OffWindowThread([&] {
                return AddDomain(PeerValue("TQB_DOMAIN_DNS"), m_strUser, m_strPassword, AddDomainForm::Page);
            });
        ASSERT_TRUE(outcome) << outcome.m_strMessage;
        m_strFolder = outcome.m_strFolder;
        NewFrame();
        // Under a window manager the frame opens maximised, as the program shows it. wxWidgets
        // learns the frame after the window maps, and then keeps the inside and grows the whole:
        // sized once the window manager has restored it and wxWidgets and the X server agree on
        // the frame.
        RestoreFrame();
        ASSERT_FALSE(HasFailure());
        // The default size where the screen's work area holds it, else the area's.
        m_size = wxSize(750, 660);
        m_size.DecTo(wxDisplay(0u).GetClientArea().GetSize());
        m_pFrame->SetSize(m_size);
        XFramedWindow shown;
        ASSERT_TRUE(PumpUntil([&] {
            shown = FindXWindow(m_pFrame->GetTitle().utf8_string());
            return m_pFrame->GetSize() == m_size && PlacedAsWxHasIt(shown, *m_pFrame);
        })) << shown.Describe() << ", as wxWidgets has it " << DescribeRect(m_pFrame->GetScreenRect());
        ASSERT_TRUE(PumpUntilSettled());
        ASSERT_EQ(1u, Tabs()->GetPageCount());
        m_pHost = dynamic_cast<CDomainView*>(Tabs()->GetPage(0))->GetRightPage();
    }

    wxScrolledWindow* Show(int nPage)
    {
        m_pHost->ShowPage(nPage);
        EXPECT_TRUE(PumpUntil([&] { return m_pHost->GetCurrentPage() == nPage; }));
        EXPECT_TRUE(PumpUntilSettled());
        CHostedPage* pPage = m_pHost->GetPage(nPage);
        return pPage ? dynamic_cast<wxScrolledWindow*>(pPage->GetPageWindow()) : nullptr;
    }

    /// Whether the window lies wholly in its page's visible area and in the frame.
    static bool InView(wxWindow* pPage, wxWindow* pWindow, wxWindow* pFrame)
    {
        const wxRect rect = pWindow->GetRect();
        return rect.GetLeft() >= 0 && rect.GetRight() < pPage->GetClientSize().x &&
               pFrame->GetScreenRect().Contains(pWindow->GetScreenRect());
    }

    /// Where the window lies on the screen, its border included. wxWidgets puts a bordered child
    /// (the report grid) at its client area's corner, a border's width off its parent's corner.
    static wxRect ShownRect(const wxWindow* pWindow)
    {
        if (pWindow->IsTopLevel() || !pWindow->GetParent())
            return pWindow->GetScreenRect();
        return wxRect(pWindow->GetParent()->ClientToScreen(pWindow->GetPosition()), pWindow->GetSize());
    }

    /// Whether the control lies wholly inside its page's visible area, all its parents' and the frame.
    bool WhollyInView(wxWindow* pPage, wxWindow* pControl) const
    {
        const wxRect screen = ShownRect(pControl);
        for (wxWindow* pOuter = pControl->GetParent(); pOuter; pOuter = pOuter->GetParent())
        {
            if (!ShownRect(pOuter).Contains(screen))
                return false;
            if (pOuter == pPage)
                break;
        }
        const wxRect client(pPage->ClientToScreen(wxPoint(0, 0)), pPage->GetClientSize());
        return client.Contains(screen) && m_pFrame->GetScreenRect().Contains(screen);
    }

    /// Whether every line of a label's text fits its box.
    static bool TextFits(wxWindow* pLabel)
    {
        const wxArrayString lines = wxSplit(pLabel->GetLabel(), '\n', '\0');
        int nHeight = 0;
        for (const wxString& strLine : lines)
        {
            const wxSize extent = pLabel->GetTextExtent(strLine.empty() ? wxString("X") : strLine);
            if (extent.x > pLabel->GetSize().x)
                return false;
            nHeight += extent.y;
        }
        return nHeight <= pLabel->GetSize().y;
    }

    static std::string Describe(wxWindow* pControl)
    {
        const wxRect r = pControl->GetRect();
        return wxString::Format("\"%s\" at %d,%d size %dx%d best %dx%d", pControl->GetLabel(), r.x, r.y, r.width,
                                r.height, pControl->GetBestSize().x, pControl->GetBestSize().y)
            .utf8_string();
    }

    /// The frame as shown, for a reader (see ShootWindow).
    void Shoot(const std::string& name)
    {
        if (!std::getenv("TQB_SCREENSHOT_DIR"))
            return;
        m_pFrame->Refresh();
        EXPECT_TRUE(PumpUntilSettled());
        ShootWindow(*m_pFrame, name);
    }

    /// The frame moved there, once the X server shows it there with its frame: wxWidgets takes the
    /// place as soon as it asks, before the window manager has moved the window. What the X server
    /// shows.
    XFramedWindow MoveFrame(const wxPoint& to)
    {
        m_pFrame->Move(to);
        XFramedWindow shown;
        EXPECT_TRUE(PumpUntil([&] {
            shown = FindXWindow(m_pFrame->GetTitle().utf8_string());
            return m_pFrame->GetScreenPosition() == to && PlacedAsWxHasIt(shown, *m_pFrame);
        })) << shown.Describe() << ", asked for " << to.x << "," << to.y;
        EXPECT_TRUE(PumpUntilSettled());
        return shown;
    }

    /// The frame at its size centred on the screen's work area. What the X server shows.
    XFramedWindow CentreFrame()
    {
        const wxRect screen = wxDisplay(0u).GetClientArea();
        const wxSize size = m_pFrame->GetSize();
        return MoveFrame(wxPoint(screen.x + (screen.width - size.x) / 2, screen.y + (screen.height - size.y) / 2));
    }

    /// The frame maximised, once the X server shows it filling the work area with its frame: under
    /// a window manager maximised by it, without one sized so by the frame itself. What the X
    /// server shows.
    XFramedWindow MaximiseFrame()
    {
        const wxRect area = XWorkArea();
        m_pFrame->Maximize(true);
        XFramedWindow shown;
        EXPECT_TRUE(PumpUntil([&] {
            shown = FindXWindow(m_pFrame->GetTitle().utf8_string());
            return shown.m_bFound && shown.Framed() == area && m_pFrame->GetScreenRect().GetBottom() <= area.GetBottom() &&
                   (!WindowManagerRuns() || m_pFrame->IsMaximized());
        })) << shown.Describe();
        EXPECT_TRUE(PumpUntilSettled());
        return shown;
    }

    /// The frame maximised before restored, once the window manager has put it back and wxWidgets
    /// has learnt the frame it draws now: the X server shows it off the whole work area, framed
    /// where wxWidgets has it. A size asked for before that would be grown by the frame's change.
    /// Without a window manager a maximised frame only took the area and keeps it.
    void RestoreFrame()
    {
        m_pFrame->Maximize(false);
        if (!WindowManagerRuns())
            return;
        const wxRect area = XWorkArea();
        XFramedWindow shown;
        EXPECT_TRUE(PumpUntil([&] {
            shown = FindXWindow(m_pFrame->GetTitle().utf8_string());
            return !m_pFrame->IsMaximized() && shown.Framed() != area && PlacedAsWxHasIt(shown, *m_pFrame);
        })) << shown.Describe() << ", as wxWidgets has it " << DescribeRect(m_pFrame->GetScreenRect());
        EXPECT_TRUE(PumpUntilSettled());
    }

    /// The frame made as small as it lets itself be, once the X server shows it so with its frame.
    /// What the X server shows.
    XFramedWindow ToLeastSize()
    {
        m_pFrame->SetSize(wxSize(200, 200));
        XFramedWindow shown;
        EXPECT_TRUE(PumpUntil([&] {
            shown = FindXWindow(m_pFrame->GetTitle().utf8_string());
            return shown.m_bFound && shown.Framed().GetSize() == m_pFrame->GetMinSize() &&
                   m_pFrame->GetSize() == m_pFrame->GetMinSize();
        })) << shown.Describe() << ", least size " << m_pFrame->GetMinSize().x << "x" << m_pFrame->GetMinSize().y;
        EXPECT_TRUE(PumpUntilSettled());
        return shown;
    }

    CDomainRightPage* m_pHost = nullptr;
    wxString m_strFolder;
    /// The frame's size: 750 x 660, or the screen's work area where that is smaller.
    wxSize m_size;
};

} // namespace

TEST_F(DefaultSizeWindowTest, EveryPageOpensAtItsStartWithWhatItAsksForInViewAndFocusScrollsNothingAway)
{
    const struct
    {
        int m_nPage;
        const char* m_szShot;
        std::vector<int> m_inView; ///< shown whole without scrolling; labels with all of their text
    } cases[] = {
        {PAGE_INACTIVE_ACCOUNTS, "inactive-accounts",
         {IDC_REPORT_HEADER, IDC_REPORT_UNITS, IDC_REPORT_SELECT_OUS, IDC_INACTIVE_GENERATE, IDC_REPORT_ACCOUNT_TYPE,
          IDC_REPORT_PERIOD, IDC_REPORT_SAVE, IDC_REPORT_EMAIL}},
        {PAGE_NEVER_LOGGED_ON, "never-logged-on",
         {IDC_REPORT_HEADER, IDC_REPORT_UNITS, IDC_REPORT_SELECT_OUS, IDC_NEVER_LOGGED_ON_GENERATE,
          IDC_REPORT_ACCOUNT_TYPE, IDC_REPORT_EMAIL}},
        {PAGE_REAL_LAST_LOGON, "real-last-logon",
         {IDC_REPORT_HEADER, IDC_REPORT_UNITS, IDC_REPORT_SELECT_OUS, IDC_REAL_LAST_LOGON_GENERATE,
          IDC_REPORT_ACCOUNT_TYPE, IDC_REPORT_PERIOD, IDC_REPORT_EMAIL}},
        {PAGE_SOFTWARE_ACTIVITY, "software-activity",
         {IDC_ACTIONS_HEADER, IDC_ACTIONS_REPORT, IDC_ACTIONS_GENERATE, IDC_ACTIONS_ACCOUNT_TYPE, IDC_ACTIONS_PERIOD,
          IDC_REPORT_EMAIL}},
        {PAGE_ENABLED_DISABLED_USERS, "enabled-disabled-users",
         {IDC_REPORT_HEADER, IDC_REPORT_UNITS, IDC_REPORT_SELECT_OUS, IDC_ENABLED_DISABLED_GENERATE,
          IDC_REPORT_ACCOUNT_TYPE, IDC_ENABLED_DISABLED_EMAIL}},
        {PAGE_ALERT_CONFIGURATION, "alert-configuration",
         {IDC_ALERT_DESCRIPTION, 1431, IDC_ALERT_UNITS, IDC_ALERT_SELECT_UNITS, 1432, IDC_ALERT_HOUR,
          IDC_ALERT_MINUTE, 1433, IDC_ALERT_DAYS, 1226, IDC_ALERT_EMAIL_TEMPLATES, IDC_ALERT_REMOVE_EMAIL_TEMPLATE,
          1434, IDC_ALERT_ACTION_TEMPLATES, IDC_ALERT_REMOVE_ACTION_TEMPLATE, 1435, IDC_ALERT_EXCLUDED,
          IDC_ALERT_SELECT_EXCLUDED, 1436, IDC_ALERT_ADMIN_EMAIL, IDC_ALERT_APPLY}},
        {PAGE_DASHBOARD, "dashboard", {IDC_DASHBOARD_SUBTITLE}},
        {PAGE_EMAIL_CONFIGURATION, "email-configuration",
         {IDC_EMAILPAGE_HEADING, 1025, IDC_EMAILPAGE_SERVER, 1027, IDC_EMAILPAGE_PORT, 1031, IDC_EMAILPAGE_SSL, 1030,
          IDC_EMAILPAGE_AUTHENTICATION, 1033, IDC_EMAILPAGE_USER, 1418, IDC_EMAILPAGE_SENDER, IDC_EMAILPAGE_EDIT}},
        {PAGE_SCHEDULE_REPORTS, "schedule-reports",
         {IDC_SCHEDULE_HEADING, 1425, IDC_SCHEDULE_LIST, IDC_SCHEDULE_ADD, IDC_SCHEDULE_MODIFY, IDC_SCHEDULE_REMOVE, 1426,
          IDC_SCHEDULE_DESCRIPTION, 1427, IDC_SCHEDULE_REPORT_TYPE, 1047, IDC_SCHEDULE_UNITS}},
        {PAGE_DOMAIN_CONFIGURATION, "domain-configuration",
         {1243, 1239, IDC_ADS_DOMAIN, 1382, IDC_ADS_SERVER, 1033, IDC_ADS_USER, 1437, IDC_ADS_PASSWORD, IDC_ADS_EDIT}},
    };
    // Nothing GTK complains of on the way, hidden controls of a page included.
    const size_t nSaidBefore = GtkMessages().size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szShot);
        m_pHost->ShowPage(c.m_nPage);
        ASSERT_TRUE(PumpUntil([&] { return m_pHost->GetCurrentPage() == c.m_nPage; }));
        ASSERT_TRUE(PumpUntilSettled());
        wxWindow* pPage = m_pHost->GetPage(c.m_nPage)->GetPageWindow();
        auto* pScrolled = dynamic_cast<wxScrolledWindow*>(pPage);
        if (pScrolled)
        {
            EXPECT_EQ(pScrolled->GetViewStart(), wxPoint(0, 0));
        }
        std::vector<wxWindow*> controls;
        for (int nId : c.m_inView)
        {
            wxWindow* pControl = pPage->FindWindow(nId);
            ASSERT_NE(nullptr, pControl) << nId;
            controls.push_back(pControl);
        }
        if (auto* pDashboard = dynamic_cast<CDomainDashboard*>(pPage))
        {
            // Each panel's unit box, wide enough to read a unit's name, and its button.
            for (CGraph2DBar* pPanel : {pDashboard->GetReport()->GetUsersPanel(), pDashboard->GetReport()->GetComputersPanel()})
            {
                controls.push_back(pPanel->FindWindow(IDC_GRAPH_UNITS));
                controls.push_back(pPanel->FindWindow(IDC_GRAPH_SELECT_OUS));
                EXPECT_GE(pPanel->FindWindow(IDC_GRAPH_UNITS)->GetSize().x, 80);
            }
        }
        Shoot("page-750x660-" + std::string(c.m_szShot) + ".png");
        for (wxWindow* pControl : controls)
        {
            SCOPED_TRACE(pControl->GetId());
            EXPECT_TRUE(pControl->IsShown());
            // The host may lay the page out once more after it first shows it.
            EXPECT_TRUE(PumpUntil([&] { return WhollyInView(pPage, pControl); })) << Describe(pControl);
            if (dynamic_cast<wxStaticText*>(pControl))
            {
                EXPECT_TRUE(PumpUntil([&] { return TextFits(pControl); })) << Describe(pControl);
                // Nothing drawn over its text either.
                for (wxWindow* pOther : pControl->GetParent()->GetChildren())
                    if (pOther != pControl && pOther->IsShown())
                    {
                        EXPECT_FALSE(pOther->GetRect().Intersects(pControl->GetRect()))
                            << Describe(pControl) << " under " << Describe(pOther);
                    }
            }
        }
        if (c.m_nPage == PAGE_INACTIVE_ACCOUNTS)
        {
            // A custom period brings the days edit and its label into the period's row: still in view.
            auto* pPeriod = dynamic_cast<wxChoice*>(pPage->FindWindow(IDC_REPORT_PERIOD));
            pPeriod->SetSelection(4);
            wxCommandEvent chosen(wxEVT_CHOICE, IDC_REPORT_PERIOD);
            chosen.SetEventObject(pPeriod);
            chosen.SetInt(4);
            pPeriod->ProcessWindowEvent(chosen);
            EXPECT_TRUE(PumpUntilSettled());
            for (int nId : {IDC_REPORT_DAYS, IDC_REPORT_DAYS_LABEL})
            {
                wxWindow* pShown = pPage->FindWindow(nId);
                ASSERT_NE(nullptr, pShown);
                EXPECT_TRUE(pShown->IsShown());
                EXPECT_TRUE(PumpUntil([&] { return WhollyInView(pPage, pShown); })) << Describe(pShown);
            }
            controls.push_back(pPage->FindWindow(IDC_REPORT_DAYS));
        }
        // The focus on the rightmost control the page has scrolls nothing away.
        for (wxWindow* pControl : controls)
            if (pControl->AcceptsFocus())
                pControl->SetFocus();
        EXPECT_TRUE(PumpUntilSettled());
        if (pScrolled)
        {
            EXPECT_EQ(pScrolled->GetViewStart(), wxPoint(0, 0));
        }
    }
    const std::vector<std::string> said = GtkMessages();
    EXPECT_EQ(std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(nSaidBefore), said.end()),
              std::vector<std::string>());
}

TEST_F(DefaultSizeWindowTest, APageNarrowerThanItsContentScrollsSidewaysWithItsOwnBarAndGtkSaysNothing)
{
    const struct
    {
        int m_nPage;
        int m_nControl;
        int m_nEmail = IDC_REPORT_EMAIL;
        int m_nNarrowed = 0; ///< the page's width narrowed; 0: 230 pixels less than the window makes it
    } cases[] = {
        {PAGE_INACTIVE_ACCOUNTS, IDC_INACTIVE_GENERATE},
        {PAGE_NEVER_LOGGED_ON, IDC_NEVER_LOGGED_ON_GENERATE},
        {PAGE_REAL_LAST_LOGON, IDC_REAL_LAST_LOGON_GENERATE},
        {PAGE_SOFTWARE_ACTIVITY, IDC_ACTIONS_END},
        {PAGE_ENABLED_DISABLED_USERS, IDC_ENABLED_DISABLED_GENERATE, IDC_ENABLED_DISABLED_EMAIL},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_SELECT_UNITS},
        // Its labels and values need less than the others' filters.
        {PAGE_EMAIL_CONFIGURATION, IDC_EMAILPAGE_EDIT, IDC_REPORT_EMAIL, 200},
        {PAGE_SCHEDULE_REPORTS, IDC_SCHEDULE_REMOVE},
        {PAGE_DOMAIN_CONFIGURATION, IDC_ADS_EDIT},
    };
    const size_t nSaidBefore = GtkMessages().size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nPage);
        wxScrolledWindow* pPage = Show(c.m_nPage);
        ASSERT_NE(nullptr, pPage);
        if (c.m_nPage == PAGE_SOFTWARE_ACTIVITY)
        {
            // The end date shows with the custom period.
            auto* pPeriod = dynamic_cast<wxChoice*>(pPage->FindWindow(IDC_ACTIONS_PERIOD));
            ASSERT_NE(nullptr, pPeriod);
            pPeriod->SetSelection(4);
            wxCommandEvent chosen(wxEVT_CHOICE, IDC_ACTIONS_PERIOD);
            chosen.SetEventObject(pPeriod);
            chosen.SetInt(4);
            pPeriod->ProcessWindowEvent(chosen);
            EXPECT_TRUE(PumpUntilSettled());
        }
        // Far narrower than the window makes it: the page keeps its start and shows its own bar. The
        // host may lay its pages out once more after it first shows one: the narrowing is kept up.
        const wxSize made = pPage->GetSize();
        const wxSize narrowed(c.m_nNarrowed ? c.m_nNarrowed : made.x - 230, made.y);
        wxWindow* pControl = pPage->FindWindow(c.m_nControl);
        ASSERT_NE(nullptr, pControl);
        ASSERT_TRUE(pControl->IsShown());
        const auto narrowedWithItsBar = [&] {
            return pPage->GetSize() == narrowed &&
                   pPage->GetScrollRange(wxHORIZONTAL) > pPage->GetScrollThumb(wxHORIZONTAL) &&
                   !InView(pPage, pControl, m_pFrame);
        };
        for (int nRound = 0; nRound < 5 && !(PumpUntilSettled() && narrowedWithItsBar()); ++nRound)
            PumpUntil([&] {
                if (pPage->GetSize() != narrowed)
                    pPage->SetSize(narrowed);
                return narrowedWithItsBar();
            });
        EXPECT_TRUE(narrowedWithItsBar());
        EXPECT_EQ(0, pPage->GetViewStart().x);

        pPage->Scroll(10000, -1);
        EXPECT_TRUE(PumpUntil([&] { return pPage->GetViewStart().x > 0; }));
        EXPECT_TRUE(PumpUntilSettled());
        EXPECT_TRUE(InView(pPage, pControl, m_pFrame)) << pControl->GetScreenRect().GetRight();
        if (auto* pReport = dynamic_cast<CReportPage*>(pPage))
        {
            // The grid and its buttons follow the content: the E-mail button is in view too.
            wxWindow* pEmail = pPage->FindWindow(c.m_nEmail);
            ASSERT_NE(nullptr, pEmail);
            EXPECT_TRUE(InView(pPage, pEmail, m_pFrame));
            EXPECT_GE(pReport->GetGrid()->GetRect().GetRight(), pEmail->GetRect().GetRight());
        }
        if (c.m_nPage == PAGE_INACTIVE_ACCOUNTS)
            Shoot("report-page-narrowed-scrolled-to-generate.png");
        pPage->Scroll(0, -1);
        EXPECT_TRUE(PumpUntil([&] { return pPage->GetViewStart().x == 0; }));
        EXPECT_TRUE(PumpUntilSettled());
        pPage->SetSize(made);
        EXPECT_TRUE(PumpUntilSettled());
    }
    // Scrolling moved hidden controls too (the days edit, the custom dates) without a word from GTK.
    const std::vector<std::string> said = GtkMessages();
    EXPECT_EQ(std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(nSaidBefore), said.end()),
              std::vector<std::string>());
}

TEST_F(DefaultSizeWindowTest, DateColumnsSortByDateWithTheirStandInsTogetherAtOneEnd)
{
    wxScrolledWindow* pPage = Show(PAGE_INACTIVE_ACCOUNTS);
    auto* pReport = dynamic_cast<CInactiveUserReport*>(pPage);
    ASSERT_NE(nullptr, pReport);
    wxWindow* pGenerate = pPage->FindWindow(IDC_INACTIVE_GENERATE);
    // Idle for a day or more: last logons over the years, and the never logged on.
    dynamic_cast<wxChoice*>(pPage->FindWindow(IDC_INACTIVE_PERIOD))->SetSelection(0);
    wxCommandEvent click(wxEVT_BUTTON, IDC_INACTIVE_GENERATE);
    click.SetEventObject(pPage->FindWindow(IDC_INACTIVE_GENERATE));
    pPage->FindWindow(IDC_INACTIVE_GENERATE)->ProcessWindowEvent(click);
    ASSERT_TRUE(PumpUntil([&] { return !pReport->IsWorking(); }, 60000));
    ASSERT_TRUE(PumpUntilSettled());

    CBCGPReportCtrlEx1* pGrid = pReport->GetGrid();
    const CReportTable& table = pGrid->GetReportTable();
    int nColumn = -1;
    for (int c = 0; c < table.GetColumnCount(); ++c)
        if (table.GetColumnTitle(c) == "Last Logon Time")
            nColumn = c;
    ASSERT_GE(nColumn, 0);
    pGrid->OnColumnHeaderClick(nColumn);
    ASSERT_TRUE(table.IsSortAscending());
    ASSERT_GT(table.GetRowCount(), 3);

    std::vector<wxDateTime> dates;
    int nNever = 0;
    bool bNeverBeforeADate = false;
    for (int r = 0; r < table.GetRowCount(); ++r)
    {
        const wxString strCell = table.GetCellText(r, nColumn);
        if (strCell == "Never logon")
        {
            ++nNever;
            continue;
        }
        bNeverBeforeADate |= nNever > 0;
        wxDateTime date;
        wxString::const_iterator end;
        ASSERT_TRUE(date.ParseFormat(strCell, "%m/%d/%Y,%H:%M:%S", &end)) << strCell;
        dates.push_back(date);
    }
    EXPECT_FALSE(bNeverBeforeADate);
    EXPECT_GT(nNever, 0);
    // Years apart in the test domain: as texts "01/..." of a later year would come first.
    ASSERT_GT(dates.size(), 2u);
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end(), [](const wxDateTime& a, const wxDateTime& b) { return a < b; }));
    EXPECT_NE(dates.front().GetYear(), dates.back().GetYear());

    // When Created has its own stand-in, "None"; sorted descending it comes first.
    int nCreated = -1;
    for (int c = 0; c < table.GetColumnCount(); ++c)
        if (table.GetColumnTitle(c) == "When Created")
            nCreated = c;
    ASSERT_GE(nCreated, 0);
    pGrid->OnColumnHeaderClick(nCreated);
    pGrid->OnColumnHeaderClick(nCreated);
    ASSERT_FALSE(table.IsSortAscending());
    std::vector<wxDateTime> created;
    for (int r = 0; r < table.GetRowCount(); ++r)
    {
        wxDateTime date;
        wxString::const_iterator end;
        if (date.ParseFormat(table.GetCellText(r, nCreated), "%m/%d/%Y,%H:%M:%S", &end))
            created.push_back(date);
        else
            EXPECT_TRUE(created.empty()) << table.GetCellText(r, nCreated);
    }
    EXPECT_TRUE(std::is_sorted(created.begin(), created.end(), [](const wxDateTime& a, const wxDateTime& b) { return a > b; }));

    // Wide enough for the picture to show the column.
    m_pFrame->SetSize(1280, 700);
    EXPECT_TRUE(PumpUntil([&] {
        return m_pFrame->GetSize() == wxSize(1280, 700) &&
               pPage->GetScreenRect().GetRight() <= m_pFrame->GetScreenRect().GetRight();
    }));
    EXPECT_TRUE(PumpUntilSettled());
    // Generate had the focus, which scrolled the narrow page; wide again, the page is put back:
    // Generate where the layout puts it, 399 dialog units from the left.
    EXPECT_EQ(0, pPage->GetViewStart().x);
    EXPECT_EQ(pGenerate->GetPosition().x, pPage->ConvertDialogToPixels(wxPoint(399, 43)).x);
    Shoot("grid-sorted-by-when-created.png");
}

TEST_F(DefaultSizeWindowTest, TheReportsEmailDialogOpensCentredOverTheWindow)
{
    // Away from the screen's corner, where a dialog placed nowhere in particular would open, as far
    // as the screen leaves room.
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxPoint away(area.x + std::min(230, area.width - m_size.x), area.y + std::min(140, area.height - m_size.y));
    const XFramedWindow frameShown = MoveFrame(away);
    ASSERT_FALSE(HasFailure());
    wxScrolledWindow* pPage = Show(PAGE_INACTIVE_ACCOUNTS);
    ASSERT_NE(nullptr, pPage);
    CEmailAddressRecipient dialog(pPage);
    XFramedWindow dialogShown;
    const wxRect frame = frameShown.Framed();
    // How far the dialog's centre stands from the window's, as the X server shows both with their frames.
    const auto offCentre = [&frame](const XFramedWindow& shown) {
        const wxRect r = shown.Framed();
        return wxSize(std::abs(r.x + r.width / 2 - (frame.x + frame.width / 2)),
                      std::abs(r.y + r.height / 2 - (frame.y + frame.height / 2)));
    };
    bool bPlaced = false;
    ModalDriver driver(
        [&](wxDialog& shownDialog) {
            // Placed first by its owner's frame, then again once its own has come, which may differ
            // (a dialog's lower border): the wait ends when it stands centred or never does.
            bPlaced = RunActiveLoopUntil([&] {
                dialogShown = FindXWindow("Send report to email");
                const wxSize off = offCentre(dialogShown);
                return PlacedAsWxHasIt(dialogShown, shownDialog) && off.x <= 2 && off.y <= 2;
            });
            shownDialog.EndModal(wxID_CANCEL);
        },
        [](wxDialog& shownDialog) { return shownDialog.IsShownOnScreen(); });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    EXPECT_TRUE(driver.m_bFound);
    // Centred over the window the page belongs to, as the X server shows both with their frames.
    EXPECT_TRUE(bPlaced) << dialogShown.Describe() << " on " << frameShown.Describe();
    EXPECT_TRUE(frame.Contains(dialogShown.Framed())) << dialogShown.Describe() << " on " << frameShown.Describe();
    EXPECT_LE(offCentre(dialogShown).x, 2) << dialogShown.Describe() << " on " << frameShown.Describe();
    EXPECT_LE(offCentre(dialogShown).y, 2) << dialogShown.Describe() << " on " << frameShown.Describe();
}

TEST_F(DefaultSizeWindowTest, EachDialogOpensFromItsPageInsideTheScreenCentredOnTheWindowWithItsButtonsInView)
{
    // The screen the test runs on; the run under its own 1024 x 768 screen says so.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    if (const char* szSize = std::getenv("TQB_SCREEN_SIZE"))
    {
        ASSERT_EQ(szSize, std::to_string(screen.width) + "x" + std::to_string(screen.height));
    }
    CentreFrame();
    const wxRect frame = m_pFrame->GetScreenRect();
    ASSERT_EQ(frame.GetSize(), m_size);
    EmailSettings mail;
    mail.m_strServer = "mail.quellbrook.test";
    mail.m_strPort = "25";
    mail.m_strSender = "alerts@quellbrook.test";
    ASSERT_TRUE(WriteEmailSettings(m_strFolder, mail));

    /// What a dialog showed: its caption, its place, its buttons and those not wholly in view.
    struct Seen
    {
        wxString m_strTitle;
        wxRect m_rect;
        int m_nButtons = 0;
        std::vector<std::string> m_buttonsOut;
    };
    const auto look = [&](wxDialog& dialog, Seen& seen) {
        DrawNow(dialog);
        seen.m_strTitle = dialog.GetTitle();
        seen.m_rect = dialog.GetScreenRect();
        std::function<void(wxWindow&)> visit = [&](wxWindow& window) {
            for (wxWindow* pChild : window.GetChildren())
            {
                if (!pChild->IsShown() || pChild->IsTopLevel())
                    continue;
                if (dynamic_cast<wxButton*>(pChild))
                {
                    ++seen.m_nButtons;
                    const wxRect button = pChild->GetScreenRect();
                    if (!screen.Contains(button) || !seen.m_rect.Contains(button))
                        seen.m_buttonsOut.push_back(std::string(pChild->GetLabel().utf8_str()) + " " +
                                                    DescribeRect(button));
                }
                visit(*pChild);
            }
        };
        visit(dialog);
        ShootWindow(dialog, "dialog-" + seen.m_strTitle.utf8_string() + ".png");
    };
    const auto check = [&](const Seen& seen, const char* szTitle) {
        SCOPED_TRACE(szTitle);
        const wxRect& shown = seen.m_rect;
        EXPECT_TRUE(seen.m_strTitle.StartsWith(szTitle)) << seen.m_strTitle;
        EXPECT_TRUE(screen.Contains(shown)) << DescribeRect(shown);
        const wxPoint centre(shown.x + shown.width / 2, shown.y + shown.height / 2);
        const wxPoint frameCentre(frame.x + frame.width / 2, frame.y + frame.height / 2);
        EXPECT_LE(std::abs(centre.x - frameCentre.x), 3) << DescribeRect(shown) << " on " << DescribeRect(frame);
        EXPECT_LE(std::abs(centre.y - frameCentre.y), 3) << DescribeRect(shown) << " on " << DescribeRect(frame);
        EXPECT_GE(seen.m_nButtons, 2);
        EXPECT_EQ(seen.m_buttonsOut, std::vector<std::string>());
        std::printf("%s: %s on %s\n", szTitle, DescribeRect(shown).c_str(), DescribeRect(frame).c_str());
    };

    const struct
    {
        int m_nPage;
        int m_nButton;
        const char* m_szTitle;
        int m_nInnerButton = 0; ///< a button of the dialog that opens the OU picker
    } cases[] = {
        {PAGE_EMAIL_CONFIGURATION, IDC_EMAILPAGE_EDIT, "Configure Email Settings"},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_ADD_ACTION_TEMPLATE, "Action Settings", IDC_ACTION_SELECT_OU},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_ADD_EMAIL_TEMPLATE, "Create new alert template"},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_SELECT_UNITS, "All OUs"},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_SELECT_EXCLUDED, "Exclude Accounts"},
        {PAGE_INACTIVE_ACCOUNTS, IDC_REPORT_SELECT_OUS, "All OUs"},
        {PAGE_SCHEDULE_REPORTS, IDC_SCHEDULE_ADD, "Schedule Report"},
        {PAGE_DOMAIN_CONFIGURATION, IDC_ADS_EDIT, "Active Directory Domain Settings"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szTitle);
        wxWindow* pPage = Show(c.m_nPage);
        ASSERT_NE(nullptr, pPage);
        Seen seen, inner;
        bool bInnerFound = false;
        const auto shown = [](wxDialog& dialog) { return dialog.IsShownOnScreen(); };
        ModalDriver driver(
            [&](wxDialog& dialog) {
                look(dialog, seen);
                if (!c.m_nInnerButton)
                    return;
                NestedModalDriver<CSelOUs> innerDriver([&](CSelOUs& picker) { look(picker, inner); });
                ClickOn(dialog, c.m_nInnerButton);
                bInnerFound = innerDriver.m_bFound;
            },
            shown);
        ClickOn(*pPage, c.m_nButton);
        ASSERT_TRUE(driver.m_bFound);
        check(seen, c.m_szTitle);
        if (c.m_nInnerButton)
        {
            EXPECT_TRUE(bInnerFound);
            check(inner, "All OUs");
        }
        ASSERT_TRUE(PumpUntilSettled());
    }
}

TEST_F(DefaultSizeWindowTest, AtItsLeastSizeTheWindowIsWholeOnTheScreenWithItsFrame)
{
    const wxRect area = XWorkArea();
    // Made as small as it lets itself be: under a window manager that size must count the frame.
    // Maximised from there and restored, the window manager draws its frame anew, twice: the
    // least size stays.
    for (const bool bMaximisedBefore : {false, true})
    {
        SCOPED_TRACE(bMaximisedBefore ? "maximised from its least size and restored" : "as opened");
        if (bMaximisedBefore)
        {
            MaximiseFrame();
            RestoreFrame();
            ASSERT_FALSE(HasFailure());
        }
        const XFramedWindow shown = ToLeastSize();
        // The least size the window always had, as far as the screen's work area holds it.
        EXPECT_EQ(std::min(750, area.width), shown.Framed().width) << shown.Describe();
        EXPECT_EQ(std::min(660, area.height), shown.Framed().height) << shown.Describe();
    }
}

namespace
{
/// The controls under the window a person works: buttons, lists, boxes to tick or type in, and the
/// windows that scroll their own content (the report grid with its search row, a list), reached
/// whole with their bars.
std::vector<wxWindow*> WorkedControls(wxWindow& window)
{
    std::vector<wxWindow*> controls;
    for (wxWindow* pChild : window.GetChildren())
    {
        if (!pChild->IsShown() || pChild->IsTopLevel())
            continue;
        if (dynamic_cast<wxButton*>(pChild) || dynamic_cast<wxChoice*>(pChild) || dynamic_cast<wxCheckBox*>(pChild) ||
            dynamic_cast<wxTextCtrl*>(pChild) || dynamic_cast<wxScrollHelperBase*>(pChild) ||
            dynamic_cast<CBCGPReportCtrlEx1*>(pChild))
            controls.push_back(pChild);
        else
        {
            const std::vector<wxWindow*> inner = WorkedControls(*pChild);
            controls.insert(controls.end(), inner.begin(), inner.end());
        }
    }
    return controls;
}
} // namespace

// Maximised (where a window manager maximises it) and at its least size: every page shows its
// controls whole, scrolled to by the page's bars where the page is smaller, and GTK has to squeeze
// none of them.
TEST_F(DefaultSizeWindowTest, OnTheScreenEveryControlOfEveryPageIsInReachAndTheWindowWhole)
{
    const wxRect area = XWorkArea();
    // The least size never more than the screen gives, and the window with its frame on it.
    EXPECT_LE(m_pFrame->GetMinSize().x, area.width);
    EXPECT_LE(m_pFrame->GetMinSize().y, area.height);
    const auto reachEveryControl = [&] {
        const int pages[] = {PAGE_INACTIVE_ACCOUNTS,      PAGE_NEVER_LOGGED_ON,     PAGE_REAL_LAST_LOGON,
                             PAGE_SOFTWARE_ACTIVITY,      PAGE_ENABLED_DISABLED_USERS, PAGE_ALERT_CONFIGURATION,
                             PAGE_EMAIL_CONFIGURATION,    PAGE_SCHEDULE_REPORTS,    PAGE_DOMAIN_CONFIGURATION};
        for (int nPage : pages)
        {
            SCOPED_TRACE(nPage);
            const size_t nSaidBefore = GtkMessages().size();
            wxScrolledWindow* pPage = Show(nPage);
            ASSERT_NE(nullptr, pPage);
            // The page itself inside the window and on the screen.
            EXPECT_TRUE(area.Contains(ShownRect(pPage))) << DescribeRect(ShownRect(pPage));
            const std::vector<wxWindow*> controls = WorkedControls(*pPage);
            EXPECT_FALSE(controls.empty());
            int nPpuX = 0, nPpuY = 0;
            pPage->GetScrollPixelsPerUnit(&nPpuX, &nPpuY);
            for (wxWindow* pControl : controls)
            {
                // Scrolled to as a person would, by the page's bars: its place on the page unscrolled.
                const wxPoint atNow = pPage->ScreenToClient(ShownRect(pControl).GetPosition());
                const wxPoint onPage = pPage->CalcUnscrolledPosition(atNow);
                pPage->Scroll(nPpuX ? onPage.x / nPpuX : -1, nPpuY ? onPage.y / nPpuY : -1);
                EXPECT_TRUE(
                    PumpUntil([&] { return WhollyInView(pPage, pControl) && area.Contains(ShownRect(pControl)); }))
                    << Describe(pControl) << " at " << DescribeRect(ShownRect(pControl)) << " on page "
                    << DescribeRect(ShownRect(pPage)) << " showing " << pPage->GetClientSize().x << "x"
                    << pPage->GetClientSize().y << " of " << pPage->GetVirtualSize().x << "x"
                    << pPage->GetVirtualSize().y;
                if (auto* pChoice = dynamic_cast<wxChoice*>(pControl))
                {
                    EXPECT_GE(pChoice->GetSize().x, ItemsNeedWidth(*pChoice)) << Describe(pChoice);
                }
                // Not squeezed to a sliver by a page lower than its content: a line of text fits.
                if (!dynamic_cast<wxScrollHelperBase*>(pControl) && !dynamic_cast<CBCGPReportCtrlEx1*>(pControl))
                {
                    EXPECT_GE(pControl->GetSize().y, pControl->GetCharHeight()) << Describe(pControl);
                }
            }
            pPage->Scroll(0, 0);
            ASSERT_TRUE(PumpUntilSettled());
            const std::vector<std::string> said = GtkMessages();
            EXPECT_EQ(std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(nSaidBefore), said.end()),
                      std::vector<std::string>());
        }
    };

    {
        SCOPED_TRACE("maximised");
        const XFramedWindow shown = MaximiseFrame();
        ASSERT_FALSE(HasFailure());
        std::printf("main window: %s on a %dx%d work area, least size %dx%d\n", shown.Describe().c_str(), area.width,
                    area.height, m_pFrame->GetMinSize().x, m_pFrame->GetMinSize().y);
        ASSERT_NE(nullptr, m_pFrame->GetStatusBar());
        EXPECT_TRUE(area.Contains(m_pFrame->GetStatusBar()->GetScreenRect()))
            << DescribeRect(m_pFrame->GetStatusBar()->GetScreenRect());
        Shoot("main-window-on-the-screen.png");
        reachEveryControl();
    }
    {
        SCOPED_TRACE("at its least size");
        RestoreFrame();
        ToLeastSize();
        // Where the window manager put the restored window back is its own choice (and may leave
        // a window as high as the work area a pixel off it): placed on the work area as a person
        // would, the window is whole on it.
        const XFramedWindow shown = CentreFrame();
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(m_pFrame->GetMinSize(), shown.Framed().GetSize()) << shown.Describe();
        EXPECT_TRUE(area.Contains(shown.Framed())) << shown.Describe();
        std::printf("main window: %s at its least size\n", shown.Describe().c_str());
        reachEveryControl();
    }
}

TEST_F(DefaultSizeWindowTest, TheTemplateNamesAndAScheduleOfThreeReportsShowWhole)
{
    wxScrolledWindow* pAlert = Show(PAGE_ALERT_CONFIGURATION);
    ASSERT_NE(nullptr, pAlert);
    const struct
    {
        int m_nId;
        const char* m_szShown;
    } choices[] = {
        {IDC_ALERT_EMAIL_TEMPLATES, "Default Email Template1"},
        {IDC_ALERT_ACTION_TEMPLATES, "Do not perform any Action"},
    };
    for (const auto& c : choices)
    {
        auto* pChoice = dynamic_cast<wxChoice*>(pAlert->FindWindow(c.m_nId));
        ASSERT_NE(nullptr, pChoice);
        EXPECT_EQ(wxString(c.m_szShown), pChoice->GetStringSelection());
        EXPECT_TRUE(PumpUntil([&] { return pChoice->GetSize().x >= pChoice->GetBestSize().x; }))
            << c.m_szShown << ": " << Describe(pChoice);
    }

    wxScrolledWindow* pSchedule = Show(PAGE_SCHEDULE_REPORTS);
    ASSERT_NE(nullptr, pSchedule);
    auto* pReports = dynamic_cast<wxTextCtrl*>(pSchedule->FindWindow(IDC_SCHEDULE_REPORTS));
    ASSERT_NE(nullptr, pReports);
    const wxString strReports = "Inactive Accounts Report\nReal Last Logon Details Report\nNever Logged On Accounts Report";
    pReports->ChangeValue(strReports);
    EXPECT_TRUE(PumpUntilSettled());
    // Each name on a line of its own, none wrapped: the box is wider than the widest with its margins.
    int nWidest = 0;
    for (const wxString& strLine : wxSplit(strReports, '\n', '\0'))
        nWidest = std::max(nWidest, pReports->GetTextExtent(strLine).x);
    EXPECT_GE(pReports->GetClientSize().x, nWidest + 24) << Describe(pReports);
    EXPECT_TRUE(WhollyInView(pSchedule, pReports)) << Describe(pReports);
}

namespace
{
using WidgetList = GList* (*)(void* pWidget);
using WidgetOf = void* (*)(void* pWidget);
using WidgetInt = int (*)(void* pWidget);
using OriginGetter = int (*)(void* pGdkWindow, int* pX, int* pY);
using HeightsGetter = void (*)(void* pWidget, int* pLeast, int* pNatural);
using AllocationGetter = void (*)(void* pWidget, int* pRect);
constexpr char MENUS_OF[] = "gtk_menu_get_for_attach_widget";
constexpr char CHILDREN_OF[] = "gtk_container_get_children";
constexpr char TOPLEVEL_OF[] = "gtk_widget_get_toplevel";
constexpr char GDK_WINDOW_OF[] = "gtk_widget_get_window";
constexpr char IS_MAPPED[] = "gtk_widget_get_mapped";
constexpr char ALLOCATION_OF[] = "gtk_widget_get_allocation";
constexpr char ORIGIN_OF[] = "gdk_window_get_origin";
constexpr char GDK_WIDTH_OF[] = "gdk_window_get_width";
constexpr char GDK_HEIGHT_OF[] = "gdk_window_get_height";
constexpr char PREFERRED_HEIGHT_OF[] = "gtk_widget_get_preferred_height";
constexpr char POPDOWN[] = "gtk_combo_box_popdown";

/// Runs GTK's own loop (a native chooser's, where wxWidgets' does not run) until the condition holds.
bool PumpGtkUntil(const std::function<bool()>& done, int nMilliseconds = 5000)
{
    const wxLongLong until = wxGetLocalTimeMillis() + nMilliseconds;
    while (!done())
    {
        if (wxGetLocalTimeMillis() > until)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        wxMilliSleep(2);
    }
    return true;
}

/// Where GTK shows a widget on the screen, from its allocation in its window.
wxRect ScreenRectOfGtk(void* pWidget)
{
    int allocation[4] = {};
    GtkCall<AllocationGetter, ALLOCATION_OF>()(pWidget, allocation);
    int nX = 0;
    int nY = 0;
    GtkCall<OriginGetter, ORIGIN_OF>()(GtkCall<WidgetOf, GDK_WINDOW_OF>()(pWidget), &nX, &nY);
    return wxRect(nX + allocation[0], nY + allocation[1], allocation[2], allocation[3]);
}

/// The open list's window on the screen, and the height its items ask for.
struct OpenList
{
    wxRect m_window;
    int m_nWanted = 0;
    std::string Describe() const
    {
        std::ostringstream text;
        text << m_window.width << "x" << m_window.height << "+" << m_window.x << "+" << m_window.y << ", asking for "
             << m_nWanted;
        return text.str();
    }
    /// Whole on the screen, above or below the chosen type in its box: a list opened over its box at
    /// the chosen item is slid onto the screen and scrolled, the items past the screen's edge behind
    /// an arrow.
    bool WhollyShownBeside(const wxRect& box, const wxRect& screen) const
    {
        const int nMiddle = box.y + box.height / 2;
        const bool bOverTheChosen = m_window.GetTop() <= nMiddle && nMiddle <= m_window.GetBottom();
        return m_nWanted > 0 && screen.Contains(m_window) && !bOverTheChosen && m_window.height >= m_nWanted;
    }
};

/// The list the combo box has open, if it is mapped.
OpenList OpenListOf(void* pCombo)
{
    OpenList list;
    GList* pMenus = GtkCall<WidgetList, MENUS_OF>()(pCombo);
    void* pMenu = pMenus ? pMenus->data : nullptr; // GTK's own list
    void* pTop = pMenu ? GtkCall<WidgetOf, TOPLEVEL_OF>()(pMenu) : nullptr;
    if (!pTop || !GtkCall<WidgetInt, IS_MAPPED>()(pTop))
        return list;
    void* pGdk = GtkCall<WidgetOf, GDK_WINDOW_OF>()(pTop);
    GtkCall<OriginGetter, ORIGIN_OF>()(pGdk, &list.m_window.x, &list.m_window.y);
    list.m_window.width = GtkCall<WidgetInt, GDK_WIDTH_OF>()(pGdk);
    list.m_window.height = GtkCall<WidgetInt, GDK_HEIGHT_OF>()(pGdk);
    int nLeast = 0;
    GtkCall<HeightsGetter, PREFERRED_HEIGHT_OF>()(pTop, &nLeast, &list.m_nWanted);
    return list;
}
}

// The chooser fills a small screen, its type list at the bottom: clicked, the list shows every type
// on the screen, none behind a scroll arrow.
TEST_F(DefaultSizeWindowTest, TheSaveChoosersTypeListOpensWholeOnTheScreen)
{
    CentreFrame();
    CReportSaveDialog dialog(m_pFrame, "Inactive Accounts Report.csv");
    OpenList shown;
    bool bWhole = false;
    ModalDriver driver(
        [&](wxDialog& opened) {
            auto& chooser = dynamic_cast<CReportSaveDialog&>(opened);
            void* pList = chooser.TypeList();
            ASSERT_NE(nullptr, pList);
            // Clicked once the chooser has been fitted to the screen, its list's box with it.
            const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
            wxRect box;
            ASSERT_TRUE(PumpGtkUntil([&] {
                const XFramedWindow chooserShown = FindXWindow("Select a file");
                box = ScreenRectOfGtk(pList);
                return chooserShown.m_bFound && screen.Contains(chooserShown.Framed()) && screen.Contains(box);
            })) << box.width << "x" << box.height << "+" << box.x << "+" << box.y;
            // GTK tells as it has placed the list; its place and scroll are measured then.
            GList* pMenus = GtkCall<WidgetList, MENUS_OF>()(pList);
            ASSERT_NE(nullptr, pMenus);
            bool bPlaced = false;
            const gulong nPlaced = g_signal_connect_swapped(pMenus->data, "popped-up",
                                                            G_CALLBACK(+[](bool* pPlaced) { *pPlaced = true; }), &bPlaced);
            wxUIActionSimulator mouse;
            mouse.MouseMove(box.x + box.width / 2, box.y + box.height / 2);
            mouse.MouseClick();
            EXPECT_TRUE(PumpGtkUntil([&] { return bPlaced; }));
            while (g_main_context_pending(nullptr))
                g_main_context_iteration(nullptr, FALSE);
            g_signal_handler_disconnect(pMenus->data, nPlaced);
            shown = OpenListOf(pList);
            bWhole = shown.WhollyShownBeside(box, screen);
            std::printf("Save chooser's type list: %s, its box at %d,%d\n", shown.Describe().c_str(), box.x, box.y);
            if (const char* szFolder = std::getenv("TQB_SCREENSHOT_DIR"))
            {
                const std::string strShoot = "import -window root '" + std::string(szFolder) + "/save-type-list.png'";
                EXPECT_EQ(0, std::system(strShoot.c_str()));
            }
            GtkCall<void (*)(void*), POPDOWN>()(pList);
            chooser.EndModal(wxID_CANCEL);
        },
        [](wxDialog& opened) { return !dynamic_cast<wxFileDialog&>(opened).GetPath().empty(); });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    ASSERT_TRUE(driver.m_bFound);
    EXPECT_TRUE(bWhole) << shown.Describe();
}

TEST_F(DefaultSizeWindowTest, TheSaveChooserOpensInsideTheScreenCentredOnTheWindow)
{
    CentreFrame();
    wxScrolledWindow* pPage = Show(PAGE_INACTIVE_ACCOUNTS);
    auto* pReport = dynamic_cast<CInactiveUserReport*>(pPage);
    ASSERT_NE(nullptr, pReport);
    wxCommandEvent generate(wxEVT_BUTTON, IDC_INACTIVE_GENERATE);
    generate.SetEventObject(pPage->FindWindow(IDC_INACTIVE_GENERATE));
    pPage->FindWindow(IDC_INACTIVE_GENERATE)->ProcessWindowEvent(generate);
    ASSERT_TRUE(PumpUntil([&] { return !pReport->IsWorking(); }, 60000));
    ASSERT_TRUE(PumpUntilSettled());

    // Opened twice: GTK gives the first open a size of its own, a later one the size it kept.
    for (int nOpen = 1; nOpen <= 2; ++nOpen)
    {
        SCOPED_TRACE(nOpen);
        XFramedWindow shown;
        ModalDriver driver(
            [&](wxDialog& dialog) {
                DrawNow(dialog);
                // The chooser's own caption, as the X server has it with its frame: wxWidgets knows
                // neither.
                EXPECT_TRUE(PumpUntil([&] {
                    shown = FindXWindow("Select a file");
                    return shown.m_bFound && (std::getenv("TQB_WINDOW_MANAGER") == nullptr ||
                                              !*std::getenv("TQB_WINDOW_MANAGER") || shown.m_nTop > 0);
                }));
                DrawNow(dialog);
                shown = FindXWindow("Select a file");
                if (nOpen == 1)
                    ShootWindow(*m_pFrame, "save-chooser.png");
            },
            [](wxDialog& dialog) { return !dynamic_cast<wxFileDialog&>(dialog).GetPath().empty(); });
        wxCommandEvent save(wxEVT_BUTTON, IDC_REPORT_SAVE);
        save.SetEventObject(pPage->FindWindow(IDC_REPORT_SAVE));
        pPage->FindWindow(IDC_REPORT_SAVE)->ProcessWindowEvent(save);
        ASSERT_TRUE(driver.m_bFound);
        ASSERT_TRUE(shown.m_bFound);
        const wxRect area = XWorkArea();
        std::printf("Save chooser, open %d: %s on a %dx%d work area\n", nOpen, shown.Describe().c_str(), area.width,
                    area.height);
        EXPECT_TRUE(area.Contains(shown.Framed())) << shown.Describe();
        const wxRect frame = m_pFrame->GetScreenRect();
        const wxRect framed = shown.Framed();
        EXPECT_LE(std::abs(framed.x + framed.width / 2 - (frame.x + frame.width / 2)), 3) << shown.Describe();
        EXPECT_LE(std::abs(framed.y + framed.height / 2 - (frame.y + frame.height / 2)), 3) << shown.Describe();
        EXPECT_TRUE(PumpUntil([] { return !FindXWindow("Select a file").m_bFound; }));
    }
}

// A page lower than its content, as the window makes it on an 800 x 600 screen: its bar takes its
// room beside the content, Tab comes to its last control and scrolls it into view, and the wheel
// scrolls the page whatever passes under the pointer, lists and boxes included, until its last rows
// show.
TEST_F(DefaultSizeWindowTest, WhereAPageIsLowerThanItsContentTabAndTheWheelReachItsLastRows)
{
    const struct
    {
        int m_nPage;
        int m_nFirst;               ///< where Tab starts
        int m_nTabbedTo;            ///< the last control Tab comes to
        int m_nPointer;             ///< what the wheel's pointer is over as the page starts
        std::vector<int> m_reached; ///< the last rows the wheel brings into view
    } cases[] = {
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_UNITS, IDC_ALERT_APPLY, IDC_ALERT_HOUR, {IDC_ALERT_APPLY}},
        {PAGE_SCHEDULE_REPORTS, IDC_SCHEDULE_ADD, IDC_SCHEDULE_RECIPIENTS, IDC_SCHEDULE_LIST,
         {1429, IDC_SCHEDULE_FORMATS, 1430, IDC_SCHEDULE_DONT_SEND_BLANK}},
    };
    wxUIActionSimulator keys;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nPage);
        wxScrolledWindow* pPage = Show(c.m_nPage);
        ASSERT_NE(nullptr, pPage);
        wxWindow* pFirst = pPage->FindWindow(c.m_nFirst);
        wxWindow* pTabbedTo = pPage->FindWindow(c.m_nTabbedTo);
        wxWindow* pUnderPointer = pPage->FindWindow(c.m_nPointer);
        ASSERT_TRUE(pFirst && pTabbedTo && pUnderPointer);
        // Up and down in view: a page narrower than its content scrolls sideways as well.
        const auto allInView = [&] {
            const wxRect client(pPage->ClientToScreen(wxPoint(0, 0)), pPage->GetClientSize());
            return std::all_of(c.m_reached.begin(), c.m_reached.end(), [&](int nId) {
                const wxRect shown = ShownRect(pPage->FindWindow(nId));
                return shown.GetTop() >= client.GetTop() && shown.GetBottom() <= client.GetBottom();
            });
        };
        // A screen tall enough for the whole page: the page made as low as a small screen makes it
        // (the host may lay it out once more: the lowering is kept up).
        const wxSize made = pPage->GetSize();
        if (allInView())
        {
            const wxSize lowered(made.x, 250);
            for (int nRound = 0; nRound < 5 && !(PumpUntilSettled() && pPage->GetSize() == lowered); ++nRound)
                PumpUntil([&] {
                    if (pPage->GetSize() != lowered)
                        pPage->SetSize(lowered);
                    return pPage->GetSize() == lowered;
                });
        }
        ASSERT_TRUE(PumpUntilSettled());
        ASSERT_FALSE(allInView());
        // The bar is there to be seen: it takes its room beside the content.
        EXPECT_TRUE(PumpUntil([&] { return pPage->GetSize().x - pPage->GetClientSize().x >= 6; }))
            << pPage->GetSize().x << " wide showing " << pPage->GetClientSize().x;
        EXPECT_GT(pPage->GetScrollRange(wxVERTICAL), pPage->GetScrollThumb(wxVERTICAL));

        // Tab from the first field to the last control, which is scrolled into view.
        pFirst->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return FocusIsOn(*m_pFrame, *pFirst); }));
        bool bReached = false;
        int nTabs = 0;
        while (nTabs < 30 && !bReached)
        {
            keys.Char(WXK_TAB);
            ++nTabs;
            ASSERT_TRUE(PumpUntilSettled());
            bReached = FocusIsOn(*m_pFrame, *pTabbedTo);
        }
        ASSERT_TRUE(bReached);
        EXPECT_TRUE(PumpUntil([&] { return WhollyInView(pPage, pTabbedTo); })) << Describe(pTabbedTo);

        // Back at the start, the wheel with the pointer kept where a list shows: each notch
        // scrolls the page, whichever control is under the pointer, and no list's choice changes.
        pPage->Scroll(0, 0);
        ASSERT_TRUE(PumpUntil([&] { return pPage->GetViewStart() == wxPoint(0, 0); }));
        ASSERT_TRUE(PumpUntilSettled());
        const wxRect under = ShownRect(pUnderPointer);
        const wxPoint pointer(under.x + under.width / 2, under.y + under.height / 2);
        std::vector<std::pair<wxChoice*, int>> chosen;
        for (wxWindow* pChild : pPage->GetChildren())
            if (auto* pChoice = dynamic_cast<wxChoice*>(pChild))
                chosen.emplace_back(pChoice, pChoice->GetSelection());
        int nNotches = 0;
        for (int n = 0; n < 60 && !allInView(); ++n, ++nNotches)
        {
            const int nBefore = pPage->GetViewStart().y;
            ASSERT_TRUE(TurnWheelAt(pointer, true));
            EXPECT_TRUE(PumpUntil([&] { return pPage->GetViewStart().y > nBefore; }, 3000)) << "notch " << n;
            ASSERT_TRUE(PumpUntilSettled());
        }
        EXPECT_TRUE(PumpUntil(allInView));
        std::printf("page %d, %dx%d showing %dx%d of %dx%d: last control after %d Tab presses, last rows after %d "
                    "notches of the wheel\n",
                    c.m_nPage, pPage->GetSize().x, pPage->GetSize().y, pPage->GetClientSize().x,
                    pPage->GetClientSize().y, pPage->GetVirtualSize().x, pPage->GetVirtualSize().y, nTabs, nNotches);
        for (const auto& [pChoice, nSelection] : chosen)
            EXPECT_EQ(nSelection, pChoice->GetSelection()) << pChoice->GetId();
        Shoot("page-lower-than-its-content-" + std::to_string(c.m_nPage) + ".png");
        pPage->Scroll(0, 0);
        pPage->SetSize(made);
        EXPECT_TRUE(PumpUntilSettled());
    }
}
