/*
 * Checks the path from a report page to a saved schedule: ScheduleReportFromPage asks for mail
 * settings when none are stored, then opens the wizard filled from a preset, and returns true once
 * a schedule is made. The call blocks while its dialogs are open, so each test first creates a
 * NextModal timer for each dialog that might appear. Those timers do the clicking, and their
 * m_bFound flags tell afterwards which dialogs really opened.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TorvikQuellbrook/settingspages/CEmailSetting_Add_Modify.h"
#include "TorvikQuellbrook/settingspages/CSchedule_ReportType.h"
#include "TorvikQuellbrook/settingspages/CScheduleAdd_Modify.h"
#include "TorvikQuellbrook/settingspages/CScheduleDaily.h"
#include "TorvikQuellbrook/settingspages/CScheduledEmailSettings.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrook/settingspages/ScheduleReportFromPage.h"
#include "support/LeBytes.h"
#include "support/ScopedMachineKey.h"
#include "ScheduleWizardScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
namespace fs = std::filesystem;

// The schedule file expected from InactivePreset and FinishWizard together. Period index 4 with
// "45" days becomes "Custom 45", and account type index 2 becomes "COMPUTER ONLY". The subject,
// recipient and daily start of 01/15/2024 are what FinishWizard enters. Each unit gets its own
// bracketed block under [SELECTED], name first and distinguished name second.
const char16_t INACTIVE_IN_TWO_UNITS[] =
    u"From the page\n-\n0\n\n\nInactive Accounts Report\nCustom 45\nCOMPUTER ONLY\nNo\nCSV\n\n\nStale\n"
    u"admin@quellbrook.test\n<\nDaily;-;00:00;01/15/2024;-\n>\n[SELECTED]\n<\nSales\nOU=Sales,DC=quellbrook,DC=test\n>\n"
    u"<\nStaff\nOU=Staff,DC=quellbrook,DC=test\n>\n";

class ScheduleReportFromPageTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be looked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_strFolder = m_temp.Path("info/QUELLBROOK");
        for (const char* sub : {"/ScheduleSetting", "/EmailSetting"})
            fs::create_directories(m_strFolder + sub);
    }

    static ReportSchedulePreset InactivePreset()
    {
        ReportSchedulePreset preset;
        preset.m_nReportIndex = 0;
        preset.m_nPeriodIndex = 4;
        preset.m_nAccountTypeIndex = 2;
        preset.m_strCustomDays = "45";
        preset.m_strOUText = "Sales;Staff";
        // Names and distinguished names are parallel lists: entry n of one belongs to entry n of
        // the other, and the saved file pairs them in that order.
        preset.m_arrOUNames = {"Sales", "Staff"};
        preset.m_arrOUDNs = {"OU=Sales,DC=quellbrook,DC=test", "OU=Staff,DC=quellbrook,DC=test"};
        return preset;
    }

    std::string m_strFolder;
    ScopedMachineKey m_key{m_temp.Path("machine.key")};
};
}

TEST_F(ScheduleReportFromPageTest, WithoutMailSettingsTheSettingsDialogComesFirstAndItsCancelEndsIt)
{
    NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { ClickOn(d, IDC_EMAIL_CANCEL); });
    // Expected never to fire. It is there so that a wizard opening by mistake is cancelled and
    // noticed instead of blocking the test.
    NextModal<CScheduledReportSheet> wizard([](CScheduledReportSheet& w) { ClickOn(w, wxID_CANCEL); });
    EXPECT_FALSE(ScheduleReportFromPage(nullptr, m_strFolder, "QUELLBROOK", InactivePreset()));
    EXPECT_TRUE(settings.m_bFound);
    EXPECT_FALSE(wizard.m_bFound);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    EXPECT_TRUE(ListFolderFiles(m_strFolder + "/ScheduleSetting").empty());
}

TEST_F(ScheduleReportFromPageTest, TheWizardOpensOnThePagesReportAndFiltersAndTellsWhenTheScheduleIsMade)
{
    NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { SaveMailSettings(d); });
    wxString strTitle, strUnits;
    bool bTicked = false;
    NextModal<CScheduledReportSheet> wizard([&](CScheduledReportSheet& w) {
        // Read before FinishWizard leaves the first page, so these are the values the preset
        // filled in.
        strTitle = w.GetTitle();
        strUnits = TypedIn(*w.m_pPageReportType, IDC_SRT_OU_TEXT);
        bTicked = IsTicked(*w.m_pPageReportType, IDC_SRT_INACTIVE);
        FinishWizard(w, "From the page");
    });
    EXPECT_TRUE(ScheduleReportFromPage(nullptr, m_strFolder, "QUELLBROOK", InactivePreset()));
    EXPECT_TRUE(settings.m_bFound);
    EXPECT_TRUE(wizard.m_bFound);
    EXPECT_TRUE(fs::exists(m_strFolder + "/EmailSetting/selectEmailsettingfile"));
    EXPECT_EQ(strTitle, "Schedule Report - Inactive Accounts Report");
    EXPECT_EQ(strUnits, "Sales;Staff");
    EXPECT_TRUE(bTicked);
    // The first box is the notice about missing mail settings and the second reports the new
    // schedule, which is why index 1 is checked below.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].m_strText, "Schedule created successfully."
                                    "\n\nNo scheduler is running on this machine: alerts, actions and scheduled reports "
                                    "will not happen until the TorvikQBKService service (or the scheduler) is started.");
    EXPECT_EQ(Hex(ReadAllBytes(m_strFolder + "/ScheduleSetting/From the page")), Hex(LeBytes(INACTIVE_IN_TWO_UNITS)));
}

TEST_F(ScheduleReportFromPageTest, WithMailSettingsACancelledWizardShowsNothing)
{
    // With this file in place the settings dialog is passed over. It is the same file whose
    // presence the previous test checks after saving the settings.
    WriteAllBytes(m_strFolder + "/EmailSetting/selectEmailsettingfile",
                  LeBytes("mail.quellbrook.test\n25\nNo\n\n\nNo\nreports@quellbrook.test"));
    NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { ClickOn(d, IDC_EMAIL_CANCEL); });
    ReportSchedulePreset preset;
    preset.m_nReportIndex = 7;
    // With -1 for both, the page is expected to show the first entry of each list, index 0. Report
    // index 7 belongs to the second family, index 1.
    preset.m_nPeriodIndex = -1;
    preset.m_nAccountTypeIndex = -1;
    // Starting at -1 keeps the expected 0 from passing by accident if the wizard's steps never
    // run.
    int nFamily = -1, nPeriod = -1, nType = -1;
    NextModal<CScheduledReportSheet> wizard([&](CScheduledReportSheet& w) {
        nFamily = Chosen(*w.m_pPageReportType, IDC_SRT_FAMILY);
        nPeriod = Chosen(*w.m_pPageReportType, IDC_SRT_ACTION_PERIOD);
        nType = Chosen(*w.m_pPageReportType, IDC_SRT_DELETED_TYPE);
        ClickOn(w, wxID_CANCEL);
    });
    EXPECT_FALSE(ScheduleReportFromPage(nullptr, m_strFolder, "QUELLBROOK", preset));
    EXPECT_FALSE(settings.m_bFound);
    EXPECT_TRUE(wizard.m_bFound);
    EXPECT_EQ(nFamily, 1);
    EXPECT_EQ(nPeriod, 0);
    EXPECT_EQ(nType, 0);
    EXPECT_TRUE(m_boxes.empty());
}
