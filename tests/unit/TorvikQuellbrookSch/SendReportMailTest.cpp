/*
 * Pins two texts that go with mailed reports: the file name given to a copy of a mail, and the
 * body sentence with the blank reports that may follow it. Both are compared as whole strings, so
 * spacing and punctuation count.
 */
#include <gtest/gtest.h>

#include "TorvikQuellbrookSch/SendReportMail.h"

TEST(SendReportMailTest, CopyFileNameIsTheNameAndTheLocalTimeToTheMillisecondWithoutLeadingZeros)
{
    const struct
    {
        const char* name;
        wxDateTime time;
        // The month comes first and counts from 1, although wxDateTime::Jan is 0, so January gives
        // 1_1_2027.
        const char* expected;
    } cases[] = {
        {"Notification", wxDateTime(15, wxDateTime::Dec, 2026, 9, 5, 7, 42), "Notification 12_15_2026,9_5_7_42.eml"},
        {"Weekly Audit", wxDateTime(1, wxDateTime::Jan, 2027, 0, 0, 0, 0), "Weekly Audit 1_1_2027,0_0_0_0.eml"},
        {"Deleted Inactive Account Notification", wxDateTime(31, wxDateTime::Oct, 2026, 23, 59, 59, 999),
         "Deleted Inactive Account Notification 10_31_2026,23_59_59_999.eml"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(MailCopyFileName(c.name, c.time), c.expected);
    }
}

TEST(ScheduleMailReportText, BlankReportsOnlyWhenTheyAreLeftOut)
{
    const char kSentence[] = "This Mail is from Torvik Quellbrook. Please check the Attachment with this Mail.";
    const char kBlank[] = "Never Logged On Accounts Report,Inactive Accounts Report,";
    EXPECT_EQ(ScheduleMailReportText(false, kBlank), kSentence);
    EXPECT_EQ(ScheduleMailReportText(true, ""), kSentence);
    // Every comma ends a name and turns into a line break, so the trailing comma gives the closing
    // break.
    EXPECT_EQ(ScheduleMailReportText(true, kBlank),
              std::string(kSentence) + "<br><b>Found Blank Report(s) Name :- </b>Never Logged On Accounts "
                                       "Report<br>Inactive Accounts Report<br>");
}
