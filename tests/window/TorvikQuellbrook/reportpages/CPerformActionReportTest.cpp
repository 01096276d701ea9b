// The performed-actions page under the X server, over day files that the scheduler's writer puts
// in a domain folder of the test: its choices and their defaults, a search with its count, the
// custom period and its refusal, the restored choices, Save and E-mail of the last run, and
// Schedule with its checks and the schedule file the wizard then writes.
#include "ReportPageFixture.h"

#include "TorvikQuellbrook/reportpages/CPerformActionReport.h"
#include "TorvikQuellbrook/settingspages/CSchedule_ReportType.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrook/controls/CGenericBCGPDateTimeCtrl.h"

namespace
{
ActionLogRecord Record(const wxString& name, const wxString& type, const wxString& detail)
{
    return {name, type, "CN=" + name + ",OU=Staff,DC=quellbrook,DC=test", "", detail, "03/09/2026,02:00:00", "95",
            "400"};
}

/// A negative count gives a day after today.
wxDateTime DaysAgo(int nDays)
{
    return wxDateTime::Today() - wxDateSpan::Days(nDays);
}

wxString DateText(const wxDateTime& date)
{
    return date.Format("%m/%d/%Y");
}

class CPerformActionReportTest
    : public ReportPageTest<CPerformActionReport, CScriptedReportPage<CPerformActionReport>>
{
protected:
    // The page never talks to the directory; the preset subject depends on the run's period.
    CPerformActionReportTest() : ReportPageTest(PAGE_SOFTWARE_ACTIVITY, "Software Activity Report", "", DomainBinding::Unbound) {}

    /// Lines of a run some days before today, as the scheduler writes them.
    void Log(int nDaysAgo, ActionLogKind kind, const std::vector<ActionLogRecord>& records)
    {
        const ActionLogWriter writer(Folder(), CDateTime::Now().AddDays(-nDaysAgo));
        ASSERT_TRUE(writer.PrepareFolder(kind));
        for (const ActionLogRecord& record : records)
            ASSERT_TRUE(writer.Append(kind, record));
    }

    CGenericBCGPDateTimeCtrl* Picker(int nId) const
    {
        return dynamic_cast<CGenericBCGPDateTimeCtrl*>(m_pPage->FindWindow(nId));
    }
    bool Shown(int nId) const { return m_pPage->FindWindow(nId)->IsShown(); }

    /// Chooses an item of a page list as the user does, with its change event.
    void Select(int nId, int nIndex) { Choose(*m_pPage, nId, nIndex); }

    void SelectCustomPeriod(const wxDateTime& start, const wxDateTime& end)
    {
        Select(IDC_ACTIONS_PERIOD, 4);
        Picker(IDC_ACTIONS_START)->SetDate(start);
        Picker(IDC_ACTIONS_END)->SetDate(end);
    }

    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        const CReportTable& table = m_pPage->GetGrid()->GetReportTable();
        for (int i = 0; i < table.GetColumnCount(); ++i)
            titles.push_back(table.GetColumnTitle(i).utf8_string());
        return titles;
    }

    std::vector<wxString> Schedules() const
    {
        return ListFolderFiles(Folder() + "/ScheduleSetting");
    }
};
} // namespace

TEST_F(CPerformActionReportTest, ChoicesBeforeAnyRunAndTheAccountTypeHiddenForTheSetPasswordReport)
{
    EXPECT_EQ(Choice(IDC_ACTIONS_REPORT)->GetStringSelection(), "All Action Report");
    EXPECT_EQ(Choice(IDC_ACTIONS_PERIOD)->GetStringSelection(), "Last 7 Days");
    EXPECT_EQ(Choice(IDC_ACTIONS_ACCOUNT_TYPE)->GetStringSelection(), "User/Computer");
    for (int nId : {IDC_ACTIONS_START_LABEL, IDC_ACTIONS_START, IDC_ACTIONS_END_LABEL, IDC_ACTIONS_END})
        EXPECT_FALSE(Shown(nId)) << nId;
    EXPECT_EQ(Titles(), (std::vector<std::string>{"SAM Account Name", "Account Type", "Distinguished Name", "E-mail",
                                                  "Action Type", "When Performed", "Inactivity Time(In Days)",
                                                  "Account Age(In Days)"}));

    Select(IDC_ACTIONS_REPORT, 1);
    EXPECT_FALSE(Shown(IDC_ACTIONS_TYPE_LABEL));
    EXPECT_FALSE(Shown(IDC_ACTIONS_ACCOUNT_TYPE));
    Select(IDC_ACTIONS_REPORT, 3);
    EXPECT_TRUE(Shown(IDC_ACTIONS_TYPE_LABEL));
    EXPECT_TRUE(Shown(IDC_ACTIONS_ACCOUNT_TYPE));
    Select(IDC_ACTIONS_PERIOD, 4);
    for (int nId : {IDC_ACTIONS_START_LABEL, IDC_ACTIONS_START, IDC_ACTIONS_END_LABEL, IDC_ACTIONS_END})
        EXPECT_TRUE(Shown(nId)) << nId;

    // Nothing run yet: nothing to save or mail, and no dialog is asked.
    Click(IDC_REPORT_SAVE);
    Click(IDC_REPORT_EMAIL);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].m_strText, "There are no accounts to save.");
    EXPECT_EQ(m_boxes[1].m_strText, "There are no accounts to email.");
    EXPECT_EQ(m_pPage->m_nRecipientDialogs, 0);
}

