/*
 * Checks a report table that keeps its rows in the order they were added and shows them through a
 * sort and one search text per column. The tests change the table, then compare what it reads
 * back, so row numbers mean shown rows and not stored ones. Most of them start from the same four
 * rows; the date and HTML tests build their own tables. Sorting, filtering and column changes are
 * also combined, because each has to leave the state of the others intact.
 */
#include <gtest/gtest.h>

#include "core/reports/CReportTable.h"

namespace
{
/// Name, type and days columns with four rows, in this order.
class ReportTableTest : public ::testing::Test
{
protected:
    // The rows are picked to expose wrong comparisons: Alpha and alpha, or user and User, differ
    // only in case, while 9, 10, 100 and -5 order differently as texts and as numbers.
    void SetUp() override
    {
        m_table.InsertColumn(0, "Name", 100);
        m_table.InsertColumn(1, "Type", 60);
        m_table.InsertColumn(2, "Days", 40);
        m_table.AddRow({"beta", "user", 10});
        m_table.AddRow({"Alpha", "computer", 9});
        m_table.AddRow({"alpha", "user", 100});
        m_table.AddRow({"gamma", "User", -5});
    }

    /// The shown rows, one text per row, cells joined with "|".
    std::vector<std::string> Shown() const
    {
        // Reads only through the public row count and cell text, so hidden rows are left out and
        // the current sort shows.
        std::vector<std::string> rows;
        for (int r = 0; r < m_table.GetRowCount(); ++r)
        {
            wxString strRow;
            for (int c = 0; c < m_table.GetColumnCount(); ++c)
                strRow << (c ? "|" : "") << m_table.GetCellText(r, c);
            rows.push_back(strRow.utf8_string());
        }
        return rows;
    }

    CReportTable m_table;
};

using Rows = std::vector<std::string>;
}

TEST_F(ReportTableTest, ReadsBackInTheOrderOfAdditionUntilSorted)
{
    EXPECT_EQ(m_table.GetColumnCount(), 3);
    EXPECT_EQ(m_table.GetColumnTitle(2), "Days");
    EXPECT_EQ(m_table.GetColumnWidth(0), 100);
    EXPECT_EQ(Shown(), (Rows{"beta|user|10", "Alpha|computer|9", "alpha|user|100", "gamma|User|-5"}));
    EXPECT_TRUE(m_table.GetRow(1)[2].IsInteger());
    // Row 4 and column 3 each lie one past the end; such a read gives an empty text, not an error.
    EXPECT_EQ(m_table.GetCellText(4, 0), "");
    EXPECT_EQ(m_table.GetCellText(0, 3), "");
}

TEST_F(ReportTableTest, SortsTextsCaseBlindAndStableAndIntegersAsNumbers)
{
    const struct
    {
        int column;
        bool ascending;
        Rows expected;
    } cases[] = {
        {0, true, {"Alpha|computer|9", "alpha|user|100", "beta|user|10", "gamma|User|-5"}},
        {0, false, {"gamma|User|-5", "beta|user|10", "Alpha|computer|9", "alpha|user|100"}},
        {1, true, {"Alpha|computer|9", "beta|user|10", "alpha|user|100", "gamma|User|-5"}},
        {1, false, {"beta|user|10", "alpha|user|100", "gamma|User|-5", "Alpha|computer|9"}},
        // As texts "100" would come before "9".
        {2, true, {"gamma|User|-5", "Alpha|computer|9", "beta|user|10", "alpha|user|100"}},
        {2, false, {"alpha|user|100", "beta|user|10", "Alpha|computer|9", "gamma|User|-5"}},
    };
    for (const auto& c : cases)
    {
        // The cases run on one table, yet ties fall back to the order of addition and not to the
        // previous sort. After names descending, gamma stands first, but sorting by type puts
        // beta, alpha and gamma in that order. Descending is no plain reversal either: Alpha stays
        // before alpha.
        m_table.SortByColumn(c.column, c.ascending);
        EXPECT_EQ(Shown(), c.expected) << c.column << (c.ascending ? " ascending" : " descending");
        EXPECT_EQ(m_table.GetSortColumn(), c.column);
    }
    m_table.RemoveSortColumn();
    EXPECT_EQ(m_table.GetSortColumn(), -1);
    EXPECT_EQ(Shown(), (Rows{"beta|user|10", "Alpha|computer|9", "alpha|user|100", "gamma|User|-5"}));
}

