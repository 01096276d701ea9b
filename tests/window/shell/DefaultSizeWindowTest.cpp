// The main window at its default 750 x 660 against the Samba domain: every report page and the
// alert page reach their rightmost control by scrolling sideways, and a date column of a report
// sorts by date.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/reports/windows/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/reports/windows/CEnabledDisabledUsersReport.h"
#include "TorvikQuellbrook/reports/windows/CInactiveUserReport.h"
#include "TorvikQuellbrook/reports/windows/CNeverLoggedOnUsersReport.h"
#include "TorvikQuellbrook/reports/windows/CPerformActionReport.h"
#include "TorvikQuellbrook/reports/windows/CRealLastLogonReport.h"
#include "TorvikQuellbrook/reports/windows/CReportPage.h"
#include "TorvikQuellbrook/settings/AddDomain.h"
#include "TorvikQuellbrook/settings/windows/CDomainNotification.h"
#include "TorvikQuellbrook/shell/windows/CDomainRightPage.h"
#include "TorvikQuellbrook/shell/windows/CDomainView.h"
#include "window/DrawnWindow.h"
#include "window/shell/MainFrameFixture.h"

namespace
{
class DefaultSizeWindowTest : public MainFrameWindowTest
{
protected:
    void SetUp() override
    {
        MainFrameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const DomainSetupOutcome outcome =
            AddDomain(PeerValue("TQB_DOMAIN_DNS"), m_strUser, m_strPassword, AddDomainForm::Page);
        ASSERT_TRUE(outcome) << outcome.m_strMessage;
        NewFrame();
        m_pFrame->SetSize(750, 660);
        ASSERT_TRUE(PumpUntil([&] { return m_pFrame->GetSize() == wxSize(750, 660); }));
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

    /// The frame as shown, for a reader (see ShootWindow).
    void Shoot(const std::string& name)
    {
        if (!std::getenv("TQB_SCREENSHOT_DIR"))
            return;
        m_pFrame->Refresh();
        EXPECT_TRUE(PumpUntilSettled());
        ShootWindow(*m_pFrame, name);
    }

    CDomainRightPage* m_pHost = nullptr;
};
} // namespace

TEST_F(DefaultSizeWindowTest, EveryReportPageAndTheAlertPageReachTheirRightmostControlBySideScrolling)
{
    const struct
    {
        int m_nPage;
        int m_nControl;
        int m_nEmail = IDC_REPORT_EMAIL;
    } cases[] = {
        {PAGE_INACTIVE_ACCOUNTS, IDC_INACTIVE_GENERATE},
        {PAGE_NEVER_LOGGED_ON, IDC_NEVER_LOGGED_ON_GENERATE},
        {PAGE_REAL_LAST_LOGON, IDC_REAL_LAST_LOGON_GENERATE},
        {PAGE_SOFTWARE_ACTIVITY, IDC_ACTIONS_END},
        {PAGE_ENABLED_DISABLED_USERS, IDC_ENABLED_DISABLED_GENERATE, IDC_ENABLED_DISABLED_EMAIL},
        {PAGE_ALERT_CONFIGURATION, IDC_ALERT_SELECT_UNITS},
    };
    bool bScrollingNeeded = false;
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
        wxWindow* pControl = pPage->FindWindow(c.m_nControl);
        ASSERT_NE(nullptr, pControl);
        ASSERT_TRUE(pControl->IsShown());
        // At this size every page is narrower than what it holds: it has a scroll bar to reach it.
        EXPECT_GT(pPage->GetScrollRange(wxHORIZONTAL), pPage->GetScrollThumb(wxHORIZONTAL));
        bScrollingNeeded |= !InView(pPage, pControl, m_pFrame);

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
            Shoot("report-page-750x660-scrolled-to-generate.png");
        pPage->Scroll(0, -1);
        EXPECT_TRUE(PumpUntil([&] { return pPage->GetViewStart().x == 0; }));
    }
    // Some control lies beyond the right edge at first, or scrolling would show nothing new.
    EXPECT_TRUE(bScrollingNeeded);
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
