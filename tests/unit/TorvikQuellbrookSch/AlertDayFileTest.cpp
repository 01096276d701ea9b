// A domain's alert day as its file holds it: what reads, what is damaged, and the file a member
// may plant in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "TorvikQuellbrookSch/AlertDayFile.h"
#include "platform/files/ProgramFolder.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;
}

// Parsing and composing back must give the same bytes, which pins the order of the lines, the tabs
// and the closing line feed.
TEST(AlertDayFile, ReadsEveryLineItHoldsAndWritesTheSameBytes)
{
    // An unmailed line has four fields parted by tabs: the word itself, the action, the day file's
    // name and the first line's number. It may occur more than once, unlike "alert" and "minute".
    const std::string bytes = "day\t2026-12-16\nminute\t0930\nalert\nunmailed\tdisable\t12_16_2026.txt\t1500\n"
                              "unmailed\treset\t12_17_2026.txt\t0\n";
    const SettingsRead<AlertDayState> parsed = ParseAlertDay(bytes);
    ASSERT_TRUE(parsed) << parsed.m_strReason;
    const AlertDayState& state = parsed.m_value;
    EXPECT_EQ(state.m_day.Format("%Y-%m-%d"), "2026-12-16");
    EXPECT_EQ(state.m_strRunMinute, "0930");
    EXPECT_TRUE(state.m_bAlertSent);
    EXPECT_FALSE(state.m_bDone);
    // Open means that a day is held without a "done" line, even though its alert was already sent.
    EXPECT_TRUE(state.IsOpen());
    ASSERT_EQ(state.m_unmailed.size(), 2u);
    EXPECT_EQ(state.m_unmailed[0].m_kind, ActionLogKind::Disable);
    EXPECT_EQ(state.m_unmailed[0].m_strDayFile, "12_16_2026.txt");
    EXPECT_EQ(state.m_unmailed[0].m_nFirst, 1500);
    // The file's words are not the enumerator names: "reset" stands for SetRandomPassword.
    // Renaming an enumerator must leave the word in the file alone.
    EXPECT_EQ(state.m_unmailed[1].m_kind, ActionLogKind::SetRandomPassword);
    EXPECT_EQ(ComposeAlertDay(state), bytes);

    // A file of an earlier build has no minute.
    const SettingsRead<AlertDayState> parsedDone = ParseAlertDay("day\t2026-12-16\ndone\n");
    ASSERT_TRUE(parsedDone) << parsedDone.m_strReason;
    const AlertDayState& done = parsedDone.m_value;
    EXPECT_FALSE(done.IsOpen());
    // Only the date counts, not the time: 14:30 on the 16th is covered by the file's day, and
    // midnight on the 17th already is not.
    EXPECT_TRUE(done.IsDone(CDateTime(2026, 12, 16, 14, 30, 0)));
    EXPECT_FALSE(done.IsDone(CDateTime(2026, 12, 17, 0, 0, 0)));
    EXPECT_FALSE(done.m_bAlertSent);
    EXPECT_EQ(done.m_strRunMinute, "");
    // A missing minute stays missing: composing writes no empty "minute" line, so such a file
    // keeps its bytes.
    EXPECT_EQ(ComposeAlertDay(done), "day\t2026-12-16\ndone\n");
}

