// The enabled and disabled users page under the X server against the Samba domain and the test
// mail server: a search fills the grid with the statuses and the count, showing the page again
// changes nothing, Save writes its files, E-mail asks for settings first, and DC2 stopped gives no
// warning.
#include "ReportPageFixture.h"

#include <algorithm>

#include "TorvikQuellbrook/reportpages/CEnabledDisabledUsersReport.h"
#include "support/WithoutDc2.h"

namespace
{
class CEnabledDisabledUsersReportTest : public ReportPageTest<CEnabledDisabledUsersReport>
{
protected:
    // The last name is the one the mail test expects back as the subject and as the attachment's
    // file name.
    CEnabledDisabledUsersReportTest() : ReportPageTest(PAGE_ENABLED_DISABLED_USERS, "Enabled/Disabled Users", "Enabled Or Disabled Users Report") {}
    wxChoice* AccountType() const { return Choice(IDC_REPORT_ACCOUNT_TYPE); }
};
} // namespace

TEST_F(CEnabledDisabledUsersReportTest, GenerateListsTheStatusesSortedAndShowingThePageAgainChangesNothing)
{
    EXPECT_EQ(AccountType()->GetStringSelection(), "User/Computer");
    // Entry 0 is User/Computer, 1 is User Only and 2 is computers only, which the saved file calls
    // COMPUTER ONLY.
    AccountType()->SetSelection(2);
    Click(IDC_ENABLED_DISABLED_GENERATE);
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    const std::vector<std::string> names = Column(0);
    // The sort check and the loop over the types would both pass on an empty grid, so rows are
    // required first.
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string& type : Column(1))
        EXPECT_EQ(type, "computer");
    // The position of the name in column 0 is its row, used below to read the status columns of
    // the same account.
    const auto at = std::find(names.begin(), names.end(), "WS-OLD01$");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(Column(3).at(at - names.begin()), "Disable");
    EXPECT_EQ(Column(4).at(at - names.begin()), "N/A");
    // The count is compared with the rows in the grid, not with a fixed number, so computers added
    // to the domain do not break it.
    EXPECT_EQ(Label(IDC_REPORT_COUNT), wxString::Format("%zu", names.size()));
    EXPECT_EQ(m_pPage->FindWindow(IDC_REPORT_GENERATED_ON), nullptr);

    // Other filters chosen but not generated: showing the page again keeps them and the grid.
    AccountType()->SetSelection(1);
    // Names and DNs are parallel lists, entry 0 of both being the same unit. They are set before
    // the click that takes them over.
    m_pPage->m_pickedNames = {"Lab"};
    m_pPage->m_pickedDNs = {"OU=Lab,OU=Workstations,DC=quellbrook,DC=test"};
    Click(IDC_REPORT_SELECT_OUS);
    EXPECT_EQ(UnitsText(), "Lab");
    // Called directly, as a second showing of the page. The grid still holds the computers
    // although the filter now says User Only, because nothing was generated in between.
    m_pPage->PrepareToShow();
    EXPECT_EQ(AccountType()->GetStringSelection(), "User Only");
    EXPECT_EQ(UnitsText(), "Lab");
    EXPECT_EQ(Column(0), names);

    // Users only in a unit of computers.
    Click(IDC_ENABLED_DISABLED_GENERATE);
    // The boxes have not been cleared since the test began, so a count of 1 also shows that
    // picking the unit and showing the page again raised none.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "No account found.");
    // An empty result replaces the earlier one: the count goes to 0 and the old rows are gone.
    EXPECT_EQ(Label(IDC_REPORT_COUNT), "0");
    EXPECT_TRUE(Column(0).empty());
}

TEST_F(CEnabledDisabledUsersReportTest, SaveWritesResultFoundWithoutPeriodAndEmailAsksForSettingsFirst)
{
    // Nothing has been generated yet, so both buttons are refused, each in its own words and in
    // the order of the clicks.
    Click(IDC_ENABLED_DISABLED_SAVE);
    Click(IDC_ENABLED_DISABLED_EMAIL);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].m_strText, "There are no accounts to save.");
    EXPECT_EQ(m_boxes[1].m_strText, "There are no accounts to email.");

    AccountType()->SetSelection(2);
    Click(IDC_ENABLED_DISABLED_GENERATE);
    m_boxes.clear();
    // Set before the click, since Save writes to this path.
    m_pPage->m_strSavePath = wxString::FromUTF8(m_temp.Path("status.csv"));
    Click(IDC_ENABLED_DISABLED_SAVE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Report saved successfully.");
    const std::string csv = ReadAllBytes(m_temp.Path("status.csv"));
    // The fields are separated by tabs although the name ends in .csv, and no picked unit is
    // written as All. The count is taken from the page's label, so file and page must agree.
    EXPECT_NE(csv.find(LeBytes("\nDomain Name :\tQUELLBROOK\nSelected OUs :\tAll\nAccount Type :\tCOMPUTER ONLY\n"
                               "Result Found :\t" +
                               Label(IDC_REPORT_COUNT).utf8_string() +
                               "\n\nSAM Account Name\tAccount Type\tDistinguished Name\tAccount Status\t")),
              std::string::npos);
    // The word goes through LeBytes like the header above; searched for in another encoding it
    // would never be found, and the check would prove nothing.
    EXPECT_EQ(csv.find(LeBytes("Period")), std::string::npos);

    // No settings: the box, then the settings dialog, before the recipients are asked; cancelled,
    // no recipient is asked and nothing is sent.
    m_boxes.clear();
    // Must exist before the click, which does not return until the settings dialog is closed.
    // m_bFound then tells that the dialog really came up.
    NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { ClickOn(d, IDC_EMAIL_CANCEL); });
    Click(IDC_ENABLED_DISABLED_EMAIL);
    EXPECT_TRUE(settings.m_bFound);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    EXPECT_EQ(m_pPage->m_nRecipientDialogs, 0);
}

