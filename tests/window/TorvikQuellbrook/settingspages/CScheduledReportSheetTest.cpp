/*
 * Drives the schedule wizard through its modal loop, with steps that click, tick and type from
 * inside that loop. DoModal blocks while the steps run, so they copy what the controls show into
 * locals, and most checks follow once the wizard has closed. Going forward from a page stores its
 * fields in the sheet's m_schedule; going forward from the mail page also writes a file under
 * ScheduleSetting and ends with wxID_OK. The fixture's m_boxes and m_opened collect message boxes
 * and help requests, and m_answers supplies the replies to questions.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include "TorvikQuellbrook/settingspages/CSchedule_ReportType.h"
#include "TorvikQuellbrook/settingspages/CScheduleAdd_Modify.h"
#include "TorvikQuellbrook/settingspages/CScheduleDaily.h"
#include "TorvikQuellbrook/settingspages/CScheduleMonthly.h"
#include "TorvikQuellbrook/settingspages/CScheduleWeekly.h"
#include "TorvikQuellbrook/settingspages/CScheduledEmailSettings.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "TorvikQuellbrook/settingspages/CSelectMonths.h"
#include "core/settings/DomainFolder.h"
#include "platform/files/ProgramFolder.h"
#include "platform/text/Utf16.h"
#include "support/LeBytes.h"
#include "window/CutControls.h"
#include "window/DrawnWindow.h"
#include "ScheduleWizardScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
namespace fs = std::filesystem;

// One field per line: a report that is not chosen leaves a single blank line, a chosen one spreads
// over several. Here the name and account type of the first report are followed by two blanks for
// the other two. After "No" come three format lines, CSV filled and two blank, then subject,
// recipients and the recurrences between the angle brackets.
const char16_t NEVER_LOGGED_ON_ONLY[] = u"Weekly report\n-\n0\nNever Logged On Accounts Report\nUSER ONLY\n\n\nNo\n"
                                        u"CSV\n\n\nStale accounts\nadmin@quellbrook.test\n<\n"
                                        u"Daily;-;09:30;01/15/2024;-\n>\nAll";
// Holds the values that a careless round trip would change: the leading zeros of "0030", the
// spaces around the subject and the slash inside a unit name. Both reports with a period take
// three lines here: name, period and account type. Each unit has its own bracketed pair of display
// name and distinguished name.
const char16_t TWO_UNITS[] = u"Units\n-\n0\n\nReal Last Logon Details Report\nAll\nCOMPUTER ONLY\n"
                             u"Inactive Accounts Report\nCustom 0030\nUSER/COMPUTER\nNo\nCSV\nPDF\nHTML\n Report \n"
                             u"admin@quellbrook.test; ops@quellbrook.test\n<\nWeekly;Mon,Wed;18:00;01/15/2024;-\n>\n"
                             u"[SELECTED]\n<\nSales/East\nOU=Sales/East,DC=quellbrook,DC=test\n>\n<\nStaff\n"
                             u"OU=Staff,DC=quellbrook,DC=test\n>\n";
// The third line, 1 instead of 0, makes this an action schedule, where one period line serves all
// the reports and no report carries its own. "Bogus" is a recurrence without any fields, placed
// between two complete ones to show that it neither stops the parsing nor drops its neighbours.
const char16_t ACTIONS[] = u"Actions\nMoved and disabled\n1\nCustom 007\n\n\nAccount Disabled Report\nUSER ONLY\n"
                           u"Account Moved Report\nCOMPUTER ONLY\n\nYes\n\nPDF\n\n\na@quellbrook.test\n<\n"
                           u"Monthly;31;08:00;03/31/2024;Jan,Mar,May\nBogus\nDaily;-;09:30;01/15/2024;-\n>\nN/A";

// Gives each test a schedule folder below the fixture's temporary directory and the helpers that
// script the wizard. The helpers are static because they work only on the sheet or page handed to
// them.
class CScheduledReportSheetTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the rest of the setup relies on it.
        if (IsSkipped() || HasFatalFailure())
            return;
        // No trailing slash: File and the tests append "/ScheduleSetting" themselves.
        m_strFolder = m_temp.Path("info/QUELLBROOK");
        // The folder has to exist beforehand, because the wizard reports an error when it is
        // missing and does not create it.
        fs::create_directories(m_strFolder + "/ScheduleSetting");
    }

    // The schedule's name is the whole file name, without an extension, so "Weekly report" is
    // stored in a file called exactly that.
    std::string File(const std::string& name) const { return m_strFolder + "/ScheduleSetting/" + name; }

    /// Runs the sheet with the steps working it from inside its loop; the result of DoModal.
    static int Run(CScheduledReportSheet& sheet, std::function<void(CScheduledReportSheet&)> steps)
    {
        // The driver must exist before DoModal is called, since that call does not return until
        // the steps have closed the sheet.
        NextModal<CScheduledReportSheet> driver(std::move(steps));
        const int nResult = sheet.DoModal();
        // If the driver never met the sheet, no step ran and the caller's locals still hold their
        // starting values. The tests therefore tend to start them at the opposite of what they
        // expect.
        EXPECT_TRUE(driver.m_bFound);
        return nResult;
    }

    // On the last page the same button finishes the wizard, so this is also how a test saves.
    static void Next(CScheduledReportSheet& sheet) { ClickOn(sheet, wxID_FORWARD); }
    static void Back(CScheduledReportSheet& sheet) { ClickOn(sheet, wxID_BACKWARD); }

    /// Adds a daily recurrence at that time on 15 January 2024 through the page's Daily button.
    static void AddDaily(CScheduleAdd_Modify& page, int nHour, int nMinute)
    {
        // Set up before the click below, because the Daily button opens its dialog modally and the
        // click returns only after that dialog has closed.
        NextModal<CScheduleDaily> dialog([&](CScheduleDaily& d) {
            // The lists are chosen by position, and position equals value: index 9 in the hours
            // and 30 in the minutes give "09:30".
            Choose(d, IDC_DAILY_HOUR, nHour);
            Choose(d, IDC_DAILY_MINUTE, nMinute);
            SetStartDate(d, 15, wxDateTime::Jan, 2024);
            ClickOn(d, wxID_OK);
        });
        ClickOn(page, IDC_SAM_DAILY);
        EXPECT_TRUE(dialog.m_bFound);
    }

    // Puts the sheet into modify mode with a stored schedule, without reading a file. It must run
    // before DoModal so that the pages start from these values.
    static void ReadInto(CScheduledReportSheet& sheet, const char16_t* text)
    {
        ScheduleSettings stored;
        // A failed ASSERT returns from this helper only: the test is marked as failed, but the
        // sheet stays as it was, set for a new schedule.
        ASSERT_TRUE(ParseScheduleText(FromUtf16(std::u16string(text)), stored));
        sheet.m_schedule = stored;
        sheet.m_bModify = true;
    }

    // The folder handed to every sheet in these tests; schedules go into its ScheduleSetting
    // subfolder.
    std::string m_strFolder;
};
}

TEST_F(CScheduledReportSheetTest, ANewScheduleIsWrittenOnFinishByteForByte)
{
    CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
    wxString strCaption, strSubtitle;
    // Starts as true so that the check for a disabled Back button cannot pass unless the step
    // really looked.
    bool bBackOnFirst = true;
    const int nResult = Run(sheet, [&](CScheduledReportSheet& w) {
        strCaption = w.GetTitle();
        strSubtitle = w.m_pPageReportType->GetSubtitleStatic()->GetLabel();
        bBackOnFirst = w.FindWindow(wxID_BACKWARD)->IsEnabled();
        Tick(*w.m_pPageReportType, IDC_SRT_NEVER_LOGGED_ON, true);
        // Index 1 of the account types is what the file records as "USER ONLY".
        Choose(*w.m_pPageReportType, IDC_SRT_NEVER_LOGGED_ON_TYPE, 1);
        Next(w);
        // Inside the steps a failed ASSERT leaves only the lambda, which keeps the following
        // clicks from landing on the wrong page.
        ASSERT_EQ(w.GetCurrentPage(), w.m_pPageSchedule);
        TypeInto(*w.m_pPageSchedule, IDC_SAM_NAME, "Weekly report");
        AddDaily(*w.m_pPageSchedule, 9, 30);
        Tick(*w.m_pPageSchedule, IDC_SAM_CSV, true);
        Next(w);
        ASSERT_EQ(w.GetCurrentPage(), w.m_pPageEmail);
        TypeInto(*w.m_pPageEmail, IDC_SES_SUBJECT, "Stale accounts");
        // The spaces around the address are trimmed before storing: both the file and
        // m_strRecipients hold it without them.
        TypeInto(*w.m_pPageEmail, IDC_SES_RECIPIENTS, " admin@quellbrook.test ");
        Next(w);
    });
    EXPECT_EQ(strCaption, "Schedule Report");
    EXPECT_EQ(strSubtitle, "Please select the report(s) you want to schedule.");
    EXPECT_FALSE(bBackOnFirst);
    // Fatal, because without a finished wizard there is no file to compare below.
    ASSERT_EQ(nResult, wxID_OK);
    EXPECT_TRUE(m_boxes.empty());
    // Both sides are turned into hex so that a difference in an invisible byte, such as a line
    // end, can be read in the failure message.
    EXPECT_EQ(Hex(ReadAllBytes(File("Weekly report"))), Hex(LeBytes(NEVER_LOGGED_ON_ONLY)));
    EXPECT_EQ(sheet.m_schedule.m_strRecipients, "admin@quellbrook.test");
}

// Adds one daily, one weekly and two monthly recurrences and checks them in two forms: the
// sentence shown in the list and the semicolon-separated entry kept in the schedule.
TEST_F(CScheduledReportSheetTest, TheRecurrenceDialogsGiveTheirEntriesInListOrder)
{
    CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
    std::vector<wxString> rows;
    const int nResult = Run(sheet, [&](CScheduledReportSheet& w) {
        Tick(*w.m_pPageReportType, IDC_SRT_INACTIVE, true);
        Next(w);
        CScheduleAdd_Modify& page = *w.m_pPageSchedule;
        TypeInto(page, IDC_SAM_NAME, "Three");
        AddDaily(page, 9, 30);
        {
            // Each dialog's driver lives in its own block, so it is gone before the next one is
            // set up for the following dialog.
            NextModal<CScheduleWeekly> dialog([&](CScheduleWeekly& d) {
                Tick(d, IDC_WEEKLY_MONDAY + 2, true); // Wednesday
                // Monday is ticked after Wednesday on purpose: the result still reads "Mon,Wed",
                // so the days follow the week and not the order of ticking.
                Tick(d, IDC_WEEKLY_MONDAY, true);
                Choose(d, IDC_WEEKLY_HOUR, 18);
                SetStartDate(d, 15, wxDateTime::Jan, 2024);
                ClickOn(d, wxID_OK);
            });
            ClickOn(page, IDC_SAM_WEEKLY);
        }
        {
            NextModal<CScheduleMonthly> dialog([&](CScheduleMonthly& d) {
                // The month dialog opens on top of the monthly one, so its driver is created
                // within the outer dialog's steps, just before the button that opens it.
                NextModal<CSelectMonths> months([&](CSelectMonths& m) {
                    auto* pSelected = Find<wxRadioButton>(m, IDC_MONTHS_SELECTED);
                    pSelected->SetValue(true);
                    // SetValue on a radio button sends no event, so the click event is built and
                    // sent by hand; otherwise the dialog would not learn of the switch to selected
                    // months.
                    wxCommandEvent click(wxEVT_RADIOBUTTON, IDC_MONTHS_SELECTED);
                    click.SetEventObject(pSelected);
                    pSelected->ProcessWindowEvent(click);
                    // Offsets from January: 0, 2 and 4 stand for January, March and May.
                    for (int nMonth : {0, 2, 4})
                        Tick(m, IDC_MONTH_JANUARY + nMonth, true);
                    ClickOn(m, wxID_OK);
                });
                ClickOn(d, IDC_MONTHLY_SELECT_MONTHS);
                // The day boxes have consecutive ids starting at day 1, so an offset of 30 is day
                // 31.
                Tick(d, IDC_MONTHLY_DAY_1 + 30, true);
                Choose(d, IDC_MONTHLY_HOUR, 8);
                SetStartDate(d, 31, wxDateTime::Mar, 2024);
                ClickOn(d, wxID_OK);
            });
            ClickOn(page, IDC_SAM_MONTHLY);
        }
        {
            // A month choice never made reads as every month.
            NextModal<CScheduleMonthly> dialog([&](CScheduleMonthly& d) {
                Tick(d, IDC_MONTHLY_DAY_1, true);
                Tick(d, IDC_MONTHLY_DAY_1 + 14, true);
                Choose(d, IDC_MONTHLY_HOUR, 23);
                Choose(d, IDC_MONTHLY_MINUTE, 5);
                SetStartDate(d, 1, wxDateTime::Feb, 2024);
                ClickOn(d, wxID_OK);
            });
            ClickOn(page, IDC_SAM_MONTHLY);
        }
        // The rows are read while the page is still open; the entries behind them are checked on
        // the sheet after it has closed.
        rows = Rows(*page.m_pList);
        Tick(page, IDC_SAM_PDF, true);
        // Leaving the page forward is what puts the entries into m_schedule, so this has to happen
        // before the cancel.
        Next(w);
        EXPECT_EQ(w.GetCurrentPage(), w.m_pPageEmail);
        ClickOn(w, wxID_CANCEL);
    });
    EXPECT_EQ(nResult, wxID_CANCEL);
    // The exact wording counts, including the space before the comma in the daily row, since
    // editing a row reads its values back out of this text.
    const std::vector<wxString> expectedRows = {
        "Daily|At 09:30 Hrs every day ,starting 01/15/2024",
        "Weekly|At 18:00 Hrs every Mon,Wed of every week, starting 01/15/2024",
        "Monthly|At 08:00 Hrs on day 31 of Jan,Mar,May, starting 03/31/2024",
        "Monthly|At 23:05 Hrs on day 1,15 of every month, starting 02/01/2024",
    };
    EXPECT_EQ(rows, expectedRows);
    // Five fields: kind, days, time, start date and months. A dash fills a field the kind does not
    // use, so a daily entry has one for both days and months, while "every" is the month field
    // when no months were picked.
    const std::vector<wxString> expectedEntries = {
        "Daily;-;09:30;01/15/2024;-",
        "Weekly;Mon,Wed;18:00;01/15/2024;-",
        "Monthly;31;08:00;03/31/2024;Jan,Mar,May",
        "Monthly;1,15;23:05;02/01/2024;every",
    };
    EXPECT_EQ(sheet.m_schedule.m_arrScheduleEntries, expectedEntries);
    // Cancel writes nothing.
    EXPECT_TRUE(ListFolderFiles(m_strFolder + "/ScheduleSetting").empty());
}

// Opens a stored schedule, walks through all three pages without touching anything and expects the
// same bytes back. It also checks that the family and the name are locked while modifying.
TEST_F(CScheduledReportSheetTest, ModifyingShowsTheStoredScheduleAndFinishWritesItBackUnchanged)
{
    CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
    ReadInto(sheet, TWO_UNITS);
    // A file of that name already exists with other content, so finishing has to replace it, and
    // the empty m_boxes below shows that this happens without a question.
    WriteAllBytes(File("Units"), "old");
    bool bFamilyEnabled = true, bNameEnabled = true;
    wxString strUnits, strDays, strName, strSubject;
    int nFamily = -1, nInactivePeriod = -1, nRealPeriod = -1;
    const int nResult = Run(sheet, [&](CScheduledReportSheet& w) {
        wxWindow& page1 = *w.m_pPageReportType;
        nFamily = Chosen(page1, IDC_SRT_FAMILY);
        bFamilyEnabled = page1.FindWindow(IDC_SRT_FAMILY)->IsEnabled();
        nInactivePeriod = Chosen(page1, IDC_SRT_INACTIVE_PERIOD);
        nRealPeriod = Chosen(page1, IDC_SRT_REAL_LAST_LOGON_PERIOD);
        strDays = TypedIn(page1, IDC_SRT_INACTIVE_DAYS);
        strUnits = TypedIn(page1, IDC_SRT_OU_TEXT);
        Next(w);
        strName = TypedIn(*w.m_pPageSchedule, IDC_SAM_NAME);
        bNameEnabled = w.m_pPageSchedule->FindWindow(IDC_SAM_NAME)->IsEnabled();
        Next(w);
        strSubject = TypedIn(*w.m_pPageEmail, IDC_SES_SUBJECT);
        Next(w);
    });
    EXPECT_EQ(nFamily, 0);
    EXPECT_FALSE(bFamilyEnabled);
    // Entry 4 of this list is the custom period, which is why the day field carries a value.
    EXPECT_EQ(nInactivePeriod, 4);
    EXPECT_EQ(strDays, "0030");
    // The same index means something else here: in the real last logon list 4 is "All", and the
    // custom period comes after it at 5.
    EXPECT_EQ(nRealPeriod, 4);
    // Only the display names are shown, joined with a semicolon. The distinguished names stay
    // behind them and must still reach the file.
    EXPECT_EQ(strUnits, "Sales/East;Staff");
    EXPECT_EQ(strName, "Units");
    // The name is also the file name, so it stays fixed for a schedule that is being modified.
    EXPECT_FALSE(bNameEnabled);
    EXPECT_EQ(strSubject, " Report ");
    ASSERT_EQ(nResult, wxID_OK);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Hex(ReadAllBytes(File("Units"))), Hex(LeBytes(TWO_UNITS)));
}

// A stored schedule with several recurrences appears last entry first. TWO_UNITS holds a single
// entry, so the reversal cannot show in the byte-for-byte test above.
TEST_F(CScheduledReportSheetTest, StoredEntriesShowInReverseAndAnActionScheduleKeepsItsFamily)
{
    CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
    ReadInto(sheet, ACTIONS);
    std::vector<wxString> rows;
    int nFamily = -1, nPeriod = -1;
    bool bFamilyEnabled = true, bDaysShown = false, bMovedTypeEnabled = false, bAllTypeEnabled = true;
    wxString strDays;
    Run(sheet, [&](CScheduledReportSheet& w) {
        wxWindow& page1 = *w.m_pPageReportType;
        nFamily = Chosen(page1, IDC_SRT_FAMILY);
        bFamilyEnabled = page1.FindWindow(IDC_SRT_FAMILY)->IsEnabled();
        nPeriod = Chosen(page1, IDC_SRT_ACTION_PERIOD);
        strDays = TypedIn(page1, IDC_SRT_ACTION_DAYS);
        bDaysShown = page1.FindWindow(IDC_SRT_ACTION_DAYS)->IsShown();
        bMovedTypeEnabled = page1.FindWindow(IDC_SRT_MOVED_TYPE)->IsEnabled();
        bAllTypeEnabled = page1.FindWindow(IDC_SRT_ALL_ACTION_TYPE)->IsEnabled();
        Next(w);
        rows = Rows(*w.m_pPageSchedule->m_pList);
        // Stores the reversed rows in m_schedule, so the entries checked at the end are those of
        // the list and no longer those of the parsed text.
        Next(w);
        ClickOn(w, wxID_CANCEL);
    });
    EXPECT_EQ(nFamily, 1);
    EXPECT_FALSE(bFamilyEnabled);
    // Entry 4 of the shared action period list is the custom one, so the day field has to be
    // visible and hold "007" with its zeros.
    EXPECT_EQ(nPeriod, 4);
    EXPECT_EQ(strDays, "007");
    EXPECT_TRUE(bDaysShown);
    // The type list is enabled beside a ticked report and greyed beside an unticked one; the
    // stored text chooses the moved report but not the one for all actions.
    EXPECT_TRUE(bMovedTypeEnabled);
    EXPECT_FALSE(bAllTypeEnabled);
    // Rows built from stored entries are worded differently from those the dialogs produce: "hrs
    // every Day," here against "Hrs every day ," there. The entry without fields shows its kind
    // and an empty description.
    const std::vector<wxString> expectedRows = {
        "Daily|At 09:30 hrs every Day, starting 01/15/2024",
        "Bogus|",
        "Monthly|At 08:00 hrs on day 31 of Jan,Mar,May, starting 03/31/2024",
    };
    EXPECT_EQ(rows, expectedRows);
    // The bare "Bogus" line has been filled out to five fields, with dashes for days and months
    // and nothing for time and date.
    const std::vector<wxString> expectedEntries = {
        "Daily;-;09:30;01/15/2024;-",
        "Bogus;-;;;-",
        "Monthly;31;08:00;03/31/2024;Jan,Mar,May",
    };
    EXPECT_EQ(sheet.m_schedule.m_arrScheduleEntries, expectedEntries);
    EXPECT_EQ(sheet.m_schedule.m_strActionPeriod, "Custom 007");
    EXPECT_TRUE(sheet.m_schedule.m_moved.m_bChosen);
}

// Remove and Modify act on the first selected row only. The test covers an empty list, a refused
// and an accepted removal with two rows selected, and an edit that starts from the row's text.
TEST_F(CScheduledReportSheetTest, RowsAreRemovedAndEditedOneAtATime)
{
    CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
    std::vector<wxString> afterRemove, afterEdit;
    int nHour = -1, nMinute = -1;
    wxString strDate;
    Run(sheet, [&](CScheduledReportSheet& w) {
        Tick(*w.m_pPageReportType, IDC_SRT_INACTIVE, true);
        Next(w);
        CScheduleAdd_Modify& page = *w.m_pPageSchedule;
        wxListCtrl& list = *page.m_pList;
        // With nothing in the list, both buttons only show a message, which gives the first two
        // boxes.
        ClickOn(page, IDC_SAM_REMOVE);
        ClickOn(page, IDC_SAM_MODIFY);
        AddDaily(page, 1, 0);
        AddDaily(page, 2, 0);
        AddDaily(page, 3, 0);
        // Two rows are selected together, 02:00 and 03:00, to show that a single removal takes
        // just the upper one.
        list.SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        list.SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // The replies are used in order: the first removal is refused and leaves three rows, the
        // second is accepted. The selection survives the refusal, so it needs no renewal in
        // between.
        m_answers = {wxID_NO, wxID_YES};
        ClickOn(page, IDC_SAM_REMOVE);
        EXPECT_EQ(list.GetItemCount(), 3);
        ClickOn(page, IDC_SAM_REMOVE);
        afterRemove = Rows(list);

        // The row is overwritten directly in the list, so the dialog can show 07:05 and 9 March
        // only if Modify takes its values from the displayed text.
        list.SetItemText(0, "Daily");
        list.SetItem(0, 1, "At 07:05 Hrs every day ,starting 03/09/2024");
        list.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        {
            NextModal<CScheduleDaily> dialog([&](CScheduleDaily& d) {
                nHour = Chosen(d, IDC_DAILY_HOUR);
                nMinute = Chosen(d, IDC_DAILY_MINUTE);
                // 1204 is the id of the start date picker. The date is formatted year first,
                // independent of the month-first form used in the rows.
                strDate = Find<wxDatePickerCtrl>(d, 1204)->GetValue().Format("%Y-%m-%d");
                // Only the hour changes, so the edited row must keep minute 05 and the start date:
                // 07:05 becomes 08:05.
                Choose(d, IDC_DAILY_HOUR, 8);
                ClickOn(d, wxID_OK);
            });
            ClickOn(page, IDC_SAM_MODIFY);
        }
        afterEdit = Rows(list);
        ClickOn(w, wxID_CANCEL);
    });
    // Two messages about a missing selection plus one question for each of the two removal
    // attempts. The check is fatal because the lines below index into the vector.
    ASSERT_EQ(m_boxes.size(), 4u);
    EXPECT_EQ(m_boxes[0].m_strText, "Please select schedule you want to remove.");
    EXPECT_EQ(m_boxes[1].m_strText, "Please select schedule you want to modify.");
    EXPECT_EQ(m_boxes[2].m_strText, "Do you want to remove selected schedule?");
    EXPECT_EQ(m_boxes[2].m_nStyle & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
    const std::vector<wxString> expectedAfterRemove = {
        "Daily|At 01:00 Hrs every day ,starting 01/15/2024",
        "Daily|At 03:00 Hrs every day ,starting 01/15/2024",
    };
    EXPECT_EQ(afterRemove, expectedAfterRemove);
    EXPECT_EQ(nHour, 7);
    EXPECT_EQ(nMinute, 5);
    EXPECT_EQ(strDate, "2024-03-09");
    const std::vector<wxString> expectedAfterEdit = {
        "Daily|At 08:05 Hrs every day ,starting 03/09/2024",
        "Daily|At 03:00 Hrs every day ,starting 01/15/2024",
    };
    EXPECT_EQ(afterEdit, expectedAfterEdit);
}

// Runs into seven refusals in a row and then goes back one page. The current page is noted along
// the way, so both the message and the page that stays open are checked.
TEST_F(CScheduledReportSheetTest, ARefusedPageKeepsTheWizardOnItWithItsMessage)
{
    CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
    std::vector<wxWizardPage*> pages;
    const int nResult = Run(sheet, [&](CScheduledReportSheet& w) {
        Next(w);
        pages.push_back(w.GetCurrentPage());
        Tick(*w.m_pPageReportType, IDC_SRT_INACTIVE, true);
        // Choosing the custom period without typing any days is what the second refusal is about.
        Choose(*w.m_pPageReportType, IDC_SRT_INACTIVE_PERIOD, 4);
        Next(w);
        pages.push_back(w.GetCurrentPage());
        // Tests the limit from both sides: 100000 is refused, while 99999 on the next attempt lets
        // the wizard move on.
        TypeInto(*w.m_pPageReportType, IDC_SRT_INACTIVE_DAYS, "100000");
        Next(w);
        TypeInto(*w.m_pPageReportType, IDC_SRT_INACTIVE_DAYS, "99999");
        Next(w);
        pages.push_back(w.GetCurrentPage());
        // No recurrence has been added and no format ticked yet, but the message is about the
        // name, so the name is checked first.
        TypeInto(*w.m_pPageSchedule, IDC_SAM_NAME, "a.b");
        Next(w);
        pages.push_back(w.GetCurrentPage());
        TypeInto(*w.m_pPageSchedule, IDC_SAM_NAME, "Nightly");
        AddDaily(*w.m_pPageSchedule, 0, 0);
        Tick(*w.m_pPageSchedule, IDC_SAM_HTML, true);
        Next(w);
        TypeInto(*w.m_pPageEmail, IDC_SES_RECIPIENTS, "  ");
        Next(w);
        // The empty part between the two semicolons makes the whole list invalid, although both
        // addresses are well formed.
        TypeInto(*w.m_pPageEmail, IDC_SES_RECIPIENTS, "a@quellbrook.test;;b@quellbrook.test");
        Next(w);
        // The folder is gone: the file cannot be made.
        fs::remove_all(m_strFolder + "/ScheduleSetting");
        // A valid recipient again, so the missing folder is the only reason left for the refusal.
        TypeInto(*w.m_pPageEmail, IDC_SES_RECIPIENTS, "a@quellbrook.test");
        Next(w);
        pages.push_back(w.GetCurrentPage());
        // Back still works after the failed save, so the user is not stuck on the last page.
        Back(w);
        pages.push_back(w.GetCurrentPage());
        ClickOn(w, wxID_CANCEL);
    });
    EXPECT_EQ(nResult, wxID_CANCEL);
    const std::vector<wxWizardPage*> expectedPages = {sheet.m_pPageReportType, sheet.m_pPageReportType,
                                                      sheet.m_pPageSchedule, sheet.m_pPageSchedule,
                                                      sheet.m_pPageEmail, sheet.m_pPageSchedule};
    EXPECT_EQ(pages, expectedPages);
    ASSERT_EQ(m_boxes.size(), 7u);
    EXPECT_EQ(m_boxes[0].m_strText, "Please select report you want to schedule.");
    EXPECT_EQ(m_boxes[1].m_strText, "Please enter no. of days.");
    EXPECT_EQ(m_boxes[2].m_strText, "Please enter day less than 100000");
    EXPECT_EQ(m_boxes[3].m_strText, "Schedule name can not contain any of the following Characters :\n  .\\/:*?<>|\"`");
    EXPECT_EQ(m_boxes[4].m_strText, "Please enter receiver");
    EXPECT_EQ(m_boxes[5].m_strText, "Please enter valid email address.");
    // Only the fixed first line is compared; the text after the line break is shown if the check
    // fails.
    EXPECT_TRUE(m_boxes[6].m_strText.StartsWith("Schedule setting file creating error.\n")) << m_boxes[6].m_strText;
    EXPECT_EQ(m_boxes[6].m_strCaption, "Torvik Quellbrook");
    // The failed save must not bring the removed folder back.
    EXPECT_FALSE(fs::exists(m_strFolder + "/ScheduleSetting"));
}

// Each family has its own set of controls on the first page. Switching hides one set without
// clearing its ticks, but only the visible family is stored when the page is left.
TEST_F(CScheduledReportSheetTest, SwitchingTheFamilyShowsItsControlsAndKeepsTheTicks)
{
    CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
    bool bInactiveShown = true, bActionShown = false, bKept = false, bBackShown = false;
    int nPeriod = -1, nActionPeriod = -1;
    Run(sheet, [&](CScheduledReportSheet& w) {
        wxWindow& page1 = *w.m_pPageReportType;
        // These are the defaults of a new schedule, read before anything is touched.
        nPeriod = Chosen(page1, IDC_SRT_INACTIVE_PERIOD);
        nActionPeriod = Chosen(page1, IDC_SRT_ACTION_PERIOD);
        Tick(page1, IDC_SRT_REAL_LAST_LOGON, true);
        Choose(page1, IDC_SRT_FAMILY, 1);
        bInactiveShown = page1.FindWindow(IDC_SRT_INACTIVE)->IsShown();
        bActionShown = page1.FindWindow(IDC_SRT_ALL_ACTION)->IsShown();
        // Ticked while the action family is showing, then hidden by the switch back, to prove that
        // a hidden tick does not reach the schedule.
        Tick(page1, IDC_SRT_SET_PASSWORD, true);
        Choose(page1, IDC_SRT_FAMILY, 0);
        bKept = IsTicked(page1, IDC_SRT_REAL_LAST_LOGON) && page1.FindWindow(IDC_SRT_REAL_LAST_LOGON)->IsShown();
        // True when the action control is hidden again after the return to the account family.
        bBackShown = !page1.FindWindow(IDC_SRT_SET_PASSWORD)->IsShown();
        Next(w);
        ClickOn(w, wxID_CANCEL);
    });
    EXPECT_EQ(nPeriod, 1);
    EXPECT_EQ(nActionPeriod, 0);
    EXPECT_FALSE(bInactiveShown);
    EXPECT_TRUE(bActionShown);
    EXPECT_TRUE(bKept);
    EXPECT_TRUE(bBackShown);
    EXPECT_EQ(sheet.m_schedule.m_family, ScheduleFamily::Account);
    EXPECT_TRUE(sheet.m_schedule.m_realLastLogon.m_bChosen);
    // The period was never chosen, so this is the list's default in its stored form.
    EXPECT_EQ(sheet.m_schedule.m_realLastLogon.m_strPeriod, "7");
    // Hidden, the action ticks are not stored.
    EXPECT_FALSE(sheet.m_schedule.m_setPassword.m_bChosen);
}

// When the wizard is started for one particular report, that report is ticked and greyed, the
// family is locked, and subtitle and titles name the report. Each case runs the wizard up to the
// mail page and cancels there.
TEST_F(CScheduledReportSheetTest, AReportPagesPresetTicksItsReportForGood)
{
    const struct
    {
        // The number given to PresetReport. From 3 upwards it belongs to the action family, below
        // that to the account reports.
        int nIndex;
        // Position in the report's own period list, so the custom period is 4 for inactive
        // accounts but 5 for real last logon. Without a period list the value is not checked.
        int nPeriod;
        int nCheck;
        int nType; ///< the report's account-type list, 0 for none
        // 0 where the report has no period list; the action reports share one.
        int nPeriodList;
        // 0 where there is no day field to check, as in the set password case, whose period 2 is
        // not the custom one.
        int nDays;
        const char* subtitle;
        // The window title on each of the three pages in turn. The never logged on report words
        // its second page differently, so one title per case would not do.
        const char* titles[3];
    } cases[] = {
        {0, 4, IDC_SRT_INACTIVE, IDC_SRT_INACTIVE_TYPE, IDC_SRT_INACTIVE_PERIOD, IDC_SRT_INACTIVE_DAYS,
         "Report for Inactive Accounts is selected. Click Next to proceed.",
         {"Schedule Report - Inactive Accounts Report", "Schedule Report - Inactive Accounts Report",
          "Schedule Report - Inactive Accounts Report"}},
        {1, 0, IDC_SRT_NEVER_LOGGED_ON, IDC_SRT_NEVER_LOGGED_ON_TYPE, 0, 0,
         "Report for Never Logged On Accounts is selected. Click Next to proceed.",
         {"Schedule Report - Never Logged On Accounts Report",
          "Schedule Report - Never Logged On Users Accounts Report",
          "Schedule Report - Never Logged On Accounts Report"}},
        {2, 5, IDC_SRT_REAL_LAST_LOGON, IDC_SRT_REAL_LAST_LOGON_TYPE, IDC_SRT_REAL_LAST_LOGON_PERIOD,
         IDC_SRT_REAL_LAST_LOGON_DAYS, "Report for Real Last Logon Details is selected. Click Next to proceed.",
         {"Schedule Report - Real Last Logon Details Report", "Schedule Report - Real Last Logon Details Report",
          "Schedule Report - Real Last Logon Details Report"}},
        {5, 4, IDC_SRT_DISABLED, IDC_SRT_DISABLED_TYPE, IDC_SRT_ACTION_PERIOD, IDC_SRT_ACTION_DAYS,
         "Report for Disable Action is selected. Click Next to proceed.",
         {"Schedule Report - Account Disabled Report", "Schedule Report - Account Disabled Report",
          "Schedule Report - Account Disabled Report"}},
        {4, 2, IDC_SRT_SET_PASSWORD, 0, IDC_SRT_ACTION_PERIOD, 0,
         "Report for Set Password Action is selected. Click Next to proceed.",
         {"Schedule Report - Set Password Report", "Schedule Report - Set Password Report",
          "Schedule Report - Set Password Report"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nIndex);
        // The fixture collects boxes over the whole test, so each case has to start with an empty
        // list.
        m_boxes.clear();
        CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
        if (c.nIndex >= 3)
            sheet.m_schedule.m_family = ScheduleFamily::Action;
        sheet.m_nPeriodIndex = c.nPeriod;
        sheet.m_nAccountTypeIndex = 2;
        sheet.PresetReport(c.nIndex);
        // Set after PresetReport and still shown in the day field, so the page takes the days from
        // the sheet only when the wizard runs.
        sheet.m_strCustomDays = "45";
        std::vector<wxString> titles;
        wxString strSubtitle, strDays;
        bool bTicked = false, bCheckEnabled = true, bFamilyEnabled = true, bTypeEnabled = false, bOthersOff = false;
        int nType = -1, nPeriod = -1;
        const int nResult = Run(sheet, [&](CScheduledReportSheet& w) {
            wxWindow& page1 = *w.m_pPageReportType;
            titles.push_back(w.GetTitle());
            strSubtitle = w.m_pPageReportType->m_strSubtitle;
            bTicked = IsTicked(page1, c.nCheck);
            bCheckEnabled = page1.FindWindow(c.nCheck)->IsEnabled();
            bFamilyEnabled = page1.FindWindow(IDC_SRT_FAMILY)->IsEnabled();
            bOthersOff = true;
            // Covers the reports of both families, so a tick on a hidden one would be noticed as
            // well.
            for (int nId : {IDC_SRT_INACTIVE, IDC_SRT_NEVER_LOGGED_ON, IDC_SRT_REAL_LAST_LOGON, IDC_SRT_ALL_ACTION,
                            IDC_SRT_SET_PASSWORD, IDC_SRT_DISABLED, IDC_SRT_MOVED, IDC_SRT_DELETED})
                if (nId != c.nCheck && IsTicked(page1, nId))
                    bOthersOff = false;
            if (c.nType)
            {
                bTypeEnabled = page1.FindWindow(c.nType)->IsEnabled();
                nType = Chosen(page1, c.nType);
            }
            if (c.nPeriodList)
                nPeriod = Chosen(page1, c.nPeriodList);
            if (c.nDays)
                strDays = TypedIn(page1, c.nDays);
            // Nothing has been ticked by the script, so the preset alone must satisfy the first
            // page.
            Next(w);
            titles.push_back(w.GetTitle());
            TypeInto(*w.m_pPageSchedule, IDC_SAM_NAME, "Preset");
            AddDaily(*w.m_pPageSchedule, 0, 0);
            Tick(*w.m_pPageSchedule, IDC_SAM_CSV, true);
            Next(w);
            titles.push_back(w.GetTitle());
            ClickOn(w, wxID_CANCEL);
        });
        EXPECT_EQ(nResult, wxID_CANCEL);
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(titles, std::vector<wxString>(std::begin(c.titles), std::end(c.titles)));
        EXPECT_EQ(strSubtitle, c.subtitle);
        EXPECT_TRUE(bTicked);
        EXPECT_FALSE(bCheckEnabled);
        EXPECT_FALSE(bFamilyEnabled);
        EXPECT_TRUE(bOthersOff);
        if (c.nType)
        {
            EXPECT_TRUE(bTypeEnabled);
            EXPECT_EQ(nType, 2);
        }
        if (c.nPeriodList)
        {
            EXPECT_EQ(nPeriod, c.nPeriod);
        }
        if (c.nDays)
        {
            EXPECT_EQ(strDays, "45");
        }
    }
}

// Clicks Help twice and looks at the second request, so the button has to keep working after its
// first use.
TEST_F(CScheduledReportSheetTest, HelpOpensTheHelpFileAtTheWizardsContext)
{
    CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
    Run(sheet, [&](CScheduledReportSheet& w) {
        ClickOn(w, wxID_HELP);
        ClickOn(w, wxID_HELP);
        ClickOn(w, wxID_CANCEL);
    });
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened[1].second, 101);
    EXPECT_TRUE(m_opened[1].first.EndsWith("Help- Torvik Quellbrook.chm")) << m_opened[1].first;
}


TEST_F(CScheduledReportSheetTest, HelpOnEveryPageOpensTheHelpFileOrSaysWhichFileCouldNotBeOpened)
{
    const struct
    {
        const char* m_szWhat;
        bool m_bDesktopOpens;
    } cases[] = {{"a desktop that opens the file", true}, {"a desktop that cannot", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szWhat);
        m_opened.clear();
        m_boxes.clear();
        // Replaces the desktop call. The result tells the program whether the file was opened, and
        // that decides whether a message follows.
        SetDesktopOpenHook([&](const wxString& strTarget, int nContext) {
            m_opened.emplace_back(strTarget, nContext);
            return c.m_bDesktopOpens;
        });
        CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
        // Counts the pages actually visited; an ASSERT that leaves the steps early would show up
        // as a count below 2.
        int nPages = 0;
        Run(sheet, [&](CScheduledReportSheet& w) {
            // The button on the first two pages, twice each: the third needs a filled second.
            for (int nPage = 0; nPage < 2; ++nPage)
            {
                ClickOn(w, wxID_HELP);
                ClickOn(w, wxID_HELP);
                ++nPages;
                if (nPage == 0)
                {
                    Tick(*w.m_pPageReportType, IDC_SRT_INACTIVE, true);
                    Next(w);
                    ASSERT_EQ(w.GetCurrentPage(), w.m_pPageSchedule);
                }
            }
            ClickOn(w, wxID_CANCEL);
        });
        EXPECT_EQ(nPages, 2);
        // Two clicks on each of two pages give four requests in either case, since a failure to
        // open does not prevent the next attempt.
        ASSERT_EQ(m_opened.size(), 4u);
        for (const auto& opened : m_opened)
        {
            EXPECT_EQ(opened.first, GetExeFolder() + "Help- Torvik Quellbrook.chm");
            EXPECT_EQ(opened.second, 101);
        }
        std::vector<std::string> said;
        for (const MessageBoxCall& box : m_boxes)
            said.push_back(box.m_strText.utf8_string());
        const std::string strNotOpened =
            "The help file could not be opened:\n" + (GetExeFolder() + "Help- Torvik Quellbrook.chm").utf8_string();
        // No message when the desktop opened the file, otherwise one for each of the four clicks.
        EXPECT_EQ(said, c.m_bDesktopOpens ? std::vector<std::string>()
                                          : std::vector<std::string>(4, strNotOpened));
    }
}

// F1 pressed on the X server, as a person presses it, on each page: what the Help button does.
TEST_F(CScheduledReportSheetTest, F1OnEveryPageDoesWhatHelpDoes)
{
    // Always reports failure, so that every F1 ends in a message box, which the steps can wait
    // for.
    SetDesktopOpenHook([&](const wxString& strTarget, int nContext) {
        m_opened.emplace_back(strTarget, nContext);
        return false;
    });
    wxUIActionSimulator keys;
    keys.MouseMove(0, 0);
    CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
    std::vector<std::string> said;
    Run(sheet, [&](CScheduledReportSheet& w) {
        for (int nPage = 0; nPage < 2; ++nPage)
        {
            SCOPED_TRACE(nPage);
            // A simulated key goes to whichever window has the keyboard, so pressing F1 before the
            // wizard has it would send the key elsewhere.
            ASSERT_TRUE(RunActiveLoopUntil([&] { return HasTheKeys(w); }));
            // The key arrives through the event loop some time after the call, so the number of
            // boxes before it is kept and the loop runs until it grows.
            const size_t nBefore = m_boxes.size();
            keys.Char(WXK_F1);
            EXPECT_TRUE(RunActiveLoopUntil([&] { return m_boxes.size() > nBefore; }));
            if (nPage == 0)
            {
                Tick(*w.m_pPageReportType, IDC_SRT_INACTIVE, true);
                Next(w);
                ASSERT_EQ(w.GetCurrentPage(), w.m_pPageSchedule);
            }
        }
        ClickOn(w, wxID_CANCEL);
    });
    for (const MessageBoxCall& box : m_boxes)
        said.push_back(box.m_strText.utf8_string());
    const std::string strNotOpened =
        "The help file could not be opened:\n" + (GetExeFolder() + "Help- Torvik Quellbrook.chm").utf8_string();
    EXPECT_EQ(said, std::vector<std::string>(2, strNotOpened));
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened[0].second, 101);
}

// Takes the wizard through five states that show different controls and collects the names of
// those cut off in each. The expected result is an empty list every time.
TEST_F(CScheduledReportSheetTest, EveryControlShowsWholeAtTheWizardsSizeWhateverThePageShows)
{
    CScheduledReportSheet sheet(nullptr, m_strFolder, "QUELLBROOK");
    std::vector<std::pair<std::string, std::vector<std::string>>> shown;
    const int nResult = Run(sheet, [&](CScheduledReportSheet& w) {
        // The sizes the layout gave, as the window shows them.
        auto look = [&](const std::string& what) { shown.emplace_back(what, CutControls(w)); };
        CSchedule_ReportType& page1 = *w.m_pPageReportType;
        look("account reports");
        // The custom periods add their day fields beside the lists.
        Tick(page1, IDC_SRT_INACTIVE, true);
        Tick(page1, IDC_SRT_REAL_LAST_LOGON, true);
        // Both custom periods are chosen, at index 4 and 5 of their lists, to bring up the most
        // controls this family can show.
        Choose(page1, IDC_SRT_INACTIVE_PERIOD, 4);
        Choose(page1, IDC_SRT_REAL_LAST_LOGON_PERIOD, 5);
        look("account reports with custom periods");
        ShootWindow(w, "schedule-wizard-report-page.png");
        Choose(page1, IDC_SRT_FAMILY, 1);
        Choose(page1, IDC_SRT_ACTION_PERIOD, 4);
        look("action reports with a custom period");
        Choose(page1, IDC_SRT_FAMILY, 0);
        // Custom periods without days would be refused by Next. The action family's custom period
        // can stay empty because its controls are hidden by now.
        TypeInto(page1, IDC_SRT_INACTIVE_DAYS, "30");
        TypeInto(page1, IDC_SRT_REAL_LAST_LOGON_DAYS, "30");
        Next(w);
        ASSERT_EQ(w.GetCurrentPage(), w.m_pPageSchedule);
        look("schedule page");
        TypeInto(*w.m_pPageSchedule, IDC_SAM_NAME, "Sizes");
        AddDaily(*w.m_pPageSchedule, 9, 30);
        Tick(*w.m_pPageSchedule, IDC_SAM_CSV, true);
        Next(w);
        ASSERT_EQ(w.GetCurrentPage(), w.m_pPageEmail);
        look("mail page");
        ClickOn(w, wxID_CANCEL);
    });
    EXPECT_EQ(nResult, wxID_CANCEL);
    // Guards against steps that ended early: fewer than five looks would otherwise pass unnoticed
    // in the loop below.
    ASSERT_EQ(shown.size(), 5u);
    for (const auto& [what, cut] : shown)
        EXPECT_EQ(cut, std::vector<std::string>()) << what;
}
