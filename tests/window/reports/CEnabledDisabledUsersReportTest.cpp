// The enabled and disabled users page under the X server against the Samba domain and the test
// mail server: a search fills the grid with the statuses and the count, showing the page again
// changes nothing, Save writes its files, E-mail asks for settings first, and DC2 stopped gives no
// warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/directory/CEnumOUs.h"
#include "TorvikQuellbrook/reports/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/reports/CEnabledDisabledUsersReport.h"
#include "TorvikQuellbrook/settings/CEmailSetting_Add_Modify.h"
#include "TorvikQuellbrook/settings/ConnectionFile.h"
#include "platform/files/SettingsFile.h"
#include "support/LeBytes.h"
#include "support/ScopedMachineKey.h"
#include "support/ScopedTimeZone.h"
#include "support/SmtpStore.h"
#include "support/WithoutDc2.h"
#include "window/shell/ShellWindowFixture.h"

namespace
{
// Reads the value as UTF-8 whatever the locale, where a plain conversion from char* would depend
// on it.
wxString Peer(const char* name)
{
    return wxString::FromUTF8(PeerValue(name).c_str());
}

// The page with its modal dialogs answered by the test.
class CScriptedEnabledDisabledPage : public CEnabledDisabledUsersReport
{
public:
    using CEnabledDisabledUsersReport::CEnabledDisabledUsersReport;
    // Returned by the save dialog as it stands, so a test sets it before it clicks Save with rows
    // in the grid.
    wxString m_strSavePath;
    wxString m_strFormat = "CSV";
    // What the recipient dialog hands back as the subject; empty stands for a user who cleared the
    // field.
    wxString m_strSubject = "Enabled Or Disabled Users Report";
    int m_nSettingsDialogs = 0;
    /// The units the picker returns ticked, and how many it lists.
    std::vector<wxString> m_pickedNames, m_pickedDNs;

protected:
    bool AskSavePath(wxString& strPath, int& nFilterIndex) override
    {
        strPath = m_strSavePath;
        nFilterIndex = 0;
        return true;
    }
    bool AskRecipients(wxString& strSubject, wxString& strRecipients, wxString& strFormat) override
    {
        // Checks the subject the page proposes before it is replaced, each time a mail gets this
        // far.
        EXPECT_EQ(strSubject, "Enabled Or Disabled Users Report");
        strSubject = m_strSubject;
        strRecipients = "admin@quellbrook.test";
        strFormat = m_strFormat;
        return true;
    }
    int RunEmailSettingsDialog(CEmailSetting_Add_Modify&) override
    {
        // Cancels every time, so a mail that needs settings has to end here. The count tells a
        // test whether the page asked at all.
        ++m_nSettingsDialogs;
        return wxID_CANCEL;
    }
    int RunUnitPicker(CEnumOUs& picker) override
    {
        // Fills the picker's results directly instead of ticking its tree. The two lists run in
        // parallel: entry i of both describes the same unit.
        picker.selectedOUNames = m_pickedNames;
        picker.selectedOUDNs = m_pickedDNs;
        return wxID_OK;
    }
};

// Opens the page in a frame of its own, for a domain folder in the test's temporary directory that
// holds a working connection to the domain controller. Tests set the choices, press buttons
// through Click and read the grid through Column.
class CEnabledDisabledUsersReportTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        // Without a usable base set-up there is nothing to build on, and a skip there does not
        // stop this function by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
        // In place before the connection file is written and held until the test ends, so that
        // writing the file and the page's later searches run under the same key.
        m_key = std::make_unique<ScopedMachineKey>(m_temp.Path("machine.key"));
        std::filesystem::create_directories(m_temp.Path("QUELLBROOK/AdsSetting"));
        std::filesystem::create_directories(m_temp.Path("tmp"));
        // Temporary files of the page land below the test's folder, where the mail test can check
        // that none is left.
        m_env.Set("TMPDIR", m_temp.Path("tmp"));
        wxString strError;
        ASSERT_TRUE(WriteConnectionFile(Folder(), "quellbrook",
                                        {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")},
                                        strError))
            << strError;
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "Enabled/Disabled Users"));
        m_pPage = new CScriptedEnabledDisabledPage(m_pFrame, DomainOfTab{"QUELLBROOK", Folder()});
        m_pFrame->SetClientSize(1100, 600);
        m_pFrame->Show();
        Pump();
    }

    wxString Folder() const { return wxString::FromUTF8(m_temp.Path("QUELLBROOK")); }

    /// Clicks a page button and waits for any run it starts to end.
    void Click(int nId)
    {
        // The event is handled within the call, so a run it starts is already marked as working
        // when the wait begins. The wait lasts up to 60 seconds. A timeout is a fatal failure, but
        // it only leaves Click, and the test goes on with its next line.
        wxCommandEvent click(wxEVT_BUTTON, nId);
        click.SetEventObject(m_pPage->FindWindow(nId));
        m_pPage->FindWindow(nId)->ProcessWindowEvent(click);
        ASSERT_TRUE(PumpUntil([&] { return !m_pPage->IsWorking(); }, 60000));
        Pump(20);
    }

    wxChoice* AccountType() const { return dynamic_cast<wxChoice*>(m_pPage->FindWindow(IDC_REPORT_ACCOUNT_TYPE)); }

    std::vector<std::string> Column(int nColumn) const
    {
        // Follows the order and the filter of the table, so the same index in two columns means
        // the same account as long as the grid has not changed in between.
        std::vector<std::string> cells;
        const CReportTable& table = m_pPage->GetGrid()->GetReportTable();
        for (int i = 0; i < table.GetRowCount(); ++i)
            cells.push_back(table.GetCellText(i, nColumn).utf8_string());
        return cells;
    }

    // Set as the fixture is constructed, thus before SetUp makes the page.
    ScopedTimeZone m_utc{"UTC"};
    // Made only in SetUp, once the test is known to run. It is released before the base fixture's
    // members, so while the temporary folder still exists.
    std::unique_ptr<ScopedMachineKey> m_key;
    wxFrame* m_pFrame = nullptr;
    CScriptedEnabledDisabledPage* m_pPage = nullptr;
};
} // namespace

