/*
 * Checks the lists that remember which alerts and schedules ran on a day, together with the log
 * files that carry them across a restart. A log is two-byte text: a date line, then one line for
 * each run. Loading turns the date line into the day handed back and the rest into rows; a due
 * check compares an alert or entry with those rows; an append adds the new run to the file. A log
 * needs its date line written before lines are appended, because an append to a file that is not
 * there makes none. The last test covers a domain's error line instead.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TorvikQuellbrookSch/RunLists.h"
#include "platform/files/ProgramFolder.h"
#include "support/CapturedStandardError.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

TEST(RunLists, DateTextIsTheEnglishMonthNameTwoDigitDayAndYear)
{
    EXPECT_EQ(RunLogDateText(CDateTime(2026, 12, 15, 23, 59, 59)), "December152026");
    EXPECT_EQ(RunLogDateText(CDateTime(2027, 1, 1, 0, 0, 0)), "January012027");
    EXPECT_EQ(RunLogDateText(CDateTime(2028, 2, 29, 12, 0, 0)), "February292028");
}

TEST(RunLists, ADateLineNamesADayOnlyAsTheWriterSpellsIt)
{
    EXPECT_EQ(RunLogDate("December152026"), CDateTime(2026, 12, 15, 0, 0, 0));
    EXPECT_EQ(RunLogDate("January012027"), CDateTime(2027, 1, 1, 0, 0, 0));
    EXPECT_EQ(RunLogDate("February292028"), CDateTime(2028, 2, 29, 0, 0, 0));
    // The date text must match to the letter: a small first letter, a short month, a year of three
    // or five digits, February 30, day 00 and a trailing space each give an invalid date. "+5" and
    // " 5" stand for number readers that skip a sign or a space.
    for (const char* none : {"", "december152026", "December15202", "December1520266", "February302026", "Dec152026",
                             "December+52026", "December 52026", "May001999", "December152026 "})
        EXPECT_FALSE(RunLogDate(none).IsValid()) << none;
}

TEST(RunLists, SpansComeFromTheHourAndMinuteTextsLeadingNumbers)
{
    struct Case
    {
        const char* hour;
        const char* minute;
        int64_t span;
    };
    // A span is seconds since midnight: 14 * 3600 + 30 * 60 = 52200. Text without a leading number
    // counts as 0, so "ab":"30" is 1800, and "07x" is read as 7, giving 25200 + 300 = 25500.
    const Case cases[] = {{"14", "30", 52200}, {"00", "00", 0}, {"23", "59", 86340},
                          {"ab", "30", 1800},  {"07x", "5", 25500}, {"", "", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ConfiguredSpan(c.hour, c.minute), c.span) << c.hour << ":" << c.minute;
    EXPECT_EQ(FormatHourMinute(52200), "1430");
    EXPECT_EQ(FormatHourMinute(TimeOfDaySpan(0, 5)), "0005");
}

TEST(RunLists, AlertDueRules)
{
    const int64_t at = TimeOfDaySpan(14, 30);
    const int64_t after = TimeOfDaySpan(14, 31);
    struct Case
    {
        const char* name;
        std::vector<AlertRunRow> rows;
        int64_t current;
        bool due;
        size_t rowsAfter;
    };
    // Past the alert's minute, a row of the domain is enough to make it not due, whatever time the
    // row holds. Within the minute the row's time decides: "1430" or an empty one blocks the
    // alert, while "1000" shows a run for another time, so the alert is due and the old row goes.
    const Case cases[] = {
        {"empty list", {}, at, true, 0},
        {"only another domain", {{"OTHER", "1430"}}, at, true, 1},
        {"a row of another letter case is another domain", {{"corp", "1430"}}, at, true, 1},
        {"ran earlier today, now past the minute", {{"CORP", "1430"}}, after, false, 1},
        {"loaded from the log, now past the minute", {{"CORP", ""}}, after, false, 1},
        {"ran within this minute", {{"CORP", "1430"}}, at, false, 1},
        {"ran for this minute, the minute come again as the clock went back", {{"CORP", "1430"}}, at, false, 1},
        {"its minute not known (loaded from the log) within the minute", {{"CORP", ""}}, at, false, 1},
        {"ran for another minute: the alert time was moved to this one, due again", {{"CORP", "1000"}}, at, true, 0},
    };
    for (const Case& c : cases)
    {
        CAlertRunList list;
        for (const AlertRunRow& row : c.rows)
            list.Add(row);
        // The due check can change the list, so it gets a fresh list for each case and the rows
        // are counted after it.
        EXPECT_EQ(list.IsAlertDue("CORP", at, c.current), c.due) << c.name;
        EXPECT_EQ(list.Rows().size(), c.rowsAfter) << c.name;
    }
}

TEST(RunLists, TodaysLogsLoadInReverseOrderUpToAnEmptyLine)
{
    TempFolder folder;
    const std::string alertLog = folder.Path("ZMRKAlertlogfile");
    const std::string scheduleLog = folder.Path("ZMRKSchlogfile");
    WriteAllBytes(alertLog, LeBytes("December152026\nCORP\nLAB\n\nLATE\n"));
    // After the domain the fields are filled from the right: "LAB`x`Daily" has Daily as its last
    // field and x as the one before, and the second field stays empty. A line without a backtick
    // is a domain alone.
    WriteAllBytes(scheduleLog, LeBytes("December152026\nCORP`Weekly report of staff`Weekly`08:05\nLAB`x`Daily\nlonely\n"));

    const CDateTime today(2026, 12, 15, 9, 30, 0);
    CAlertRunList alerts;
    EXPECT_EQ(LoadAlertRunLog(alertLog, today, alerts).m_value, CDateTime(2026, 12, 15, 0, 0, 0));
    ASSERT_EQ(alerts.Rows().size(), 2u);
    EXPECT_EQ(alerts.Rows()[0].m_strDomain, "LAB");
    EXPECT_EQ(alerts.Rows()[1].m_strDomain, "CORP");
    // The alert log holds no run time, so a loaded row has an empty one. It still blocks the alert
    // within its minute, as the due rules above show.
    EXPECT_EQ(alerts.Rows()[1].m_strRunTime, "");

    CScheduleRunList schedules;
    EXPECT_EQ(LoadScheduleRunLog(scheduleLog, today, schedules).m_value, CDateTime(2026, 12, 15, 0, 0, 0));
    const std::vector<ScheduleRunRow> rows = schedules.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE((rows[0] == ScheduleRunRow{"lonely", "", "", ""}));
    EXPECT_TRUE((rows[1] == ScheduleRunRow{"LAB", "", "x", "Daily"}));
    EXPECT_TRUE((rows[2] == ScheduleRunRow{"CORP", "Weekly report of staff", "Weekly", "08:05"}));
    // The four fields are compared together, so moving an entry from 08:05 to 08:06 makes it due
    // again on the same day.
    EXPECT_FALSE(schedules.IsScheduleDue({"CORP", "Weekly report of staff", "Weekly", "08:05"}));
    EXPECT_TRUE(schedules.IsScheduleDue({"CORP", "Weekly report of staff", "Weekly", "08:06"}));
    // Loading reads and does not write a log of today.
    EXPECT_EQ(ReadAllBytes(alertLog), LeBytes("December152026\nCORP\nLAB\n\nLATE\n"));
}

// A log of another day is that day's list: the scheduler ends it, or keeps it when it is later
// (the clock was stepped back), as a running one does; only the pass that ends it rewrites it.
TEST(RunLists, ALogOfAnotherDayLoadsAsThatDaysAndOneNamingNoDayIsRewrittenWithToday)
{
    TempFolder folder;
    const std::string log = folder.Path("ZMRKAlertlogfile");
    const CDateTime today(2026, 12, 15, 0, 1, 0);
    for (const char* other : {"December142026\nCORP\n", "December162026\nCORP\n"})
    {
        WriteAllBytes(log, LeBytes(other));
        CAlertRunList alerts;
        const CDateTime day = LoadAlertRunLog(log, today, alerts).m_value;
        EXPECT_EQ(RunLogDateText(day), std::string(other).substr(0, 14)) << other;
        ASSERT_EQ(alerts.Rows().size(), 1u) << other;
        EXPECT_EQ(alerts.Rows()[0].m_strDomain, "CORP");
        EXPECT_EQ(Hex(ReadAllBytes(log)), Hex(LeBytes(other))) << other;
    }
    // Without a valid first line the day of the other lines is unknown, so CORP is dropped with
    // them and the file is cut back to today's date line.
    for (const char* noDay : {"", "december152026\nCORP\n", "December322026\nCORP\n"})
    {
        WriteAllBytes(log, LeBytes(noDay));
        CAlertRunList alerts;
        EXPECT_EQ(LoadAlertRunLog(log, today, alerts).m_value, CDateTime(2026, 12, 15, 0, 0, 0)) << noDay;
        EXPECT_TRUE(alerts.Rows().empty()) << noDay;
        EXPECT_EQ(Hex(ReadAllBytes(log)), Hex(LeBytes("December152026\n"))) << noDay;
    }
    CAlertRunList alerts;
    const SettingsRead<CDateTime> missing = LoadAlertRunLog(folder.Path("missing"), today, alerts);
    EXPECT_TRUE(missing.IsMissing());
    EXPECT_EQ(missing.m_value, CDateTime(2026, 12, 15, 0, 0, 0));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"ZMRKAlertlogfile"});
}

// A log that cannot be read is damaged, named, left as it is, and fills nothing.
TEST(RunLists, ALogThatCannotBeReadIsDamagedLeftAloneAndFillsNothing)
{
    TempFolder folder;
    const std::string log = folder.Path("ZMRKSchedulelogfile");
    const CDateTime today(2026, 12, 15, 0, 1, 0);
    // One extra byte leaves half a character at the end. The good lines before it are not used
    // either.
    const std::string odd = LeBytes("December152026\nCORP\n") + "x";
    WriteAllBytes(log, odd);
    CScheduleRunList schedules;
    const SettingsRead<CDateTime> read = LoadScheduleRunLog(log, today, schedules);
    EXPECT_TRUE(read.IsDamaged());
    EXPECT_NE(read.m_strReason.Find("\"" + wxString::FromUTF8(log) + "\" is damaged: "), wxNOT_FOUND) << read.m_strReason;
    EXPECT_EQ(read.m_value, CDateTime(2026, 12, 15, 0, 0, 0));
    EXPECT_TRUE(schedules.Rows().empty());
    EXPECT_EQ(Hex(ReadAllBytes(log)), Hex(odd));
}

TEST(RunLists, AppendsAddToExistingLogsOnly)
{
    TempFolder folder;
    const std::string alertLog = folder.Path("ZMRKAlertlogfile");
    const std::string scheduleLog = folder.Path("ZMRKSchlogfile");
    ASSERT_TRUE(RewriteRunLog(alertLog, "December152026"));
    ASSERT_TRUE(RewriteRunLog(scheduleLog, "December152026"));
    AppendAlertRunLog(alertLog, "CORP");
    AppendAlertRunLog(alertLog, "LAB");
    // The second CORP adds no line: an alert's domain stands in the day's log once.
    AppendAlertRunLog(alertLog, "CORP");
    EXPECT_EQ(Hex(ReadAllBytes(alertLog)), Hex(LeBytes("December152026\nCORP\nLAB\n")));
    AppendScheduleRunLog(scheduleLog, {"CORP", "Staff report", "Monthly", "23:00"});
    EXPECT_EQ(Hex(ReadAllBytes(scheduleLog)), Hex(LeBytes("December152026\nCORP`Staff report`Monthly`23:00\n")));

    AppendAlertRunLog(folder.Path("gone-a"), "CORP");
    AppendScheduleRunLog(folder.Path("gone-s"), {"CORP", "a", "Daily", "01:00"});
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"ZMRKAlertlogfile", "ZMRKSchlogfile"}));
}

TEST(RunLists, AnErrorLineIsNeverAddedToAFileOfAnotherNameAndGoesToStandardErrorInstead)
{
    TempFolder folder;
    const std::string domain = folder.Path("program/info/ACME");
    std::filesystem::create_directories(domain);
    // A member names a script only root may change as the domain's error file.
    const std::string script = folder.Path("root-only.sh");
    WriteAllBytes(script, "#!/bin/sh\nexit 0\n");
    // A hard link gives the same file a second name, so a write to error.txt would change the
    // script. The path looks ordinary; the link shows in the file's count of names.
    std::filesystem::create_hard_link(script, domain + "/error.txt");
    SetProgramFolder(wxString::FromUTF8(folder.Path("program")));
    CapturedStandardError captured(folder.Path("stderr"));
    AppendDomainErrorLine(wxString::FromUTF8(domain), "550 \x1b]0;t\x07\ntouch /tmp/owned");
    const std::string text = captured.Text();
    SetProgramFolder(wxString());

    EXPECT_EQ(ReadAllBytes(script), "#!/bin/sh\nexit 0\n");
    // Control characters come out as \x codes, the line break as \x0a, so the message stays on one
    // line and cannot steer a terminal.
    EXPECT_EQ(text, "550 \\x1b]0;t\\x07\\x0atouch /tmp/owned\n(not in " + domain + "/error.txt: \"" + domain +
                        "/error.txt\" is refused: it has another name.)\n");
}
