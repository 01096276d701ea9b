/*
 * Drives a report grid in a real window and checks that the cells it shows and the table read by
 * report writers stay in step through sorting, filtering, emptying and refilling. The fixture
 * makes the columns and the search bar. A test then adds rows to the table behind the grid and
 * calls AdjustLayout so that the grid takes them in. Sorting and filtering go through the grid
 * control, and both readings are then compared as text rows.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TorvikQuellbrook/reports/windows/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/shell/windows/CGenericBCGPEdit.h"
#include "window/shell/ControlWindowFixture.h"

namespace
{
using Rows = std::vector<std::string>;

/// A report grid with a name, a type and a day-count column and the search bar on.
class ReportGridTest : public ControlWindowTest
{
protected:
    void SetUp() override
    {
        ControlWindowTest::SetUp();
        // A skip or fatal failure in the base set-up only leaves that function, so it has to be
        // asked for here before the frame is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pGrid = Place(new CBCGPReportCtrlEx1(m_pFrame, wxID_ANY));
        m_pGrid->InsertColumn(0, "Name", 120);
        m_pGrid->InsertColumn(1, "Type", 90);
        m_pGrid->InsertColumn(2, "Days", 60);
        m_pGrid->EnableSearchBar(true, "Search");
        m_pGrid->SortByColumn(0, true);
    }

    // Adds rows that are out of order in all three columns, so that each sort has something to
    // move. The day counts 10, 9 and 100 also tell a numeric sort from a text sort, which would
    // give 10, 100, 9.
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
        // The row count and the cell indexes are those of the filtered and sorted rows, not of the
        // rows as added, which is why this can be compared with Shown().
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

    // A child window of m_pFrame, so wxWidgets destroys it with the frame.
    CBCGPReportCtrlEx1* m_pGrid = nullptr;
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
        // Fatal, because the next lines dereference the box.
        ASSERT_TRUE(pBox) << c;
        EXPECT_EQ(pBox->GetColumn(), c);
        EXPECT_EQ(pBox->GetTextCtrl()->GetHint(), "Search");
    }
    EXPECT_FALSE(m_pGrid->GetSearchBox(3));
    // The boxes get their places only once events have run. Box 1 is the one to wait for, since
    // box 0 belongs at the left edge anyway.
    ASSERT_TRUE(PumpUntil([&] { return m_pGrid->GetSearchBox(1)->GetRect().GetLeft() > 0; }));
    // Each box sits over its own column.
    EXPECT_EQ(m_pGrid->GetSearchBox(1)->GetRect().GetLeft(), 120);
    // The widths of the columns before it: 120 + 90.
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
    // The clicks build on one another. A new column starts ascending and a second click on the
    // same one turns it round. In the third step beta and alpha are both "user" and come in the
    // order they were added, not in the order the descending sort had left them.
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
    // Matches part of the cell whatever the case: "US" finds "user" and leaves out "computer". The
    // rows are read straight after, so the filter has to act within SetValue.
    m_pGrid->GetSearchBox(1)->SetValue("US");
    EXPECT_EQ(Shown(), (Rows{"alpha|user|100", "beta|user|10"}));
    EXPECT_EQ(ReadBack(), Shown());
    // The filters of two columns add up. Row 0 of the export below is therefore alpha, although
    // beta was added first.
    m_pGrid->GetSearchBox(2)->SetValue("100");
    EXPECT_EQ(Shown(), (Rows{"alpha|user|100"}));
    wxString strHtml;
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
    // SetUp sorted by column 0, so the mark on its header has to be taken away too.
    m_pGrid->RemoveSortColumn();
    m_pGrid->RemoveAll();
    EXPECT_EQ(m_pGrid->GetGrid()->GetNumberRows(), 0);
    EXPECT_FALSE(m_pGrid->GetGrid()->IsSortingBy(0));

    // Counts a window and all its descendants. It is a std::function because the lambda calls
    // itself by name.
    std::function<size_t(wxWindow*)> countWindows = [&](wxWindow* pWindow) {
        size_t n = 1;
        for (wxWindow* pChild : pWindow->GetChildren())
            n += countWindows(pChild);
        return n;
    };
    // Taken while the grid has no rows, as the measure for the count after the fill.
    const size_t nWindowsEmpty = countWindows(m_pGrid);

    // Rows made away from the window, handed over in one go.
    std::vector<CReportRow> rows;
    // Names run against the day counts: i = 0 gives account999 with 0 days, i = 999 gives
    // account000 with 999. Sorting by name must thus reverse the rows, and the last one shows 0
    // days.
    for (int i = 0; i < 1000; ++i)
        rows.push_back({wxString::Format("account%03d", 999 - i), i % 2 ? "user" : "computer", i});
    m_pGrid->GetReportTable().AddRows(std::move(rows));
    m_pGrid->AdjustLayout();
    m_pGrid->SortByColumn(0, true);
    EXPECT_EQ(m_pGrid->GetGrid()->GetNumberRows(), 1000);
    EXPECT_EQ(m_pGrid->GetGrid()->GetCellValue(0, 0), "account000");
    EXPECT_EQ(m_pGrid->GetGrid()->GetCellValue(999, 2), "0");
    m_pFrame->Refresh();
    m_pFrame->Update(); // paints the rows through the model
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_EQ(countWindows(m_pGrid), nWindowsEmpty); // no window per row or cell

    m_pGrid->GetSearchBox(0)->SetValue("account99");
    EXPECT_EQ(Shown(), (Rows{"account990|user|9", "account991|computer|8", "account992|user|7",
                             "account993|computer|6", "account994|user|5", "account995|computer|4",
                             "account996|user|3", "account997|computer|2", "account998|user|1",
                             "account999|computer|0"}));
    // The search boxes go with their columns, so asking for box 0 now gives null.
    m_pGrid->DeleteAllColumns();
    EXPECT_EQ(m_pGrid->GetGrid()->GetNumberCols(), 0);
    EXPECT_FALSE(m_pGrid->GetSearchBox(0));
}
