// The never-logged-on and real-last-logon pages under the X server against the Samba domain and
// the test mail server: their searches and filters coming back, DC2 stopped named in the box, the
// label and the saved file, the custom days refused above 99999, and the report mailed or, when
// its file cannot be written, a box that says why.
#include "ReportPageFixture.h"

#include <algorithm>

#include <sys/stat.h>

#include "TorvikQuellbrook/reportpages/CNeverLoggedOnUsersReport.h"
#include "TorvikQuellbrook/reportpages/CRealLastLogonReport.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "support/WithoutDc2.h"

namespace
{
// The domain binding stays at its default, so SetUp writes a connection file from the peer
// variables before it builds the page. The last argument is also the subject that the scripted
// recipient dialog compares with what the page proposes.
class CNeverLoggedOnUsersReportTest : public ReportPageTest<CNeverLoggedOnUsersReport>
{
protected:
    CNeverLoggedOnUsersReportTest() : ReportPageTest(PAGE_NEVER_LOGGED_ON, "Never Logged On Accounts", "Never Logged On Accounts Report") {}
};

class CRealLastLogonReportTest : public ReportPageTest<CRealLastLogonReport>
{
protected:
    CRealLastLogonReportTest() : ReportPageTest(PAGE_REAL_LAST_LOGON, "Real Last Logon Accounts", "Real Last Logon Details Report") {}

    // Neither SetSelection nor ChangeValue sends an event, so the page is told nothing until the
    // button is clicked and has to read the controls then. Item 5 of the period list is the one
    // that reads "Custom".
    void GenerateCustom(const char* szDays)
    {
        Choice(IDC_REPORT_ACCOUNT_TYPE)->SetSelection(2);
        Choice(IDC_REPORT_PERIOD)->SetSelection(5);
        dynamic_cast<wxTextCtrl*>(m_pPage->FindWindow(IDC_REPORT_DAYS))->ChangeValue(szDays);
        Click(IDC_REAL_LAST_LOGON_GENERATE);
    }
};

using CNeverLoggedOnWithoutDc2 = WithoutDc2<CNeverLoggedOnUsersReportTest>;
} // namespace

