/*
 * Scripts the daily schedule dialog while it is modal, then checks the public members it leaves
 * behind. The first two tests hand RunDialog a callback that reads controls into locals and clicks
 * OK; the same members serve as input when a row is edited and as output after OK. The last test
 * presses real keys, so each press must wait until the window meant to receive it is ready.
 */
#include <gtest/gtest.h>

#include <wx/combo.h>
#include <wx/uiaction.h>

#include "TorvikQuellbrook/settingspages/CScheduleDaily.h"
#include "window/DrawnWindow.h"
#include "window/ModalDriver.h"
#include "ScheduleWizardScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
class CScheduleDailyTest : public ShellWindowTest
{
};
}

TEST_F(CScheduleDailyTest, DailyUntouchedGivesMidnightToday)
{
    CScheduleDaily dialog;
    wxString strHint;
    // RunDialog is given wxID_CANCEL, so a result of wxID_OK can come only from the click on OK
    // inside the script.
    ASSERT_EQ(RunDialog(dialog, wxID_CANCEL,
                        [&](wxDialog& dlg) {
                            strHint = dlg.FindWindow(1402)->GetLabel();
                            ClickOn(dlg, wxID_OK);
                        }),
              wxID_OK);
    EXPECT_EQ(dialog.GetTitle(), "Schedule Daily");
    EXPECT_EQ(strHint, "Please select start date and time when the report will be sent.");
    EXPECT_EQ(dialog.m_strHour, "00");
    EXPECT_EQ(dialog.m_strMinute, "00");
    EXPECT_TRUE(dialog.m_dtStart.IsSameDate(wxDateTime::Today()));
}

TEST_F(CScheduleDailyTest, DailyOpenedToEditShowsTheRowsTimeAndDate)
{
    CScheduleDaily dialog;
    // The edit members have to be filled before the dialog runs. The date text is month first:
    // 03/09/2024 ends as 2024-03-09, so swapping day and month would show.
    dialog.m_bModify = true;
    dialog.m_strHour = "07";
    dialog.m_strMinute = "05";
    dialog.m_strStartDate = "03/09/2024";
    // -1 is no valid row, so a script that did not run cannot pass as a choice.
    int nHour = -1, nMinute = -1;
    ASSERT_EQ(RunDialog(dialog, wxID_CANCEL,
                        [&](wxDialog& dlg) {
                            nHour = Chosen(dlg, 1090);
                            nMinute = Chosen(dlg, 1091);
                            ClickOn(dlg, wxID_OK);
                        }),
              wxID_OK);
    EXPECT_EQ(nHour, 7);
    EXPECT_EQ(nMinute, 5);
    EXPECT_EQ(dialog.m_strHour, "07");
    EXPECT_EQ(dialog.m_strMinute, "05");
    EXPECT_EQ(dialog.m_dtStart.Format("%Y-%m-%d"), "2024-03-09");
}

namespace
{
/// The drop-down of the dialog's date picker: the combo inside the picker.
wxComboCtrl* DateDropDown(wxWindow& window)
{
    // Depth first: a child is tested before its own children are searched, and the first combo
    // found wins. The starting window itself is not tested, and a subtree without a combo gives
    // nullptr.
    for (wxWindow* pChild : window.GetChildren())
    {
        if (auto* pCombo = dynamic_cast<wxComboCtrl*>(pChild))
            return pCombo;
        if (wxComboCtrl* pInner = DateDropDown(*pChild))
            return pInner;
    }
    return nullptr;
}
} // namespace

TEST_F(CScheduleDailyTest, TheDialogTakesTheKeysAsItOpensAndEscapeInItsCalendarClosesOnlyTheCalendar)
{
    // Keys pressed on the X server, as a person presses them; the pointer away in the screen's
    // corner, where without a window manager the keys would go.
    wxUIActionSimulator keys;
    keys.MouseMove(0, 0);
    CScheduleDaily dialog;
    bool bHadKeys = false, bCalendarOpened = false, bCalendarClosed = false, bOpenAfterFirstEscape = false;
    bool bKeysBack = false, bClosedBySecondEscape = false;
    // The driver must exist before ShowModal, which blocks until the dialog ends.
    ModalDriver driver(
        [&](wxDialog& shown) {
            bHadKeys = RunActiveLoopUntil([&] { return HasTheKeys(shown); });
            wxComboCtrl* pDropDown = DateDropDown(shown);
            ASSERT_NE(nullptr, pDropDown);
            pDropDown->ShowPopup();
            bCalendarOpened = RunActiveLoopUntil([&] { return pDropDown->IsPopupShown(); });
            // The popup must be up before this key; pressed earlier, Escape would reach the dialog
            // and cancel it.
            keys.Char(WXK_ESCAPE);
            bCalendarClosed = RunActiveLoopUntil([&] { return !pDropDown->IsPopupShown(); });
            DrawNow(shown);
            // Sampled between the two presses, so it shows that the first Escape left the dialog
            // running.
            bOpenAfterFirstEscape = shown.IsModal();
            // The calendar closed, the dialog has the keys again: the next Escape is its Cancel.
            bKeysBack = RunActiveLoopUntil([&] { return HasTheKeys(shown); });
            keys.Char(WXK_ESCAPE);
            bClosedBySecondEscape = RunActiveLoopUntil([&] { return !shown.IsModal(); });
        },
        [](wxDialog& shown) { return shown.IsShownOnScreen(); });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    EXPECT_TRUE(driver.m_bFound);
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_TRUE(bHadKeys);
    EXPECT_TRUE(bCalendarOpened);
    EXPECT_TRUE(bCalendarClosed);
    EXPECT_TRUE(bOpenAfterFirstEscape);
    EXPECT_TRUE(bKeysBack);
    EXPECT_TRUE(bClosedBySecondEscape);
}
