/*
 * Window tests for the tree's check boxes, selection and expanding. The fixture builds a tree of
 * six items and waits for its layout; CheckBoxPoint and LabelPoint turn an item into a position,
 * Mouse and Click send events there, and Checks sums up the ticks as a string of six digits. Tests
 * compare that string after each step, so a tick changed on the wrong item is seen as well.
 */
#include <string>

#include <gtest/gtest.h>

#include "TorvikQuellbrook/controls/CGenericTreeCtrl.h"
#include "ControlWindowFixture.h"

namespace
{
/// Domain
///   Sales
///     East
///     West
///       Branch
///   IT
class GenericTreeCtrlTest : public ControlWindowTest
{
protected:
    void SetUp() override
    {
        ControlWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_pTree = Place(new CGenericTreeCtrl(m_pFrame, 1351));
        m_root = m_pTree->AddRoot("Domain");
        m_sales = m_pTree->AppendItem(m_root, "Sales");
        m_east = m_pTree->AppendItem(m_sales, "East");
        m_west = m_pTree->AppendItem(m_sales, "West");
        m_branch = m_pTree->AppendItem(m_west, "Branch");
        m_it = m_pTree->AppendItem(m_root, "IT\tcomment");
        // The order here is the order of the digits in Checks: Domain, Sales, East, West, Branch,
        // IT.
        for (wxTreeItemId item : {m_root, m_sales, m_east, m_west, m_branch, m_it})
            m_pTree->SetCheck(item, false);
        m_pTree->ExpandAll();
        // IT is the last row, so once it has a rectangle the rows above are laid out too and
        // points can be computed.
        ASSERT_TRUE(PumpUntil([&] { wxRect r; return m_pTree->GetBoundingRect(m_it, r, true) && r.width > 0; }));
    }

    /// Check states in tree order: 1 checked, 0 not.
    std::string Checks() const
    {
        std::string states;
        for (wxTreeItemId item : {m_root, m_sales, m_east, m_west, m_branch, m_it})
            states += m_pTree->IsChecked(item) ? '1' : '0';
        return states;
    }

    /// A point on the item's check box, found by the tree's own hit test.
    wxPoint CheckBoxPoint(const wxTreeItemId& item) const
    {
        wxRect rect;
        EXPECT_TRUE(m_pTree->GetBoundingRect(item, rect, true));
        const int y = rect.y + rect.height / 2;
        // The rectangle covers the label, and the check box lies to its left, so step leftwards
        // until the hit test names this item's state icon.
        for (int x = rect.x; x >= 0; --x)
        {
            int nFlags = 0;
            if (m_pTree->HitTest(wxPoint(x, y), nFlags) == item && (nFlags & wxTREE_HITTEST_ONITEMSTATEICON))
                return wxPoint(x, y);
        }
        ADD_FAILURE() << "no check box";
        return wxPoint();
    }

    // Without nRightOfText, a point 3 pixels inside the label; otherwise that many pixels past the
    // end of the text. Only the part before a tab is measured: a label at x = 50 whose text is 30
    // wide gives x = 92 for 12.
    wxPoint LabelPoint(const wxTreeItemId& item, int nRightOfText = -1) const
    {
        wxRect rect;
        EXPECT_TRUE(m_pTree->GetBoundingRect(item, rect, true));
        const int y = rect.y + rect.height / 2;
        if (nRightOfText < 0)
            return wxPoint(rect.x + 3, y);
        const int nTextWidth = m_pTree->GetTextExtent(m_pTree->GetItemText(item).BeforeFirst('\t')).GetWidth();
        return wxPoint(rect.x + nTextWidth + nRightOfText, y);
    }

    void Mouse(wxEventType type, const wxPoint& point)
    {
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.SetEventObject(m_pTree);
        // A real event has the button down on a press or a double click and up on a release; the
        // flag is set to match.
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
        m_pTree->ProcessWindowEvent(event);
    }

    void Click(const wxPoint& point)
    {
        Mouse(wxEVT_LEFT_DOWN, point);
        Mouse(wxEVT_LEFT_UP, point);
        EXPECT_TRUE(PumpUntilSettled());
    }

    CGenericTreeCtrl* m_pTree = nullptr;
    wxTreeItemId m_root, m_sales, m_east, m_west, m_branch, m_it;
};
}

