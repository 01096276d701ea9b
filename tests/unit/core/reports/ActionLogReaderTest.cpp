// Reading the action logs back: which day files a period takes, the lines a day file gives, the
// row layouts, the type filter, the running count with its progress calls, and a stop.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "core/reports/ActionLogReader.h"
#include "support/ActionLogLines.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
// Joins the fields of lines built by hand, needed where a line must have the wrong number of
// fields.
const std::string kSep = "<<;Torvik;>>";

std::vector<std::string> Texts(const CReportRow& row)
{
    std::vector<std::string> texts;
    for (const CReportCell& cell : row)
        texts.push_back(cell.GetDisplayText().utf8_string());
    return texts;
}

// Each test writes day files into a temporary Log folder with Day, reads a period with Read and
// looks at the rows through Names. Rows, progress counts and the stop flag are members that last
// for the whole test, so a test that reads twice clears what it is about to check again.
class ActionLogReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsMade());
        std::filesystem::create_directories(m_temp.Path("Log"));
    }
    void Day(const std::string& name, const std::string& ascii) { WriteAllBytes(m_temp.Path("Log/" + name), LeBytes(ascii)); }
    wxString Folder() const { return wxString::FromUTF8(m_temp.Path("Log")); }

    ActionLogReading Read(const CDateTime& from, const CDateTime& to, const ActionLogReadOptions& options = {},
                          int nStart = 0)
    {
        // The callback keeps only the count it is given, so m_progress lists the calls in order
        // and shows both how many there were and what each reported.
        return ReadActionLog(Folder(), from, to, options, nStart, m_rows,
                             [this](int nCount, std::vector<CReportRow>&) { m_progress.push_back(nCount); },
                             StopToken(m_stop));
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // The account name is the first cell in all the row layouts, so this works whatever the
        // options.
        for (const CReportRow& row : m_rows)
            names.push_back(row[0].GetDisplayText().utf8_string());
        return names;
    }

    TempFolder m_temp;
    std::vector<CReportRow> m_rows;
    std::vector<int> m_progress;
    std::atomic<bool> m_stop{false};
};
} // namespace

TEST_F(ActionLogReaderTest, ThePeriodTakesTheDayFilesByTheDateInTheirNames)
{
    Day("03_10_2026.txt", ActionLogLine("today", "user", "", "Disable"));
    // The time inside the line lies in 2020, far outside the period, yet the row is expected: only
    // the file name's date counts.
    Day("03_03_2026.txt", ActionLogLine("seven", "user", "", "Disable", "01/01/2020,00:00:00"));
    Day("03_02_2026.txt", ActionLogLine("eight", "user", "", "Disable"));
    Day("03_11_2026.txt", ActionLogLine("tomorrow", "user", "", "Disable"));
    // This name and the next have the right shape but an impossible month or day, so they must be
    // passed over and not rolled into a neighbouring date.
    Day("13_05_2026.txt", ActionLogLine("month13", "user", "", "Disable"));
    Day("03_32_2026.txt", ActionLogLine("day32", "user", "", "Disable"));
    Day("03_05_copyof_ 2026.txt", ActionLogLine("copy", "user", "", "Disable"));
    Day("notes.txt", ActionLogLine("notes", "user", "", "Disable"));
    Day("03_05_2026.txt", ActionLogLine("fifth", "user", "", "Disable"));
    // A folder with a valid day name inside the period must not be opened as a file.
    std::filesystem::create_directories(m_temp.Path("Log/03_04_2026.txt"));

    // From seven days before today's midnight to a moment of today: both ends are taken.
    const ActionLogReading reading = Read(CDateTime(2026, 3, 3, 0, 0, 0), CDateTime(2026, 3, 10, 9, 30, 0));
    // Rows come in date order, not in the order of writing: the file of the 5th was written last
    // but stands between the 3rd and the 10th.
    EXPECT_EQ(Names(), (std::vector<std::string>{"seven", "fifth", "today"}));
    EXPECT_EQ(reading.m_nCount, 3);
    EXPECT_FALSE(reading.m_bStopped);
    // Three rows are too few for a call on the way, so only the closing call with the total is
    // made.
    EXPECT_EQ(m_progress, std::vector<int>{3});
    // Nothing is copied, moved or removed.
    EXPECT_TRUE(std::filesystem::exists(m_temp.Path("Log/03_05_copyof_ 2026.txt")));
    // Nine files and one folder were made, and all ten must still be there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_temp.Path("Log")),
                            std::filesystem::directory_iterator()),
              10);

    // One custom day, 00:00:00 to 23:59:59.
    m_rows.clear();
    Read(CDateTime(2026, 3, 5, 0, 0, 0), CDateTime(2026, 3, 5, 23, 59, 59));
    EXPECT_EQ(Names(), std::vector<std::string>{"fifth"});
}