TEST_F(CPerformActionReportTest, GenerateListsTheLogsOfThePeriodSortedAndTheChoicesComeBack)
{
    Log(0, ActionLogKind::Disable, {Record("zoe", "user", "Disable"), Record("PC9$", "computer", "Disable")});
    Log(7, ActionLogKind::Move, {Record("bob", "user", "OU=Stale,DC=quellbrook,DC=test")});
    Log(8, ActionLogKind::Delete, {Record("old", "user", "Delete")});

    Click(IDC_ACTIONS_GENERATE);
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    EXPECT_EQ(Column(0), (std::vector<std::string>{"bob", "PC9$", "zoe"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"Move", "Disable", "Disable"}));
    EXPECT_EQ(m_pPage->FindWindow(IDC_ACTIONS_COUNT)->GetLabel(), "3");
    EXPECT_NE(m_pPage->FindWindow(IDC_ACTIONS_GENERATED_ON)->GetLabel(), "-");
    EXPECT_TRUE(m_pPage->FindWindow(IDC_ACTIONS_GENERATE)->IsEnabled());

    // Disabled users of one custom day, today.
    Select(IDC_ACTIONS_REPORT, 2);
    Choice(IDC_ACTIONS_ACCOUNT_TYPE)->SetSelection(1);
    Select(IDC_ACTIONS_PERIOD, 4);
    Picker(IDC_ACTIONS_START)->SetDate(wxDateTime::Today());
    Picker(IDC_ACTIONS_END)->SetDate(wxDateTime::Today());
    Click(IDC_ACTIONS_GENERATE);
    EXPECT_EQ(Column(0), std::vector<std::string>{"zoe"});
    EXPECT_EQ(Titles().size(), 7u);
    EXPECT_EQ(Titles()[4], "When Set Disabled");

    // Other choices made but not generated: showing the page again brings the run's back.
    Select(IDC_ACTIONS_REPORT, 0);
    Select(IDC_ACTIONS_PERIOD, 0);
    Choice(IDC_ACTIONS_ACCOUNT_TYPE)->SetSelection(2);
    Picker(IDC_ACTIONS_START)->SetDate(DaysAgo(30));
    m_pPage->PrepareToShow();
    EXPECT_EQ(Choice(IDC_ACTIONS_REPORT)->GetStringSelection(), "Account Disabled Report");
    EXPECT_EQ(Choice(IDC_ACTIONS_PERIOD)->GetStringSelection(), "Custom Period");
    EXPECT_EQ(Choice(IDC_ACTIONS_ACCOUNT_TYPE)->GetStringSelection(), "User Only");
    EXPECT_TRUE(Shown(IDC_ACTIONS_START));
    EXPECT_EQ(Picker(IDC_ACTIONS_START)->GetDate().FormatISODate(), wxDateTime::Today().FormatISODate());
    EXPECT_EQ(Column(0), std::vector<std::string>{"zoe"});

    // A start after the end is refused and runs nothing; the grid is left empty.
    Picker(IDC_ACTIONS_START)->SetDate(wxDateTime::Today());
    Picker(IDC_ACTIONS_END)->SetDate(DaysAgo(2));
    Click(IDC_ACTIONS_GENERATE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Your selected Start Date: " + wxDateTime::Today().Format("%m/%d/%Y") +
                                        " is greater than End Date: " + DaysAgo(2).Format("%m/%d/%Y") +
                                        ". Please select correct format.");
    EXPECT_EQ(m_pPage->GetGrid()->GetReportTable().GetTotalRowCount(), 0);

    // A fixed period after it: the pickers hide again on the next showing.
    m_boxes.clear();
    Select(IDC_ACTIONS_PERIOD, 0);
    Select(IDC_ACTIONS_REPORT, 4);
    Click(IDC_ACTIONS_GENERATE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "No account found.");
    EXPECT_EQ(m_pPage->FindWindow(IDC_ACTIONS_COUNT)->GetLabel(), "0");
    m_pPage->PrepareToShow();
    EXPECT_EQ(Choice(IDC_ACTIONS_PERIOD)->GetStringSelection(), "Last 1 Day");
    EXPECT_FALSE(Shown(IDC_ACTIONS_START));
}

