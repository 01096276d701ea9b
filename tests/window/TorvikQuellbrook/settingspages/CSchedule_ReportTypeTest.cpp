/*
 * Takes the report wizard from choosing units to the saved schedule file. Nested drivers answer
 * each dialog as the page below opens it: the unit picker twice, then the daily dialog. Along the
 * way the script records what the picker was given and what the page shows, and after DoModal it
 * compares the end of the written file with the chosen unit.
 */
#include <string>

#include <gtest/gtest.h>

#include "TorvikQuellbrook/pickers/CEnumOUs.h"
#include "TorvikQuellbrook/settingspages/CSchedule_ReportType.h"
#include "TorvikQuellbrook/settingspages/CScheduleAdd_Modify.h"
#include "TorvikQuellbrook/settingspages/CScheduleDaily.h"
#include "TorvikQuellbrook/settingspages/CScheduledEmailSettings.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "TorvikQuellbrook/controls/CGenericTreeCtrl.h"
#include "platform/text/Utf16.h"
#include "support/LeBytes.h"
#include "window/TorvikQuellbrook/pickers/PickerWindowFixture.h"
#include "ScheduleWizardScript.h"

namespace
{
/// The tree item of a distinguished name, searched from item down.
wxTreeItemId ItemOf(CEnumOUs& picker, const wxTreeItemId& item, const wxString& strDN)
{
    // An item may carry no data, so the pointer is tested before the name. The item itself is
    // checked before its children.
    if (const OUTreeItemData* pData = picker.ItemData(item); pData && pData->distinguishedName == strDN)
        return item;
    // The cookie holds the place in this item's child list; being local to each call, it is not
    // disturbed by the recursion.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = picker.ouTree->GetFirstChild(item, cookie); child.IsOk();
         child = picker.ouTree->GetNextChild(item, cookie))
        if (wxTreeItemId found = ItemOf(picker, child, strDN); found.IsOk())
            return found;
    // An invalid id means not found, so callers must test IsOk.
    return wxTreeItemId();
}

class CSchedule_ReportTypeTest : public PickerWindowTest
{
protected:
    // Appends the domain's base, turning "OU=Sales/East" into the full distinguished name.
    wxString Unit(const wxString& strRdns) const { return strRdns + "," + m_strBase; }
};
}

TEST_F(CSchedule_ReportTypeTest, TheUnitPickerChoosesTheUnitsTheFileNames)
{
    const wxString strFolder = RegisterDomain();
    CScheduledReportSheet sheet(nullptr, strFolder, m_strDomain);
    // Left over from an earlier choice; "All" on the page drops it before the picker opens.
    sheet.m_schedule.m_units = {{"Old", "OU=Old," + m_strBase}};
    // Starts at a value other than the expected 0, so the check fails if the picker's script does
    // not run.
    size_t nUnitsWhilePicking = 99;
    wxString strPrevious, strShown, strAfterCancel;
    std::vector<wxString> seeded;
    NextModal<CScheduledReportSheet> driver([&](CScheduledReportSheet& w) {
        wxWindow& page1 = *w.m_pPageReportType;
        {
            NextModal<CEnumOUs> picker([&](CEnumOUs& p) {
                nUnitsWhilePicking = w.m_schedule.m_units.size();
                strPrevious = p.previousSelection;
                // Everything comes ticked from "All": clear the domain, then tick the one unit.
                const wxTreeItemId item = ItemOf(p, p.ouTree->GetRootItem(), Unit("OU=Sales/East"));
                ASSERT_TRUE(item.IsOk());
                // The order matters: the root's click clears everything, and the unit's click then
                // ticks it alone.
                for (const wxTreeItemId& clicked : {p.ouTree->GetRootItem(), item})
                {
                    wxTreeEvent click(wxEVT_TREE_STATE_IMAGE_CLICK, p.ouTree, clicked);
                    p.ouTree->ProcessWindowEvent(click);
                }
                ClickOn(p, wxID_OK);
            });
            ClickOn(page1, IDC_SRT_SELECT_OUS);
            EXPECT_TRUE(picker.m_bFound);
        }
        strShown = TypedIn(page1, IDC_SRT_OU_TEXT);
        {
            NextModal<CEnumOUs> picker([&](CEnumOUs& p) {
                // The second opening records what the page passes back in, which should be the
                // unit just chosen; Cancel must then leave the page's text as it was.
                seeded = p.selectedOUDNs;
                ClickOn(p, wxID_CANCEL);
            });
            ClickOn(page1, IDC_SRT_SELECT_OUS);
        }
        strAfterCancel = TypedIn(page1, IDC_SRT_OU_TEXT);
        Tick(page1, IDC_SRT_INACTIVE, true);
        ClickOn(w, wxID_FORWARD);
        // The schedule's name also becomes the file name, read back below as ScheduleSetting/East.
        TypeInto(*w.m_pPageSchedule, IDC_SAM_NAME, "East");
        {
            NextModal<CScheduleDaily> daily([](CScheduleDaily& d) {
                // A fixed date keeps the schedule independent of the day the test runs.
                SetStartDate(d, 15, wxDateTime::Jan, 2024);
                ClickOn(d, wxID_OK);
            });
            ClickOn(*w.m_pPageSchedule, IDC_SAM_DAILY);
        }
        Tick(*w.m_pPageSchedule, IDC_SAM_CSV, true);
        ClickOn(w, wxID_FORWARD);
        TypeInto(*w.m_pPageEmail, IDC_SES_RECIPIENTS, "admin@quellbrook.test");
        ClickOn(w, wxID_FORWARD);
    });
    ASSERT_EQ(sheet.DoModal(), wxID_OK);
    EXPECT_EQ(nUnitsWhilePicking, 0u);
    EXPECT_EQ(strPrevious, "All");
    EXPECT_EQ(strShown, "Sales/East");
    EXPECT_EQ(seeded, std::vector<wxString>{Unit("OU=Sales/East")});
    EXPECT_EQ(strAfterCancel, "Sales/East");
    EXPECT_TRUE(m_boxes.empty());
    const std::string bytes = ReadAllBytes((strFolder + "/ScheduleSetting/East").utf8_string());
    // Only the end of the file is compared: the [SELECTED] block with the unit's shown name on one
    // line and its distinguished name on the next.
    const std::string tail = LeBytes("\n>\n[SELECTED]\n<\nSales/East\n") +
                             LeBytes(("OU=Sales/East," + m_strBase).utf8_string()) + LeBytes("\n>\n");
    // Needed before the subtraction below, which is unsigned and would wrap if the file were
    // shorter than the tail.
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - tail.size())), Hex(tail));
}