TEST_F(ActionLogReaderTest, EmptyMalformedAndUnfinishedLinesAreNoRowsAndTheRestIsRead)
{
    std::string nine = ActionLogLine("nine", "user", "", "Disable");
    // The extra field goes in before the line feed, so the line stays finished and is refused for
    // its nine fields alone.
    nine.insert(nine.size() - 1, kSep + "extra");
    const std::string seven = "seven" + kSep + "user" + kSep + "CN=seven" + kSep + kSep + "Disable" + kSep +
                              "03/10/2026,02:00:00" + kSep + "95\n";
    // The last line is cut after 40 characters and has no line feed. Good lines stand before and
    // after the refused ones, which shows that a refusal does not end the reading.
    Day("03_10_2026.txt", ActionLogLine("first", "user", "", "Disable") + "\n" + seven + nine +
                              ActionLogLine("second", "user", "", "Disable") + ActionLogLine("cut", "user", "", "Disable").substr(0, 40));
    const ActionLogReading reading = Read(CDateTime(2026, 3, 10, 0, 0, 0), CDateTime(2026, 3, 10, 23, 59, 59));
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "second"}));
    // The seven-field and nine-field lines are counted, the empty line and the unfinished one not.
    EXPECT_EQ(reading.m_nRefused, 2);

    // A last line with all its fields but no line feed is still being written.
    m_rows.clear();
    const std::string whole = ActionLogLine("whole", "user", "", "Delete");
    // The same line is written twice, the second time without its line feed, so exactly one row is
    // expected.
    Day("03_10_2026.txt", whole + whole.substr(0, whole.size() - 1));
    Read(CDateTime(2026, 3, 10, 0, 0, 0), CDateTime(2026, 3, 10, 23, 59, 59));
    EXPECT_EQ(m_rows.size(), 1u);
}

