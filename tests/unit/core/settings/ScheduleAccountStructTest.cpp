/*
 * Turns schedule files into the records a list shows, and checks what happens to those records and
 * files afterwards. The tests write raw UTF-16 text into a temporary ScheduleSetting folder, load
 * it through LoadScheduleRecords and compare the shown texts, with a damaged file kept in the list
 * and marked as such. A loaded record is then the reference for CheckScheduleFile, which tells
 * whether the file still is what was listed, so loading has to come before the file is altered.
 * Updating a record works in memory from parsed settings and needs no folder. The last tests cover
 * the small text helpers for showing lists and finding an entry.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/settings/ScheduleAccountStruct.h"
#include "platform/text/Utf16.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
// The line order is fixed: name, description, family 0, then one slot for each report, the
// blank-report answer, three format lines, subject, recipients, the entries between "<" and ">",
// and the units. A report or format that is not chosen still takes one empty line, as the real
// last logon slot does after "USER ONLY" and PDF does between CSV and HTML. Dropping such a line
// would shift everything after it.
const char16_t NEVER_AND_INACTIVE[] =
    u"Two reports\nStale accounts each week\n0\nNever Logged On Accounts Report\nUSER ONLY\n\n"
    u"Inactive Accounts Report\nCustom 45\nCOMPUTER ONLY\nYes\nCSV\n\nHTML\nStale\n"
    u"a@quellbrook.test;b@quellbrook.test;\n<\nDaily;-;09:30;01/15/2024;-\nWeekly;Mon,Wed;18:00;01/15/2024;-\n"
    u"Monthly;1,15;23:05;02/01/2024;every\nMonthly;31;08:00;03/31/2024;Jan,Mar,May\n>\n"
    u"[SELECTED]\n<\nSales\nOU=Sales,DC=quellbrook,DC=test\n>\n<\nStaff\nOU=Staff,DC=quellbrook,DC=test\n>\n";
// Family 1 has one period line for all its reports, then their slots: a name alone for the
// password report, a name and an account type for the disabled and moved ones, an empty line for
// one not chosen. The unknown entry type "Bogus" does not make the file damaged.
const char16_t ACTIONS[] = u"Actions\n-\n1\nCustom 007\n\nSet Password Report\nAccount Disabled Report\nUSER ONLY\n"
                           u"Account Moved Report\nCOMPUTER ONLY\n\nNo\n\nPDF\n\nMoved\na@quellbrook.test\n<\n"
                           u"Bogus;-;09:30;01/15/2024;-\n>\nN/A";
// Its first line is "Logons", and loading compares that line with the file name. Written under
// another name, this text is listed as damaged.
const char16_t REAL_LOGON_ALL_UNITS[] = u"Logons\n-\n0\n\nReal Last Logon Details Report\nAll\nUSER/COMPUTER\n\nNo\n"
                                        u"\nPDF\n\n\nops@quellbrook.test\n<\nDaily;-;07:05;01/15/2024;-\n>\nAll";

// Creates the ScheduleSetting folder at once, so tests can write into it and an empty folder can
// be told from a missing one. Each object has its own temporary root, so schedules of one test do
// not show up in another.
class ScheduleFolder
{
public:
    ScheduleFolder() { std::filesystem::create_directories(m_root.Path("ScheduleSetting")); }
    // Cuts the path at its last slash, because the schedule functions add "/ScheduleSetting/"
    // themselves; the error text expected on removal is built the same way.
    wxString Domain() const { return wxString(m_root.Path("")).BeforeLast('/'); }
    std::string File(const std::string& name) const { return m_root.Path("ScheduleSetting/" + name); }
    // Puts the bytes down without the schedule writer, so a test can store a file whose name and
    // first line disagree.
    void Write(const std::string& name, const char16_t* text) const { WriteAllBytes(File(name), LeBytes(text)); }

private:
    TempFolder m_root;
};

// Marks damaged records in the name, so that one comparison covers the names, their order and
// their state.
std::vector<wxString> Names(const std::vector<ListedSchedule>& records)
{
    std::vector<wxString> names;
    for (const ListedSchedule& listed : records)
        names.push_back(listed.m_value.strScheduleName + (listed.IsDamaged() ? " (damaged)" : ""));
    return names;
}
}

TEST(ScheduleAccountStruct, ARecordHoldsTheShownTextsOfEachKindOfSchedule)
{
    ScheduleFolder folder;
    folder.Write("Two reports", NEVER_AND_INACTIVE);
    folder.Write("Actions", ACTIONS);
    folder.Write("Logons", REAL_LOGON_ALL_UNITS);
    const std::vector<ListedSchedule> records = LoadScheduleRecords(folder.Domain());
    ASSERT_EQ(records.size(), 3u);
    for (const ListedSchedule& listed : records)
        EXPECT_TRUE(listed) << listed.m_strReason;

    // The positions follow the listing order, "Actions", "Logons", "Two reports", and not the
    // order of writing. A further file in this test could move all of them.
    const ScheduleAccountStruct& actions = records[0].m_value;
    EXPECT_EQ(actions.strScheduleName, "Actions");
    EXPECT_EQ(actions.strDescription, "-");
    EXPECT_EQ(actions.strReportType, "Software Activity Report");
    EXPECT_EQ(actions.strOUText, "N/A");
    // The names are joined by commas in the order of their slots in the file, without the unchosen
    // ones.
    EXPECT_EQ(actions.strReports, "Set Password Report,Account Disabled Report,Account Moved Report");
    EXPECT_EQ(actions.strFormats, "PDF");
    // The period is shown as stored, leading zeros included.
    EXPECT_EQ(actions.strActionPeriod, "Custom 007");
    EXPECT_EQ(actions.strDisabledAccountType, "USER ONLY");
    EXPECT_EQ(actions.strMovedAccountType, "COMPUTER ONLY");
    EXPECT_EQ(actions.strAllActionAccountType, "");
    EXPECT_EQ(actions.strDontSendBlank, "No");
    // An unknown entry type gives an empty line.
    EXPECT_EQ(actions.strScheduleTimes, "\r\n");

    const ScheduleAccountStruct& logons = records[1].m_value;
    EXPECT_EQ(logons.strReportType, "General Report");
    EXPECT_EQ(logons.strOUText, "All");
    EXPECT_EQ(logons.strReports, "Real Last Logon Details Report");
    EXPECT_EQ(logons.strRealLastLogonPeriod, "All");
    EXPECT_EQ(logons.strRealLastLogonAccountType, "USER/COMPUTER");
    EXPECT_EQ(logons.strScheduleTimes, "At 07:05 hrs every Day, starting 01/15/2024\r\n");

    const ScheduleAccountStruct& two = records[2].m_value;
    EXPECT_EQ(two.strDescription, "Stale accounts each week");
    EXPECT_EQ(two.strReportType, "General Report");
    // Just the unit names are shown, joined by semicolons; the distinguished names stay in the
    // file.
    EXPECT_EQ(two.strOUText, "Sales;Staff");
    EXPECT_EQ(two.strReports, "Never Logged On Accounts Report,Inactive Accounts Report");
    EXPECT_EQ(two.strFormats, "CSV,HTML");
    EXPECT_EQ(two.strNeverLoggedOnAccountType, "USER ONLY");
    EXPECT_EQ(two.strInactiveDays, "Custom 45");
    EXPECT_EQ(two.strInactiveAccountType, "COMPUTER ONLY");
    // A period whose report was not chosen is empty, not a default.
    EXPECT_EQ(two.strRealLastLogonPeriod, "");
    EXPECT_EQ(two.strActionPeriod, "");
    EXPECT_EQ(two.strSubject, "Stale");
    EXPECT_EQ(two.strRecipients, "a@quellbrook.test;b@quellbrook.test;");
    EXPECT_EQ(two.strDontSendBlank, "Yes");
    // One sentence for each entry, in file order, each closed by "\r\n", the last one too. The
    // weekly sentence has two blanks after the time, and the comparison needs both.
    EXPECT_EQ(two.strScheduleTimes, "At 09:30 hrs every Day, starting 01/15/2024\r\n"
                                    "At 18:00  hrs every Mon,Wed of every Week, starting 01/15/2024\r\n"
                                    "At 23:05 hrs on day 1,15 of every Month, starting 02/01/2024\r\n"
                                    "At 08:00 hrs on day 31 of Jan,Mar,May, starting 03/31/2024\r\n");
}

TEST(ScheduleAccountStruct, AFileThatIsNoWholeScheduleIsListedDamagedUnderItsNameInListingOrder)
{
    // The listing order ignores letter case: "cut" stands between "Blank" and "Elsewhere", whereas
    // a plain comparison of character codes would put it last.
    ScheduleFolder folder;
    folder.Write("Logons", REAL_LOGON_ALL_UNITS);
    // Cut inside the entry block.
    folder.Write("cut", u"cut\n-\n0\n\nReal Last Logon Details Report\nAll\nUSER/COMPUTER\n\nNo\n\nPDF\n\n\n"
                        u"ops@quellbrook.test\n<\nDaily;-;07:05;01/15/2024;-\n");
    // A whole schedule of another name: a change would land in "Logons".
    folder.Write("Elsewhere", REAL_LOGON_ALL_UNITS);
    // No bytes at all is an even number, so this file passes the odd-length check and is damaged
    // for want of its lines.
    WriteAllBytes(folder.File("Blank"), "");
    WriteAllBytes(folder.File("Odd bytes"), "abc");
    const std::vector<ListedSchedule> records = LoadScheduleRecords(folder.Domain());
    const std::vector<wxString> expected = {"Blank (damaged)", "cut (damaged)", "Elsewhere (damaged)", "Logons",
                                            "Odd bytes (damaged)"};
    EXPECT_EQ(Names(records), expected);
    ASSERT_EQ(records.size(), 5u);
    // The reason starts with the full path, so a user can find the file among several damaged
    // ones.
    EXPECT_EQ(records[2].m_strReason.utf8_string(),
              "\"" + folder.File("Elsewhere") + "\" is damaged: its first line names another schedule.");
    EXPECT_EQ(records[4].m_strReason.utf8_string(),
              "\"" + folder.File("Odd bytes") + "\" is not a schedule file: it has an odd number of bytes, so it "
                                                 "ends inside a character.");
    for (const ListedSchedule& listed : records)
        if (!listed)
        {
            const ScheduleAccountStruct& record = listed.m_value;
            SCOPED_TRACE(record.strScheduleName.ToStdString());
            EXPECT_EQ(record.strDescription, "The file of this schedule is damaged or cannot be read.");
            // All the texts are added into one, so a single comparison shows that each of them is
            // empty. A damaged record carries just its name and the fixed description.
            EXPECT_EQ(record.strReports + record.strFormats + record.strScheduleTimes + record.strOUText +
                          record.strRecipients + record.strReportType + record.strDontSendBlank,
                      "");
        }
}

TEST(ScheduleAccountStruct, NoScheduleFolderOrAnEmptyOneGivesNoRecord)
{
    TempFolder domain;
    // Here the ScheduleSetting folder itself is missing; that counts as having no schedules, like
    // the empty folder below.
    EXPECT_TRUE(LoadScheduleRecords(wxString(domain.Path("")).BeforeLast('/')).empty());
    ScheduleFolder folder;
    EXPECT_TRUE(LoadScheduleRecords(folder.Domain()).empty());
}

TEST(ScheduleAccountStruct, AnUpdateReplacesWhatIsShownAndKeepsParametersOfReportsNoLongerChosen)
{
    ScheduleSettings before;
    ASSERT_TRUE(ParseScheduleText(FromUtf16(std::u16string(NEVER_AND_INACTIVE)), before));
    ScheduleAccountStruct record = ScheduleRecordFrom(before);
    ScheduleSettings after = before;
    // Clearing just this flag leaves "Custom 45" in the settings. The report disappears from
    // strReports, but strInactiveDays keeps its text.
    after.m_inactive.m_bChosen = false;
    // The three values are the chosen flag, the period and the account type.
    after.m_realLastLogon = {true, "Last 30 Days", "USER ONLY"};
    after.m_bHTML = false;
    after.m_strDescription = "Changed";
    after.m_strOUText = "All";
    after.m_units.clear();
    after.m_arrScheduleEntries = {"Daily;-;10:00;01/16/2024;-"};
    UpdateScheduleRecord(record, after);
    EXPECT_EQ(record.strReports, "Never Logged On Accounts Report,Real Last Logon Details Report");
    EXPECT_EQ(record.strFormats, "CSV");
    EXPECT_EQ(record.strDescription, "Changed");
    EXPECT_EQ(record.strOUText, "All");
    EXPECT_EQ(record.strRealLastLogonPeriod, "Last 30 Days");
    EXPECT_EQ(record.strInactiveDays, "Custom 45");
    EXPECT_EQ(record.strScheduleTimes, "At 10:00 hrs every Day, starting 01/16/2024\r\n");

    // The action family shows no units, whatever the wizard held.
    after.m_family = ScheduleFamily::Action;
    after.m_strActionPeriod = "Last 7 Days";
    // The period stays empty here because the action reports share the one in m_strActionPeriod.
    after.m_allAction = {true, "", "USER ONLY"};
    UpdateScheduleRecord(record, after);
    EXPECT_EQ(record.strOUText, "N/A");
    EXPECT_EQ(record.strReportType, "Software Activity Report");
    // The never logged on and real last logon reports are still chosen in these settings. Only the
    // reports of the current family are shown, so they drop out.
    EXPECT_EQ(record.strReports, "All Action Report");
    EXPECT_EQ(record.strActionPeriod, "Last 7 Days");
}

TEST(ScheduleAccountStruct, TheFileIsToldUnchangedChangedOrGoneSinceListing)
{
    ScheduleFolder folder;
    folder.Write("Logons", REAL_LOGON_ALL_UNITS);
    WriteAllBytes(folder.File("Broken"), "abc");
    const std::vector<ListedSchedule> records = LoadScheduleRecords(folder.Domain());
    ASSERT_EQ(records.size(), 2u);
    const ListedSchedule& broken = records[0];
    const ListedSchedule& logons = records[1];
    EXPECT_EQ(CheckScheduleFile(folder.Domain(), logons), ScheduleFileState::Unchanged);
    // The question is whether the file differs from what was listed, not whether it can be read: a
    // damaged file that stays the same is unchanged.
    EXPECT_EQ(CheckScheduleFile(folder.Domain(), broken), ScheduleFileState::Unchanged);

    // Rewritten with another subject; then damaged.
    std::u16string changed(REAL_LOGON_ALL_UNITS);
    // The three line feeds end the PDF line and the empty HTML and subject lines. The replacement
    // keeps the number of lines, so the file still reads as a whole schedule and differs in its
    // values alone.
    changed.replace(changed.find(u"\n\n\nops"), 3, u"\n\nNew\nops");
    WriteAllBytes(folder.File("Logons"), LeBytes(changed));
    EXPECT_EQ(CheckScheduleFile(folder.Domain(), logons), ScheduleFileState::Changed);
    WriteAllBytes(folder.File("Logons"), "abc");
    // A listed schedule whose file can no longer be read is reported as changed, not as gone,
    // because the file is still there.
    EXPECT_EQ(CheckScheduleFile(folder.Domain(), logons), ScheduleFileState::Changed);
    // A damaged file made whole.
    folder.Write("Broken", u"Broken\n-\n0\n\nReal Last Logon Details Report\nAll\nUSER/COMPUTER\n\nNo\n"
                           u"\nPDF\n\n\nops@quellbrook.test\n<\nDaily;-;07:05;01/15/2024;-\n>\nAll");
    EXPECT_EQ(CheckScheduleFile(folder.Domain(), broken), ScheduleFileState::Changed);

    std::filesystem::remove(folder.File("Logons"));
    EXPECT_EQ(CheckScheduleFile(folder.Domain(), logons), ScheduleFileState::Gone);
    // Another letter case is another file.
    folder.Write("LOGONS", REAL_LOGON_ALL_UNITS);
    // This relies on a file system that tells letter cases apart, where "Logons" stays missing
    // beside "LOGONS".
    EXPECT_EQ(CheckScheduleFile(folder.Domain(), logons), ScheduleFileState::Gone);
}

TEST(ScheduleAccountStruct, RemovingDeletesOnlyThatFileAndNamesItWhenItCannot)
{
    ScheduleFolder folder;
    folder.Write("Logons", REAL_LOGON_ALL_UNITS);
    // The text inside names "Logons" too. Removal goes by the file name, so this file must stay.
    folder.Write("Other", REAL_LOGON_ALL_UNITS);
    wxString strError;
    ASSERT_TRUE(RemoveScheduleFile(folder.Domain(), "Logons", strError)) << strError;
    EXPECT_FALSE(std::filesystem::exists(folder.File("Logons")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("Other")));

    // A second removal is an error rather than a silent success, and its text carries the system's
    // reason.
    EXPECT_FALSE(RemoveScheduleFile(folder.Domain(), "Logons", strError));
    EXPECT_EQ(strError, "\"" + folder.Domain() + "/ScheduleSetting/Logons\" could not be deleted: "
                                                 "No such file or directory.");
    // The first three names lead to a folder instead of a schedule, and "../Other" leads out of
    // ScheduleSetting. Each must be refused before anything is deleted.
    for (const char* name : {"", ".", "..", "../Other"})
    {
        EXPECT_FALSE(RemoveScheduleFile(folder.Domain(), name, strError)) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(folder.File("Other")));
}

TEST(ScheduleAccountStruct, ShownListsPutOneItemOnEachLine)
{
    const struct
    {
        const char* recipients;
        const char* shown;
    } recipients[] = {
        {"a@q.test;b@q.test;", "a@q.test\r\nb@q.test"},
        {"a@q.test;b@q.test", "a@q.test\r\nb@q.test"},
        {"a@q.test", "a@q.test"},
        {";", ""},
        {"", ""},
    };
    for (const auto& c : recipients)
        EXPECT_EQ(ShownRecipients(c.recipients), c.shown) << c.recipients;
    EXPECT_EQ(ShownReports("Never Logged On Accounts Report,Inactive Accounts Report"),
              "Never Logged On Accounts Report\r\nInactive Accounts Report");
    EXPECT_EQ(ShownReports(""), "");
}

TEST(ScheduleAccountStruct, TheEntrySelectedForANameIsTheFirstThatBeginsWithItIgnoringCase)
{
    // Order matters here: "weekly" gives 1, because "Weekly report" comes first and begins with
    // it, although entry 2 matches it whole. An empty text is a prefix of everything and gives 0;
    // "Dailyx" is longer than "Daily" and gives -1.
    const std::vector<wxString> entries = {"Daily", "Weekly report", "weekly", "Monthly"};
    const struct
    {
        const char* text;
        int index;
    } cases[] = {
        {"weekly", 1}, {"WEEKLY REPORT", 1}, {"Monthly", 3}, {"Month", 3}, {"", 0}, {"Yearly", -1}, {"Dailyx", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindEntryByPrefix(entries, c.text), c.index) << c.text;
}
