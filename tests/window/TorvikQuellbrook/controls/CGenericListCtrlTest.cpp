/*
 * Window tests for the list's sorting and tool tips. The fixture puts a two-column list into the
 * test frame; Fill appends rows, ClickHeader sends the list the event of a header click, and Shown
 * reads the rows back as "name|tag" texts, so a tag that failed to move with its name shows at
 * once. The tool tip test works on the inner rows window instead.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TorvikQuellbrook/controls/CGenericListCtrl.h"
#include "ControlWindowFixture.h"

namespace
{
using Rows = std::vector<std::string>;

/// A two-column list: name and a tag that must travel with its row.
class GenericListCtrlTest : public ControlWindowTest
{
protected:
    void SetUp() override
    {
        ControlWindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for before the frame is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pList = Place(new CGenericListCtrl(m_pFrame, 1048));
        m_pList->InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 150);
        m_pList->InsertColumn(1, "Tag", wxLIST_FORMAT_LEFT, 150);
    }

    void Fill(const std::vector<std::pair<const char*, const char*>>& rows)
    {
        for (const auto& [name, tag] : rows)
        {
            // Inserting at the current count appends, so a second Fill adds to the rows already
            // there.
            const long nItem = m_pList->InsertItem(m_pList->GetItemCount(), name);
            m_pList->SetItem(nItem, 1, tag);
        }
    }

    std::vector<std::string> Shown() const
    {
        std::vector<std::string> rows;
        for (long r = 0; r < m_pList->GetItemCount(); ++r)
            rows.push_back((m_pList->GetItemText(r, 0) + "|" + m_pList->GetItemText(r, 1)).utf8_string());
        return rows;
    }

    /// A header click as the list reports it.
    void ClickHeader(int nColumn)
    {
        // Sent straight to the list's handlers, so no pointer or real header is involved.
        wxListEvent click(wxEVT_LIST_COL_CLICK, m_pList->GetId());
        click.SetEventObject(m_pList);
        click.SetColumn(nColumn);
        m_pList->ProcessWindowEvent(click);
    }

    CGenericListCtrl* m_pList = nullptr;
};
}

TEST_F(GenericListCtrlTest, HeaderClicksSortAscendingThenDescendingWithTheArrowFollowing)
{
    Fill({{"beta", "1"}, {"Alpha", "2"}, {"alpha", "3"}});
    ASSERT_EQ(Shown(), (Rows{"beta|1", "Alpha|2", "alpha|3"}));
    // Each click starts from the rows the one before left. "Alpha" and "alpha" count as equal, so
    // the second click puts beta first but keeps tag 2 before tag 3; merely reversing the list
    // would swap them.
    const struct
    {
        int column;
        Rows rows;
        bool ascending;
    } clicks[] = {
        {0, {"Alpha|2", "alpha|3", "beta|1"}, true},
        {0, {"beta|1", "Alpha|2", "alpha|3"}, false},
        {0, {"Alpha|2", "alpha|3", "beta|1"}, true},
        {1, {"beta|1", "Alpha|2", "alpha|3"}, true},
        {1, {"alpha|3", "Alpha|2", "beta|1"}, false},
        // Another column starts ascending; equal keys keep the order the last sort left.
        {0, {"alpha|3", "Alpha|2", "beta|1"}, true},
    };
    for (const auto& click : clicks)
    {
        ClickHeader(click.column);
        EXPECT_EQ(Shown(), click.rows);
        EXPECT_EQ(m_pList->GetSortIndicator(), click.column);
        EXPECT_EQ(m_pList->IsAscendingSortIndicator(), click.ascending);
    }
}

TEST_F(GenericListCtrlTest, ExcludedColumnAndSortingOffLeaveTheRowsAsTheyAre)
{
    // '_' (95) lies between 'Z' (90) and 'z' (122), so "_under" shows which case the keys are
    // compared in.
    Fill({{"beta", "b"}, {"Alpha", "a"}, {"_under", "c"}, {"Zed", "d"}});
    m_pList->m_nExcludedSortColumn = CGenericListCtrl::kSortOff;
    ClickHeader(0);
    ClickHeader(1);
    EXPECT_EQ(Shown(), (Rows{"beta|b", "Alpha|a", "_under|c", "Zed|d"}));
    // -1 is the list's answer when no column has the arrow.
    EXPECT_EQ(m_pList->GetSortIndicator(), -1);

    m_pList->m_nExcludedSortColumn = 1;
    ClickHeader(1);
    EXPECT_EQ(Shown(), (Rows{"beta|b", "Alpha|a", "_under|c", "Zed|d"}));
    ClickHeader(0);
    // Upper-cased keys by code unit: "ZED" before "_UNDER".
    EXPECT_EQ(Shown(), (Rows{"Alpha|a", "beta|b", "Zed|d", "_under|c"}));
}

TEST_F(GenericListCtrlTest, SortKeepsOnlyTextsAndAnEmptyListStaysEmpty)
{
    ClickHeader(0);
    EXPECT_EQ(m_pList->GetItemCount(), 0);
    ASSERT_TRUE(m_pList->EnableCheckBoxes());
    Fill({{"b", "2"}, {"a", "1"}});
    // Row 0 is "b", which the sort moves to row 1. Its data and its tick are expected to be gone
    // there.
    m_pList->SetItemData(0, 77);
    m_pList->CheckItem(0, true);
    ClickHeader(1);
    EXPECT_EQ(Shown(), (Rows{"a|1", "b|2"}));
    EXPECT_EQ(m_pList->GetItemData(1), 0);
    EXPECT_FALSE(m_pList->IsItemChecked(1));
}

TEST_F(GenericListCtrlTest, ToolTipIsTheCellUnderTheCursorUntilAKeyIsPressed)
{
    Fill({{"first", "tag one"}, {"second", "tag two"}});
    // The longest text that still gives a tip is 2047 characters: row 2 has exactly that, row 3
    // has one more and gives none.
    wxString strLong(2047, 'x');
    Fill({{"long", ""}});
    m_pList->SetItem(2, 1, strLong);
    Fill({{"too long", ""}});
    m_pList->SetItem(3, 1, strLong + "x");
    // The cell rectangles used below are of use only once the last row has been laid out.
    ASSERT_TRUE(PumpUntil([&] { wxRect r; return m_pList->GetItemRect(3, r) && r.height > 0; }));

    wxWindow* pRows = m_pList->RowsWindow();
    auto cellPoint = [&](long nItem, int nColumn) {
        wxRect rect;
        EXPECT_TRUE(m_pList->GetSubItemRect(nItem, nColumn, rect));
        // The rectangle is the list's; the tool tip works in the rows' window below the header.
        return pRows->ScreenToClient(m_pList->ClientToScreen(rect.GetPosition() + wxPoint(5, rect.height / 2)));
    };
    EXPECT_EQ(m_pList->ToolTipTextAt(cellPoint(1, 1)), "tag two");
    EXPECT_EQ(m_pList->ToolTipTextAt(cellPoint(0, 0)), "first");
    EXPECT_EQ(m_pList->ToolTipTextAt(cellPoint(2, 1)), strLong);
    EXPECT_EQ(m_pList->ToolTipTextAt(cellPoint(3, 1)), "");
    // Two pixels above the bottom edge, expected to be below the four rows and so on no cell.
    EXPECT_EQ(m_pList->ToolTipTextAt(wxPoint(5, pRows->GetClientSize().y - 2)), "");

    auto move = [&](const wxPoint& point) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(point);
        motion.SetEventObject(pRows);
        pRows->ProcessWindowEvent(motion);
    };
    move(cellPoint(1, 1));
    EXPECT_EQ(pRows->GetToolTipText(), "tag two");
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DOWN;
    key.SetEventObject(pRows);
    pRows->ProcessWindowEvent(key);
    // The key silences even the direct question for a cell that had a tip a moment ago.
    EXPECT_EQ(m_pList->ToolTipTextAt(cellPoint(1, 1)), "");
    move(cellPoint(1, 1)); // the cursor has not moved: still no tip
    EXPECT_EQ(pRows->GetToolTipText(), "");
    // A different position ends the silence.
    move(cellPoint(0, 1));
    EXPECT_EQ(pRows->GetToolTipText(), "tag one");
}
