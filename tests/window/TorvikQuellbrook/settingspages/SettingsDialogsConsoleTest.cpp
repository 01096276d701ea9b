// The template dialogs and the schedule dialogs, each drawn in every state it shows, put no GTK
// warning or critical on the console.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/radiobut.h>

#include "TorvikQuellbrook/settingspages/CActionSetting.h"
#include "TorvikQuellbrook/settingspages/CSchedule_ReportType.h"
#include "TorvikQuellbrook/settingspages/CScheduleAdd_Modify.h"
#include "TorvikQuellbrook/settingspages/CScheduleDaily.h"
#include "TorvikQuellbrook/settingspages/CScheduleMonthly.h"
#include "TorvikQuellbrook/settingspages/CScheduleWeekly.h"
#include "TorvikQuellbrook/settingspages/CScheduledEmailSettings.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "TorvikQuellbrook/settingspages/CSelectMonths.h"
#include "TorvikQuellbrook/settingspages/CTemplateAdd_Modify.h"
#include "window/DrawnWindow.h"
#include "window/GtkLog.h"
#include "ScheduleWizardScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
namespace fs = std::filesystem;

// Gives each test the folders its dialogs work on and a mark in the list of GTK messages. The list
// is recorded for the whole run, so only what comes after the mark counts against the test.
class SettingsDialogsConsoleTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_strFolder = m_temp.Path("info/QUELLBROOK");
        for (const char* folder : {"/TemplateSetting", "/ActionSetting", "/ScheduleSetting"})
            fs::create_directories(m_strFolder + folder);
        // Taken last, so that messages from the base fixture's own start are left out.
        m_nBefore = GtkMessages().size();
    }

    /// What GTK said since the test began.
    std::vector<std::string> Said() const
    {
        // One copy is taken and both iterators come from it; two separate calls could give
        // iterators into different vectors.
        const std::vector<std::string> all = GtkMessages();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(m_nBefore), all.end());
    }

    std::string m_strFolder;
    size_t m_nBefore = 0;
};
}

TEST_F(SettingsDialogsConsoleTest, TheTemplateDialogsDrawnInBothModesPrintNothing)
{
    // Name and columns are set in both rounds, so only the mode differs between the two drawings.
    for (const bool bModify : {false, true})
    {
        SCOPED_TRACE(bModify);
        CTemplateAdd_Modify mail(nullptr, m_strFolder);
        mail.m_bModify = bModify;
        mail.m_strName = "Stale accounts";
        mail.m_strColumnLine = "<COLUMN NAMES><SAMAccountName;Mail;>";
        // The script only draws, so it is RunDialog that presses Cancel afterwards and brings
        // about the expected result.
        EXPECT_EQ(RunDialog(mail, IDC_TEMPLATE_CANCEL, [](wxDialog& d) { DrawNow(d); }), wxID_CANCEL);
    }
    CActionSetting actions(nullptr, m_strFolder, "QUELLBROOK");
    EXPECT_EQ(RunDialog(actions, IDC_ACTION_CANCEL, [](wxDialog& d) { DrawNow(d); }), wxID_CANCEL);
    EXPECT_EQ(Said(), std::vector<std::string>());
}

TEST_F(SettingsDialogsConsoleTest, TheScheduleWizardAndItsRecurrenceDialogsDrawnInEveryStatePrintNothing)
{
    CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
    // Has to exist before DoModal, which does not return until the wizard closes. A failed ASSERT
    // inside the steps leaves only the lambda; the driver then cancels the wizard, and the test
    // goes on to its last checks.
    NextModal<CScheduledReportSheet> driver([&](CScheduledReportSheet& w) {
        CSchedule_ReportType& page1 = *w.m_pPageReportType;
        DrawNow(w);
        Tick(page1, IDC_SRT_INACTIVE, true);
        // Entry 4 is the custom period, the one that goes with the days typed in below.
        Choose(page1, IDC_SRT_INACTIVE_PERIOD, 4);
        DrawNow(w);
        Choose(page1, IDC_SRT_FAMILY, 1);
        Choose(page1, IDC_SRT_ACTION_PERIOD, 4);
        DrawNow(w);
        // Back to the first family before moving on, with the number of days filled in. The
        // assertion after the click confirms that the page let the wizard pass.
        Choose(page1, IDC_SRT_FAMILY, 0);
        TypeInto(page1, IDC_SRT_INACTIVE_DAYS, "30");
        ClickOn(w, wxID_FORWARD);
        ASSERT_EQ(w.GetCurrentPage(), w.m_pPageSchedule);
        DrawNow(w);
        CScheduleAdd_Modify& page2 = *w.m_pPageSchedule;
        {
            // Each recurrence dialog has a block of its own, so its timer is gone before the next
            // dialog opens. The click returns only when the dialog has closed, so m_bFound can be
            // read right after it.
            NextModal<CScheduleDaily> daily([](CScheduleDaily& d) {
                DrawNow(d);
                ClickOn(d, wxID_OK);
            });
            ClickOn(page2, IDC_SAM_DAILY);
            EXPECT_TRUE(daily.m_bFound);
        }
        {
            // The steps leave this dialog open, so NextModal cancels it. Of the three, only the
            // daily dialog is accepted with OK.
            NextModal<CScheduleWeekly> weekly([](CScheduleWeekly& d) { DrawNow(d); });
            ClickOn(page2, IDC_SAM_WEEKLY);
            EXPECT_TRUE(weekly.m_bFound);
        }
        {
            NextModal<CScheduleMonthly> monthly([](CScheduleMonthly& d) {
                DrawNow(d);
                // A third level of nesting: this timer is created inside the monthly dialog's
                // steps, before the click that opens the month selection.
                NextModal<CSelectMonths> months([](CSelectMonths& m) { DrawNow(m); });
                ClickOn(d, IDC_MONTHLY_SELECT_MONTHS);
                EXPECT_TRUE(months.m_bFound);
            });
            ClickOn(page2, IDC_SAM_MONTHLY);
            EXPECT_TRUE(monthly.m_bFound);
        }
        TypeInto(page2, IDC_SAM_NAME, "Drawn");
        Tick(page2, IDC_SAM_CSV, true);
        ClickOn(w, wxID_FORWARD);
        ASSERT_EQ(w.GetCurrentPage(), w.m_pPageEmail);
        DrawNow(w);
        ClickOn(w, wxID_CANCEL);
    });
    // A driver that had to close the wizard itself would give wxID_CANCEL too, so this result
    // alone does not show that the steps reached the last page; the assertions inside them do.
    EXPECT_EQ(sheet.DoModal(), wxID_CANCEL);
    EXPECT_TRUE(driver.m_bFound);
    EXPECT_EQ(Said(), std::vector<std::string>());
}