TEST(ReportTableDates, DateCellsSortByTimeWithTheOtherTextsTogetherAtOneEnd)
{
    // The date columns of the reports, each with the texts that stand in for a missing date.
    const struct
    {
        const char* title;
        std::vector<const char*> cells;
        Rows ascending;
    } cases[] = {
        {"Last Logon Time",
         {"01/02/2025,00:00:00", "Never logon", "01/01/2026,08:00:00", "12/31/2025,23:59:59", "Never logon",
          "01/01/2025,10:00:00", "01/01/2025,09:30:00"},
         {"01/01/2025,09:30:00", "01/01/2025,10:00:00", "01/02/2025,00:00:00", "12/31/2025,23:59:59",
          "01/01/2026,08:00:00", "Never logon", "Never logon"}},
        {"When Created",
         {"None", "02/01/2024,00:00:00", "01/15/2025,00:00:00", "11/30/2023,12:00:00"},
         {"11/30/2023,12:00:00", "02/01/2024,00:00:00", "01/15/2025,00:00:00", "None"}},
        // A text that only looks like a date is a text.
        {"When Performed",
         {"03/04/2026,01:02:03", "3/04/2026,01:02:03", "03/04/2025,01:02:03", "03/04/2026 01:02:03"},
         {"03/04/2025,01:02:03", "03/04/2026,01:02:03", "03/04/2026 01:02:03", "3/04/2026,01:02:03"}},
    };
    for (const auto& c : cases)
    {
        CReportTable table;
        table.InsertColumn(0, c.title, 150);
        for (const char* cell : c.cells)
            table.AddRow({cell});
        // Captures the table by reference, so each call reads the order left by the latest sort.
        const auto column = [&table] {
            Rows cells;
            for (int r = 0; r < table.GetRowCount(); ++r)
                cells.push_back(table.GetCellText(r, 0).utf8_string());
            return cells;
        };
        // Compared as text, 01/01/2026 would come before 12/31/2025. A cell without its leading
        // zero or comma is no date and goes after the dates, in text order.
        table.SortByColumn(0, true);
        EXPECT_EQ(column(), c.ascending) << c.title;
        table.SortByColumn(0, false);
        // A full reversal is right here, although ties keep their order, because the only equal
        // cells are the two identical "Never logon" texts.
        EXPECT_EQ(column(), Rows(c.ascending.rbegin(), c.ascending.rend())) << c.title;
    }
}

TEST_F(ReportTableTest, SearchBoxesFilterTheirColumnAndReadBackFollowsWhatIsShown)
{
    m_table.SortByColumn(0, true);
    m_table.SetFilter(1, "USER");
    EXPECT_EQ(Shown(), (Rows{"alpha|user|100", "beta|user|10", "gamma|User|-5"}));
    // Boxes of two columns both have to match; an integer matches by its decimal text.
    m_table.SetFilter(2, "10");
    // The text may stand anywhere in the cell: "10" is found in 100 as well as in 10, but not in
    // -5.
    EXPECT_EQ(Shown(), (Rows{"alpha|user|100", "beta|user|10"}));
    EXPECT_EQ(m_table.GetTotalRowCount(), 4);
    // A sort while filtered keeps the filter.
    m_table.SortByColumn(2, false);
    EXPECT_EQ(Shown(), (Rows{"alpha|user|100", "beta|user|10"}));
    // A row added later is filtered as it comes.
    m_table.AddRow({"delta", "computer", 10});
    m_table.AddRow({"epsilon", "user", 310});
    // A new row goes to the end without a new sort: 310 stands last although the days are sorted
    // descending. The delta row matches the days box but fails the type box.
    EXPECT_EQ(Shown(), (Rows{"alpha|user|100", "beta|user|10", "epsilon|user|310"}));
    m_table.SetFilter(2, "");
    m_table.SetFilter(1, "nobody");
    EXPECT_EQ(m_table.GetRowCount(), 0);
    // With no row shown, even index 0 is out of range and gives a row without cells.
    EXPECT_TRUE(m_table.GetRow(0).empty());
    m_table.ClearFilters();
    EXPECT_EQ(m_table.GetRowCount(), 6);
}

