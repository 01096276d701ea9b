/*
 * Puts a report grid into a window and holds three things against one another: the cells the grid
 * shows, the rows the report table hands to writers, and the search boxes over the columns. The
 * fixtures build on each other, from a bare grid to a small sorted one with a search bar or a wide
 * one that scrolls sideways. Tests add rows to the table, call AdjustLayout, then sort, filter or
 * scroll and compare what is shown with what is read back. Layout and scrolling work through
 * window events, so positions are measured only after those have been pumped.
 */
#include <dlfcn.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TorvikQuellbrook/reportpages/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/controls/CGenericBCGPEdit.h"
#include "window/TorvikQuellbrook/controls/ControlWindowFixture.h"

namespace
{
using Rows = std::vector<std::string>;

/// A report grid filling the frame.
class PlacedGridTest : public ControlWindowTest
{
protected:
    void SetUp() override
    {
        ControlWindowTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp merely returns from it, so this level has to
        // check before it uses the frame. The derived fixtures repeat the check before they touch
        // m_pGrid.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pGrid = Place(new CBCGPReportCtrlEx1(m_pFrame, wxID_ANY));
    }

    // Not owned here: the frame destroys the grid as its child window. Stays null when the setup
    // stopped early.
    CBCGPReportCtrlEx1* m_pGrid = nullptr;
};

/// A report grid with a name, a type and a day-count column and the search bar on.
class ReportGridTest : public PlacedGridTest
{
protected:
    void SetUp() override
    {
        PlacedGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pGrid->InsertColumn(0, "Name", 120);
        m_pGrid->InsertColumn(1, "Type", 90);
        m_pGrid->InsertColumn(2, "Days", 60);
        m_pGrid->EnableSearchBar(true, "Search");
        m_pGrid->SortByColumn(0, true);
    }

    // The rows are chosen so that the kinds of order differ: the names mix upper and lower case,
    // and 9, 10, 100 would come out as 10, 100, 9 if compared as text.
    void Fill()
    {
        CReportTable& table = m_pGrid->GetReportTable();
        table.AddRow({"beta", "user", 10});
        table.AddRow({"Alpha", "computer", 9});
        table.AddRow({"alpha", "user", 100});
        m_pGrid->AdjustLayout();
    }

    /// What the grid window shows, row by row.
    Rows Shown() const
    {
        // Reads through the grid's own cell calls, so sorting and filtering count as they appear.
        // A row becomes one string such as "beta|user|10".
        wxGrid* pGrid = m_pGrid->GetGrid();
        Rows rows;
        for (int r = 0; r < pGrid->GetNumberRows(); ++r)
        {
            wxString strRow;
            for (int c = 0; c < pGrid->GetNumberCols(); ++c)
                strRow << (c ? "|" : "") << pGrid->GetCellValue(r, c);
            rows.push_back(strRow.utf8_string());
        }
        return rows;
    }

    /// What the report writers read.
    Rows ReadBack() const
    {
        // Goes to the table without the grid window. Its row numbers follow the current sort and
        // filter, which is why the tests can expect the same result as Shown.
        const CReportTable& table = m_pGrid->GetReportTable();
        Rows rows;
        for (int r = 0; r < table.GetRowCount(); ++r)
        {
            wxString strRow;
            for (int c = 0; c < table.GetColumnCount(); ++c)
                strRow << (c ? "|" : "") << table.GetCellText(r, c);
            rows.push_back(strRow.utf8_string());
        }
        return rows;
    }
};
}

TEST_F(ReportGridTest, ShowsTheTableWithItsColumnsAndASearchBoxAboveEach)
{
    wxGrid* pGrid = m_pGrid->GetGrid();
    EXPECT_EQ(pGrid->GetNumberCols(), 3);
    EXPECT_EQ(pGrid->GetColLabelValue(1), "Type");
    EXPECT_EQ(pGrid->GetColSize(0), 120);
    EXPECT_FALSE(pGrid->IsEditable());
    EXPECT_EQ(pGrid->GetNumberRows(), 0);
    for (int c = 0; c < 3; ++c)
    {
        CGenericBCGPEdit* pBox = m_pGrid->GetSearchBox(c);
        ASSERT_TRUE(pBox) << c;
        EXPECT_EQ(pBox->GetColumn(), c);
        EXPECT_EQ(pBox->GetTextCtrl()->GetHint(), "Search");
    }
    // Asking one past the last column gives null instead of failing.
    EXPECT_FALSE(m_pGrid->GetSearchBox(3));
    // The boxes get their places during layout, so events are pumped until the second box has left
    // the edge.
    ASSERT_TRUE(PumpUntil([&] { return m_pGrid->GetSearchBox(1)->GetRect().GetLeft() > 0; }));
    // Each box sits over its own column.
    EXPECT_EQ(m_pGrid->GetSearchBox(1)->GetRect().GetLeft(), 120);
    // The widths of the two columns before it: 120 + 90 = 210.
    EXPECT_EQ(m_pGrid->GetSearchBox(2)->GetRect().GetLeft(), 210);

    Fill();
    m_pGrid->SortByColumn(0, true);
    EXPECT_EQ(Shown(), (Rows{"Alpha|computer|9", "alpha|user|100", "beta|user|10"}));
    EXPECT_EQ(ReadBack(), Shown());
    EXPECT_TRUE(pGrid->IsSortingBy(0));
}