TEST_F(GenericTreeCtrlTest, ClickOnACheckBoxCascadesToEveryDescendantAndNeverUp)
{
    Click(CheckBoxPoint(m_sales));
    EXPECT_EQ(Checks(), "011110");
    // West was ticked along with Sales, so this click clears it and Branch; Sales and East keep
    // their ticks.
    Click(CheckBoxPoint(m_west));
    EXPECT_EQ(Checks(), "011000");
    Click(CheckBoxPoint(m_east)); // a leaf: only itself, the parent stays checked
    EXPECT_EQ(Checks(), "010000");
    // Ticking Branch leaves its parent West unticked: nothing moves upwards.
    Click(CheckBoxPoint(m_branch));
    EXPECT_EQ(Checks(), "010010");
    // The root's new state overwrites the mixed ones below it, whatever they were.
    Click(CheckBoxPoint(m_root));
    EXPECT_EQ(Checks(), "111111");
    Click(CheckBoxPoint(m_root));
    EXPECT_EQ(Checks(), "000000");
}

TEST_F(GenericTreeCtrlTest, SpaceTicksTheFocusedItemAsAClickOnItsCheckBoxDoes)
{
    const auto Press = [this](int nKey) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = nKey;
        key.SetEventObject(m_pTree);
        m_pTree->ProcessWindowEvent(key);
        EXPECT_TRUE(PumpUntilSettled());
    };
    m_pTree->SetFocus();
    m_pTree->SetFocusedItem(m_sales);
    Press(WXK_SPACE);
    EXPECT_EQ(Checks(), "011110");
    // East was ticked by the cascade from Sales, so Space clears East alone: 011110 becomes
    // 010110.
    m_pTree->SetFocusedItem(m_east);
    Press(WXK_SPACE);
    EXPECT_EQ(Checks(), "010110");
    Press('x'); // another key ticks nothing
    EXPECT_EQ(Checks(), "010110");
    // Sales is still ticked, so Space clears it and everything below, with East already clear.
    m_pTree->SetFocusedItem(m_sales);
    Press(WXK_SPACE);
    EXPECT_EQ(Checks(), "000000");
}

TEST_F(GenericTreeCtrlTest, CheckAllChecksTheWholeTreeAndSetChildrenCheckLeavesTheItem)
{
    EXPECT_TRUE(m_pTree->CheckAll());
    EXPECT_EQ(Checks(), "111111");
    // East, West and Branch are cleared while Sales itself stays ticked: 111111 becomes 110001.
    m_pTree->SetChildrenCheck(false, m_sales);
    EXPECT_EQ(Checks(), "110001");

    // With no items left, CheckAll still reports success and adds nothing.
    m_pTree->DeleteAllItems();
    EXPECT_TRUE(m_pTree->CheckAll());
    EXPECT_EQ(m_pTree->GetCount(), 0u);
}

TEST_F(GenericTreeCtrlTest, OnlyAClickOnTheItemItselfSelects)
{
    // Right of a short label: the tree's own hit test would take the whole row.
    const wxPoint ptBeside = LabelPoint(m_east, 40);
    EXPECT_FALSE(m_pTree->IsPointOnItem(ptBeside));
    Click(ptBeside);
    EXPECT_FALSE(m_pTree->GetSelection().IsOk() && m_pTree->GetSelection() == m_east);
    EXPECT_EQ(Checks(), "000000");

    EXPECT_TRUE(m_pTree->IsPointOnItem(LabelPoint(m_east, 3))); // within the 6 pixels past the text
    EXPECT_TRUE(m_pTree->IsPointOnItem(CheckBoxPoint(m_east)));
    // Only the text before the tab counts.
    EXPECT_FALSE(m_pTree->IsPointOnItem(LabelPoint(m_it, 12)));
    Click(LabelPoint(m_east));
    EXPECT_TRUE(m_pTree->GetSelection() == m_east);
    EXPECT_EQ(Checks(), "000000");
}

TEST_F(GenericTreeCtrlTest, DoubleClickNeverCollapsesTheRoot)
{
    // The sequence of a real double click: press, release, double click in place of the second
    // press, release.
    Mouse(wxEVT_LEFT_DOWN, LabelPoint(m_root));
    Mouse(wxEVT_LEFT_UP, LabelPoint(m_root));
    Mouse(wxEVT_LEFT_DCLICK, LabelPoint(m_root));
    Mouse(wxEVT_LEFT_UP, LabelPoint(m_root));
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_TRUE(m_pTree->IsExpanded(m_root));
    EXPECT_TRUE(m_pTree->GetSelection() == m_root);

    // Any other item toggles as usual.
    Mouse(wxEVT_LEFT_DOWN, LabelPoint(m_sales));
    Mouse(wxEVT_LEFT_UP, LabelPoint(m_sales));
    Mouse(wxEVT_LEFT_DCLICK, LabelPoint(m_sales));
    Mouse(wxEVT_LEFT_UP, LabelPoint(m_sales));
    EXPECT_TRUE(PumpUntilSettled());
    // Sales was expanded by SetUp, so the toggle must leave it collapsed.
    EXPECT_FALSE(m_pTree->IsExpanded(m_sales));
}