TEST_F(ReportTableTest, RemoveAllEmptiesTheRowsAndKeepsColumnsAndSearchTexts)
{
    m_table.SetFilter(0, "a");
    m_table.RemoveAll();
    EXPECT_EQ(m_table.GetRowCount(), 0);
    EXPECT_EQ(m_table.GetTotalRowCount(), 0);
    EXPECT_EQ(m_table.GetColumnCount(), 3);
    m_table.AddRow({"omega", "user", 1});
    m_table.AddRow({"pi", "user", 2});
    // The search text "a" outlived RemoveAll: omega contains it and pi does not.
    EXPECT_EQ(Shown(), (Rows{"omega|user|1"}));
}

TEST_F(ReportTableTest, RowsKeepOneCellPerColumn)
{
    // A short row reads as empty cells; cells beyond the last column are dropped.
    m_table.RemoveAll();
    m_table.AddRow({"short"});
    m_table.AddRow({"long", "user", 1, "extra"});
    EXPECT_EQ(Shown(), (Rows{"short||", "long|user|1"}));
    EXPECT_EQ(m_table.GetRow(1).size(), 3u);
    EXPECT_EQ(m_table.CreateRow().size(), 3u);

    m_table.InsertColumn(1, "Mail", 80);
    // Inserting a column shifts the stored cells along with the titles and leaves an empty cell at
    // index 1 of each row.
    EXPECT_EQ(Shown(), (Rows{"short|||", "long||user|1"}));
    EXPECT_TRUE(m_table.DeleteColumn(0));
    // Three columns remain after the deletion, so index 3 is out of range and is refused.
    EXPECT_FALSE(m_table.DeleteColumn(3));
    EXPECT_EQ(m_table.GetColumnTitle(0), "Mail");
    EXPECT_EQ(Shown(), (Rows{"||", "|user|1"}));
}

TEST_F(ReportTableTest, ColumnChangesMoveTheSortAndTheSearchBoxes)
{
    m_table.SortByColumn(2, true);
    m_table.SetFilter(1, "user");
    m_table.InsertColumn(0, "Mail", 80);
    // Both indexes at or after the insertion point move up by one: the sort from 2 to 3, the
    // search box from 1 to 2.
    EXPECT_EQ(m_table.GetSortColumn(), 3);
    EXPECT_EQ(m_table.GetFilter(2), "user");
    EXPECT_EQ(m_table.GetRowCount(), 3);
    ASSERT_TRUE(m_table.DeleteColumn(2)); // the filtered column: its filter goes with it
    EXPECT_EQ(m_table.GetRowCount(), 4);
    // The sort column stood behind the deleted one and moves back from 3 to 2.
    EXPECT_EQ(m_table.GetSortColumn(), 2);
    m_table.DeleteAllColumns();
    EXPECT_EQ(m_table.GetColumnCount(), 0);
    EXPECT_EQ(m_table.GetSortColumn(), -1);
    wxString strHtml;
    m_table.ExportRowToHtml(0, strHtml);
    EXPECT_EQ(strHtml, ""); // a row without cells
}

TEST(ReportTableHtml, WritesOneRowWithEntitiesAndBlanksForEmptyCells)
{
    CReportTable table;
    for (const char* title : {"Name", "Mail", "Days"})
        table.InsertColumn(table.GetColumnCount(), title, 50);
    table.AddRow({"R&D <lab>", "", 42});
    table.AddRow({"&nbsp;"});
    wxString strHtml = "before";
    // The export appends to the string, so callers can collect many rows in one text.
    table.ExportRowToHtml(0, strHtml);
    EXPECT_EQ(strHtml, "before"
                       " <TR>\r\n"
                       "  <TD>R&amp;D &lt;lab&gt;</TD>\r\n"
                       "  <TD>&nbsp;</TD>\r\n"
                       "  <TD>42</TD>\r\n"
                       " </TR>\r\n");
    strHtml.clear();
    // A cell whose own text is an entity gets its ampersand escaped, which keeps it apart from the
    // blank written for empty cells. This row was added with one cell and still fills three
    // columns.
    table.ExportRowToHtml(1, strHtml);
    EXPECT_EQ(strHtml, " <TR>\r\n"
                       "  <TD>&amp;nbsp;</TD>\r\n"
                       "  <TD>&nbsp;</TD>\r\n"
                       "  <TD>&nbsp;</TD>\r\n"
                       " </TR>\r\n");
    strHtml.clear();
    table.ExportRowToHtml(2, strHtml); // no such row
    EXPECT_EQ(strHtml, "");
}
