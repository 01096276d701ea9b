/*
 * Runs the OU picker as a modal dialog on a registered domain and checks its list, its messages
 * and what it leaves in selectedOUDN. A test sets the domain and an old target first, then builds
 * a ModalDriver whose callback works the dialog while ShowModal blocks, so the driver has to exist
 * before that call. The callback copies rows and headers into locals, which are compared after the
 * dialog has closed. Message boxes raised on the way are read from the fixture's m_boxes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/reports/ProductInfo.h"
#include "TorvikQuellbrook/pickers/CSelOUs.h"
#include "TorvikQuellbrook/controls/CGenericListCtrl.h"
#include "PickerWindowFixture.h"

namespace
{
/// The rows as "name | distinguished name", top to bottom.
std::vector<std::string> Rows(const CGenericListCtrl& list)
{
    std::vector<std::string> rows;
    for (long nRow = 0; nRow < list.GetItemCount(); ++nRow)
        rows.push_back((list.GetItemText(nRow, 0) + " | " + list.GetItemText(nRow, 1)).utf8_string());
    return rows;
}

// Searches the distinguished name column, since plain names can repeat in different branches.
// Gives -1 when no row matches, so check the result before handing it to Select.
long RowOf(const CGenericListCtrl& list, const wxString& strDN)
{
    for (long nRow = 0; nRow < list.GetItemCount(); ++nRow)
        if (list.GetItemText(nRow, 1) == strDN)
            return nRow;
    return -1;
}

void Select(CGenericListCtrl& list, long nRow)
{
    // The last argument is the mask of bits to change: selection and focus are both switched on,
    // other states of the row stay as they are.
    list.SetItemState(nRow, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}
}

class CSelOUsTest : public PickerWindowTest
{
};

TEST_F(CSelOUsTest, ListsTheDomainAndItsUnitsInTheDirectorysOrderAndReturnsTheChosenDistinguishedName)
{
    CSelOUs picker;
    picker.SetDomain(RegisterDomain(), m_strDomain);
    // Differs from the row chosen below, so the final comparison shows that OK replaced it.
    picker.selectedOUDN = "OU=Old Target," + m_strBase;
    std::vector<std::string> rows, afterHeaderClick;
    std::vector<std::string> headers;
    ModalDriver driver([&](wxDialog& dialog) {
        CGenericListCtrl& list = *picker.ouList;
        for (int c = 0; c < list.GetColumnCount(); ++c)
        {
            wxListItem column;
            list.GetColumn(c, column);
            headers.push_back(column.GetText().utf8_string());
        }
        rows = Rows(list);
        // A click on either header must leave the directory's order alone; the rows are read again
        // for that comparison.
        list.OnColumnClick(0);
        list.OnColumnClick(1);
        afterHeaderClick = Rows(list);
        const long nRow = RowOf(list, "OU=Sales/East," + m_strBase);
        // A failed ASSERT returns from this lambda only, so the test body still goes on after
        // ShowModal.
        ASSERT_GE(nRow, 0);
        Select(list, nRow);
        Press(dialog, wxID_OK);
    });
    ASSERT_EQ(picker.ShowModal(), wxID_OK);
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(picker.selectedOUDN, "OU=Sales/East," + m_strBase);

    EXPECT_EQ(headers, (std::vector<std::string>{"OU Name", "OU Distinguished Name"}));
    const std::string strBase = m_strBase.utf8_string();
    // Only presence is checked, so further units in the directory do no harm. The domain itself is
    // a row too, and a nested unit shows its own name alone.
    for (const std::string& row : {"quellbrook | " + strBase, "System | OU=System," + strBase,
                                   "Sales/East | OU=Sales/East," + strBase, "Users | CN=Users," + strBase,
                                   "Lab | OU=Lab,OU=Workstations," + strBase})
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
    // Catches the CN=System container and whatever lies beneath it, as the text may stand anywhere
    // in the row. OU=System is another object and does not match.
    for (const std::string& row : rows)
        EXPECT_EQ(row.find("CN=System," + strBase), std::string::npos) << row;
    EXPECT_EQ(afterHeaderClick, rows);
}

TEST_F(CSelOUsTest, OkWithoutARowAsksForOneAndCancelKeepsTheCallersTarget)
{
    CSelOUs picker;
    picker.SetDomain(RegisterDomain(), m_strDomain);
    picker.selectedOUDN = "OU=Old Target," + m_strBase;
    bool bOpenAfterOk = false;
    ModalDriver driver([&](wxDialog& dialog) {
        Press(dialog, wxID_OK);
        // Read straight after the press, before Cancel ends the dialog, to tell a refused OK from
        // an accepted one.
        bOpenAfterOk = dialog.IsModal();
        Select(*picker.ouList, 0); // chosen, then cancelled
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(picker.ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_TRUE(bOpenAfterOk);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Please select OU.");
    EXPECT_EQ(m_boxes[0].m_strCaption, APP_TITLE);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_NONE);
    EXPECT_EQ(picker.selectedOUDN, "OU=Old Target," + m_strBase);
}

TEST_F(CSelOUsTest, AStoredPasswordThatNoLongerWorksOpensTheDomainSettingsAndKeepsTheTarget)
{
    CSelOUs picker;
    picker.SetDomain(RegisterDomain("no-longer-valid"), m_strDomain);
    picker.selectedOUDN = "OU=Old Target," + m_strBase;
    SettingsShown shown;
    // The dialog met here is the settings dialog, not the picker; it is read and then cancelled,
    // yet the picker still returns OK.
    ModalDriver driver([&](wxDialog& dialog) { ReadSettingsDialog(dialog, shown); });
    // The caller takes OK here and writes its unchanged target back.
    EXPECT_EQ(picker.ShowModal(), wxID_OK);
    EXPECT_TRUE(driver.m_bFound);
    EXPECT_FALSE(driver.m_bLeftOpen);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "\"" + m_strDomain + "\" Invalid credential !");
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_ERROR);
    EXPECT_EQ(shown.m_strCaption, DOMAIN_SETTINGS_CAPTION);
    EXPECT_TRUE(shown.m_bServerEditable);
    EXPECT_EQ(picker.selectedOUDN, "OU=Old Target," + m_strBase);
}