TEST_F(CPerformActionReportTest, SaveAndEmailDescribeTheLastRun)
{
    TQB_REQUIRE_PEER("TQB_SMTP_STORE");
    Log(1, ActionLogKind::SetRandomPassword, {Record("ann", "user", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}")});
    Select(IDC_ACTIONS_REPORT, 1);
    Select(IDC_ACTIONS_PERIOD, 0);
    Click(IDC_ACTIONS_GENERATE);
    ASSERT_EQ(Column(0), std::vector<std::string>{"ann"});
    const wxString strPeriod = DaysAgo(1).Format("%m/%d/%Y") + " To " + wxDateTime::Today().Format("%m/%d/%Y");

    // Choices changed afterwards do not change what the files say.
    Select(IDC_ACTIONS_REPORT, 0);
    m_pPage->m_strSavePath = wxString::FromUTF8(m_temp.Path("reset"));
    Click(IDC_REPORT_SAVE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Report saved successfully.");
    const std::string csv = ReadAllBytes(m_temp.Path("reset.csv"));
    EXPECT_EQ(csv.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(csv.find(LeBytes("Report Name :\tSet Password Report\n")), std::string::npos);
    EXPECT_NE(csv.find(LeBytes("\nPeriod :\t" + strPeriod.utf8_string() + "\nTotal No. of Accounts :\t1\n\n")),
              std::string::npos);
    EXPECT_EQ(csv.find(LeBytes("Account Type :")), std::string::npos);

    // Without mail settings: the settings dialog, and nothing is sent unless it saves them.
    std::filesystem::create_directories(m_temp.Path("QUELLBROOK/EmailSetting"));
    const SmtpStore store = SmtpStore::FromPeerEnv();
    store.Clear();
    m_boxes.clear();
    m_pPage->m_strFormat = "HTML";
    m_pPage->m_bClearSubject = true;
    m_pPage->m_strExpectedSubject = "Software Activity From " + strPeriod;
    {
        NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { ClickOn(d, IDC_EMAIL_CANCEL); });
        Click(IDC_REPORT_EMAIL);
        EXPECT_TRUE(settings.m_bFound);
    }
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    EXPECT_TRUE(store.Messages().empty());
    // The settings come before the recipients: none were asked for a mail that could not go.
    EXPECT_EQ(m_pPage->m_nRecipientDialogs, 0);

    m_boxes.clear();
    {
        NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { SaveTestMailSettings(d); });
        Click(IDC_REPORT_EMAIL);
        EXPECT_TRUE(settings.m_bFound);
    }
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    EXPECT_EQ(m_boxes[1].m_strText, "Report send successfully.");
    EXPECT_EQ(m_pPage->m_nRecipientDialogs, 1);
    const std::vector<SmtpStoredMessage> messages = store.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The subject cleared in the dialog.
    EXPECT_NE(messages[0].raw.find("Subject: Software Activity Report From " + strPeriod.utf8_string()),
              std::string::npos);
    EXPECT_NE(messages[0].raw.find("Set Password Report.html"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.Path("run/TorvikQuellbrookReports")));
}

TEST_F(CPerformActionReportTest, ScheduleRefusesACustomPeriodEndingAfterTodayOrStartingAfterItsEndThenAsksForMail)
{
    const struct
    {
        wxDateTime start, end;
        wxString strRefusal;
    } cases[] = {
        {DaysAgo(3), DaysAgo(-1),
         "Your selected End Date: " + DateText(DaysAgo(-1)) +
             " is greater than Current Date. Please select correct format."},
        {wxDateTime::Today(), DaysAgo(2),
         "Your selected Start Date: " + DateText(wxDateTime::Today()) + " is greater than End Date: " +
             DateText(DaysAgo(2)) + ". Please select correct format."},
        {DaysAgo(-2), DaysAgo(-3),
         "Your selected End Date: " + DateText(DaysAgo(-3)) +
             " is greater than Current Date. Please select correct format."},
        // Both after today and the start after the end: the start is said first.
        {DaysAgo(-3), DaysAgo(-2),
         "Your selected Start Date: " + DateText(DaysAgo(-3)) + " is greater than End Date: " +
             DateText(DaysAgo(-2)) + ". Please select correct format."},
    };
    for (const auto& c : cases)
    {
        SelectCustomPeriod(c.start, c.end);
        m_boxes.clear();
        // Refused before anything opens: a dialog that did would be cancelled here.
        NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { ClickOn(d, IDC_EMAIL_CANCEL); });
        NextModal<CScheduledReportSheet> wizard([](CScheduledReportSheet& w) { ClickOn(w, wxID_CANCEL); });
        Click(IDC_ACTIONS_SCHEDULE);
        EXPECT_FALSE(settings.m_bFound) << c.strRefusal;
        EXPECT_FALSE(wizard.m_bFound) << c.strRefusal;
        ASSERT_EQ(m_boxes.size(), 1u) << c.strRefusal;
        EXPECT_EQ(m_boxes[0].m_strText, c.strRefusal);
    }

    // A period ending today is taken; without mail settings the settings dialog comes next, and
    // leaving it ends the schedule.
    SelectCustomPeriod(DaysAgo(1), wxDateTime::Today());
    m_boxes.clear();
    {
        NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { ClickOn(d, IDC_EMAIL_CANCEL); });
        NextModal<CScheduledReportSheet> wizard([](CScheduledReportSheet& w) { ClickOn(w, wxID_CANCEL); });
        Click(IDC_ACTIONS_SCHEDULE);
        EXPECT_TRUE(settings.m_bFound);
        EXPECT_FALSE(wizard.m_bFound);
    }
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    EXPECT_TRUE(Schedules().empty());
}

