/*
 * Writes schedules to files and reads them back, comparing the bytes with complete example texts.
 * Each example pairs a function that fills the settings with the exact UTF-16 text expected on
 * disk, so the file layout is fixed here and not merely what writer and reader agree on. Other
 * tests feed the reader cut or altered copies of these texts, which must give a reason and no
 * half-filled settings. The writer in turn gets values that would break the line layout or leave
 * the folder, and must refuse them before any file appears.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "core/settings/ScheduleFile.h"
#include "platform/text/Utf16.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
// The text ends at its first zero character, so an example cannot hold one.
wxString Text(const char16_t* text)
{
    return FromUtf16(std::u16string(text));
}

/// A domain folder with its schedule folder.
class ScheduleFolder
{
public:
    ScheduleFolder() { std::filesystem::create_directories(m_root.Path("ScheduleSetting")); }
    // Cuts the last slash and what follows it, because the schedule functions add the
    // ScheduleSetting part to the domain path themselves.
    wxString Domain() const { return wxString(m_root.Path("")).BeforeLast('/'); }
    // An empty name gives the path of the schedule folder itself, which the refusal test uses to
    // check that the folder is empty.
    std::string File(const std::string& name) const { return m_root.Path("ScheduleSetting/" + name); }

private:
    TempFolder m_root;
};

// The base for NoUnit and for each refused value below, so a change here reaches those tests as
// well. The unit text is left at its default, which is written as "All".
ScheduleSettings NeverLoggedOnOnly()
{
    ScheduleSettings s;
    s.m_strScheduleName = "Weekly report";
    s.m_strDescription = "-";
    // The never logged on report has no period: the middle value stays empty, and the file has no
    // line for it.
    s.m_neverLoggedOn = {true, "", "USER ONLY"};
    s.m_bCSV = true;
    s.m_strSubject = "Stale accounts";
    s.m_strRecipients = "admin@quellbrook.test";
    s.m_arrScheduleEntries = {"Daily;-;09:30;01/15/2024;-"};
    return s;
}
// After "USER ONLY" come two empty lines for the two reports not chosen, then the blank-report
// answer "No". CSV is followed by two empty lines for PDF and HTML, then the subject. No line feed
// follows the closing "All".
const char16_t NEVER_LOGGED_ON_ONLY[] = u"Weekly report\n-\n0\nNever Logged On Accounts Report\nUSER ONLY\n\n\nNo\n"
                                        u"CSV\n\n\nStale accounts\nadmin@quellbrook.test\n<\n"
                                        u"Daily;-;09:30;01/15/2024;-\n>\nAll";

ScheduleSettings SetPasswordOnly()
{
    ScheduleSettings s;
    s.m_strScheduleName = "Passwords";
    s.m_strDescription = "Monthly reset list";
    s.m_family = ScheduleFamily::Action;
    s.m_strActionPeriod = "Custom 007";
    s.m_setPassword.m_bChosen = true;
    // Held for the other family; never written.
    s.m_inactive = {true, "7", "USER ONLY"};
    s.m_bDontSendBlank = true;
    s.m_bPDF = s.m_bHTML = true;
    s.m_strRecipients = "a@quellbrook.test;b@quellbrook.test";
    // Day 31 stands before days 1 and 15 on purpose: the entries keep the order given and are not
    // sorted.
    s.m_arrScheduleEntries = {"Monthly;31;08:00;03/31/2024;Jan,Mar,May", "Monthly;1,15;23:05;02/01/2024;every"};
    // A unit text is set, yet the expected file ends in "N/A", because schedules of the action
    // family are not limited to units.
    s.m_strOUText = "Sales/East";
    return s;
}
// The period line after the family 1 is followed by five report slots. Here the second holds "Set
// Password Report" without an account type, and the other four are empty lines. "Yes" follows,
// then the empty CSV line, PDF, HTML and an empty subject.
const char16_t SET_PASSWORD_ONLY[] = u"Passwords\nMonthly reset list\n1\nCustom 007\n\nSet Password Report\n\n\n\nYes\n\n"
                                     u"PDF\nHTML\n\na@quellbrook.test;b@quellbrook.test\n<\n"
                                     u"Monthly;31;08:00;03/31/2024;Jan,Mar,May\nMonthly;1,15;23:05;02/01/2024;every\n"
                                     u">\nN/A";

ScheduleSettings TwoUnits()
{
    ScheduleSettings s;
    // The two UTF-8 bytes are one character, U+00E4, and the file holds it as one 16-bit unit.
    // This covers names outside ASCII both in the text and in the file name.
    s.m_strScheduleName = wxString::FromUTF8("Units \xc3\xa4");
    s.m_strDescription = "-";
    s.m_realLastLogon = {true, "All", "COMPUTER ONLY"};
    // Leading zeros have to survive writing and reading, so the period is kept as text, not as a
    // number.
    s.m_inactive = {true, "Custom 0030", "USER/COMPUTER"};
    s.m_bCSV = s.m_bPDF = s.m_bHTML = true;
    // The blanks around the subject are part of the value and must not be trimmed.
    s.m_strSubject = " Report ";
    s.m_strRecipients = "admin@quellbrook.test; ops@quellbrook.test";
    s.m_arrScheduleEntries = {"Weekly;Mon,Wed;18:00;01/15/2024;-"};
    // Differs from "All" only in case: the units are written.
    s.m_strOUText = "all";
    // A slash is allowed in a unit name, which is just a line of the file, but not in a schedule
    // name, which becomes a file name.
    s.m_units = {{"Sales/East", "OU=Sales/East,DC=quellbrook,DC=test"}, {"Staff", "OU=Staff,DC=quellbrook,DC=test"}};
    return s;
}
// The units follow the "[SELECTED]" marker, each as a block of "<", name, distinguished name and
// ">". Unlike the "All" and "N/A" endings, this form closes with a line feed.
const char16_t TWO_UNITS[] = u"Units \u00e4\n-\n0\n\nReal Last Logon Details Report\nAll\nCOMPUTER ONLY\n"
                             u"Inactive Accounts Report\nCustom 0030\nUSER/COMPUTER\nNo\nCSV\nPDF\nHTML\n Report \n"
                             u"admin@quellbrook.test; ops@quellbrook.test\n<\nWeekly;Mon,Wed;18:00;01/15/2024;-\n>\n"
                             u"[SELECTED]\n<\nSales/East\nOU=Sales/East,DC=quellbrook,DC=test\n>\n<\nStaff\n"
                             u"OU=Staff,DC=quellbrook,DC=test\n>\n";

// An empty unit text without units is neither "All" nor "N/A", so the marker is written with
// nothing after it, and reading must accept that.
ScheduleSettings NoUnit()
{
    ScheduleSettings s = NeverLoggedOnOnly();
    s.m_strScheduleName = "No unit";
    s.m_strOUText = "";
    return s;
}
const char16_t NO_UNIT[] = u"No unit\n-\n0\nNever Logged On Accounts Report\nUSER ONLY\n\n\nNo\n"
                           u"CSV\n\n\nStale accounts\nadmin@quellbrook.test\n<\n"
                           u"Daily;-;09:30;01/15/2024;-\n>\n[SELECTED]\n";

// Holds a function instead of finished settings, so each test gets a fresh copy and may change it
// freely.
struct Example
{
    const char* label;
    ScheduleSettings (*make)();
    const char16_t* text;
};
const Example EXAMPLES[] = {
    {"never logged on only, every unit", NeverLoggedOnOnly, NEVER_LOGGED_ON_ONLY},
    {"set password only", SetPasswordOnly, SET_PASSWORD_ONLY},
    {"two reports in two units", TwoUnits, TWO_UNITS},
    {"the unit marker without a unit", NoUnit, NO_UNIT},
};
}

TEST(ScheduleFile, EachExampleIsWrittenByteForByteAndReadBackToTheSameFile)
{
    for (const Example& example : EXAMPLES)
    {
        SCOPED_TRACE(example.label);
        ScheduleFolder folder;
        const ScheduleSettings schedule = example.make();
        const FileResult scheduleWritten = WriteScheduleFile(folder.Domain(), schedule);
        ASSERT_TRUE(scheduleWritten) << scheduleWritten.m_strError;
        // The file name is converted as UTF-8; with another conversion the example named with
        // U+00E4 might not be found.
        const std::string written = ReadAllBytes(folder.File(schedule.m_strScheduleName.ToStdString(wxConvUTF8)));
        // Both sides are compared as hex, so that zero bytes and line feeds show up in a failure
        // message.
        EXPECT_EQ(Hex(written), Hex(LeBytes(example.text)));

        const SettingsRead<ScheduleSettings> result = ReadScheduleFile(folder.Domain(), schedule.m_strScheduleName);
        ASSERT_TRUE(result) << result.m_strReason;
        const ScheduleSettings& read = result.m_value;
        EXPECT_EQ(read.m_family, schedule.m_family);
        EXPECT_EQ(read.m_arrScheduleEntries, schedule.m_arrScheduleEntries);
        // Everything read is written again to the same bytes.
        ScheduleFolder again;
        // The second writing goes to a folder of its own, so the bytes compared cannot be left
        // over from the first.
        const FileResult writtenAgain = WriteScheduleFile(again.Domain(), read);
        ASSERT_TRUE(writtenAgain) << writtenAgain.m_strError;
        EXPECT_EQ(Hex(ReadAllBytes(again.File(schedule.m_strScheduleName.ToStdString(wxConvUTF8)))), Hex(written));
    }
}

TEST(ScheduleFile, ValuesReadBackFromTheFileOfTwoUnitsAndOfAnActionSchedule)
{
    ScheduleSettings units;
    ASSERT_TRUE(ParseScheduleText(Text(TWO_UNITS), units));
    EXPECT_EQ(units.m_strScheduleName, wxString::FromUTF8("Units \xc3\xa4"));
    EXPECT_FALSE(units.m_neverLoggedOn.m_bChosen);
    EXPECT_TRUE(units.m_realLastLogon.m_bChosen);
    EXPECT_EQ(units.m_realLastLogon.m_strPeriod, "All");
    EXPECT_EQ(units.m_realLastLogon.m_strAccountType, "COMPUTER ONLY");
    EXPECT_EQ(units.m_inactive.m_strPeriod, "Custom 0030");
    EXPECT_EQ(units.m_strSubject, " Report ");
    EXPECT_EQ(units.m_strRecipients, "admin@quellbrook.test; ops@quellbrook.test");
    // The unit text "all" given on writing is not stored. On reading it is built from the unit
    // names, so it comes back as "Sales/East;Staff".
    EXPECT_EQ(units.m_strOUText, "Sales/East;Staff");
    ASSERT_EQ(units.m_units.size(), 2u);
    EXPECT_EQ(units.m_units[1].m_strDN, "OU=Staff,DC=quellbrook,DC=test");

    ScheduleSettings action;
    ASSERT_TRUE(ParseScheduleText(Text(SET_PASSWORD_ONLY), action));
    EXPECT_EQ(action.m_family, ScheduleFamily::Action);
    EXPECT_EQ(action.m_strActionPeriod, "Custom 007");
    EXPECT_TRUE(action.m_setPassword.m_bChosen);
    EXPECT_FALSE(action.m_allAction.m_bChosen);
    EXPECT_TRUE(action.m_bDontSendBlank);
    EXPECT_FALSE(action.m_bCSV);
    EXPECT_TRUE(action.m_bPDF);
    EXPECT_EQ(action.m_strSubject, "");
    EXPECT_EQ(action.m_strOUText, "N/A");
}

// The form with units is left out because it can be cut and still be whole: TWO_UNITS ending right
// after "[SELECTED]" and its line feed has the same shape as NO_UNIT, which is accepted.
TEST(ScheduleFile, EveryTruncationOfAFileEndingInAllOrNAIsNotASchedule)
{
    for (const char16_t* text : {NEVER_LOGGED_ON_ONLY, SET_PASSWORD_ONLY})
    {
        const std::string whole = LeBytes(text);
        // Goes byte by byte and stops one short of the full length, so the whole file is never
        // tried. An odd length ends inside a 16-bit character and gives the first reason; an even
        // one, 0 included, gives the reason about the lines.
        for (size_t n = 0; n < whole.size(); ++n)
        {
            SCOPED_TRACE(n);
            ScheduleFolder folder;
            WriteAllBytes(folder.File("Cut"), whole.substr(0, n));
            const SettingsRead<ScheduleSettings> read = ReadScheduleFile(folder.Domain(), "Cut");
            ASSERT_FALSE(read);
            EXPECT_EQ(read.m_state, SettingsFileState::Damaged);
            EXPECT_EQ(read.m_strReason, "\"" + folder.File("Cut") + "\" is not a schedule file: " +
                                            (n % 2 ? "it has an odd number of bytes, so it ends inside a character."
                                                   : "its lines are not those of a whole schedule (cut short, or a "
                                                     "line out of place)."));
            // No reader acts on half a schedule.
            EXPECT_EQ(read.m_value.m_strScheduleName, "");
        }
    }
}

// Each text breaks one rule of the layout while its other lines stay in order. The action
// schedule, for instance, ends in "All" where its family needs "N/A", and the family line "0 "
// shows that blanks are not trimmed.
TEST(ScheduleFile, DamagedFilesAreNotSchedules)
{
    const struct
    {
        const char* label;
        const char16_t* text;
    } cases[] = {
        {"a unit block cut after its name", u"N\n-\n0\nNever Logged On Accounts Report\nUSER ONLY\n\n\nNo\nCSV\n\n\n"
                                            u"\na@q.test\n<\nDaily;-;09:30;01/15/2024;-\n>\n[SELECTED]\n<\nStaff\n"},
        {"a slot lost its account type", u"N\n-\n0\nNever Logged On Accounts Report\n\n\nNo\nCSV\n\n\n"
                                         u"\na@q.test\n<\nDaily;-;09:30;01/15/2024;-\n>\nAll"},
        {"an unknown family", u"N\n-\n2\nNever Logged On Accounts Report\nUSER ONLY\n\n\nNo\nCSV\n\n\n"
                              u"\na@q.test\n<\nDaily;-;09:30;01/15/2024;-\n>\nAll"},
        {"a family line with a blank", u"N\n-\n0 \nNever Logged On Accounts Report\nUSER ONLY\n\n\nNo\nCSV\n\n\n"
                                       u"\na@q.test\n<\nDaily;-;09:30;01/15/2024;-\n>\nAll"},
        {"no report chosen", u"N\n-\n0\n\n\n\nNo\nCSV\n\n\n\na@q.test\n<\nDaily;-;09:30;01/15/2024;-\n>\nAll"},
        {"no format", u"N\n-\n0\nNever Logged On Accounts Report\nUSER ONLY\n\n\nNo\n\n\n\n"
                      u"\na@q.test\n<\nDaily;-;09:30;01/15/2024;-\n>\nAll"},
        {"no recurrence", u"N\n-\n0\nNever Logged On Accounts Report\nUSER ONLY\n\n\nNo\nCSV\n\n\n"
                          u"\na@q.test\n<\n>\nAll"},
        {"an action schedule with units", u"N\n-\n1\nLast 1 Day\n\nSet Password Report\n\n\n\nNo\nCSV\n\n\n"
                                          u"\na@q.test\n<\nDaily;-;09:30;01/15/2024;-\n>\nAll"},
        {"lines after the unit part", u"N\n-\n0\nNever Logged On Accounts Report\nUSER ONLY\n\n\nNo\nCSV\n\n\n"
                                      u"\na@q.test\n<\nDaily;-;09:30;01/15/2024;-\n>\nAll\nmore"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ScheduleSettings schedule;
        EXPECT_FALSE(ParseScheduleText(Text(c.text), schedule));
    }
    ScheduleFolder folder;
    // One byte after a whole schedule makes the count odd, and that alone is enough to refuse it.
    WriteAllBytes(folder.File("Odd"), LeBytes(NEVER_LOGGED_ON_ONLY) + "A");
    const SettingsRead<ScheduleSettings> odd = ReadScheduleFile(folder.Domain(), "Odd");
    EXPECT_FALSE(odd);
    EXPECT_EQ(odd.m_strReason, "\"" + folder.File("Odd") +
                                   "\" is not a schedule file: it has an odd number of bytes, so it ends inside a character.");
    // The unit block is complete, so the lone surrogate is what makes this file unreadable. The
    // message counts characters from 1: 98 up to the end of the daily entry, 2 for the closing ">"
    // line, 11 for the marker line, 2 for the "<" line and 5 for "Staff" make 118, so the half
    // pair is number 119.
    WriteAllBytes(folder.File("Half"), LeBytes(u"N\n-\n0\nNever Logged On Accounts Report\nUSER ONLY\n\n\nNo\nCSV\n\n\n"
                                               u"\na@q.test\n<\nDaily;-;09:30;01/15/2024;-\n>\n[SELECTED]\n<\nStaff\xDC00\n"
                                               u"OU=Staff\n>\n"));
    const SettingsRead<ScheduleSettings> half = ReadScheduleFile(folder.Domain(), "Half");
    EXPECT_FALSE(half);
    EXPECT_EQ(half.m_state, SettingsFileState::Damaged);
    EXPECT_EQ(half.m_strReason, "\"" + folder.File("Half") +
                                    "\" is not a schedule file: it holds half of a surrogate pair (U+DC00) at character 119.");
    // A schedule that is not there is missing, not damaged; a name no schedule could have is damaged.
    EXPECT_EQ(ReadScheduleFile(folder.Domain(), "None").m_state, SettingsFileState::Missing);
    EXPECT_EQ(ReadScheduleFile(folder.Domain(), "a/b").m_state, SettingsFileState::Damaged);
}

TEST(ScheduleFile, ValuesThatWouldAddLinesOrLeaveTheFolderAreRefusedAndNothingIsWritten)
{
    const struct
    {
        const char* label;
        // Spoils one value of an otherwise good schedule, so a refusal can come from that value
        // alone. A plain function pointer is enough, as the lambdas capture nothing.
        void (*spoil)(ScheduleSettings&);
    } cases[] = {
        {"a subject with a line feed", [](ScheduleSettings& s) { s.m_strSubject = "Stale\nTo: x@evil.test"; }},
        {"recipients with a line break", [](ScheduleSettings& s) { s.m_strRecipients = "a@q.test\r\nb@q.test"; }},
        {"a unit name with a line feed", [](ScheduleSettings& s) {
             s.m_strOUText = "Staff";
             // Each value takes one line of the file, so this name would close its own unit block
             // early and leave the distinguished name outside it.
             s.m_units = {{"Staff\n>", "OU=Staff,DC=quellbrook,DC=test"}};
         }},
        {"a name with a grave accent", [](ScheduleSettings& s) { s.m_strScheduleName = "Weekly`report"; }},
        {"a name with a slash", [](ScheduleSettings& s) { s.m_strScheduleName = "../Weekly"; }},
        {"a name of 101 characters", [](ScheduleSettings& s) { s.m_strScheduleName = wxString('n', 101); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ScheduleFolder folder;
        ScheduleSettings schedule = NeverLoggedOnOnly();
        c.spoil(schedule);
        const FileResult refused = WriteScheduleFile(folder.Domain(), schedule);
        EXPECT_FALSE(refused);
        EXPECT_FALSE(refused.m_strError.empty());
        // A refusal must come before the file is made; an empty or half-written file would be
        // listed as a damaged schedule.
        EXPECT_TRUE(std::filesystem::is_empty(folder.File("")));
    }
    ScheduleFolder folder;
    ScheduleSettings longest = NeverLoggedOnOnly();
    // 100 characters is the longest name accepted, against the 101 refused above.
    longest.m_strScheduleName = wxString('n', 100);
    const FileResult scheduleWritten = WriteScheduleFile(folder.Domain(), longest);
    EXPECT_TRUE(scheduleWritten) << scheduleWritten.m_strError;
}

TEST(ScheduleFile, AFileThatCannotBeMadeGivesTheReason)
{
    TempFolder domain; // no ScheduleSetting folder
    const FileResult refused = WriteScheduleFile(wxString(domain.Path("")).BeforeLast('/'), NeverLoggedOnOnly());
    EXPECT_FALSE(refused);
    const wxString error = refused.m_strError;
    EXPECT_TRUE(error.StartsWith("Schedule setting file creating error.\n")) << error;
    // The text after the first line comes from the system and can vary, so the test asks only that
    // there is some.
    EXPECT_GT(error.length(), wxString("Schedule setting file creating error.\n").length());
}

TEST(ScheduleFile, ModifyingReplacesTheWholeFileAndNamesCompareWithoutCase)
{
    ScheduleFolder folder;
    ScheduleSettings schedule = TwoUnits();
    // Both schedules need the same name, so that the second writing meets the file of the first.
    schedule.m_strScheduleName = "Weekly report";
    const FileResult scheduleWritten = WriteScheduleFile(folder.Domain(), schedule);
    ASSERT_TRUE(scheduleWritten) << scheduleWritten.m_strError;
    const FileResult modified = WriteScheduleFile(folder.Domain(), NeverLoggedOnOnly());
    ASSERT_TRUE(modified) << modified.m_strError;
    // The first schedule is longer than the second, so any of its bytes left at the end would show
    // here.
    EXPECT_EQ(Hex(ReadAllBytes(folder.File("Weekly report"))), Hex(LeBytes(NEVER_LOGGED_ON_ONLY)));

    EXPECT_TRUE(ScheduleNameTaken(folder.Domain(), "WEEKLY REPORT"));
    // The whole name must match; the beginning of a taken name is still free.
    EXPECT_FALSE(ScheduleNameTaken(folder.Domain(), "Weekly"));
    // Only files count as schedules, so a folder inside ScheduleSetting must not be listed.
    std::filesystem::create_directories(folder.File("A folder"));
    EXPECT_EQ(ListScheduleFiles(folder.Domain()), std::vector<wxString>{"Weekly report"});
}
