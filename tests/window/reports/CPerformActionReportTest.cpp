// The performed-actions page under the X server, over day files that the scheduler's writer puts
// in a domain folder of the test: its choices and their defaults, a search with its count, the
// custom period and its refusal, the restored choices, and Save and E-mail of the last run.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <wx/choice.h>

#include "TorvikQuellbrook/reports/CPerformActionReport.h"
#include "TorvikQuellbrook/shell/CGenericBCGPDateTimeCtrl.h"
#include "support/LeBytes.h"
#include <wx/frame.h>

#include "TorvikQuellbrook/reports/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/settings/CEmailSetting_Add_Modify.h"
#include "platform/files/SettingsFile.h"
#include "support/SmtpStore.h"
#include "window/shell/ShellWindowFixture.h"

namespace
{
/// A report page whose save and recipient dialogs the test answers: the save path and filter, and
/// for a mail the recipient "admin@quellbrook.test", the format and the subject as preset (or
/// cleared with m_bClearSubject).
template <typename Page> class CScriptedActionReportPage : public Page
{
public:
    using Page::Page;
    wxString m_strSavePath;
    int m_nFilter = 0;
    wxString m_strFormat = "CSV";
    bool m_bClearSubject = false;
    /// The subject the recipient dialog was opened with.
    wxString m_strPresetSubject;
    /// How often the e-mail settings dialog was opened, and what it does: nothing, cancelled,
    /// unless m_settingsSaved is set, which it then saves before it answers OK.
    int m_nSettingsDialogs = 0;
    std::vector<wxString> m_settingsSaved;

protected:
    int RunMailSettingsDialog(CEmailSetting_Add_Modify&) override
    {
        ++m_nSettingsDialogs;
        if (m_settingsSaved.empty())
            return wxID_CANCEL;
        if (!WriteSettingsFile(this->m_domain.m_strFolder + "/EmailSetting/selectEmailsettingfile", m_settingsSaved,
                               false))
            return wxID_CANCEL;
        return wxID_OK;
    }
    bool AskSavePath(wxString& strPath, int& nFilterIndex) override
    {
        strPath = m_strSavePath;
        nFilterIndex = m_nFilter;
        return true;
    }
    bool AskRecipients(wxString& strSubject, wxString& strRecipients, wxString& strFormat) override
    {
        m_strPresetSubject = strSubject;
        if (m_bClearSubject)
            strSubject.clear();
        strRecipients = "admin@quellbrook.test";
        strFormat = m_strFormat;
        return true;
    }
};

/// A report page of the domain "QUELLBROOK" in a frame of the test, its mails written below the
/// test's own temporary folder.
template <typename Page> class ActionReportPageTest : public ShellWindowTest
{
protected:
    static wxString Peer(const char* name) { return wxString::FromUTF8(PeerValue(name).c_str()); }

    wxString Folder() const { return wxString::FromUTF8(m_temp.Path("QUELLBROOK")); }

    void SetUp() override
    {
        ShellWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PrepareDomain();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakePage();
    }

    /// What the domain folder holds before the page is made.
    virtual void PrepareDomain() {}

    void MakePage()
    {
        std::filesystem::create_directories(m_temp.Path("QUELLBROOK"));
        std::filesystem::create_directories(m_temp.Path("tmp"));
        m_env.Set("TMPDIR", m_temp.Path("tmp"));
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "Report page"));
        m_pPage = new Page(m_pFrame, DomainOfTab{"QUELLBROOK", Folder()});
        m_pFrame->SetClientSize(1100, 600);
        m_pFrame->Show();
        ASSERT_TRUE(PumpUntilShown(m_pFrame));
    }

    /// Mail settings for the test mail server, without authentication.
    static std::vector<wxString> TestMailSettings()
    {
        return {Peer("TQB_SMTP_HOST"), Peer("TQB_SMTP_PORT_PLAIN"), "No", "", "", "No", "reports@quellbrook.test"};
    }

    /// Gives the domain the test mail settings and empties the server's store and the boxes seen
    /// so far; false when the settings cannot be written.
    bool PrepareMail(const SmtpStore& store)
    {
        std::filesystem::create_directories(m_temp.Path("QUELLBROOK/EmailSetting"));
        const bool bWritten =
            static_cast<bool>(WriteSettingsFile(Folder() + "/EmailSetting/selectEmailsettingfile", TestMailSettings(), false));
        store.Clear();
        m_boxes.clear();
        return bWritten;
    }

    /// Clicks a page button and waits for any run it starts to end.
    void Click(int nId)
    {
        wxCommandEvent click(wxEVT_BUTTON, nId);
        click.SetEventObject(m_pPage->FindWindow(nId));
        m_pPage->FindWindow(nId)->ProcessWindowEvent(click);
        ASSERT_TRUE(PumpUntil([&] { return !m_pPage->IsWorking(); }, 60000));
        EXPECT_TRUE(PumpUntilSettled());
    }

    /// The texts of a grid column in the order shown.
    std::vector<std::string> Column(int nColumn) const
    {
        std::vector<std::string> cells;
        const CReportTable& table = m_pPage->GetGrid()->GetReportTable();
        for (int i = 0; i < table.GetRowCount(); ++i)
            cells.push_back(table.GetCellText(i, nColumn).utf8_string());
        return cells;
    }

    wxFrame* m_pFrame = nullptr;
    Page* m_pPage = nullptr;
};

