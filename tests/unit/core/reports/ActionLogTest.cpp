/*
 * Checks how a record of an account action becomes one line of text, and how such lines reach the
 * log file of a day. A record is composed into eight fields joined by a fixed separator, parsed
 * back, and appended by a writer as text of two bytes a character. The line, action and date
 * functions are tested on values alone. The last test runs writers in a temporary folder, where
 * the folder of an action has to be prepared before a line can be appended, and compares the raw
 * bytes of the file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/reports/ActionLog.h"
#include "support/TempFolder.h"

namespace
{
std::string FileBytes(const std::string& path)
{
    // Binary mode keeps line ends and zero bytes as they are on disk. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Works for ASCII only: each character becomes its own byte followed by a zero byte, so "a\n"
// gives 61 00 0A 00. No byte-order mark is put in front.
std::string Utf16(const std::string& ascii)
{
    std::string bytes;
    for (char c : ascii)
    {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The mail field is empty on purpose, which puts two separators side by side in the composed line.
ActionLogRecord Reset()
{
    return {"jdoe", "user", "CN=John Doe,OU=Staff,DC=example,DC=com", "", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
            "03/07/2024,23:59:58", "Never logon", "N/A"};
}
}

TEST(ActionLog, LineJoinsTheEightFieldsAndParsesBack)
{
    const wxString line = ComposeActionLogLine(Reset());
    EXPECT_EQ(line.utf8_string(), "jdoe<<;Torvik;>>user<<;Torvik;>>CN=John Doe,OU=Staff,DC=example,DC=com<<;Torvik;>>"
                                  "<<;Torvik;>>{6F9619FF-8B86-D011-B42D-00C04FC964FF}<<;Torvik;>>03/07/2024,23:59:58"
                                  "<<;Torvik;>>Never logon<<;Torvik;>>N/A");
    ActionLogRecord back;
    ASSERT_TRUE(ParseActionLogLine(line, back));
    EXPECT_EQ(back.m_strAccountName, "jdoe");
    EXPECT_EQ(back.m_strDN, "CN=John Doe,OU=Staff,DC=example,DC=com");
    // An empty field still counts as a field; if it were skipped, the detail checked next would
    // sit one place too early.
    EXPECT_TRUE(back.m_strMail.empty());
    EXPECT_EQ(back.m_strDetail, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    EXPECT_EQ(back.m_strAccountAge, "N/A");

    // Seven or nine fields are not a line of the log.
    EXPECT_FALSE(ParseActionLogLine("a<<;Torvik;>>b<<;Torvik;>>c<<;Torvik;>>d<<;Torvik;>>e<<;Torvik;>>f<<;Torvik;>>g",
                                    back));
    EXPECT_FALSE(ParseActionLogLine(line + "<<;Torvik;>>x", back));

    // A field that would split the line or the file is written with a blank in its place, never dropped.
    ActionLogRecord odd = Reset();
    odd.m_strMail = "a<<;Torvik;>>b";
    // The line feed and the carriage return each turn into one blank, while the whole separator in
    // the mail above turns into a single one.
    odd.m_strDN = "CN=a\nb\rc";
    ASSERT_TRUE(ParseActionLogLine(ComposeActionLogLine(odd), back));
    EXPECT_EQ(back.m_strMail, "a b");
    EXPECT_EQ(back.m_strDN, "CN=a b c");
    // The last field is still in its place, so the replaced characters did not change the count of
    // eight.
    EXPECT_EQ(back.m_strAccountAge, "N/A");
}

TEST(ActionLog, DetailTellsTheAction)
{
    // The two words match exactly and with their case, and a value in braces means a password was
    // set. Whatever is left counts as a move, so "delete" and the empty text end there too.
    const struct
    {
        const char* detail;
        ActionLogKind kind;
    } cases[] = {
        {"Delete", ActionLogKind::Delete},
        {"Disable", ActionLogKind::Disable},
        {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", ActionLogKind::SetRandomPassword},
        {"OU=Stale,DC=example,DC=com", ActionLogKind::Move},
        {"delete", ActionLogKind::Move},
        {"", ActionLogKind::Move},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActionFromDetail(c.detail), c.kind) << c.detail;
}

TEST(ActionLog, DayFileNameAndDate)
{
    // Month comes first and the time of day is left out of the name.
    EXPECT_EQ(ActionLogDayFileName(CDateTime(2024, 3, 7, 23, 59, 58)), "03_07_2024.txt");
    EXPECT_EQ(ActionLogTime(CDateTime(2024, 3, 7, 9, 5, 1)), "03/07/2024,09:05:01");
    const CDateTime date = ActionLogDayFileDate("03_07_2024.txt");
    ASSERT_TRUE(date.IsValid());
    // The date read back from a name is midnight of that day, since the name holds no time.
    EXPECT_EQ(date.GetAutomationDate(), CDateTime(2024, 3, 7, 0, 0, 0).GetAutomationDate());
    // 13 is refused as a month and not taken for a day.
    EXPECT_FALSE(ActionLogDayFileDate("13_07_2024.txt").IsValid());
    EXPECT_FALSE(ActionLogDayFileDate("notes.txt").IsValid());
}

TEST(ActionLog, RunAcrossMidnightWritesIntoTheDayFileOfItsStart)
{
    TempFolder temp;
    ASSERT_TRUE(temp.IsMade());
    std::filesystem::create_directory(temp.Path("SALES"));
    // The start time, one minute before midnight, fixes the day file for the whole life of this
    // writer.
    const ActionLogWriter writer(temp.Path("SALES"), CDateTime(2024, 3, 7, 23, 59, 0));
    ASSERT_TRUE(writer.PrepareFolder(ActionLogKind::Disable));
    ActionLogRecord first{"pc1$", "computer", "CN=PC1,DC=example,DC=com", "", "Disable",
                          "03/07/2024,23:59:58", "400", "900"};
    // This record is stamped on 8 March but still belongs in the file of 7 March, because the
    // record's own time does not choose the file.
    ActionLogRecord second{"ann", "user", "CN=Ann,DC=example,DC=com", "ann@example.com", "Disable",
                           "03/08/2024,00:00:03", "91", "N/A"};
    ASSERT_TRUE(writer.Append(ActionLogKind::Disable, first));
    ASSERT_TRUE(writer.Append(ActionLogKind::Disable, second));
    // A later run of the same day appends.
    const ActionLogWriter later(temp.Path("SALES"), CDateTime(2024, 3, 7, 0, 1, 0));
    ASSERT_TRUE(later.Append(ActionLogKind::Disable, first));

    const std::string path = temp.Path("SALES/LogData/DisableAccountLog/03_07_2024.txt");
    EXPECT_EQ(writer.DayFile(ActionLogKind::Disable).utf8_string(), path);
    const std::string line1 = Utf16("pc1$<<;Torvik;>>computer<<;Torvik;>>CN=PC1,DC=example,DC=com<<;Torvik;>>"
                                    "<<;Torvik;>>Disable<<;Torvik;>>03/07/2024,23:59:58<<;Torvik;>>400<<;Torvik;>>900\n");
    const std::string line2 = Utf16("ann<<;Torvik;>>user<<;Torvik;>>CN=Ann,DC=example,DC=com<<;Torvik;>>ann@example.com"
                                    "<<;Torvik;>>Disable<<;Torvik;>>03/08/2024,00:00:03<<;Torvik;>>91<<;Torvik;>>N/A\n");
    // Three appends give three lines in the order of the calls, so the later writer neither
    // truncated the file nor started it anew.
    EXPECT_EQ(FileBytes(path), line1 + line2 + line1);
    EXPECT_EQ(temp.Names(), std::vector<std::string>{"SALES"});

    // Without the folder of the action the line is lost, and the writer says so.
    EXPECT_FALSE(writer.Append(ActionLogKind::Move, first));
}
