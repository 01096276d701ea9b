// The journal of changes: the records it writes, the ones a reader takes as still open, and when
// it is emptied.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TorvikQuellbrookSch/ActionJournal.h"
#include "platform/ProgramFolder.h"
#include "support/TempFolder.h"

namespace
{
JournalEntry Entry(ActionLogKind kind, const wxString& strAccount, const wxString& strDetail,
                   const wxString& strBefore = wxString())
{
    JournalEntry entry;
    entry.m_kind = kind;
    entry.m_strDayFile = "12_22_2026.txt";
    entry.m_record = {strAccount, "user", "CN=" + strAccount + ",OU=Staff,DC=q,DC=test", strAccount + "@q.test",
                      strDetail, "12/22/2026,03:00:00", "Never logon", "40"};
    entry.m_strBefore = strBefore;
    return entry;
}

std::vector<std::string> Accounts(const std::vector<JournalEntry>& entries)
{
    std::vector<std::string> names;
    for (const JournalEntry& entry : entries)
        names.push_back(entry.m_record.m_strAccountName.utf8_string());
    return names;
}

class ActionJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.IsMade());
        std::filesystem::create_directories(m_root.Path("prog"));
        SetProgramFolder(wxString::FromUTF8(m_root.Path("prog")));
    }
    void TearDown() override { SetProgramFolder(wxString()); }
    wxString Path() const { return ActionJournalPath(wxString::FromUTF8(m_root.Path("prog/")), "CORP"); }
    std::string Bytes() const { return ReadAllBytes(Path().utf8_string()); }
    TempFolder m_root;
};
}

TEST_F(ActionJournalTest, ARecordIsWrittenBeforeItsChangeAndClosedAfterItsLine)
{
    EXPECT_EQ(Path(), wxString::FromUTF8(m_root.Path("prog/TempData/TQBKjournal/CORP")));
    EXPECT_EQ(ActionJournalPath("/p/", "../CORP"), "");
    CActionJournal journal(Path());
    JournalEntry reset = Entry(ActionLogKind::SetRandomPassword, "ann", "{0F1E2D3C-4B5A-4978-8A9B-ACBDCEDFE0F1}",
                               "134100000000000000");
    JournalEntry move = Entry(ActionLogKind::Move, "bob\tby", "OU=Old\nStaff,DC=q,DC=test");
    const FileResult begun = journal.Begin(reset);
    ASSERT_TRUE(begun) << begun.m_strError;
    ASSERT_TRUE(journal.Begin(move));
    ASSERT_TRUE(journal.Close(reset));
    ASSERT_EQ(reset.m_strId.length(), 16u);
    EXPECT_NE(reset.m_strId, move.m_strId);

    // A tab or a line end inside a field is a blank, so that each record stays one line.
    const std::string id = reset.m_strId.utf8_string();
    const std::string moveId = move.m_strId.utf8_string();
    EXPECT_EQ(Bytes(), "A\t" + id +
                           "\treset\t12_22_2026.txt\tann\tuser\tCN=ann,OU=Staff,DC=q,DC=test\tann@q.test\t"
                           "{0F1E2D3C-4B5A-4978-8A9B-ACBDCEDFE0F1}\t12/22/2026,03:00:00\tNever logon\t40\t"
                           "134100000000000000\n"
                           "A\t" + moveId +
                           "\tmove\t12_22_2026.txt\tbob by\tuser\tCN=bob by,OU=Staff,DC=q,DC=test\tbob by@q.test\t"
                           "OU=Old Staff,DC=q,DC=test\t12/22/2026,03:00:00\tNever logon\t40\t\n"
                           "D\t" + id + "\n");
    const std::vector<JournalEntry> open = OpenJournalEntries(Bytes());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].m_kind, ActionLogKind::Move);
    EXPECT_EQ(open[0].m_strId, move.m_strId);
    EXPECT_EQ(open[0].m_record.m_strDN, "CN=bob by,OU=Staff,DC=q,DC=test");
    EXPECT_EQ(open[0].m_record.m_strDetail, "OU=Old Staff,DC=q,DC=test");
    EXPECT_EQ(open[0].m_strDayFile, "12_22_2026.txt");

    // Emptied only once nothing is open, a record of a stopped pass included.
    journal.EmptyWhenClosed();
    EXPECT_NE(Bytes(), "");
    ASSERT_TRUE(journal.Close(move));
    journal.EmptyWhenClosed();
    EXPECT_EQ(Bytes(), "");
    JournalEntry later = Entry(ActionLogKind::Delete, "cy", "Delete");
    ASSERT_TRUE(journal.Begin(later));
    EXPECT_EQ(Accounts(OpenJournalEntries(Bytes())), std::vector<std::string>{"cy"});
}

TEST(ActionJournalRecords, ALineThatIsNoWholeRecordLeavesNothingOpen)
{
    const std::string a = "A\tID1\tdisable\t12_22_2026.txt\tann\tuser\tCN=ann\t\tDisable\t12/22/2026,03:00:00\t9\t40\t\n";
    const std::string b = "A\tID2\tdelete\t12_22_2026.txt\tbob\tuser\tCN=bob\t\tDelete\t12/22/2026,03:00:00\t9\t40\t\n";
    const struct
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> open;
    } cases[] = {
        {"two open", a + b, {"ann", "bob"}},
        {"one closed", a + b + "D\tID1\n", {"bob"}},
        {"a close of no record", a + "D\tID9\n", {"ann"}},
        {"a last line never flushed whole", a + b.substr(0, b.size() - 1), {"ann"}},
        {"an action it does not know", a + "A\tID3\trename\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tX\tt\t9\t40\t\n", {"ann"}},
        {"a field short", "A\tID3\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\n" + a, {"ann"}},
        {"a field over", "A\tID3\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\t\tx\n" + b, {"bob"}},
        {"an id twice", a + "A\tID1\tdelete\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDelete\tt\t9\t40\t\n", {"ann"}},
        {"no id", "A\t\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\t\n", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Accounts(OpenJournalEntries(c.bytes)), c.open);
    }
}