TEST_F(CEnabledDisabledUsersReportTest, GenerateListsTheStatusesSortedAndShowingThePageAgainChangesNothing)
{
    EXPECT_EQ(AccountType()->GetStringSelection(), "User/Computer");
    // Entry 0 is users and computers, 1 users only, 2 computers only. SetSelection sends no change
    // event, so the page has to read the choice when Generate is clicked.
    AccountType()->SetSelection(2);
    Click(IDC_ENABLED_DISABLED_GENERATE);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    const std::vector<std::string> names = Column(0);
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string& type : Column(1))
        EXPECT_EQ(type, "computer");
    const auto at = std::find(names.begin(), names.end(), "WS-OLD01$");
    ASSERT_NE(at, names.end());
    // The position found among the names picks the same account's row in the other columns.
    EXPECT_EQ(Column(3).at(at - names.begin()), "Disable");
    EXPECT_EQ(Column(4).at(at - names.begin()), "N/A");
    EXPECT_EQ(m_pPage->FindWindow(IDC_REPORT_COUNT)->GetLabel(), wxString::Format("%zu", names.size()));
    // This page has no field for the time of the run.
    EXPECT_EQ(m_pPage->FindWindow(IDC_REPORT_GENERATED_ON), nullptr);

    // Other filters chosen but not generated: showing the page again keeps them and the grid.
    AccountType()->SetSelection(1);
    m_pPage->m_pickedNames = {"Lab"};
    m_pPage->m_pickedDNs = {"OU=Lab,OU=Workstations,DC=quellbrook,DC=test"};
    Click(IDC_REPORT_SELECT_OUS);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(m_pPage->FindWindow(IDC_REPORT_UNITS))->GetValue(), "Lab");
    // What happens when the user comes back to the page.
    m_pPage->PrepareToShow();
    EXPECT_EQ(AccountType()->GetStringSelection(), "User Only");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(m_pPage->FindWindow(IDC_REPORT_UNITS))->GetValue(), "Lab");
    EXPECT_EQ(Column(0), names);

    // Users only in a unit of computers.
    Click(IDC_ENABLED_DISABLED_GENERATE);
    // Fatal, since the next line reads the first box.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "No account found.");
    // An empty result replaces the earlier one: neither the old count nor the old rows stay.
    EXPECT_EQ(m_pPage->FindWindow(IDC_REPORT_COUNT)->GetLabel(), "0");
    EXPECT_TRUE(Column(0).empty());
}

