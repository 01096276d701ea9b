// The report grids in the main window as a person meets them at 1024 x 768 against the Samba domain:
// the grid's scroll bars stand beside its cells, where a person sees them without moving the
// pointer, and a click on the sideways bar brings the last column into view; every column's header
// shows its title whole.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

#include "TorvikQuellbrook/controls/WindowFrame.h"
#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/frame/CDomainView.h"
#include "TorvikQuellbrook/reportpages/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/reportpages/CInactiveUserReport.h"
#include "TorvikQuellbrook/reportpages/CReportPage.h"
#include "core/settings/AddDomain.h"
#include "support/OffWindowThread.h"
#include "window/ScrollBars.h"
#include "MainFrameFixture.h"

namespace
{
class ReportGridOnScreenTest : public MainFrameWindowTest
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
        // Under a window manager the frame opens maximised, as the program shows it.
        m_pFrame->Maximize(false);
        ASSERT_TRUE(PumpUntil([&] { return !WindowManagerRuns() || !m_pFrame->IsMaximized(); }));
        wxSize size(1024, 768);
        size.DecTo(wxDisplay(0u).GetClientArea().GetSize());
        m_pFrame->SetSize(size);
        ASSERT_TRUE(PumpUntil([&] { return m_pFrame->GetSize() == size; }));
        ASSERT_TRUE(PumpUntilSettled());
        ASSERT_EQ(1u, Tabs()->GetPageCount());
        m_pHost = dynamic_cast<CDomainView*>(Tabs()->GetPage(0))->GetRightPage();
    }

    CReportPage* Show(int nPage)
    {
        m_pHost->ShowPage(nPage);
        EXPECT_TRUE(PumpUntil([&] { return m_pHost->GetCurrentPage() == nPage; }));
        EXPECT_TRUE(PumpUntilSettled());
        return dynamic_cast<CReportPage*>(m_pHost->GetPage(nPage)->GetPageWindow());
    }

    CDomainRightPage* m_pHost = nullptr;
};

TEST_F(ReportGridOnScreenTest, TheGridsBarsStandBesideItsCellsAndAClickOnTheSidewaysBarBringsTheLastColumnIntoView)
{
    CReportPage* pPage = Show(PAGE_INACTIVE_ACCOUNTS);
    ASSERT_NE(nullptr, pPage);
    // Every account of the domain idle for the longest period the list offers: more rows than show.
    auto* pPeriod = dynamic_cast<wxChoice*>(pPage->FindWindow(IDC_INACTIVE_PERIOD));
    ASSERT_NE(nullptr, pPeriod);
    pPeriod->SetSelection(0);
    wxCommandEvent generate(wxEVT_BUTTON, IDC_INACTIVE_GENERATE);
    generate.SetEventObject(pPage->FindWindow(IDC_INACTIVE_GENERATE));
    pPage->FindWindow(IDC_INACTIVE_GENERATE)->ProcessWindowEvent(generate);
    ASSERT_TRUE(PumpUntil([&] { return !pPage->IsWorking(); }, 60000));
    ASSERT_TRUE(PumpUntilSettled());
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;

    wxGrid& grid = *pPage->GetGrid()->GetGrid();
    ASSERT_GT(grid.GetNumberRows(), 0);
    const int nLast = grid.GetNumberCols() - 1;
    wxWindow& cells = *grid.GetGridWindow();
    // At this size the columns reach past the grid: the last one starts out of view.
    const wxRect lastColumn = grid.CellToRect(0, nLast);
    ASSERT_GT(lastColumn.GetRight(), cells.GetClientSize().x) << "the grid shows every column";

    // Both bars are there with the pointer elsewhere, and beside the cells, not over them.
    wxUIActionSimulator().MouseMove(m_pFrame->GetScreenRect().GetTopLeft() + wxPoint(5, 5));
    ASSERT_TRUE(PumpUntilSettled());
    const wxRect sideways = ShownScrollBar(grid, *grid.GetGridWindow(), true);
    ASSERT_FALSE(sideways.IsEmpty()) << "no sideways bar";
    EXPECT_GE(sideways.y, cells.GetSize().y) << "the sideways bar lies over the last row";
    const bool bRowsCut = grid.CellToRect(grid.GetNumberRows() - 1, 0).GetBottom() >= cells.GetSize().y;
    if (bRowsCut)
    {
        const wxRect upDown = ShownScrollBar(grid, *grid.GetGridWindow(), false);
        ASSERT_FALSE(upDown.IsEmpty()) << "no bar for the rows";
        EXPECT_GE(upDown.x, cells.GetSize().x) << "the bar for the rows lies over the last column";
    }

    // A person clicks at the bar's right end until the view moves no more: the last column is whole.
    const wxPoint rightEnd = cells.ClientToScreen(wxPoint(sideways.GetRight() - 3, sideways.y + sideways.height / 2));
    wxUIActionSimulator mouse;
    for (int nClick = 0; nClick < 30; ++nClick)
    {
        const int nWas = grid.GetScrollPos(wxHORIZONTAL);
        mouse.MouseMove(rightEnd);
        mouse.MouseClick();
        ASSERT_TRUE(PumpUntilSettled());
        if (grid.GetScrollPos(wxHORIZONTAL) == nWas && nWas > 0)
            break;
    }
    const wxRect shown = grid.CellToRect(0, nLast);
    const int nViewLeft = grid.CalcUnscrolledPosition(wxPoint(0, 0)).x;
    EXPECT_GT(nViewLeft, 0);
    EXPECT_LE(shown.GetRight(), nViewLeft + cells.GetClientSize().x) << "the last column is still cut";
}

TEST_F(ReportGridOnScreenTest, EveryReportGridShowsEachHeaderWhole)
{
    for (const int nPage : {PAGE_INACTIVE_ACCOUNTS, PAGE_NEVER_LOGGED_ON, PAGE_REAL_LAST_LOGON,
                            PAGE_SOFTWARE_ACTIVITY, PAGE_ENABLED_DISABLED_USERS})
    {
        SCOPED_TRACE(nPage);
        CReportPage* pPage = Show(nPage);
        ASSERT_NE(nullptr, pPage);
        wxGrid& grid = *pPage->GetGrid()->GetGrid();
        ASSERT_GT(grid.GetNumberCols(), 0);
        for (int c = 0; c < grid.GetNumberCols(); ++c)
        {
            // The title as the header draws it, with room for the sort mark and the header's edges.
            const wxString strTitle = grid.GetColLabelValue(c);
            const int nTitle = grid.GetGridColLabelWindow()->GetTextExtent(strTitle).x;
            wxClientDC dc(grid.GetGridColLabelWindow());
            dc.SetFont(grid.GetLabelFont());
            const int nDrawn = std::max(nTitle, dc.GetTextExtent(strTitle).x);
            EXPECT_GE(grid.GetColSize(c), nDrawn + 2 * 16) << strTitle;
        }
    }
}
} // namespace
