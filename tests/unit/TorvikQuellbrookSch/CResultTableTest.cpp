/*
 * Checks that a result table keeps one cell per column, ignores writes outside its rows and
 * columns, reads a cell outside as empty, and keeps its columns when emptied.
 */
#include <gtest/gtest.h>

#include "TorvikQuellbrookSch/CResultTable.h"

TEST(CResultTable, RowsHoldOneCellPerColumnAndIgnoreCellsOutside)
{
    CResultTable table(42, {"A", "B"});
    const size_t row = table.AddRow();
    table.SetCell(row, 1, "b");
    table.SetCell(row, 2, "outside");
    table.SetCell(5, 0, "outside");
    EXPECT_EQ(table.GetRowCount(), 1u);
    EXPECT_EQ(table.GetCell(0, 0), "");
    EXPECT_EQ(table.GetCell(0, 1), "b");
    EXPECT_EQ(table.GetCell(0, 2), "");
    table.RemoveAll();
    EXPECT_EQ(table.GetRowCount(), 0u);
    EXPECT_EQ(table.GetColumnCount(), 2u);
}