TEST_F(ReportGridTest, HeaderClicksSortTheWayTheMarkShowsAndIntegersAsNumbers)
{
    Fill();
    wxGrid* pGrid = m_pGrid->GetGrid();
    // Run in order, each click building on the one before. The first click on Days sorts upwards
    // and the second turns it round; a click on another column starts upwards again. Under Type
    // the two user rows stand in the order they were added, beta before alpha, although the sort
    // before had them the other way.
    const struct
    {
        int column;
        Rows rows;
        bool ascending;
    } clicks[] = {
        {2, {"Alpha|computer|9", "beta|user|10", "alpha|user|100"}, true},
        {2, {"alpha|user|100", "beta|user|10", "Alpha|computer|9"}, false},
        {1, {"Alpha|computer|9", "beta|user|10", "alpha|user|100"}, true},
        {0, {"Alpha|computer|9", "alpha|user|100", "beta|user|10"}, true},
    };
    // One click goes in as a window event and the rest call the handler directly, so both ways in
    // are covered.
    bool bFirst = true;
    for (const auto& click : clicks)
    {
        if (bFirst)
        {
            // The first one as the grid window reports a click on the header.
            wxGridEvent event(pGrid->GetId(), wxEVT_GRID_COL_SORT, pGrid, -1, click.column);
            pGrid->ProcessWindowEvent(event);
            bFirst = false;
        }
        else
            m_pGrid->OnColumnHeaderClick(click.column);
        EXPECT_EQ(Shown(), click.rows) << click.column;
        EXPECT_EQ(ReadBack(), Shown());
        EXPECT_TRUE(pGrid->IsSortingBy(click.column));
        EXPECT_EQ(pGrid->IsSortOrderAscending(), click.ascending);
    }
}

TEST_F(ReportGridTest, SearchBoxFiltersItsColumnAndANewSearchBarShowsEverythingAgain)
{
    Fill();
    m_pGrid->SortByColumn(0, true);
    // Matches part of the cell without regard to case: "US" finds "user" but not "computer".
    m_pGrid->GetSearchBox(1)->SetValue("US");
    EXPECT_EQ(Shown(), (Rows{"alpha|user|100", "beta|user|10"}));
    EXPECT_EQ(ReadBack(), Shown());
    // The filters add up: of the two user rows only the one with 100 days is left, since "10" does
    // not contain "100".
    m_pGrid->GetSearchBox(2)->SetValue("100");
    EXPECT_EQ(Shown(), (Rows{"alpha|user|100"}));
    wxString strHtml;
    // Row 0 is the first row that passes the filters, here the one added last, not the first in
    // the table.
    m_pGrid->GetReportTable().ExportRowToHtml(0, strHtml);
    EXPECT_EQ(strHtml, " <TR>\r\n  <TD>alpha</TD>\r\n  <TD>user</TD>\r\n  <TD>100</TD>\r\n </TR>\r\n");

    // A new search sets the bar up again: empty boxes, every row shown.
    m_pGrid->EnableSearchBar(true, "Search");
    EXPECT_EQ(m_pGrid->GetSearchBox(1)->GetValue(), "");
    EXPECT_EQ(m_pGrid->GetReportTable().GetFilter(1), "");
    EXPECT_EQ(Shown().size(), 3u);
}