TEST_F(CPerformActionReportTest, ScheduleWritesTheReportAndTheChoicesOnScreenNotThoseOfTheLastRun)
{
    Log(0, ActionLogKind::Disable, {Record("zoe", "user", "Disable")});
    Click(IDC_ACTIONS_GENERATE);
    ASSERT_EQ(Column(0), std::vector<std::string>{"zoe"});

    // Disabled users of the three days from five days ago: two whole days apart.
    Select(IDC_ACTIONS_REPORT, 2);
    Select(IDC_ACTIONS_ACCOUNT_TYPE, 1);
    SelectCustomPeriod(DaysAgo(5), DaysAgo(3));
    std::filesystem::create_directories(m_temp.Path("QUELLBROOK/ScheduleSetting"));
    std::filesystem::create_directories(m_temp.Path("QUELLBROOK/EmailSetting"));
    m_boxes.clear();

    NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { SaveMailSettings(d); });
    wxString strTitle, strDays;
    int nFamily = -1, nPeriod = -1, nType = -1;
    bool bDisabled = false, bAllAction = true;
    NextModal<CScheduledReportSheet> wizard([&](CScheduledReportSheet& w) {
        wxWindow& page1 = *w.m_pPageReportType;
        strTitle = w.GetTitle();
        nFamily = Chosen(page1, IDC_SRT_FAMILY);
        nPeriod = Chosen(page1, IDC_SRT_ACTION_PERIOD);
        strDays = TypedIn(page1, IDC_SRT_ACTION_DAYS);
        nType = Chosen(page1, IDC_SRT_DISABLED_TYPE);
        bDisabled = IsTicked(page1, IDC_SRT_DISABLED);
        bAllAction = IsTicked(page1, IDC_SRT_ALL_ACTION);
        FinishWizard(w, "Disabled from the page");
    });
    Click(IDC_ACTIONS_SCHEDULE);
    EXPECT_TRUE(settings.m_bFound);
    ASSERT_TRUE(wizard.m_bFound);
    EXPECT_FALSE(wizard.m_bLeftOpen);
    EXPECT_EQ(strTitle, "Schedule Report - Account Disabled Report");
    EXPECT_EQ(nFamily, 1);
    EXPECT_EQ(nPeriod, 4);
    EXPECT_EQ(strDays, "2");
    EXPECT_EQ(nType, 1);
    EXPECT_TRUE(bDisabled);
    EXPECT_FALSE(bAllAction);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    EXPECT_EQ(m_boxes[1].m_strText, "Schedule created successfully."
                                    "\n\nNo scheduler is running on this machine: alerts, actions and scheduled reports "
                                    "will not happen until the TorvikQBKService service (or the scheduler) is started.");
    EXPECT_EQ(Hex(ReadAllBytes(m_temp.Path("QUELLBROOK/ScheduleSetting/Disabled from the page"))),
              Hex(LeBytes(u"Disabled from the page\n-\n1\nCustom 2\n\n\nAccount Disabled Report\nUSER ONLY\n\n\nNo\n"
                          u"CSV\n\n\nStale\nadmin@quellbrook.test\n<\nDaily;-;00:00;01/15/2024;-\n>\nN/A")));

    // The last run's choices are still what the page restores.
    m_pPage->PrepareToShow();
    EXPECT_EQ(Choice(IDC_ACTIONS_REPORT)->GetStringSelection(), "All Action Report");
    EXPECT_EQ(Choice(IDC_ACTIONS_PERIOD)->GetStringSelection(), "Last 7 Days");
}
