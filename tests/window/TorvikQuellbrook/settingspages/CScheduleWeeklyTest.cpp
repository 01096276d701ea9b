/*
 * Checks that the weekly schedule dialog turns ticked week days into text, refuses to close
 * without one, and ticks the right boxes when a row is edited. The scripts act on the controls
 * while the dialog is modal, and the results are read from its members and from the fixture's
 * m_boxes afterwards.
 */
#include <gtest/gtest.h>

#include "TorvikQuellbrook/settingspages/CScheduleWeekly.h"
#include "ScheduleWizardScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
// Sunday has the lowest id although it comes last in the stored text, so id order is not week
// order.
constexpr int kMonday = 1095;
constexpr int kSunday = 1094;

class CScheduleWeeklyTest : public ShellWindowTest
{
};
}

TEST_F(CScheduleWeeklyTest, TickedDaysGoMondayFirstAndNoDayIsRefused)
{
    {
        CScheduleWeekly dialog;
        ASSERT_EQ(RunDialog(dialog, wxID_CANCEL,
                            [&](wxDialog& dlg) {
                                // Sunday is ticked first, so "Mon,Sun" shows that neither click
                                // order nor id order decides the text.
                                Tick(dlg, kSunday, true);
                                Tick(dlg, kMonday, true);
                                Choose(dlg, 1092, 18);
                                Choose(dlg, 1093, 30);
                                ClickOn(dlg, wxID_OK);
                            }),
                  wxID_OK);
        EXPECT_EQ(dialog.m_strWeekDays, "Mon,Sun");
        EXPECT_EQ(dialog.m_strHour, "18");
        EXPECT_EQ(dialog.m_strMinute, "30");
    }
    {
        CScheduleWeekly dialog;
        bool bOpen = false;
        EXPECT_EQ(RunDialog(dialog, wxID_CANCEL,
                            [&](wxDialog& dlg) {
                                ClickOn(dlg, wxID_OK);
                                // A refused OK must leave the dialog modal, which can be seen only
                                // while the script runs.
                                bOpen = dlg.IsModal();
                            }),
                  wxID_CANCEL);
        EXPECT_TRUE(bOpen);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, "Please select week day.");
        EXPECT_EQ(m_boxes[0].m_strCaption, "Torvik Quellbrook");
    }
}

TEST_F(CScheduleWeeklyTest, EditingARowTicksExactlyItsDays)
{
    CScheduleWeekly dialog;
    dialog.m_bModify = true;
    dialog.m_strHour = "18";
    dialog.m_strMinute = "00";
    dialog.m_strStartDate = "01/15/2024";
    dialog.m_strWeekDays = "Mon,Wed";
    wxString strTicks;
    ASSERT_EQ(RunDialog(dialog, wxID_CANCEL,
                        [&](wxDialog& dlg) {
                            // Listed Monday to Sunday, with Sunday's 1094 at the end, so "x.x...."
                            // means Monday and Wednesday.
                            for (int nId : {1095, 1096, 1097, 1098, 1099, 1100, 1094})
                                strTicks += IsTicked(dlg, nId) ? "x" : ".";
                            ClickOn(dlg, wxID_OK);
                        }),
              wxID_OK);
    EXPECT_EQ(strTicks, "x.x....");
    EXPECT_EQ(dialog.m_strWeekDays, "Mon,Wed");
    EXPECT_EQ(dialog.m_dtStart.Format("%m/%d/%Y"), "01/15/2024");
}