TEST_F(CEnabledDisabledUsersReportTest, SaveWritesResultFoundWithoutPeriodAndEmailAsksForSettingsFirst)
{
    Click(IDC_ENABLED_DISABLED_SAVE);
    Click(IDC_ENABLED_DISABLED_EMAIL);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].m_strText, "There are no accounts to save.");
    EXPECT_EQ(m_boxes[1].m_strText, "There are no accounts to email.");

    AccountType()->SetSelection(2);
    Click(IDC_ENABLED_DISABLED_GENERATE);
    m_boxes.clear();
    m_pPage->m_strSavePath = wxString::FromUTF8(m_temp.Path("status.csv"));
    Click(IDC_ENABLED_DISABLED_SAVE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Report saved successfully.");
    const std::string csv = ReadAllBytes(m_temp.Path("status.csv"));
    // The count comes from the page's label, so the check holds however many computers the domain
    // has. The leading line break makes sure that "Domain Name" starts a line.
    EXPECT_NE(csv.find(LeBytes("\nDomain Name :\tQUELLBROOK\nSelected OUs :\tAll\nAccount Type :\tCOMPUTER ONLY\n"
                               "Result Found :\t" +
                               m_pPage->FindWindow(IDC_REPORT_COUNT)->GetLabel().utf8_string() +
                               "\n\nSAM Account Name\tAccount Type\tDistinguished Name\tAccount Status\t")),
              std::string::npos);
    // Searched in the same encoded form as the text above; bytes in another encoding would be
    // missing whatever the file said.
    EXPECT_EQ(csv.find(LeBytes("Period")), std::string::npos);

    // No settings: the box, then the settings dialog; cancelled, nothing is sent.
    m_boxes.clear();
    Click(IDC_ENABLED_DISABLED_EMAIL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    EXPECT_EQ(m_pPage->m_nSettingsDialogs, 1);
}

TEST_F(CEnabledDisabledUsersReportTest, EmailWithAClearedSubjectSendsTheReportNameAndTheAttachment)
{
    TQB_REQUIRE_PEER("TQB_SMTP_STORE");
    AccountType()->SetSelection(2);
    Click(IDC_ENABLED_DISABLED_GENERATE);
    std::filesystem::create_directories(m_temp.Path("QUELLBROOK/EmailSetting"));
    // Seven values in a fixed order, with the server and port first and the sender's address last.
    ASSERT_TRUE(WriteSettingsFile(wxString::FromUTF8(m_temp.Path("QUELLBROOK/EmailSetting/selectEmailsettingfile")),
                                  {Peer("TQB_SMTP_HOST"), Peer("TQB_SMTP_PORT_PLAIN"), "No", "", "", "No",
                                   "reports@quellbrook.test"},
                                  false));
    const SmtpStore store = SmtpStore::FromPeerEnv();
    // The store may hold mail of earlier tests, and the check below expects exactly one message.
    store.Clear();
    m_boxes.clear();
    m_pPage->m_strFormat = "HTML";
    m_pPage->m_strSubject = "";
    Click(IDC_ENABLED_DISABLED_EMAIL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Report send successfully.");
    const std::vector<SmtpStoredMessage> messages = store.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rcptTos, std::vector<std::string>{"admin@quellbrook.test"});
    // The empty subject was replaced by the report's name, which also names the attachment, with
    // the extension of the chosen format.
    EXPECT_NE(messages[0].raw.find("Subject: Enabled Or Disabled Users Report"), std::string::npos);
    EXPECT_NE(messages[0].raw.find("Enabled Or Disabled Users Report.html"), std::string::npos);
    // is_empty throws for a path that does not exist, so this shows both that the folder was made
    // below TMPDIR and that the attachment was removed from it.
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.Path("tmp/TorvikQuellbrookReports")));
    EXPECT_EQ(m_pPage->m_nSettingsDialogs, 0);
}

using CEnabledDisabledWithoutDc2 = WithoutDc2<CEnabledDisabledUsersReportTest>;

// Runs on the same fixture with DC2 stopped: the search must still fill the grid, with no message
// box and no warning field.
TEST_F(CEnabledDisabledWithoutDc2, ASearchWithoutDc2ShowsNoWarning)
{
    AccountType()->SetSelection(2);
    Click(IDC_ENABLED_DISABLED_GENERATE);
    EXPECT_FALSE(Column(0).empty());
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    EXPECT_EQ(m_pPage->FindWindow(IDC_REPORT_WARNING), nullptr);
    // Shows that DC2 really was out of reach in this search; without it the missing warning would
    // prove nothing.
    ASSERT_EQ(m_pPage->GetLastSearch().m_unavailableDCs, std::vector<wxString>{"DC2"});
}