TEST_F(CNeverLoggedOnUsersReportTest, GenerateListsTheNeverLoggedOnAndTheFiltersComeBack)
{
    EXPECT_EQ(Choice(IDC_REPORT_ACCOUNT_TYPE)->GetStringSelection(), "User/Computer");
    // Item 2 is "Computer Only", as the restored selection further down shows; both expected names
    // are therefore computer accounts ending in a dollar sign.
    Choice(IDC_REPORT_ACCOUNT_TYPE)->SetSelection(2);
    Click(IDC_NEVER_LOGGED_ON_GENERATE);
    // The streamed text is evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    const std::vector<std::string> names = Column(0);
    for (const char* expected : {"IDLE-PC01$", "LAB-PC04$"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // This computer has logged on before: the real last logon report lists it under its custom
    // period. Finding it here would mean that accounts with a logon slip through.
    EXPECT_EQ(std::find(names.begin(), names.end(), "WS-OLD01$"), names.end());
    // The comparison is by bytes, where capitals sort before small letters, so the rows must
    // arrive in that order.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(Label(IDC_REPORT_COUNT), wxString::Format("%zu", names.size()));
    EXPECT_NE(Label(IDC_REPORT_GENERATED_ON), "-");
    EXPECT_EQ(Label(IDC_REPORT_WARNING), "");

    // The choice changes without a new search. PrepareToShow must bring back the filter that
    // belongs to the rows on screen, not the last one picked, and leave the rows as they were.
    Choice(IDC_REPORT_ACCOUNT_TYPE)->SetSelection(0);
    m_pPage->PrepareToShow();
    EXPECT_EQ(Choice(IDC_REPORT_ACCOUNT_TYPE)->GetStringSelection(), "Computer Only");
    EXPECT_EQ(Column(0), names);
}

TEST_F(CNeverLoggedOnWithoutDc2, TheBoxTheLabelAndTheSavedFileNameTheStoppedController)
{
    Choice(IDC_REPORT_ACCOUNT_TYPE)->SetSelection(1);
    Click(IDC_NEVER_LOGGED_ON_GENERATE);
    ASSERT_EQ(m_boxes.size(), 1u);
    // The same warning has three spellings, each compared exactly: the box puts the controller on
    // a line of its own, the label starts with an asterisk and has no space after the colon, and
    // the saved file has one.
    EXPECT_EQ(m_boxes[0].m_strText, "Report may be Inaccurate because some following DCs were unavailable :\r\nDC2");
    EXPECT_EQ(Label(IDC_REPORT_WARNING), "* Report may be Inaccurate because some following DCs were unavailable :DC2");
    // A stopped controller makes the report doubtful but does not empty it: the accounts the rest
    // of the domain knows are still listed.
    const std::vector<std::string> names = Column(0);
    EXPECT_NE(std::find(names.begin(), names.end(), "dave.dunn"), names.end());

    // Boxes pile up in this list, so the warning is dropped before the save is counted.
    m_boxes.clear();
    m_pPage->m_strSavePath = wxString::FromUTF8(m_temp.Path("never.csv"));
    Click(IDC_REPORT_SAVE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Report saved successfully.");
    // The searched text runs across the line break into the first column heading, which proves
    // that the warning stands directly above the header row.
    EXPECT_NE(ReadAllBytes(m_temp.Path("never.csv"))
                  .find(LeBytes("\n* Report may be Inaccurate because some following DCs were unavailable : DC2\n"
                                "SAM Account Name\t")),
              std::string::npos);
}

TEST_F(CNeverLoggedOnUsersReportTest, AUnitThatIsNotThereIsNamedInTheBoxAndTheLabelAndAnEmptyAnswerStaysPlain)
{
    const struct
    {
        const char* name;
        int nAccountType; ///< 0 users and computers, 1 users only
        // The two lists run in parallel: the name at an index belongs to the distinguished name at
        // the same index.
        std::vector<wxString> names, dns;
        std::vector<std::string> boxes;
        wxString label;
    } cases[] = {
        {"a unit gone beside one that is there",
         0,
         {"Lab", "Gone"},
         {"OU=Lab,OU=Workstations,DC=quellbrook,DC=test", "OU=Gone,DC=quellbrook,DC=test"},
         {"Units that could not be found were skipped: OU=Gone,DC=quellbrook,DC=test"},
         "* Units that could not be found were skipped: OU=Gone,DC=quellbrook,DC=test"},
        {"only a unit that is gone",
         0,
         {"Gone"},
         {"OU=Gone,DC=quellbrook,DC=test"},
         {"No account found.\nUnits that could not be found were skipped: OU=Gone,DC=quellbrook,DC=test"},
         "* Units that could not be found were skipped: OU=Gone,DC=quellbrook,DC=test"},
        // Lab holds a computer that never logged on, and no user.
        {"a unit that is there without such an account",
         1,
         {"Lab"},
         {"OU=Lab,OU=Workstations,DC=quellbrook,DC=test"},
         {"No account found."},
         ""},
    };
    // The cases share one page, so their order matters: the last expects an empty label right
    // after one that left a warning, which shows that each search resets it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Choice(IDC_REPORT_ACCOUNT_TYPE)->SetSelection(c.nAccountType);
        m_pPage->m_pickedNames = c.names;
        m_pPage->m_pickedDNs = c.dns;
        // The click reaches the overridden RunUnitPicker, which hands over the two lists set above
        // and answers OK; the page then searches those units.
        Click(IDC_REPORT_SELECT_OUS);
        // Cleared after the picking, so that what is compared below comes from the search alone.
        m_boxes.clear();
        Click(IDC_NEVER_LOGGED_ON_GENERATE);
        // Collecting the texts first lets one comparison check both the number of boxes and their
        // wording.
        std::vector<std::string> boxes;
        for (const auto& box : m_boxes)
            boxes.push_back(box.m_strText.utf8_string());
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(Label(IDC_REPORT_WARNING), c.label);
    }
}

TEST_F(CRealLastLogonReportTest, CustomDaysAbove99999AreRefusedAndTheCustomPeriodComesBack)
{
    // 100000 is the first value refused and 99999 the last accepted, so the pair pins the limit
    // from both sides.
    GenerateCustom("100000");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Please enter day less than 100000 .");
    // A dash is what the label shows before any report exists, so the refusal came before a search
    // could stamp a time.
    EXPECT_EQ(Label(IDC_REPORT_GENERATED_ON), "-");

    m_boxes.clear();
    GenerateCustom("99999");
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    const std::vector<std::string> names = Column(0);
    EXPECT_NE(std::find(names.begin(), names.end(), "WS-OLD01$"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "LAB-PC04$"), names.end()); // never logged on
    EXPECT_NE(Label(IDC_REPORT_GENERATED_ON), "-");

    // Another period chosen but not generated: showing the page again brings "Custom" with its days back.
    Choice(IDC_REPORT_PERIOD)->SetSelection(4);
    m_pPage->PrepareToShow();
    EXPECT_EQ(Choice(IDC_REPORT_PERIOD)->GetStringSelection(), "Custom");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(m_pPage->FindWindow(IDC_REPORT_DAYS))->GetValue(), "99999");
    EXPECT_TRUE(m_pPage->FindWindow(IDC_REPORT_DAYS)->IsShown());
}

TEST_F(CRealLastLogonReportTest, CancelShowsNoPartRowsAndNamesNoController)
{
    GenerateCustom("99999");
    const std::vector<std::string> names = Column(0);
    const wxString strGenerated = Label(IDC_REPORT_GENERATED_ON);
    // With an empty first report the later comparison of rows would prove nothing.
    ASSERT_FALSE(names.empty());
    // The stamp counts whole seconds. If the cancelled run fell into the same second, a wrongly
    // renewed stamp would look the same as the old one and the check below would pass.
    ASSERT_TRUE(WaitForAnotherSecond(strGenerated));

    // Another account type than the "Computer Only" of the first report, so rows taken over from
    // the cancelled search would be likely to differ from the kept ones.
    Choice(IDC_REPORT_ACCOUNT_TYPE)->SetSelection(0);
    m_boxes.clear();
    // Cancel is pressed before the helper pumps events for the run to end, so the search is
    // stopped right at its start.
    ClickAndCancel(IDC_REAL_LAST_LOGON_GENERATE);
    EXPECT_EQ(Column(0), names);
    EXPECT_EQ(Label(IDC_REPORT_GENERATED_ON), strGenerated);
    EXPECT_EQ(Label(IDC_REPORT_WARNING), "");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "The search was cancelled; the page shows the previous report.");
}