using CScriptedActionPage = CScriptedActionReportPage<CPerformActionReport>;

ActionLogRecord Record(const wxString& name, const wxString& type, const wxString& detail)
{
    return {name, type, "CN=" + name + ",OU=Staff,DC=quellbrook,DC=test", "", detail, "03/09/2026,02:00:00", "95",
            "400"};
}

class CPerformActionReportTest : public ActionReportPageTest<CScriptedActionPage>
{
protected:
    /// Lines of a run some days before today, as the scheduler writes them.
    void Log(int nDaysAgo, ActionLogKind kind, const std::vector<ActionLogRecord>& records)
    {
        const ActionLogWriter writer(Folder(), CDateTime::Now().AddDays(-nDaysAgo));
        ASSERT_TRUE(writer.PrepareFolder(kind));
        for (const ActionLogRecord& record : records)
            ASSERT_TRUE(writer.Append(kind, record));
    }

    wxChoice* Choice(int nId) const { return dynamic_cast<wxChoice*>(m_pPage->FindWindow(nId)); }
    CGenericBCGPDateTimeCtrl* Picker(int nId) const
    {
        return dynamic_cast<CGenericBCGPDateTimeCtrl*>(m_pPage->FindWindow(nId));
    }
    bool Shown(int nId) const { return m_pPage->FindWindow(nId)->IsShown(); }

    /// Chooses an item of a list as the user does, with its change event.
    void Select(int nId, int nIndex)
    {
        Choice(nId)->SetSelection(nIndex);
        wxCommandEvent change(wxEVT_CHOICE, nId);
        change.SetEventObject(Choice(nId));
        change.SetInt(nIndex);
        Choice(nId)->ProcessWindowEvent(change);
    }

    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        const CReportTable& table = m_pPage->GetGrid()->GetReportTable();
        for (int i = 0; i < table.GetColumnCount(); ++i)
            titles.push_back(table.GetColumnTitle(i).utf8_string());
        return titles;
    }
};

wxDateTime DaysAgo(int nDays)
{
    return wxDateTime::Today() - wxDateSpan::Days(nDays);
}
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
    EXPECT_TRUE(m_pPage->m_strPresetSubject.empty());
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
    Click(IDC_REPORT_EMAIL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    EXPECT_EQ(m_pPage->m_nSettingsDialogs, 1);
    EXPECT_TRUE(store.Messages().empty());

    m_boxes.clear();
    m_pPage->m_settingsSaved = TestMailSettings();
    Click(IDC_REPORT_EMAIL);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    EXPECT_EQ(m_boxes[1].m_strText, "Report send successfully.");
    EXPECT_EQ(m_pPage->m_nSettingsDialogs, 2);
    EXPECT_EQ(m_pPage->m_strPresetSubject, "Software Activity From " + strPeriod);
    const std::vector<SmtpStoredMessage> messages = store.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The subject cleared in the dialog.
    EXPECT_NE(messages[0].raw.find("Subject: Software Activity Report From " + strPeriod.utf8_string()),
              std::string::npos);
    EXPECT_NE(messages[0].raw.find("Set Password Report.html"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.Path("tmp/TorvikQuellbrookReports")));
}