TEST_F(ReportGridTest, RemoveAllThenRefillAsASearchWorkerDoes)
{
    Fill();
    m_pGrid->RemoveSortColumn();
    m_pGrid->RemoveAll();
    EXPECT_EQ(m_pGrid->GetGrid()->GetNumberRows(), 0);
    EXPECT_FALSE(m_pGrid->GetGrid()->IsSortingBy(0));

    // Counts a window and everything beneath it. It is a std::function because the lambda has to
    // call itself by name.
    std::function<size_t(wxWindow*)> countWindows = [&](wxWindow* pWindow) {
        size_t n = 1;
        for (wxWindow* pChild : pWindow->GetChildren())
            n += countWindows(pChild);
        return n;
    };
    // Taken while the grid has no rows, as the measure for the count after a thousand rows have
    // been painted.
    const size_t nWindowsEmpty = countWindows(m_pGrid);

    // Rows made away from the window, handed over in one go.
    std::vector<CReportRow> rows;
    // The names run backwards: i = 0 makes account999 and i = 999 makes account000. Sorting by
    // name therefore has to reverse all the rows, and the last one must carry the number 0.
    for (int i = 0; i < 1000; ++i)
        rows.push_back({wxString::Format("account%03d", 999 - i), i % 2 ? "user" : "computer", i});
    m_pGrid->GetReportTable().AddRows(std::move(rows));
    m_pGrid->AdjustLayout();
    m_pGrid->SortByColumn(0, true);
    EXPECT_EQ(m_pGrid->GetGrid()->GetNumberRows(), 1000);
    EXPECT_EQ(m_pGrid->GetGrid()->GetCellValue(0, 0), "account000");
    EXPECT_EQ(m_pGrid->GetGrid()->GetCellValue(999, 2), "0");
    // Refresh only marks the window for painting; Update then paints at once, so a window made
    // during painting would already be in the count below.
    m_pFrame->Refresh();
    m_pFrame->Update(); // paints the rows through the model
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_EQ(countWindows(m_pGrid), nWindowsEmpty); // no window per row or cell

    // Leaves the ten names from account990 to account999. The last column is 999 less the number
    // in the name: account990 was made with i = 9, which is odd, so it is a user.
    m_pGrid->GetSearchBox(0)->SetValue("account99");
    EXPECT_EQ(Shown(), (Rows{"account990|user|9", "account991|computer|8", "account992|user|7",
                             "account993|computer|6", "account994|user|5", "account995|computer|4",
                             "account996|user|3", "account997|computer|2", "account998|user|1",
                             "account999|computer|0"}));
    // The search boxes go with their columns, so even the first one is gone afterwards.
    m_pGrid->DeleteAllColumns();
    EXPECT_EQ(m_pGrid->GetGrid()->GetNumberCols(), 0);
    EXPECT_FALSE(m_pGrid->GetSearchBox(0));
}

namespace
{
// The grid's horizontal scroll bar, moved through GTK as a wheel turn moves it: its value changes,
// and wxWidgets learns of it only from the bar. GTK is loaded with wxWidgets; no header is needed.
class HorizontalBar
{
public:
    explicit HorizontalBar(wxGrid* pGrid) : m_pRange(pGrid->m_scrollBar[wxWindow::ScrollDir_Horz]) {}
    // Check this before any other call: the functions below use the bar and the looked-up pointers
    // without testing them.
    bool Usable() const { return m_pRange && m_adjustment && m_value && m_step && m_page && m_set; }
    double Value() const { return m_value(m_adjustment(m_pRange)); }
    // A negative count moves left. GTK keeps the value within the bar's range, so a move that is
    // too large stops at the end.
    void MoveBySteps(double nSteps) const { m_set(m_pRange, Value() + nSteps * m_step(m_adjustment(m_pRange))); }
    void MoveByPages(double nPages) const { m_set(m_pRange, Value() + nPages * m_page(m_adjustment(m_pRange))); }

private:
    // Looks the function up among the libraries already loaded in the process. A missing one gives
    // null, which Usable then reports.
    template <typename Call> static Call Find(const char* szName)
    {
        return reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, szName));
    }
    using Adjustment = void* (*)(void*);
    using Read = double (*)(void*);
    using Set = void (*)(void*, double);
    void* m_pRange;
    Adjustment m_adjustment = Find<Adjustment>("gtk_range_get_adjustment");
    Read m_value = Find<Read>("gtk_adjustment_get_value");
    Read m_step = Find<Read>("gtk_adjustment_get_step_increment");
    Read m_page = Find<Read>("gtk_adjustment_get_page_increment");
    Set m_set = Find<Set>("gtk_range_set_value");
};