TEST_F(CRealLastLogonReportTest, EmailSendsThePdfOrSaysWhyItsFileCouldNotBeWritten)
{
    TQB_REQUIRE_PEER("TQB_SMTP_STORE");
    GenerateCustom("99999");
    WriteMailSettings();
    const SmtpStore store = SmtpStore::FromPeerEnv();
    // The count of messages below is exact, so mail left by an earlier test has to go first.
    store.Clear();
    m_boxes.clear();
    m_pPage->m_strFormat = "PDF";
    Click(IDC_REPORT_EMAIL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Report send successfully.");
    std::vector<SmtpStoredMessage> messages = store.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].raw.find("Subject: Real Last Logon Details Report"), std::string::npos);
    EXPECT_NE(messages[0].raw.find("Real Last Logon Details Report.pdf"), std::string::npos);
    // The attachment passes through a folder below XDG_RUNTIME_DIR, which SetUp points into the
    // test's own directory. It must be empty again once the mail is sent.
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.Path("run/TorvikQuellbrookReports")));

    // A report folder others may enter is not used: nothing is sent and the box says why.
    ASSERT_EQ(::chmod(m_temp.Path("run/TorvikQuellbrookReports").c_str(), 0755), 0);
    // Without this the message of the first, successful mail would still be there and the final
    // check for an empty store would fail.
    store.Clear();
    m_boxes.clear();
    Click(IDC_REPORT_EMAIL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].m_strText.Find("is refused: it is not this account's own private folder."), wxNOT_FOUND)
        << m_boxes[0].m_strText;
    EXPECT_NE(m_boxes[0].m_strText.Find(m_temp.Path("run/TorvikQuellbrookReports")), wxNOT_FOUND)
        << m_boxes[0].m_strText;
    EXPECT_TRUE(store.Messages().empty());
}

TEST_F(CRealLastLogonReportTest, ScheduleOpensTheWizardOnThisReportWithTheDaysOnScreen)
{
    std::filesystem::create_directories(m_temp.Path("QUELLBROOK/ScheduleSetting"));
    WriteMailSettings();
    // The period is set to "Custom" while the days field is left unfilled, which is the state the
    // page has to refuse before it opens the wizard.
    Choice(IDC_REPORT_PERIOD)->SetSelection(5);
    {
        // The inner scope ends this driver before the second one is set up, so the two do not wait
        // for the same kind of dialog at once.
        NextModal<CScheduledReportSheet> wizard([](CScheduledReportSheet& w) { ClickOn(w, wxID_CANCEL); });
        Click(IDC_REPORT_SCHEDULE);
        EXPECT_FALSE(wizard.m_bFound);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, "Plese enter the no. of days.");
    }
    dynamic_cast<wxTextCtrl*>(m_pPage->FindWindow(IDC_REPORT_DAYS))->ChangeValue("12");
    m_boxes.clear();
    wxString strTitle;
    NextModal<CScheduledReportSheet> wizard([&](CScheduledReportSheet& w) {
        // The title is copied while the wizard is open, because the reference is not to be used
        // once the dialog has gone.
        strTitle = w.GetTitle();
        ClickOn(w, wxID_CANCEL);
    });
    Click(IDC_REPORT_SCHEDULE);
    EXPECT_TRUE(wizard.m_bFound);
    EXPECT_EQ(strTitle, "Schedule Report - Real Last Logon Details Report");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(CNeverLoggedOnUsersReportTest, ScheduleOpensTheWizardOnThisReport)
{
    std::filesystem::create_directories(m_temp.Path("QUELLBROOK/ScheduleSetting"));
    WriteMailSettings();
    wxString strTitle;
    NextModal<CScheduledReportSheet> wizard([&](CScheduledReportSheet& w) {
        strTitle = w.GetTitle();
        ClickOn(w, wxID_CANCEL);
    });
    // This page is scheduled with its filters untouched, and that must be enough to reach the
    // wizard without a box.
    Click(IDC_REPORT_SCHEDULE);
    EXPECT_TRUE(wizard.m_bFound);
    EXPECT_EQ(strTitle, "Schedule Report - Never Logged On Accounts Report");
    EXPECT_TRUE(m_boxes.empty());
}