// The layout follows from the options and, for a single action, from the detail. All actions turns
// the detail into an action name, the set password report leaves out the type and shows the detail
// as stored, and a single action shows the detail in its own cell unless it is "Disable", which
// drops that cell and leaves seven. An empty mail address is shown as "N/A".
TEST(ActionLogRows, TheFourLayouts)
{
    const ActionLogRecord move{"ann", "user", "CN=Ann,DC=x", "", "OU=Stale,DC=x", "03/10/2026,02:00:00", "Never logon",
                               "N/A"};
    ActionLogRecord reset = move;
    // A detail in the form of a braced GUID is what makes the all-actions layout say "Reset
    // Password".
    reset.m_strDetail = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    reset.m_strMail = "ann@x.test";
    ActionLogRecord disable = move;
    disable.m_strDetail = "Disable";
    ActionLogRecord lowerDisable = move;
    // The comparison with "Disable" is exact: in lower case the detail is taken for a target unit
    // and the action reads "Move".
    lowerDisable.m_strDetail = "disable";

    ActionLogReadOptions all;
    all.m_bAllActions = true;
    ActionLogReadOptions setPassword;
    setPassword.m_bSetPassword = true;
    // With neither flag set this is the report of a single action.
    const ActionLogReadOptions single;

    const struct
    {
        const ActionLogRecord* record;
        const ActionLogReadOptions* options;
        std::vector<std::string> cells;
    } cases[] = {
        {&reset, &all,
         {"ann", "user", "CN=Ann,DC=x", "ann@x.test", "Reset Password", "03/10/2026,02:00:00", "Never logon", "N/A"}},
        {&lowerDisable, &all, {"ann", "user", "CN=Ann,DC=x", "N/A", "Move", "03/10/2026,02:00:00", "Never logon", "N/A"}},
        {&disable, &all, {"ann", "user", "CN=Ann,DC=x", "N/A", "Disable", "03/10/2026,02:00:00", "Never logon", "N/A"}},
        {&reset, &setPassword,
         {"ann", "CN=Ann,DC=x", "ann@x.test", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "03/10/2026,02:00:00",
          "Never logon", "N/A"}},
        {&move, &single, {"ann", "user", "CN=Ann,DC=x", "N/A", "OU=Stale,DC=x", "03/10/2026,02:00:00", "Never logon", "N/A"}},
        {&disable, &single, {"ann", "user", "CN=Ann,DC=x", "N/A", "03/10/2026,02:00:00", "Never logon", "N/A"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Texts(ActionLogRow(*c.record, *c.options)), c.cells) << c.record->m_strDetail;
}

TEST_F(ActionLogReaderTest, TheTypeChoiceDropsTheOtherKindInAnyCaseButNotForTheSetPasswordReport)
{
    Day("03_10_2026.txt", ActionLogLine("u1", "user", "", "Disable") + ActionLogLine("c1", "COMPUTER", "", "Disable") +
                              ActionLogLine("u2", "User", "", "Disable") + ActionLogLine("x1", "contact", "", "Disable"));
    const CDateTime from(2026, 3, 10, 0, 0, 0), to(2026, 3, 10, 23, 59, 59);
    const struct
    {
        // 0 keeps everything, 1 drops computers and 2 drops users. A choice removes the opposite
        // kind and does not select its own, so the contact stays in all cases.
        int type;
        bool setPassword;
        std::vector<std::string> names;
    } cases[] = {
        {0, false, {"u1", "c1", "u2", "x1"}},
        {1, false, {"u1", "u2", "x1"}},
        {2, false, {"c1", "x1"}},
        {1, true, {"u1", "c1", "u2", "x1"}},
        {2, true, {"u1", "c1", "u2", "x1"}},
    };
    for (const auto& c : cases)
    {
        // Without this the names of the cases before would be compared as well.
        m_rows.clear();
        ActionLogReadOptions options;
        options.m_nAccountType = c.type;
        options.m_bSetPassword = c.setPassword;
        Read(from, to, options);
        EXPECT_EQ(Names(), c.names) << c.type << " " << c.setPassword;
    }
}

TEST_F(ActionLogReaderTest, TheCountRunsOnFromTheStartAndProgressFollowsRow101)
{
    std::string lines;
    for (int i = 0; i < 120; ++i)
        lines += ActionLogLine("a" + std::to_string(i), "user", "", "Delete");
    Day("03_10_2026.txt", lines);
    const CDateTime from(2026, 3, 10, 0, 0, 0), to(2026, 3, 10, 23, 59, 59);
    const ActionLogReading reading = Read(from, to);
    EXPECT_EQ(reading.m_nCount, 120);
    EXPECT_EQ(m_rows.size(), 120u);
    // The first call comes with row 101 and reports the 100 rows before it; the second is the
    // closing call with the total.
    EXPECT_EQ(m_progress, (std::vector<int>{100, 120}));

    // A second folder's reading starts where the first ended: rows 101 and 151 of the search.
    m_progress.clear();
    // Counting goes on from 30, so this reading's 71st row is number 101 and brings the call with
    // 100. The end is at 30 + 120 = 150.
    EXPECT_EQ(Read(from, to, {}, 30).m_nCount, 150);
    EXPECT_EQ(m_progress, (std::vector<int>{100, 150}));

    // A missing folder adds nothing and still ends with its progress call.
    m_progress.clear();
    const ActionLogReading missing = ReadActionLog(Folder() + "/none", from, to, {}, 7, m_rows,
                                                   [this](int n, std::vector<CReportRow>&) { m_progress.push_back(n); },
                                                   {});
    // The start value 7 comes back unchanged, so a search over several folders keeps its count
    // when one is absent.
    EXPECT_EQ(missing.m_nCount, 7);
    EXPECT_EQ(m_progress, std::vector<int>{7});
}

TEST_F(ActionLogReaderTest, AStopEndsTheFileAfterItsRowAndNoLaterFileIsRead)
{
    // More than 101 rows are needed, because the stop is set from the progress call, which first
    // comes at row 101.
    std::string lines;
    for (int i = 0; i < 120; ++i)
        lines += ActionLogLine("a" + std::to_string(i), "user", "", "Delete");
    Day("03_09_2026.txt", lines);
    Day("03_10_2026.txt", ActionLogLine("later", "user", "", "Delete"));
    const CDateTime from(2026, 3, 9, 0, 0, 0), to(2026, 3, 10, 23, 59, 59);

    // Cancel pressed while the progress after row 101 is shown.
    const ActionLogReading reading = ReadActionLog(
        Folder(), from, to, {}, 0, m_rows, [this](int, std::vector<CReportRow>&) { m_stop = true; }, StopToken(m_stop));
    EXPECT_TRUE(reading.m_bStopped);
    // The call reported 100, but the row that set it off is still kept, so the count ends at 101
    // and the other 19 lines are left unread.
    EXPECT_EQ(reading.m_nCount, 101);
    EXPECT_EQ(m_rows.size(), 101u);
    // Names count from a0, so row 101 is a100; the file of the 10th would have added "later" after
    // it.
    EXPECT_EQ(Names().back(), "a100");

    // A stop before the first file reads none.
    m_rows.clear();
    // The stop flag is still set from the reading above, so this one ends before it opens a file.
    EXPECT_TRUE(Read(from, to).m_bStopped);
    EXPECT_TRUE(m_rows.empty());
}
