/*
 * Works the two-list account picker, with the directory's accounts on the left and the excluded
 * ones on the right, and checks how names travel between the lists and the comma-separated
 * excludedAccountsText. That text is filled before ShowModal, shown as the right list, and
 * rewritten from it on OK; Cancel leaves it as it was. The ModalDriver callback selects rows and
 * presses the add and remove buttons while the dialog is open, copying the lists at the moments
 * that matter. The comparisons follow after the dialog has ended.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/reports/ProductInfo.h"
#include "TorvikQuellbrook/pickers/CSelUserforExclude.h"
#include "TorvikQuellbrook/controls/CGenericListCtrl.h"
#include "PickerWindowFixture.h"

namespace
{
std::vector<std::string> Rows(const CGenericListCtrl& list)
{
    std::vector<std::string> rows;
    for (long nRow = 0; nRow < list.GetItemCount(); ++nRow)
        rows.push_back(list.GetItemText(nRow).utf8_string());
    return rows;
}

// Compares exactly, case included, so "administrator" and "Administrator" count as two different
// rows in these tests.
bool Has(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Rows not named are deselected, so an empty list clears the whole selection. The mask covers the
// selected bit alone, which leaves the focused row where it was.
void SelectOnly(CGenericListCtrl& list, std::initializer_list<const char*> texts)
{
    for (long nRow = 0; nRow < list.GetItemCount(); ++nRow)
    {
        const bool bSelect =
            std::any_of(texts.begin(), texts.end(), [&](const char* t) { return list.GetItemText(nRow) == t; });
        list.SetItemState(nRow, bSelect ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
}

// Works on its own copy, upper-cased before the check: "bob" then "Carol" passes, though plain
// byte order would put "Carol" first. The unsigned char parameter keeps bytes above 127 from
// reaching toupper as negative values. An empty list counts as sorted.
bool SortedCaseBlind(std::vector<std::string> rows)
{
    for (std::string& row : rows)
        std::transform(row.begin(), row.end(), row.begin(), [](unsigned char c) { return std::toupper(c); });
    return std::is_sorted(rows.begin(), rows.end());
}
}

class CSelUserforExcludeTest : public PickerWindowTest
{
};

TEST_F(CSelUserforExcludeTest, ExcludedNamesStayOffTheLeftWhateverTheirCaseAndBothListsAreSorted)
{
    CSelUserforExclude picker;
    picker.SetDomain(RegisterDomain(), m_strDomain);
    // One name in the directory's spelling, one in other case with blanks around it, and one that
    // the directory lacks.
    picker.excludedAccountsText = "WS-OLD01$, BOB.BAKER ,nobody.here";
    std::vector<std::string> left, right;
    ModalDriver driver([&](wxDialog& dialog) {
        left = Rows(*picker.allAccountsList);
        right = Rows(*picker.excludedAccountsList);
        Press(dialog, wxID_OK);
    });
    ASSERT_EQ(picker.ShowModal(), wxID_OK);
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_TRUE(m_boxes.empty());

    // The caller's spelling stays on the right, blanks and all, sorted; a name the directory does
    // not know stays too.
    EXPECT_EQ(right, (std::vector<std::string>{" BOB.BAKER ", "nobody.here", "WS-OLD01$"}));
    // The blanks and capitals of " BOB.BAKER " are ignored when names are matched, though they are
    // kept in the text.
    EXPECT_FALSE(Has(left, "bob.baker"));
    EXPECT_FALSE(Has(left, "WS-OLD01$"));
    // A trailing $ does not decide by itself: WS-NEW02$ is offered, while HARBOR$ and PARTNER$
    // below are not.
    for (const char* name : {"alice.archer", "Administrator", "carol.clark", "WS-NEW02$", "LAB-PC04$"})
        EXPECT_TRUE(Has(left, name)) << name;
    EXPECT_FALSE(Has(left, "HARBOR$")); // a trust account
    EXPECT_FALSE(Has(left, "PARTNER$"));
    EXPECT_TRUE(SortedCaseBlind(left));
    // Nothing was moved, yet the text changes order, because OK joins the sorted right list with
    // commas.
    EXPECT_EQ(picker.excludedAccountsText, " BOB.BAKER ,nobody.here,WS-OLD01$");
}

TEST_F(CSelUserforExcludeTest, AdministratorMovesRightButNeverBackWhileTheOthersDo)
{
    // Kept for the second picker below, so that the domain is registered once; RegisterDomain
    // expects to create the folder.
    const wxString strFolder = RegisterDomain();
    CSelUserforExclude picker;
    picker.SetDomain(strFolder, m_strDomain);
    picker.excludedAccountsText = "carol.clark";
    std::vector<std::string> rightAfterAdd, rightAfterRemove, leftAfterRemove;
    bool bFocusOnRight = false;
    ModalDriver driver([&](wxDialog& dialog) {
        SelectOnly(*picker.allAccountsList, {"Administrator", "alice.archer"});
        Press(dialog, IDC_EXCLUDE_ADD);
        rightAfterAdd = Rows(*picker.excludedAccountsList);
        // Administrator is selected together with two movable names, to show that refusing one
        // does not hold back the others.
        SelectOnly(*picker.excludedAccountsList, {"Administrator", "alice.archer", "carol.clark"});
        Press(dialog, IDC_EXCLUDE_REMOVE);
        // Focus has to be read while the dialog is still open. It may rest on a child window
        // inside the list control, so a focused window whose parent is the list counts too.
        const wxWindow* pFocus = wxWindow::FindFocus();
        bFocusOnRight = pFocus && (pFocus == picker.excludedAccountsList || pFocus->GetParent() == picker.excludedAccountsList);
        rightAfterRemove = Rows(*picker.excludedAccountsList);
        leftAfterRemove = Rows(*picker.allAccountsList);
        Press(dialog, wxID_OK);
    });
    ASSERT_EQ(picker.ShowModal(), wxID_OK);
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_EQ(rightAfterAdd, (std::vector<std::string>{"Administrator", "alice.archer", "carol.clark"}));
    // The add raised no box; the one box comes from the mixed removal.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "You can not move \"Administrator\".");
    EXPECT_EQ(m_boxes[0].m_strCaption, APP_TITLE);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_NONE);
    EXPECT_TRUE(bFocusOnRight);
    EXPECT_EQ(rightAfterRemove, std::vector<std::string>{"Administrator"});
    EXPECT_TRUE(Has(leftAfterRemove, "carol.clark"));
    EXPECT_TRUE(Has(leftAfterRemove, "alice.archer"));
    EXPECT_FALSE(Has(leftAfterRemove, "Administrator"));
    EXPECT_TRUE(SortedCaseBlind(leftAfterRemove));
    EXPECT_EQ(picker.excludedAccountsText, "Administrator");

    // Spelled otherwise, the name is the directory's Administrator (not on the left) but can go back.
    m_boxes.clear();
    CSelUserforExclude other;
    other.SetDomain(strFolder, m_strDomain);
    other.excludedAccountsText = "administrator,alice.archer";
    std::vector<std::string> leftAtStart, leftAtEnd;
    ModalDriver again([&](wxDialog& dialog) {
        leftAtStart = Rows(*other.allAccountsList);
        SelectOnly(*other.excludedAccountsList, {"administrator"});
        Press(dialog, IDC_EXCLUDE_REMOVE);
        leftAtEnd = Rows(*other.allAccountsList);
        Press(dialog, wxID_OK);
    });
    ASSERT_EQ(other.ShowModal(), wxID_OK);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(Has(leftAtStart, "Administrator"));
    // The name goes back in the caller's lower-case spelling. Hiding on the left ignores case,
    // while the refusal to move depends on the exact spelling.
    EXPECT_TRUE(Has(leftAtEnd, "administrator"));
    EXPECT_EQ(other.excludedAccountsText, "alice.archer");
}

TEST_F(CSelUserforExcludeTest, MovesWithoutASelectionAndAnEmptyExclusionListAreRefused)
{
    CSelUserforExclude picker;
    picker.SetDomain(RegisterDomain(), m_strDomain);
    picker.excludedAccountsText = "alice.archer";
    bool bOpenAtTheEnd = false;
    ModalDriver driver([&](wxDialog& dialog) {
        // Clears whatever selection the list may have had on opening, so that the press really
        // happens without one.
        SelectOnly(*picker.allAccountsList, {});
        Press(dialog, IDC_EXCLUDE_ADD);
        SelectOnly(*picker.excludedAccountsList, {});
        Press(dialog, IDC_EXCLUDE_REMOVE);
        // Takes away the only excluded name, so the OK that follows meets an empty right list and
        // must keep the dialog open.
        SelectOnly(*picker.excludedAccountsList, {"alice.archer"});
        Press(dialog, IDC_EXCLUDE_REMOVE);
        Press(dialog, wxID_OK);
        bOpenAtTheEnd = dialog.IsModal();
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(picker.ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_TRUE(bOpenAtTheEnd);
    std::vector<std::string> texts;
    for (const MessageBoxCall& box : m_boxes)
        texts.push_back(box.m_strText.utf8_string());
    // The boxes stand in the order of the presses: add, remove, then OK.
    EXPECT_EQ(texts, (std::vector<std::string>{"Please select Account.", "Please select Account.", "No Account to Save."}));
    // The removal was made in the dialog only; Cancel leaves the caller's text alone.
    EXPECT_EQ(picker.excludedAccountsText, "alice.archer");
}

TEST_F(CSelUserforExcludeTest, AStoredPasswordThatNoLongerWorksSaysSoAndCancels)
{
    CSelUserforExclude picker;
    picker.SetDomain(RegisterDomain("no-longer-valid"), m_strDomain);
    picker.excludedAccountsText = "alice.archer";
    // The callback does nothing because no dialog is expected; the driver is here for its m_bFound
    // flag.
    ModalDriver driver([&](wxDialog&) {});
    EXPECT_EQ(picker.ShowModal(), wxID_CANCEL);
    // Neither the picker nor the domain settings were opened.
    EXPECT_FALSE(driver.m_bFound);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "\"" + m_strDomain + "\" Invalid credential !");
    EXPECT_EQ(m_boxes[0].m_strCaption, APP_TITLE);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_NONE);
    EXPECT_EQ(picker.excludedAccountsText, "alice.archer");
}