TEST(AlertDayFile, AFileThatIsCutOrHoldsAnyOtherLineIsDamagedAndReadsAsNoDay)
{
    // Lines end at a line feed alone, so a CR stays part of the date and spoils it, and text
    // without a final line feed counts as cut. February 30 has the right form but is no date.
    // 9999999999 is above 2147483647, the largest 32-bit int, and is refused instead of wrapping
    // round.
    const struct
    {
        const char* name;
        std::string bytes;
        // The bare reason, without the path; ReadAlertDayFile puts the path and "is damaged"
        // around it.
        std::string why;
    } cases[] = {
        {"empty", "", "it is cut short"},
        {"cut inside its last line", "day\t2026-12-16\nalert", "it is cut short"},
        {"not UTF-8", "day\t2026-12-16\n\xff\n", "it is not UTF-8"},
        {"no day first", "alert\nday\t2026-12-16\n", "its first line is no day"},
        {"a day that is no date", "day\t2026-02-30\n", "its first line is no day"},
        {"a day in another form", "day\t16.12.2026\n", "its first line is no day"},
        {"an unknown line", "day\t2026-12-16\nsent\n", "the line \"sent\" is not one the file holds"},
        {"alert twice", "day\t2026-12-16\nalert\nalert\n", "the line \"alert\" is not one the file holds"},
        {"an unknown action", "day\t2026-12-16\nunmailed\tunlock\t12_16_2026.txt\t0\n",
         "the line \"unmailed\tunlock\t12_16_2026.txt\t0\" names no day file's lines"},
        {"a path for a day file", "day\t2026-12-16\nunmailed\tdisable\t../../../etc/passwd\t0\n",
         "the line \"unmailed\tdisable\t../../../etc/passwd\t0\" names no day file's lines"},
        {"a signed line number", "day\t2026-12-16\nunmailed\tdisable\t12_16_2026.txt\t-1\n",
         "the line \"unmailed\tdisable\t12_16_2026.txt\t-1\" names no day file's lines"},
        {"a line number too large", "day\t2026-12-16\nunmailed\tdisable\t12_16_2026.txt\t9999999999\n",
         "the line \"unmailed\tdisable\t12_16_2026.txt\t9999999999\" names no day file's lines"},
        {"a CR before the line feed", "day\t2026-12-16\r\n", "its first line is no day"},
        {"a minute of three digits", "day\t2026-12-16\nminute\t930\n", "the line \"minute\t930\" is not one the file holds"},
        {"a minute with a sign", "day\t2026-12-16\nminute\t-930\n", "the line \"minute\t-930\" is not one the file holds"},
        {"minute twice", "day\t2026-12-16\nminute\t0930\nminute\t0930\n",
         "the line \"minute\t0930\" is not one the file holds"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SettingsRead<AlertDayState> parsed = ParseAlertDay(c.bytes);
        EXPECT_TRUE(parsed.IsDamaged());
        EXPECT_EQ(parsed.m_strReason.utf8_string(), c.why);
        // Nothing read before the bad line may remain. In the "alert twice" row a valid day and a
        // first alert come before the fault, yet the value holds neither.
        const AlertDayState& state = parsed.m_value;
        EXPECT_FALSE(state.m_day.IsValid());
        EXPECT_FALSE(state.m_bAlertSent);
        EXPECT_TRUE(state.m_unmailed.empty());
    }
}

// The steps share one path and build on each other: the file is missing, written, overwritten with
// an unknown line and at last replaced by a link.
TEST(AlertDayFile, IsWrittenUnderTheProgramFolderAndOnlyARegularFileIsRead)
{
    TempFolder root;
    ASSERT_TRUE(root.IsMade());
    const wxString strProgram = wxString::FromUTF8(root.Path("prog/"));
    fs::create_directories(root.Path("prog"));
    // The program folder is shared by the whole process, so the test's last line sets it back to
    // empty for the tests that follow.
    SetProgramFolder(strProgram);
    // As a folder name ".." would climb out of TQBKday, so such a domain gets an empty path.
    EXPECT_EQ(AlertDayFilePath(strProgram, ".."), "");
    const wxString strPath = AlertDayFilePath(strProgram, "QUELLBROOK");
    EXPECT_EQ(strPath.utf8_string(), root.Path("prog/TempData/TQBKday/QUELLBROOK"));

    // Missing and damaged are separate results: a missing file is the normal state before a first
    // run, though both leave the day invalid.
    const SettingsRead<AlertDayState> none = ReadAlertDayFile(strPath);
    EXPECT_TRUE(none.IsMissing()) << "a missing file is no day begun";
    EXPECT_FALSE(none.m_value.m_day.IsValid());

    AlertDayState state;
    state.m_day = CDateTime(2026, 12, 16, 0, 0, 0);
    state.m_bAlertSent = true;
    state.m_unmailed.push_back({ActionLogKind::Move, "12_16_2026.txt", 7});
    ASSERT_TRUE(WriteAlertDayFile(strPath, state));
    // Only "prog" was made above, so the write has to create TempData/TQBKday itself. The state
    // has no run minute, hence no "minute" line.
    EXPECT_EQ(ReadAllBytes(root.Path("prog/TempData/TQBKday/QUELLBROOK")),
              "day\t2026-12-16\nalert\nunmailed\tmove\t12_16_2026.txt\t7\n");
    const SettingsRead<AlertDayState> read = ReadAlertDayFile(strPath);
    ASSERT_TRUE(read) << read.m_strReason;
    // Comparing the composed texts covers every field the file stores, the unmailed lines
    // included.
    EXPECT_EQ(ComposeAlertDay(read.m_value), ComposeAlertDay(state));

    // What the file holds is named with its path when it is not of the format.
    WriteAllBytes(root.Path("prog/TempData/TQBKday/QUELLBROOK"), "day\t2026-12-16\nsent\n");
    const SettingsRead<AlertDayState> damaged = ReadAlertDayFile(strPath);
    EXPECT_TRUE(damaged.IsDamaged());
    EXPECT_EQ(damaged.m_strReason.utf8_string(), "The file \"" + root.Path("prog/TempData/TQBKday/QUELLBROOK") +
                                                     "\" is damaged: the line \"sent\" is not one the file holds.");
    EXPECT_FALSE(damaged.m_value.m_day.IsValid());

    // A link planted in its place is not followed, and reads as damaged.
    fs::remove(root.Path("prog/TempData/TQBKday/QUELLBROOK"));
    // The target is a valid day file with its alert sent. Were the link followed, the read would
    // succeed and m_bAlertSent would be true, so the checks below can tell the difference.
    WriteAllBytes(root.Path("elsewhere"), "day\t2026-12-16\nalert\n");
    fs::create_symlink(root.Path("elsewhere"), root.Path("prog/TempData/TQBKday/QUELLBROOK"));
    const SettingsRead<AlertDayState> linked = ReadAlertDayFile(strPath);
    EXPECT_TRUE(linked.IsDamaged());
    EXPECT_FALSE(linked.m_value.m_bAlertSent);
    SetProgramFolder("");
}
