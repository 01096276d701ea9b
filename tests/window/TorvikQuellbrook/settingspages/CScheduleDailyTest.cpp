#include <gtest/gtest.h>

#include "TorvikQuellbrook/settingspages/CScheduleDaily.h"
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
    dialog.m_bModify = true;
    dialog.m_strHour = "07";
    dialog.m_strMinute = "05";
    dialog.m_strStartDate = "03/09/2024";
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
