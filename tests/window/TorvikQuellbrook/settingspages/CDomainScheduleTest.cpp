/*
 * Runs the schedule page in a real frame against schedule files in a temporary domain folder. A
 * test writes whole files as UTF-16 text, lets the page read them with RefreshPage(), presses
 * buttons and then compares the list, the detail fields, the records and the bytes on disk.
 * Message boxes are collected in m_boxes and answered from m_answers, and NextModal scripts the
 * wizard or mail dialog, so answers and scripts have to be in place before the Press that needs
 * them. The *_DETAILS strings are what Details() must return for the file text of the same name.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "TorvikQuellbrook/settingspages/CDomainSchedule.h"
#include "TorvikQuellbrook/settingspages/CEmailSetting_Add_Modify.h"
#include "TorvikQuellbrook/settingspages/CSchedule_ReportType.h"
#include "TorvikQuellbrook/settingspages/CScheduleAdd_Modify.h"
#include "TorvikQuellbrook/settingspages/CScheduleDaily.h"
#include "TorvikQuellbrook/settingspages/CScheduledEmailSettings.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "core/settings/DomainFolder.h"
#include "support/LeBytes.h"
#include "support/ScopedMachineKey.h"
#include "ScheduleWizardScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
namespace fs = std::filesystem;

// The third line picks the kind of schedule: 1 shows as "Software Activity Report", 0 as "General
// Report". The three lines after Yes/No are the CSV, PDF and HTML slots, empty when the format is
// off, so "\nPDF\n\n" means PDF alone. "Bogus" is a repeat word the page does not know; its time
// shows as a bare line break in ACTIONS_DETAILS.
const char16_t ACTIONS[] = u"Actions\n-\n1\nCustom 007\n\nSet Password Report\nAccount Disabled Report\nUSER ONLY\n"
                           u"\n\nNo\n\nPDF\n\nMoved\na@quellbrook.test\n<\nBogus;-;09:30;01/15/2024;-\n>\nN/A";
// Holds the daily and weekly forms and both monthly ones. The fields of a time line are repeat
// word, days, time, start date and months, so "Monthly;1,15;23:05;02/01/2024;every" shows as "At
// 23:05 hrs on day 1,15 of every Month, starting 02/01/2024". After [SELECTED] each unit is a name
// and its path between "<" and ">"; the page shows the names, as "Sales;Staff".
const char16_t TWO_REPORTS[] =
    u"Two reports\nStale accounts\n0\nNever Logged On Accounts Report\nUSER ONLY\n\n"
    u"Inactive Accounts Report\nCustom 45\nCOMPUTER ONLY\nYes\nCSV\n\nHTML\nStale\n"
    u"a@quellbrook.test;b@quellbrook.test;\n<\nDaily;-;09:30;01/15/2024;-\nWeekly;Mon,Wed;18:00;01/15/2024;-\n"
    u"Monthly;1,15;23:05;02/01/2024;every\nMonthly;31;08:00;03/31/2024;Jan,Mar,May\n>\n"
    u"[SELECTED]\n<\nSales\nOU=Sales,DC=quellbrook,DC=test\n>\n<\nStaff\nOU=Staff,DC=quellbrook,DC=test\n>\n";
// TWO_REPORTS after Modify with HTML unticked; the wizard lists stored entries last first.
const char16_t TWO_REPORTS_NO_HTML[] =
    u"Two reports\nStale accounts\n0\nNever Logged On Accounts Report\nUSER ONLY\n\n"
    u"Inactive Accounts Report\nCustom 45\nCOMPUTER ONLY\nYes\nCSV\n\n\nStale\n"
    u"a@quellbrook.test;b@quellbrook.test;\n<\nMonthly;31;08:00;03/31/2024;Jan,Mar,May\n"
    u"Monthly;1,15;23:05;02/01/2024;every\nWeekly;Mon,Wed;18:00;01/15/2024;-\nDaily;-;09:30;01/15/2024;-\n>\n"
    u"[SELECTED]\n<\nSales\nOU=Sales,DC=quellbrook,DC=test\n>\n<\nStaff\nOU=Staff,DC=quellbrook,DC=test\n>\n";
// What the wizard must write for a new schedule when the test ticks one report and gives a name
// and a subject; the rest comes from FinishWizard or the wizard's defaults. With no units chosen
// the text ends in "All", without a line break, instead of a [SELECTED] part.
const char16_t ADDED[] = u"Added\n-\n0\nNever Logged On Accounts Report\nUSER/COMPUTER\n\n\nNo\nCSV\n\n\nNew\n"
                         u"admin@quellbrook.test\n<\nDaily;-;00:00;01/15/2024;-\n>\nAll";

// Gives every test a fresh domain folder and a page on it. The page is built before the test
// writes any file, so a test calls RefreshPage() after writing.
class CDomainScheduleTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns from that function alone, so it has
        // to be checked here before a window is made.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_strFolder = m_temp.Path("info/QUELLBROOK");
        for (const char* sub : {"/ScheduleSetting", "/EmailSetting"})
            fs::create_directories(m_strFolder + sub);
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "schedules", wxDefaultPosition, wxSize(900, 700)));
        // The page gets the frame as its parent and goes away with it, which is why m_pPage is a
        // plain pointer that no test deletes.
        m_pPage = new CDomainSchedule(m_pFrame, DomainOfTab{"QUELLBROOK", m_strFolder});
        m_pFrame->Show();
    }

    std::string File(const std::string& name) const { return m_strFolder + "/ScheduleSetting/" + name; }
    // Uses the same LeBytes() as the later byte comparisons, so a file the page leaves alone
    // compares equal.
    void Write(const std::string& name, const char16_t* text) const { WriteAllBytes(File(name), LeBytes(text)); }

    wxChoice& List() { return *Find<wxChoice>(*m_pPage, IDC_SCHEDULE_LIST); }
    std::vector<wxString> Entries()
    {
        std::vector<wxString> entries;
        for (unsigned i = 0; i < List().GetCount(); ++i)
            entries.push_back(List().GetString(i));
        return entries;
    }
    void Select(int nIndex) { Choose(*m_pPage, IDC_SCHEDULE_LIST, nIndex); }
    wxString Static(int nId) { return Find<wxStaticText>(*m_pPage, nId)->GetLabel(); }
    /// Every detail field, "|" between them, in the page's order.
    wxString Details()
    {
        // Nine fields make eight bars. The first six are read as text controls, the last three as
        // static labels, hence the two ways of reading.
        wxString shown;
        for (int nId : {IDC_SCHEDULE_DESCRIPTION, IDC_SCHEDULE_REPORT_TYPE, IDC_SCHEDULE_UNITS, IDC_SCHEDULE_TIMES,
                        IDC_SCHEDULE_REPORTS, IDC_SCHEDULE_RECIPIENTS})
            shown += TypedIn(*m_pPage, nId) + "|";
        return shown + Static(IDC_SCHEDULE_FORMATS) + "|" + Static(IDC_SCHEDULE_DONT_SEND_BLANK) + "|" +
               Static(IDC_SCHEDULE_SUBJECT);
    }
    void Press(int nId) { ClickOn(*m_pPage, nId); }

    std::string m_strFolder;
    wxFrame* m_pFrame = nullptr;
    CDomainSchedule* m_pPage = nullptr;
    // Can take its path from m_temp because the base class, with its members, is constructed
    // first.
    ScopedMachineKey m_key{m_temp.Path("machine.key")};
};

// The display after the last entry is gone: type, formats and the blank-report flag show "-", the
// other six fields are empty. It differs from the page before its first refresh, where the type is
// empty and the subject still reads "Static".
const char* const EMPTY_DETAILS = "|-|||||-|-|";
// Each time line ends in a line break, the last one too, while reports and recipients have breaks
// just between them. The stored "a@...;b@...;" loses its closing semicolon here. The weekly form
// has two spaces before "hrs".
const char* const TWO_REPORTS_DETAILS =
    "Stale accounts|General Report|Sales;Staff|"
    "At 09:30 hrs every Day, starting 01/15/2024\r\n"
    "At 18:00  hrs every Mon,Wed of every Week, starting 01/15/2024\r\n"
    "At 23:05 hrs on day 1,15 of every Month, starting 02/01/2024\r\n"
    "At 08:00 hrs on day 31 of Jan,Mar,May, starting 03/31/2024\r\n|"
    "Never Logged On Accounts Report\r\nInactive Accounts Report|a@quellbrook.test\r\nb@quellbrook.test|"
    "CSV,HTML|Yes|Stale";
const char* const ACTIONS_DETAILS = "-|Software Activity Report|N/A|\r\n|Set Password Report\r\nAccount Disabled Report|"
                                    "a@quellbrook.test|PDF|No|Moved";
}

TEST_F(CDomainScheduleTest, ThePageListsEveryFileInOrderShowsTheLastAndTheChosenOne)
{
    Write("Two reports", TWO_REPORTS);
    Write("Actions", ACTIONS);
    // Three bytes cannot be whole UTF-16 units, so this file is unreadable whatever its content.
    WriteAllBytes(File("Broken"), "abc");
    // The files are on disk already, but the page has not read them yet.
    EXPECT_EQ(Details(), "||||||-|-|Static");
    m_pPage->RefreshPage();
    // Written as "Two reports", "Actions", "Broken", so this order comes from the page and not
    // from the order of writing.
    const std::vector<wxString> expected = {"Actions", "Broken", "Two reports"};
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(List().GetSelection(), 2);
    EXPECT_EQ(Details(), TWO_REPORTS_DETAILS);
    Select(0);
    EXPECT_EQ(Details(), ACTIONS_DETAILS);
    // A damaged file shows its state and none of its values.
    Select(1);
    // The message takes the description's place and the other eight fields are empty, including
    // the three labels that otherwise show "-".
    EXPECT_EQ(Details(), "The file of this schedule is damaged or cannot be read.||||||||");
    EXPECT_TRUE(m_boxes.empty());

    // Modify refuses it and says why.
    Press(IDC_SCHEDULE_MODIFY);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText,
              "The file of the schedule \"Broken\" is damaged or cannot be read, so it cannot be modified.");
}

TEST_F(CDomainScheduleTest, RemovingAsksDeletesTheFileAndSelectsTheEntryBefore)
{
    for (const char* name : {"A", "B", "C", "D", "E"})
    {
        std::u16string text(ACTIONS);
        // Replaces the seven letters of "Actions" on the first line, so that the name stored in
        // the file agrees with the file's own name, such as "C" in file C.
        text.replace(0, 7, std::u16string(1, static_cast<char16_t>(name[0])));
        Write(name, text.c_str());
    }
    m_pPage->RefreshPage();
    ASSERT_EQ(Entries().size(), 5u);

    Select(2);
    // Refusing first shows that the question alone changes neither the list nor the folder.
    m_answers = {wxID_NO};
    Press(IDC_SCHEDULE_REMOVE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Do you want to remove selected schedule ?");
    EXPECT_EQ(m_boxes[0].m_nStyle & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
    EXPECT_EQ(Entries().size(), 5u);
    EXPECT_TRUE(fs::exists(File("C")));

    m_answers = {wxID_YES};
    Press(IDC_SCHEDULE_REMOVE);
    EXPECT_FALSE(fs::exists(File("C")));
    EXPECT_EQ(Entries(), (std::vector<wxString>{"A", "B", "D", "E"}));
    // C stood at index 2, so the selection moves to index 1, which is B. Records and list entries
    // must stay in step, as the next line checks by the same index.
    EXPECT_EQ(List().GetSelection(), 1);
    EXPECT_EQ(m_pPage->GetRecords()[1].m_value.strScheduleName, "B");
    EXPECT_EQ(m_pPage->GetRecords().size(), 4u);

    Select(0);
    m_answers = {wxID_YES};
    Press(IDC_SCHEDULE_REMOVE);
    EXPECT_EQ(Entries(), (std::vector<wxString>{"B", "D", "E"}));
    // With the first entry removed there is none before it, so the selection stays at 0 and now
    // means B.
    EXPECT_EQ(List().GetSelection(), 0);
    EXPECT_EQ(ListFolderFiles(m_strFolder + "/ScheduleSetting"), (std::vector<wxString>{"B", "D", "E"}));
}

TEST_F(CDomainScheduleTest, RemovingTheOnlyScheduleLeavesTheEmptyDisplayAndThenNothingToRemoveOrModify)
{
    Write("Actions", ACTIONS);
    m_pPage->RefreshPage();
    EXPECT_EQ(Details(), ACTIONS_DETAILS);
    m_answers = {wxID_YES};
    Press(IDC_SCHEDULE_REMOVE);
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(m_pPage->GetRecords().empty());
    EXPECT_EQ(Details(), EMPTY_DETAILS);
    EXPECT_TRUE(ListFolderFiles(m_strFolder + "/ScheduleSetting").empty());

    // Drops the removal question asked above, so the two boxes counted below belong to the two
    // presses on the empty page.
    m_boxes.clear();
    Press(IDC_SCHEDULE_REMOVE);
    Press(IDC_SCHEDULE_MODIFY);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].m_strText, "No schedule available.");
    EXPECT_EQ(m_boxes[1].m_strText, "No schedule available please add and then modify.");
}

TEST_F(CDomainScheduleTest, AFileGoneOrChangedSinceListingIsNeitherRemovedNorModifiedAndTheListIsReadAgain)
{
    Write("Actions", ACTIONS);
    Write("Two reports", TWO_REPORTS);
    m_pPage->RefreshPage();

    // Deleted behind the page's back while it is the selected entry, since a refresh selects the
    // last one.
    fs::remove(File("Two reports"));
    m_answers = {wxID_YES};
    Press(IDC_SCHEDULE_REMOVE);
    // The first box is the removal question and the second the refusal, so the file is found gone
    // even after a Yes.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].m_strText, "The file of the schedule \"Two reports\" no longer exists. The list has been read again.");
    EXPECT_EQ(Entries(), (std::vector<wxString>{"Actions"}));
    EXPECT_EQ(Details(), ACTIONS_DETAILS);

    // Rewritten with another subject: the old details are not acted on.
    std::u16string changed(ACTIONS);
    // Both words have five letters, so the file keeps its length and a comparison of sizes would
    // miss the change.
    changed.replace(changed.find(u"Moved"), 5, u"Other");
    Write("Actions", changed.c_str());
    m_boxes.clear();
    // Not expected to run; it is there to cancel the wizard should it open after all, so that the
    // test fails on m_bFound instead of waiting on a modal dialog.
    NextModal<CScheduledReportSheet> wizard([](CScheduledReportSheet& w) { ClickOn(w, wxID_CANCEL); });
    Press(IDC_SCHEDULE_MODIFY);
    EXPECT_FALSE(wizard.m_bFound);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText,
              "The file of the schedule \"Actions\" has changed since it was listed. The list has been read again.");
    EXPECT_EQ(Static(IDC_SCHEDULE_SUBJECT), "Other");

    m_boxes.clear();
    // The page now holds the "Other" version from its second reading, so putting the first text
    // back counts as a change again.
    Write("Actions", ACTIONS);
    m_answers = {wxID_YES};
    Press(IDC_SCHEDULE_REMOVE);
    EXPECT_TRUE(fs::exists(File("Actions")));
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].m_strText,
              "The file of the schedule \"Actions\" has changed since it was listed. The list has been read again.");
}

TEST_F(CDomainScheduleTest, ModifyShowsTheStoredScheduleAndFinishRewritesTheFileAndTheRecord)
{
    Write("Actions", ACTIONS);
    Write("Two reports", TWO_REPORTS);
    m_pPage->RefreshPage();

    // Cancel leaves the file and the record.
    {
        // The block ends this script before the second one for the same dialog class is set up
        // below.
        NextModal<CScheduledReportSheet> wizard([](CScheduledReportSheet& w) { ClickOn(w, wxID_CANCEL); });
        Press(IDC_SCHEDULE_MODIFY);
        EXPECT_TRUE(wizard.m_bFound);
    }
    EXPECT_EQ(Hex(ReadAllBytes(File("Two reports"))), Hex(LeBytes(TWO_REPORTS)));
    EXPECT_EQ(Details(), TWO_REPORTS_DETAILS);

    // Filled in by the script while the wizard is open and checked after it has closed.
    wxString strName, strUnits, strRecipients;
    bool bNameEnabled = true;
    // Goes through the pages in order: report type, schedule, email. The third wxID_FORWARD, on
    // the last page, finishes the wizard.
    NextModal<CScheduledReportSheet> wizard([&](CScheduledReportSheet& w) {
        strUnits = TypedIn(*w.m_pPageReportType, IDC_SRT_OU_TEXT);
        ClickOn(w, wxID_FORWARD);
        strName = TypedIn(*w.m_pPageSchedule, IDC_SAM_NAME);
        // The name is also the file's name, so Modify shows it but does not let it be edited.
        bNameEnabled = w.m_pPageSchedule->FindWindow(IDC_SAM_NAME)->IsEnabled();
        Tick(*w.m_pPageSchedule, IDC_SAM_HTML, false);
        ClickOn(w, wxID_FORWARD);
        strRecipients = TypedIn(*w.m_pPageEmail, IDC_SES_RECIPIENTS);
        ClickOn(w, wxID_FORWARD);
    });
    Press(IDC_SCHEDULE_MODIFY);
    EXPECT_TRUE(wizard.m_bFound);
    EXPECT_FALSE(wizard.m_bLeftOpen);
    EXPECT_EQ(strName, "Two reports");
    EXPECT_FALSE(bNameEnabled);
    EXPECT_EQ(strUnits, "Sales;Staff");
    EXPECT_EQ(strRecipients, "a@quellbrook.test;b@quellbrook.test;");
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Hex(ReadAllBytes(File("Two reports"))), Hex(LeBytes(TWO_REPORTS_NO_HTML)));
    EXPECT_EQ(Entries(), (std::vector<wxString>{"Actions", "Two reports"}));
    EXPECT_EQ(m_pPage->GetRecords()[1].m_value.strFormats, "CSV");
    EXPECT_EQ(Static(IDC_SCHEDULE_FORMATS), "CSV");
    EXPECT_EQ(m_pPage->GetRecords()[0].m_value.strFormats, "PDF");
    // The stored order is reversed, so the record's first line is now the schedule that was last
    // in TWO_REPORTS.
    EXPECT_EQ(m_pPage->GetRecords()[1].m_value.strScheduleTimes.BeforeFirst('\r'),
              "At 08:00 hrs on day 31 of Jan,Mar,May, starting 03/31/2024");
}

TEST_F(CDomainScheduleTest, AddWithoutMailSettingsAsksForThemAndItsCancelOpensNoWizard)
{
    // Both scripts wait at once, each for its own dialog class, so a wizard opening after the
    // cancelled settings would be noticed.
    NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { ClickOn(d, IDC_EMAIL_CANCEL); });
    NextModal<CScheduledReportSheet> wizard([](CScheduledReportSheet& w) { ClickOn(w, wxID_CANCEL); });
    Press(IDC_SCHEDULE_ADD);
    EXPECT_TRUE(settings.m_bFound);
    EXPECT_FALSE(wizard.m_bFound);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    EXPECT_TRUE(Entries().empty());
}

TEST_F(CDomainScheduleTest, AnAddedScheduleIsWrittenAndBecomesTheLastEntrySelectedAndShown)
{
    // The seven lines are server, port, authentication, user, password, SSL and sender. With this
    // file in place Add goes straight to the wizard.
    WriteAllBytes(m_strFolder + "/EmailSetting/selectEmailsettingfile",
                  LeBytes("mail.quellbrook.test\n25\nNo\n\n\nNo\nreports@quellbrook.test"));
    Write("Two reports", TWO_REPORTS);
    m_pPage->RefreshPage();
    NextModal<CScheduledReportSheet> wizard([](CScheduledReportSheet& w) {
        Tick(*w.m_pPageReportType, IDC_SRT_NEVER_LOGGED_ON, true);
        FinishWizard(w, "Added", "New");
    });
    Press(IDC_SCHEDULE_ADD);
    EXPECT_TRUE(wizard.m_bFound);
    EXPECT_FALSE(wizard.m_bLeftOpen);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Hex(ReadAllBytes(File("Added"))), Hex(LeBytes(ADDED)));
    // Appended, not sorted in.
    EXPECT_EQ(Entries(), (std::vector<wxString>{"Two reports", "Added"}));
    EXPECT_EQ(List().GetSelection(), 1);
    EXPECT_EQ(Details(), "-|General Report|All|At 00:00 hrs every Day, starting 01/15/2024\r\n|"
                         "Never Logged On Accounts Report|admin@quellbrook.test|CSV|No|New");
}