TEST_F(CEnabledDisabledUsersReportTest, ADamagedSettingsFileIsSaidWithItsReasonAndTheDialogOpensOnIt)
{
    AccountType()->SetSelection(2);
    Click(IDC_ENABLED_DISABLED_GENERATE);
    std::filesystem::create_directories(m_temp.Path("QUELLBROOK/EmailSetting"));
    // Both files are right but for one thing: the third line of the first is "yes" in lower case,
    // and the second has one line after the sender. The reason is the part of the box's text that
    // tells them apart.
    const struct
    {
        const char* name;
        std::vector<wxString> lines;
        const char* reason;
    } cases[] = {
        {"a lower-case yes", {"mail.quellbrook.test", "2525", "yes", "", "", "No", "reports@quellbrook.test"},
         "authentication line"},
        {"an eighth line", {"mail.quellbrook.test", "2525", "No", "", "", "No", "reports@quellbrook.test", "more"},
         "8 lines"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, in the folder created above.
        ASSERT_TRUE(WriteSettingsFile(
            wxString::FromUTF8(m_temp.Path("QUELLBROOK/EmailSetting/selectEmailsettingfile")), c.lines, false));
        m_boxes.clear();
        wxString strServer, strSender;
        NextModal<CEmailSetting_Add_Modify> settings([&](CEmailSetting_Add_Modify& d) {
            strServer = TypedIn(d, IDC_EMAIL_SERVER);
            strSender = TypedIn(d, IDC_EMAIL_SENDER);
            ClickOn(d, IDC_EMAIL_CANCEL);
        });
        Click(IDC_ENABLED_DISABLED_EMAIL);
        EXPECT_TRUE(settings.m_bFound);
        EXPECT_EQ(strServer, "mail.quellbrook.test");
        EXPECT_EQ(strSender, "reports@quellbrook.test");
        // The box before the dialog; cancelled, nothing more is said or sent.
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_TRUE(m_boxes[0].m_strText.StartsWith("The email settings file is damaged and cannot be used:\n"))
            << m_boxes[0].m_strText;
        EXPECT_NE(m_boxes[0].m_strText.Find(c.reason), wxNOT_FOUND) << m_boxes[0].m_strText;
        EXPECT_EQ(m_pPage->m_nRecipientDialogs, 0);
    }
}

TEST_F(CEnabledDisabledUsersReportTest, EmailWithAClearedSubjectSendsTheReportNameAndTheAttachment)
{
    TQB_REQUIRE_PEER("TQB_SMTP_STORE");
    AccountType()->SetSelection(2);
    Click(IDC_ENABLED_DISABLED_GENERATE);
    WriteMailSettings();
    const SmtpStore store = SmtpStore::FromPeerEnv();
    // Messages from earlier tests would upset the count of 1 below.
    store.Clear();
    m_boxes.clear();
    m_pPage->m_strFormat = "HTML";
    // With the subject emptied, the page has to fall back on the report's name.
    m_pPage->m_bClearSubject = true;
    Click(IDC_ENABLED_DISABLED_EMAIL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Report send successfully.");
    const std::vector<SmtpStoredMessage> messages = store.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rcptTos, std::vector<std::string>{"admin@quellbrook.test"});
    EXPECT_NE(messages[0].raw.find("Subject: Enabled Or Disabled Users Report"), std::string::npos);
    // The extension follows the chosen format, HTML giving .html.
    EXPECT_NE(messages[0].raw.find("Enabled Or Disabled Users Report.html"), std::string::npos);
    // is_empty throws on a missing path, so the folder has to exist and the report written for the
    // attachment has to be gone from it.
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.Path("run/TorvikQuellbrookReports")));
}

using CEnabledDisabledWithoutDc2 = WithoutDc2<CEnabledDisabledUsersReportTest>;

// The search still fills the grid from the domain with DC2 stopped, and the page keeps quiet about
// it.
TEST_F(CEnabledDisabledWithoutDc2, ASearchWithoutDc2ShowsNoWarning)
{
    AccountType()->SetSelection(2);
    Click(IDC_ENABLED_DISABLED_GENERATE);
    EXPECT_FALSE(Column(0).empty());
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    EXPECT_EQ(m_pPage->FindWindow(IDC_REPORT_WARNING), nullptr);
    // The search did notice the stopped controller and recorded it; the page just has no warning
    // line to show it in.
    ASSERT_EQ(m_pPage->GetLastSearch().m_unavailableDCs, std::vector<wxString>{"DC2"});
}