/// Eight columns of 150 px in a 640 px frame: the list scrolls sideways.
class WideReportGridTest : public PlacedGridTest
{
protected:
    void SetUp() override
    {
        PlacedGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int c = 0; c < 8; ++c)
            m_pGrid->InsertColumn(c, wxString::Format("Column %d", c), 150);
        m_pGrid->EnableSearchBar(true, "Search");
        for (int r = 0; r < 40; ++r)
            m_pGrid->GetReportTable().AddRow({"a", "b", r, "c", "d", "e", "f", "g"});
        m_pGrid->AdjustLayout();
        // The scroll range and the boxes' places depend on pending events, so no test may measure
        // before these are done.
        ASSERT_TRUE(PumpUntilSettled());
    }

    /// Where the header shows column c on the screen: 150 px a column, less what the scroll bar
    /// says is scrolled away.
    int ColumnScreenX(int nColumn, const HorizontalBar& bar) const
    {
        wxGrid* pGrid = m_pGrid->GetGrid();
        int nUnit = 0;
        pGrid->GetScrollPixelsPerUnit(&nUnit, nullptr);
        // The bar counts in scroll units, not pixels. With a unit of 15 px and the bar at 4,
        // column 2 starts 300 - 60 = 240 px from the left edge of the header.
        const int nScrolled = static_cast<int>(std::lround(bar.Value())) * nUnit;
        return pGrid->GetGridColLabelWindow()->GetScreenPosition().x + 150 * nColumn - nScrolled;
    }

    // Compares screen positions, so it does not matter which window a box or the header belongs
    // to. EXPECT lets the loop go on and name every column that is off.
    void ExpectBoxesUnderColumns(const HorizontalBar& bar, const std::string& strAfter) const
    {
        for (int c = 0; c < 8; ++c)
        {
            EXPECT_EQ(m_pGrid->GetSearchBox(c)->GetScreenPosition().x, ColumnScreenX(c, bar))
                << "column " << c << " after " << strAfter;
        }
    }
};
}

TEST_F(WideReportGridTest, SearchBoxesStayUnderTheirColumnsWhileTheListScrollsSideways)
{
    wxGrid* pGrid = m_pGrid->GetGrid();
    const HorizontalBar bar(pGrid);
    ASSERT_TRUE(bar.Usable());
    // The moves are run in this order, and each starts where the last one left the bar, so
    // changing or reordering one can alter whether later ones end away from the start.
    const struct
    {
        const char* what;
        std::function<void()> move;
        bool scrolled; // the list stands away from its start after the move
    } moves[] = {
        // One notch moves the bar by one step: a line event, which once left the boxes behind.
        {"a wheel notch right", [&] { bar.MoveBySteps(1); }, true},
        {"another notch right", [&] { bar.MoveBySteps(1); }, true},
        {"three lines right", [&] { bar.MoveBySteps(3); }, true},
        {"a page right", [&] { bar.MoveByPages(1); }, true},
        {"a notch left", [&] { bar.MoveBySteps(-1); }, true},
        {"three lines left", [&] { bar.MoveBySteps(-3); }, true},
        {"the last cell brought into view", [&] { pGrid->GoToCell(0, 7); }, true},
        {"a scroll by the program", [&] { pGrid->Scroll(2, -1); }, true},
        // At the far right a wider window shows more: the view moves back by itself.
        {"the frame made wider at the far right", [&] {
             // Twenty pages are far more than the list has, so the bar stops at its right end. The
             // columns take 8 * 150 = 1200 px, so a frame of 1000 px still cannot show them all
             // and the list stays scrolled.
             bar.MoveByPages(20);
             m_pFrame->SetSize(1000, 480);
         },
         true},
        {"notches left past the start", [&] {
             // More notches than the way back needs; the extra ones must leave both the bar and
             // the boxes at the start.
             for (int i = 0; i < 40; ++i)
                 bar.MoveBySteps(-1);
         },
         false},
    };
    ExpectBoxesUnderColumns(bar, "nothing");
    for (const auto& move : moves)
    {
        move.move();
        // The boxes follow the bar through events, so these must have run before positions are
        // compared.
        ASSERT_TRUE(PumpUntilSettled());
        ExpectBoxesUnderColumns(bar, move.what);
        // Shows that the move had its effect: had the bar stayed at the start, the boxes would
        // line up without anything being tested.
        EXPECT_EQ(bar.Value() > 0.0, move.scrolled) << move.what;
    }
    EXPECT_EQ(bar.Value(), 0.0);
    // With the bar back at 0, the second box lies one column width from the left again.
    EXPECT_EQ(m_pGrid->GetSearchBox(1)->GetPosition().x, 150);
}
