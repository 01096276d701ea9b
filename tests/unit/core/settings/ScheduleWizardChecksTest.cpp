/*
 * Runs the schedule wizard's page checks, the storing of its choices in a ScheduleSettings and the
 * final write of the schedule file. Most tests walk a table of inputs and expected messages, where
 * an empty message means the input passed and SCOPED_TRACE names the failing row. The page checks
 * work on plain values; the ScheduleFinishTest fixture adds a temporary domain folder, so its
 * tests can compare FinishSchedule's message with the schedule object and the bytes on disk. Page
 * titles and the reading of start dates are covered at the end.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "core/settings/ScheduleEntry.h"
#include "core/settings/ScheduleWizardChecks.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// Messages are compared in full, so a change of wording in the checks has to be made here as well.
const char* const ENTER_DAYS = "Please enter no. of days.";
const char* const TOO_MANY_DAYS = "Please enter day less than 100000";
const char* const SELECT_REPORT = "Please select report you want to schedule.";

// Ticks the inactive-accounts report alone with list index 4, the Custom entry of that list, so
// the typed day count decides the outcome.
ReportSelection InactiveCustom(const char* days)
{
    ReportSelection s;
    s.m_bInactive = true;
    s.m_nInactivePeriod = 4;
    s.m_strInactiveDays = days;
    s.m_strInactiveAccountType = "USER ONLY";
    return s;
}

// Complete enough for FinishSchedule to write: a name, a description, one report, one format and
// one recurrence entry. Subject and recipients are missing because FinishSchedule takes them as
// arguments and stores them itself.
ScheduleSettings Weekly(const char* name)
{
    ScheduleSettings s;
    s.m_strScheduleName = name;
    s.m_strDescription = "-";
    // The values are the chosen flag, the period and the account type, in that order; this report
    // has no period.
    s.m_neverLoggedOn = {true, "", "USER/COMPUTER"};
    s.m_bHTML = true;
    s.m_arrScheduleEntries = {"Weekly;Mon,Wed;18:00;01/15/2024;-"};
    return s;
}

class ScheduleFinishTest : public ::testing::Test
{
protected:
    // FinishSchedule does not make this folder: without it the write fails with the file creating
    // error, which a later test relies on.
    void SetUp() override { fs::create_directories(m_root.Path("QUELLBROOK/ScheduleSetting")); }
    wxString Domain() const { return m_root.Path("QUELLBROOK"); }
    std::string File(const std::string& name) const { return m_root.Path("QUELLBROOK/ScheduleSetting/" + name); }
    TempFolder m_root;
};
}

// The limit is on the number, not on the characters typed: 0099999 passes with seven characters,
// while 00100000 is one too many. Twenty nines must be told as too many and not wrap round to a
// small number. Anything that is not all digits, a minus sign included, is told like an empty
// field.
TEST(ScheduleWizardChecks, CustomDayCountsUpTo99999PassAsTyped)
{
    const struct
    {
        const char* days;
        const char* message;
    } cases[] = {
        {"", ENTER_DAYS},        {"0", ""},           {"99999", ""},          {"100000", TOO_MANY_DAYS},
        {"0099999", ""},         {"00100000", TOO_MANY_DAYS}, {"99999999999999999999", TOO_MANY_DAYS},
        {"12a", ENTER_DAYS},     {"-5", ENTER_DAYS},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(CheckScheduleDays(c.days), c.message);
    }
    ScheduleSettings schedule;
    // The typed text is stored, not the number: 0030 becomes Custom 0030 and not Custom 30.
    StoreReportSelection(InactiveCustom("0030"), schedule);
    EXPECT_EQ(schedule.m_inactive.m_strPeriod, "Custom 0030");
}

TEST(ScheduleWizardChecks, ReportSelectionChecksRunInOrderAndOnlyForTickedCustomReports)
{
    ReportSelection both = InactiveCustom("");
    both.m_bRealLastLogon = true;
    // Index 5 is Custom in this list, not 4 as in the inactive list, because All takes index 4
    // here.
    both.m_nRealLastLogonPeriod = 5;
    both.m_strRealLastLogonDays = "100000";
    // The real-last-logon count is told first; the inactive one on a later Next.
    EXPECT_EQ(CheckReportSelection(both), TOO_MANY_DAYS);
    // With the first count valid, the check goes on to the inactive count, which is still empty.
    both.m_strRealLastLogonDays = "5";
    EXPECT_EQ(CheckReportSelection(both), ENTER_DAYS);

    // The Custom period with its empty day count is still set, but an unticked report's period is
    // not looked at. Never Logged On needs no period, so ticking it alone is enough.
    ReportSelection unticked = InactiveCustom("");
    unticked.m_bInactive = false;
    unticked.m_bNeverLoggedOn = true;
    EXPECT_EQ(CheckReportSelection(unticked), "");
    unticked.m_bNeverLoggedOn = false;
    EXPECT_EQ(CheckReportSelection(unticked), SELECT_REPORT);

    ReportSelection action;
    // Family 1 is the action reports, as the storing test below shows; family 0 is the account
    // reports.
    action.m_nFamily = 1;
    // The account reports ticked in the hidden family do not count.
    action.m_bInactive = true;
    EXPECT_EQ(CheckReportSelection(action), SELECT_REPORT);
    action.m_bSetPassword = true;
    // Index 4 is Custom in the action list, and no days are typed yet. The period belongs to the
    // family, not to a single action report.
    action.m_nActionPeriod = 4;
    EXPECT_EQ(CheckReportSelection(action), ENTER_DAYS);
    action.m_strActionDays = "100000";
    EXPECT_EQ(CheckReportSelection(action), TOO_MANY_DAYS);
    action.m_strActionDays = "012";
    EXPECT_EQ(CheckReportSelection(action), "");
}

// Each row runs both ways: PeriodValue turns an index and typed days into the stored text, and
// PeriodIndex turns that text back into the index and the days. For example, Action index 4 with
// 007 gives Custom 007 and comes back as 4 and 007. The same index means different things in
// different lists, so the list has to be passed along.
TEST(ScheduleWizardChecks, StoredPeriodsAndTheirListIndexes)
{
    const struct
    {
        PeriodList list;
        int nIndex;
        const char* days;
        const char* value;
    } cases[] = {
        {PeriodList::Inactive, 0, "", "1"},         {PeriodList::Inactive, 1, "", "7"},
        {PeriodList::Inactive, 2, "", "15"},        {PeriodList::Inactive, 3, "", "30"},
        {PeriodList::Inactive, 4, "12", "Custom 12"}, {PeriodList::RealLastLogon, 3, "", "30"},
        {PeriodList::RealLastLogon, 4, "", "All"},  {PeriodList::RealLastLogon, 5, "0", "Custom 0"},
        {PeriodList::Action, 0, "", "Last 1 Day"},  {PeriodList::Action, 1, "", "Last 7 Days"},
        {PeriodList::Action, 3, "", "Last 30 Days"}, {PeriodList::Action, 4, "007", "Custom 007"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PeriodValue(c.list, c.nIndex, c.days), c.value);
        // New for each row, so a preset has to leave it empty.
        wxString strDays;
        EXPECT_EQ(PeriodIndex(c.list, c.value, strDays), c.nIndex);
        EXPECT_EQ(strDays, c.days);
    }
    wxString strDays;
    // All is an entry of the real-last-logon list only and 8 is no preset, so neither has an index
    // in the inactive list.
    EXPECT_EQ(PeriodIndex(PeriodList::Inactive, "All", strDays), -1);
    EXPECT_EQ(PeriodIndex(PeriodList::Inactive, "8", strDays), -1);
    // No choice stores no period.
    for (const PeriodList list : {PeriodList::Inactive, PeriodList::RealLastLogon, PeriodList::Action})
        EXPECT_EQ(PeriodValue(list, -1, "12"), "");
}

// The schedule starts with account-report values and then takes an action selection. Only the
// action fields and the shared blank-report flag may change, so that switching families does not
// lose what was set up in the other.
TEST(ScheduleWizardChecks, StoringOneFamilyLeavesTheOtherAsItWas)
{
    ScheduleSettings schedule;
    schedule.m_strOUText = "Sales";
    schedule.m_inactive = {true, "7", "USER ONLY"};
    ReportSelection action;
    action.m_nFamily = 1;
    // Index 2 of the action list, stored as Last 15 Days.
    action.m_nActionPeriod = 2;
    action.m_bDisabled = true;
    action.m_strDisabledAccountType = "COMPUTER ONLY";
    action.m_bDontSendBlank = true;
    action.m_strOUText = "All";
    StoreReportSelection(action, schedule);
    EXPECT_EQ(schedule.m_family, ScheduleFamily::Action);
    EXPECT_EQ(schedule.m_strActionPeriod, "Last 15 Days");
    EXPECT_TRUE(schedule.m_disabled.m_bChosen);
    EXPECT_EQ(schedule.m_disabled.m_strAccountType, "COMPUTER ONLY");
    EXPECT_FALSE(schedule.m_allAction.m_bChosen);
    EXPECT_TRUE(schedule.m_bDontSendBlank);
    // The unit text is an account-report value.
    EXPECT_EQ(schedule.m_strOUText, "Sales");
    EXPECT_TRUE(schedule.m_inactive.m_bChosen);
    EXPECT_EQ(schedule.m_inactive.m_strPeriod, "7");
}

// Rows with several faults fix the order of the checks: a.b has no entries and no format either,
// yet the characters are told first, and Weekly with no entries and no format is told about the
// entries.
TEST(ScheduleWizardChecks, RecurrencePageChecksTheNameThenTheListThenTheFormats)
{
    const char* const CHARACTERS = "Schedule name can not contain any of the following Characters :\n  .\\/:*?<>|\"`";
    const struct
    {
        const char* name;
        size_t nRows;
        bool bFormat;
        const char* message;
    } cases[] = {
        {"a.b", 0, false, CHARACTERS},       {"a`b", 1, true, CHARACTERS},
        {"x\"y", 1, true, CHARACTERS},       {"   ", 0, false, "Please enter schedule name."},
        {" Weekly ", 0, false, "Please add at least one schedule."},
        {"Weekly", 2, false, "Please select at least one report format."},
        {"Weekly", 1, true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // CheckScheduleDetails changes the name and description it is given, so each row needs
        // variables of its own.
        wxString strName = c.name;
        wxString strDescription = "  ";
        EXPECT_EQ(CheckScheduleDetails(strName, strDescription, c.nRows, false, c.bFormat, false), c.message);
    }
    wxString strName = " Weekly ";
    wxString strDescription = "  ";
    // The first format flag is set here and the second in the table above; either alone is enough.
    ASSERT_EQ(CheckScheduleDetails(strName, strDescription, 1, true, false, false), "");
    // The outer blanks are trimmed in the caller's variable, and a blank description becomes a
    // dash.
    EXPECT_EQ(strName, "Weekly");
    EXPECT_EQ(strDescription, "-");
}

// Outer blanks are dropped and a comma is stored as a semicolon. One semicolon at the end is
// allowed and kept, but an empty address at the start or in the middle is refused, and so is a
// line break between addresses.
TEST_F(ScheduleFinishTest, RecipientsAreCheckedAndWrittenWithSemicolons)
{
    const struct
    {
        const char* recipients;
        const char* message;
        const char* stored;
    } cases[] = {
        {"   ", "Please enter receiver", nullptr},
        {"a@quellbrook.test;;b@quellbrook.test", "Please enter valid email address.", nullptr},
        {";a@quellbrook.test", "Please enter valid email address.", nullptr},
        {"a@quellbrook.test\nb@quellbrook.test", "Please enter valid email address.", nullptr},
        {" a@quellbrook.test, b@quellbrook.test ", "", "a@quellbrook.test; b@quellbrook.test"},
        {"a@quellbrook.test;", "", "a@quellbrook.test;"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.recipients);
        ScheduleSettings schedule = Weekly("Weekly");
        EXPECT_EQ(FinishSchedule(Domain(), false, "", c.recipients, schedule), c.message);
        // A refused row must leave no file behind.
        EXPECT_EQ(fs::exists(File("Weekly")), c.stored != nullptr);
        if (!c.stored)
            continue;
        EXPECT_EQ(schedule.m_strRecipients, c.stored);
        // The whole file is compared, so an added, dropped or moved line fails here. The
        // recurrence entries stand between a line with < and a line with >, and the last line,
        // All, has no line feed after it.
        const std::string expected =
            LeBytes("Weekly\n-\n0\nNever Logged On Accounts Report\nUSER/COMPUTER\n\n\nNo\n\n\nHTML\n\n") +
            LeBytes(std::string(c.stored)) + LeBytes("\n<\nWeekly;Mon,Wed;18:00;01/15/2024;-\n>\nAll");
        EXPECT_EQ(Hex(ReadAllBytes(File("Weekly"))), Hex(expected));
        // The next row saves a new schedule under the same name and would be refused as taken if
        // the file stayed.
        fs::remove(File("Weekly"));
    }
}

TEST_F(ScheduleFinishTest, ANewNameTakenInAnyCaseIsRefusedBeforeTheLengthWhileModifyingReplacesTheFile)
{
    // Differs from the schedule's name in case only, so an exact comparison of names would miss
    // it.
    WriteAllBytes(File("weekly"), "old");
    ScheduleSettings schedule = Weekly("WEEKLY");
    EXPECT_EQ(FinishSchedule(Domain(), false, "s", "a@quellbrook.test", schedule),
              "An account with this name already exists. Please enter different name.");
    EXPECT_EQ(ReadAllBytes(File("weekly")), "old");
    // A refusal leaves the schedule object as it was, so the subject passed in is not stored.
    EXPECT_EQ(schedule.m_strSubject, "");

    ScheduleSettings same = Weekly("weekly");
    // The flag true means an existing schedule is being modified, so its own file does not count
    // as a taken name. The subject keeps its outer blanks, unlike the recipients.
    ASSERT_EQ(FinishSchedule(Domain(), true, " Subject ", "a@quellbrook.test", same), "");
    EXPECT_EQ(same.m_strSubject, " Subject ");
    EXPECT_EQ(ReadAllBytes(File("weekly")).substr(0, LeBytes("weekly\n-\n0\n").size()), LeBytes("weekly\n-\n0\n"));

    // Both taken and one character too long, so the message shows which check comes first.
    const std::string taken101(101, 'w');
    WriteAllBytes(File(taken101), "old");
    ScheduleSettings longName = Weekly(taken101.c_str());
    EXPECT_EQ(FinishSchedule(Domain(), false, "", "a@quellbrook.test", longName),
              "An account with this name already exists. Please enter different name.");
    // The same length with a free name now reaches the length check; 100 characters below is the
    // longest name accepted.
    longName.m_strScheduleName = std::string(101, 'x');
    EXPECT_EQ(FinishSchedule(Domain(), false, "", "a@quellbrook.test", longName),
              "Schedule name can not exeed 100 characters.");
    ScheduleSettings limit = Weekly(std::string(100, 'x').c_str());
    EXPECT_EQ(FinishSchedule(Domain(), false, "", "a@quellbrook.test", limit), "");
    EXPECT_TRUE(fs::exists(File(std::string(100, 'x'))));
}

// The schedule file holds one value to a line, so a line feed inside the subject would shift every
// line after it. The check therefore has to come before the file is made.
TEST_F(ScheduleFinishTest, AFileThatCannotBeWrittenOrASubjectWithALineBreakIsToldAndNothingIsWritten)
{
    ScheduleSettings schedule = Weekly("Weekly");
    EXPECT_EQ(FinishSchedule(Domain(), false, "two\nlines", "a@quellbrook.test", schedule),
              "A value of the schedule holds a line break, so it was not saved.");
    EXPECT_FALSE(fs::exists(File("Weekly")));
    EXPECT_EQ(schedule.m_strSubject, "");

    // With the folder gone the file cannot be created, whatever account runs the test.
    fs::remove_all(m_root.Path("QUELLBROOK/ScheduleSetting"));
    const wxString strMessage = FinishSchedule(Domain(), false, "", "a@quellbrook.test", schedule);
    EXPECT_TRUE(strMessage.StartsWith("Schedule setting file creating error.\n")) << strMessage;
    // Some reason must follow the fixed first line; its wording is left open.
    EXPECT_GT(strMessage.length(), wxString("Schedule setting file creating error.\n").length());
}

// The second argument changes the title of report 1 only, and only when it is 1. An index outside
// 0 to 7 gives the bare title. Report 4 is an action report, so the subtitle names it under family
// 1 and falls back to the prompt under family 0.
TEST(ScheduleWizardChecks, PresetTitlesAndSubtitles)
{
    EXPECT_EQ(PresetPageTitle(0, 0), "Schedule Report - Inactive Accounts Report");
    EXPECT_EQ(PresetPageTitle(1, 0), "Schedule Report - Never Logged On Accounts Report");
    EXPECT_EQ(PresetPageTitle(1, 1), "Schedule Report - Never Logged On Users Accounts Report");
    EXPECT_EQ(PresetPageTitle(1, 2), "Schedule Report - Never Logged On Accounts Report");
    EXPECT_EQ(PresetPageTitle(5, 1), "Schedule Report - Account Disabled Report");
    EXPECT_EQ(PresetPageTitle(8, 0), "Schedule Report");
    EXPECT_EQ(PresetPageTitle(-1, 2), "Schedule Report");
    EXPECT_EQ(ReportSelectionSubtitle(0, 2), "Report for Real Last Logon Details is selected. Click Next to proceed.");
    EXPECT_EQ(ReportSelectionSubtitle(1, 4), "Report for Set Password Action is selected. Click Next to proceed.");
    EXPECT_EQ(ReportSelectionSubtitle(0, 4), "Please select the report(s) you want to schedule.");
    EXPECT_EQ(ReportSelectionSubtitle(0, -1), "Please select the report(s) you want to schedule.");
}

// The order is month, day, year, with or without leading zeros, and slashes are required. The day
// is checked against its month and year: 02/29 is valid in 2024 but not in 2023, and April has no
// 31st.
TEST(ScheduleEntry, StartDatesReadAsTheRecurrenceDialogsReadThem)
{
    const struct
    {
        const char* text;
        bool bValid;
        int nMonth, nDay, nYear;
    } cases[] = {
        {"03/09/2024", true, 3, 9, 2024}, {"3/9/2024", true, 3, 9, 2024},   {"02/29/2024", true, 2, 29, 2024},
        {"02/29/2023", false, 0, 0, 0},   {"13/01/2024", false, 0, 0, 0},  {"04/31/2024", false, 0, 0, 0},
        {"01/15/1899", false, 0, 0, 0},   {"", false, 0, 0, 0},            {"01-15-2024", false, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        int nMonth = 0, nDay = 0, nYear = 0;
        EXPECT_EQ(ParseScheduleDate(c.text, nMonth, nDay, nYear), c.bValid);
        // What the three numbers hold after a refused date is not laid down, so they are compared
        // for valid dates only.
        if (c.bValid)
        {
            EXPECT_EQ(nMonth, c.nMonth);
            EXPECT_EQ(nDay, c.nDay);
            EXPECT_EQ(nYear, c.nYear);
        }
    }
}
