// The journal of changes: the records it writes, the ones a reader takes as still open, and when
// it is emptied.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <functional>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/JournalIndex.h"
#include "TorvikQuellbrookSch/JournalOutcome.h"
#include "TorvikQuellbrookSch/JournalSettle.h"
#include "TorvikQuellbrookSch/SchedulerRuntime.h"
#include "platform/files/ProgramFolder.h"
#include "platform/adsi/AdsSession.h"
#include "support/LeBytes.h"
#include "support/ScopedTimeZone.h"
#include "support/TempFolder.h"

namespace
{
// The DN and the fourth field are built from the account name, so an odd character in the name
// reaches those fields too. The id, the GUID and the clock offset are left for the caller or for
// Begin to fill.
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

// Keeps the order of the entries, so comparisons with its result check the order of the journal as
// well.
std::vector<std::string> Accounts(const std::vector<JournalEntry>& entries)
{
    std::vector<std::string> names;
    for (const JournalEntry& entry : entries)
        names.push_back(entry.m_record.m_strAccountName.utf8_string());
    return names;
}

// GoogleTest makes a new fixture for each test, so each one starts with a fresh program folder and
// no journal in it.
class ActionJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.IsMade());
        std::filesystem::create_directories(m_root.Path("prog"));
        SetProgramFolder(wxString::FromUTF8(m_root.Path("prog")));
    }
    // Runs before the fixture, and m_root with it, is destroyed, so the program folder is reset
    // while the temporary one still exists.
    void TearDown() override { SetProgramFolder(wxString()); }
    wxString Path() const { return ActionJournalPath(wxString::FromUTF8(m_root.Path("prog/")), "CORP"); }
    std::string Bytes() const { return ReadAllBytes(Path().utf8_string()); }
    TempFolder m_root;
};
}

TEST_F(ActionJournalTest, ARecordIsWrittenBeforeItsChangeAndClosedAfterItsLine)
{
    EXPECT_EQ(Path(), wxString::FromUTF8(m_root.Path("prog/TempData/TQBKjournal/CORP")));
    // A domain name that would lead out of the journal folder gets an empty path.
    EXPECT_EQ(ActionJournalPath("/p/", "../CORP"), "");
    CActionJournal journal(Path());
    JournalEntry reset = Entry(ActionLogKind::SetRandomPassword, "ann", "{0F1E2D3C-4B5A-4978-8A9B-ACBDCEDFE0F1}",
                               "134100000000000000");
    reset.m_strGuid = "{0F1E2D3C-4B5A-4978-8A9B-ACBDCEDFE0F1}";
    reset.m_strClockOffset = "-7200";
    // The tab lands in the account, the DN and the fourth field, and the line feed in the detail.
    // Written as they are, they would split one record into more fields or lines.
    JournalEntry move = Entry(ActionLogKind::Move, "bob\tby", "OU=Old\nStaff,DC=q,DC=test");
    move.m_strGuid = "{11111111-2222-4333-8444-555555555555}";
    const FileResult begun = journal.Begin(reset);
    ASSERT_TRUE(begun) << begun.m_strError;
    ASSERT_TRUE(journal.Begin(move));
    ASSERT_TRUE(journal.Close(reset));
    // The test never sets an id: Begin put it into the entry. Close must therefore get the same
    // entry, because its line names the record by that id alone.
    ASSERT_EQ(reset.m_strId.length(), 16u);
    EXPECT_NE(reset.m_strId, move.m_strId);

    // A tab or a line end inside a field is a blank, so that each record stays one line.
    const std::string id = reset.m_strId.utf8_string();
    const std::string moveId = move.m_strId.utf8_string();
    // Empty fields keep their tabs: the move has no earlier value and no clock offset, so its line
    // has two tabs after "40" and ends in a tab. Closing adds a "D" line at the end and leaves the
    // "A" line as it was.
    EXPECT_EQ(Bytes(), "A\t" + id +
                           "\treset\t12_22_2026.txt\tann\tuser\tCN=ann,OU=Staff,DC=q,DC=test\tann@q.test\t"
                           "{0F1E2D3C-4B5A-4978-8A9B-ACBDCEDFE0F1}\t12/22/2026,03:00:00\tNever logon\t40\t"
                           "134100000000000000\t{0F1E2D3C-4B5A-4978-8A9B-ACBDCEDFE0F1}\t-7200\n"
                           "A\t" + moveId +
                           "\tmove\t12_22_2026.txt\tbob by\tuser\tCN=bob by,OU=Staff,DC=q,DC=test\tbob by@q.test\t"
                           "OU=Old Staff,DC=q,DC=test\t12/22/2026,03:00:00\tNever logon\t40\t\t"
                           "{11111111-2222-4333-8444-555555555555}\t\n"
                           "D\t" + id + "\n");
    const std::vector<JournalEntry> open = OpenJournalEntries(Bytes());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].m_kind, ActionLogKind::Move);
    EXPECT_EQ(open[0].m_strId, move.m_strId);
    // What is read back is the text with blanks, not the name given to Begin; the tab cannot be
    // recovered.
    EXPECT_EQ(open[0].m_record.m_strDN, "CN=bob by,OU=Staff,DC=q,DC=test");
    EXPECT_EQ(open[0].m_record.m_strDetail, "OU=Old Staff,DC=q,DC=test");
    EXPECT_EQ(open[0].m_strDayFile, "12_22_2026.txt");
    EXPECT_EQ(open[0].m_strGuid, "{11111111-2222-4333-8444-555555555555}");
    EXPECT_EQ(open[0].m_strClockOffset, "");

    // Emptied only once nothing is open, a record of a stopped pass included.
    journal.EmptyWhenClosed();
    // The move is still open, so the whole file stays, the closed reset included.
    EXPECT_NE(Bytes(), "");
    ASSERT_TRUE(journal.Close(move));
    journal.EmptyWhenClosed();
    EXPECT_EQ(Bytes(), "");
    JournalEntry later = Entry(ActionLogKind::Delete, "cy", "Delete");
    // The same journal object goes on working after the file was emptied.
    ASSERT_TRUE(journal.Begin(later));
    EXPECT_EQ(Accounts(OpenJournalEntries(Bytes())), std::vector<std::string>{"cy"});
}

TEST(ActionJournalRecords, ALineThatIsNoWholeRecordLeavesNothingOpen)
{
    // The second id has a small letter, so both cases of hexadecimal digits are covered by the
    // records below.
    const std::string id1 = "00000000000000A1", id2 = "00000000000000b2", id3 = "00000000000000C3";
    // A record in its shortest form: 13 fields, the last one, the value before the change, being
    // empty. A 14th field is the GUID and a 15th the clock offset.
    const std::string a = "A\t" + id1 + "\tdisable\t12_22_2026.txt\tann\tuser\tCN=ann\t\tDisable\t12/22/2026,03:00:00\t9\t40\t\n";
    const std::string b = "A\t" + id2 + "\tdelete\t12_22_2026.txt\tbob\tuser\tCN=bob\t\tDelete\t12/22/2026,03:00:00\t9\t40\t\n";
    // Builds a 13-field reset in which one field at a time can be spoiled. "{G}" stands here in
    // the detail field, not in the GUID field at the end.
    const auto cy = [&](const std::string& id, const std::string& day, const std::string& account, const std::string& dn) {
        return "A\t" + id + "\treset\t" + day + "\t" + account + "\tuser\t" + dn + "\t\t{G}\tt\t9\t40\t1\n";
    };
    const struct
    {
        const char* name;
        std::string bytes;
        // Accounts expected to be open, in file order. Most cases put a good record beside the bad
        // line, to show that one bad line costs only itself. Without its last line feed, b counts
        // as not written, and a close counts only for a record above it. With an id used twice the
        // first record stands. "a field over" has 15 fields, but its "x" is no clock offset; "two
        // fields over" has 16.
        std::vector<std::string> open;
    } cases[] = {
        {"two open", a + b, {"ann", "bob"}},
        {"one closed", a + b + "D\t" + id1 + "\n", {"bob"}},
        {"a close of no record", a + "D\t00000000000000F9\n", {"ann"}},
        {"a close before its record", "D\t" + id1 + "\n" + a, {"ann"}},
        {"a last line never flushed whole", a + b.substr(0, b.size() - 1), {"ann"}},
        {"a torn line a later line was added to", a.substr(0, 20) + "\n" + b, {"bob"}},
        {"an action it does not know", a + "A\t" + id3 + "\trename\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tX\tt\t9\t40\t\n", {"ann"}},
        {"a field short", "A\t" + id3 + "\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\n" + a, {"ann"}},
        {"a field over", "A\t" + id3 + "\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\t\t{G}\tx\n" + b, {"bob"}},
        {"a record with its clock", "A\t" + id3 + "\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\t\t{G}\t-600\n" + b, {"cy", "bob"}},
        {"a record with an empty clock", "A\t" + id3 + "\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\t\t{G}\t\n" + b, {"cy", "bob"}},
        {"a clock that is no number", "A\t" + id3 + "\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\t\t{G}\t-6s\n" + b, {"bob"}},
        {"a clock past 10^9 seconds", "A\t" + id3 + "\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\t\t{G}\t1000000001\n" + b, {"bob"}},
        {"two fields over", "A\t" + id3 + "\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\t\t{G}\t1\t1\n" + b, {"bob"}},
        {"a record with its GUID", "A\t" + id3 + "\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\t\t{G}\n" + b, {"cy", "bob"}},
        {"an id twice", a + "A\t" + id1 + "\tdelete\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDelete\tt\t9\t40\t\n", {"ann"}},
        {"no id", "A\t\tdisable\t12_22_2026.txt\tcy\tuser\tCN=cy\t\tDisable\tt\t9\t40\t\n", {}},
        {"an id of 15 digits", cy("00000000000000C", "12_22_2026.txt", "cy", "CN=cy"), {}},
        {"an id that is not hexadecimal", cy("00000000000000CX", "12_22_2026.txt", "cy", "CN=cy"), {}},
        {"no account", cy(id3, "12_22_2026.txt", "", "CN=cy") + a, {"ann"}},
        {"no DN", cy(id3, "12_22_2026.txt", "cy", "") + a, {"ann"}},
        {"no day file", cy(id3, "", "cy", "CN=cy") + a, {"ann"}},
        {"a day file that is no day", cy(id3, "13_40_2026.txt", "cy", "CN=cy") + a, {"ann"}},
        {"a day file that is no name of one", cy(id3, "12_22_2026.txt.bak", "cy", "CN=cy") + a, {"ann"}},
        {"a whole record", cy(id3, "12_22_2026.txt", "cy", "CN=cy"), {"cy"}},
        {"a line over 64 KiB", cy(id3, "12_22_2026.txt", "cy", "CN=" + std::string(70000, 'c')) + b, {"bob"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Accounts(OpenJournalEntries(c.bytes)), c.open);
    }
    // A record of the earlier build, without the GUID field, reads as one without a GUID.
    ASSERT_EQ(OpenJournalEntries(a).size(), 1u);
    EXPECT_EQ(OpenJournalEntries(a)[0].m_strGuid, "");
    EXPECT_EQ(OpenJournalEntries(a)[0].m_strBefore, "");
    // Drops the line feed of the 13-field record and adds a 14th field, so the two lines differ in
    // nothing but the GUID.
    const std::vector<JournalEntry> withGuid = OpenJournalEntries(a.substr(0, a.size() - 1) + "\t{G}\n");
    ASSERT_EQ(withGuid.size(), 1u);
    EXPECT_EQ(withGuid[0].m_strGuid, "{G}");
    EXPECT_EQ(withGuid[0].m_strClockOffset, "");
    const std::vector<JournalEntry> withClock = OpenJournalEntries(a.substr(0, a.size() - 1) + "\t{G}\t-7200\n");
    ASSERT_EQ(withClock.size(), 1u);
    EXPECT_EQ(withClock[0].m_strClockOffset, "-7200");
}

TEST_F(ActionJournalTest, AnEmptiedJournalHasTheDataModeAndGroupWhateverModeAMemberGaveIt)
{
    // The group the data folders get where it exists; else the account's own, never the planted one.
    const struct group* pData = ::getgrnam("torvikqb");
    const gid_t expectedGroup = pData ? pData->gr_gid : ::getegid();
    // Differs from the expected group by construction, so a group left as planted cannot pass the
    // check.
    const gid_t plantedGroup = expectedGroup + 4242;
    // One mode with the set-user and set-group bits and all permissions, one with none, and one
    // ordinary mode. The rounds share one path, so from the second on Begin writes into the file
    // the round before emptied.
    for (const mode_t planted : {mode_t(06777), mode_t(0), mode_t(0644)})
    {
        SCOPED_TRACE(planted);
        CActionJournal journal(Path());
        JournalEntry entry = Entry(ActionLogKind::Disable, "ann", "Disable");
        ASSERT_TRUE(journal.Begin(entry));
        ASSERT_TRUE(journal.Close(entry));
        const std::string path = Path().utf8_string();
        ASSERT_EQ(::chmod(path.c_str(), planted), 0);
        // The owner -1 means leave the owner alone. Giving a file to a group the process does not
        // belong to needs privilege, so without it the test stops here.
        ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), plantedGroup), 0);
        journal.EmptyWhenClosed();
        EXPECT_EQ(Bytes(), "");
        struct stat st{};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask takes in the set-user, set-group and sticky bits, so the comparison also shows
        // that they are gone, which 0777 would not.
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        EXPECT_EQ(st.st_gid, expectedGroup);
    }
}

TEST_F(ActionJournalTest, AJournalIsReadAsAStreamAndOneThatCannotBeReadWholeIsDamaged)
{
    const std::string path = Path().utf8_string();
    std::filesystem::create_directories(m_root.Path("prog/TempData/TQBKjournal"));
    const std::string record =
        "A\t00000000000000A1\tdisable\t12_22_2026.txt\tann\tuser\tCN=ann\t\tDisable\t12/22/2026,03:00:00\t9\t40\t\n";
    // Writes the record at the start and then sets the file's length. The added part reads as zero
    // bytes and takes next to no disk space, so a 64 MiB case stays cheap. It has no line feed,
    // which makes it a single unfinished line.
    const auto sparse = [&](off_t size) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, record.data(), record.size(), 0), static_cast<ssize_t>(record.size()));
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    };
    const struct
    {
        const char* name;
        // Makes the state at the path for the case; the loop clears both names before calling it.
        std::function<void()> make;
        JournalRead read;
        std::vector<std::string> open;
        // The whole message is compared, so a changed wording in the reader has to be changed here
        // too.
        std::string why;
    } cases[] = {
        {"not there", [] {}, JournalRead::Read, {}, ""},
        {"a record", [&] { WriteAllBytes(path, record); }, JournalRead::Read, {"ann"}, ""},
        // Zero bytes after it: a line of nearly 64 MiB, passed over as it streams by.
        {"a sparse file at the limit", [&] { sparse(64 * 1024 * 1024); }, JournalRead::Read, {"ann"}, ""},
        {"a sparse file past the limit", [&] { sparse(64 * 1024 * 1024 + 1); }, JournalRead::Damaged, {},
         "\"" + path + "\" is damaged: it is larger than 67108864 bytes."},
        {"a second name", [&] {
             // The content is a good record; the second name alone makes the file refused, and no
             // entry is handed over.
             WriteAllBytes(path, record);
             std::filesystem::create_hard_link(path, m_root.Path("elsewhere"));
         },
         JournalRead::Damaged, {}, "\"" + path + "\" is refused: it has another name."},
        {"a folder", [&] { std::filesystem::create_directory(path); }, JournalRead::Damaged, {},
         "\"" + path + "\" is refused: it is not a regular file."},
        {"a symbolic link", [&] {
             // The link leads to a good record, so a reader that followed it would give "ann" and
             // fail the case.
             WriteAllBytes(m_root.Path("elsewhere"), record);
             std::filesystem::create_symlink(m_root.Path("elsewhere"), path);
         },
         JournalRead::Damaged, {}, "\"" + path + "\" is refused: it is a symbolic link."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Takes away a file, a folder or a link from the case before. For a symbolic link it
        // removes the link and not its target, so the target needs the next line.
        std::filesystem::remove_all(path);
        std::filesystem::remove(m_root.Path("elsewhere"));
        c.make();
        std::vector<JournalEntry> open;
        wxString strWhy;
        EXPECT_EQ(ReadOpenJournalRecords(Path(), [&](const JournalEntry& e) { open.push_back(e); return true; }, strWhy),
                  c.read);
        EXPECT_EQ(Accounts(open), c.open);
        EXPECT_EQ(strWhy.utf8_string(), c.why);
        // This call is false for a damaged journal as well as for an empty one. A caller that must
        // tell the two apart needs the result of ReadOpenJournalRecords.
        EXPECT_EQ(HasOpenJournalRecords(Path()), !c.open.empty());
    }

    // A stop asked while it reads ends it, whatever is left.
    std::filesystem::remove_all(path);
    // Puts the file back at the limit, where the reader accepts it and has the most to go through.
    sparse(64 * 1024 * 1024);
    struct AskedFourTimes : StopSource
    {
        // Counts first and then compares: the calls that make it 1, 2 and 3 answer no, the fourth
        // (4 > 3) answers yes. The counter is mutable because the method is const.
        bool StopRequested() const override { return ++m_nAsked > 3; }
        mutable int m_nAsked = 0;
    } asked;
    wxString strWhy;
    EXPECT_EQ(ReadOpenJournalRecords(Path(), [](const JournalEntry&) { return true; }, strWhy, StopToken(asked)),
              JournalRead::Stopped);
    // The file is one short record and one huge line, so four calls show that the reader asks
    // within a line as well as between lines. Not more than four shows that it ends at the first
    // yes.
    EXPECT_EQ(asked.m_nAsked, 4);
}

TEST_F(ActionJournalTest, AJournalOfLinesThatAreNoRecordsIsSettledWithoutAWordOrALookUp)
{
    // What a member may plant: 8 MB of reset lines with no account, DN or day file.
    std::string bytes;
    // Gives well over 200,000 lines, each with its own valid id, so the lines fail on their empty
    // fields and not on a repeated id.
    for (int n = 0; bytes.size() < 8 * 1000 * 1000; ++n)
    {
        // 16 hexadecimal digits and the terminating zero.
        char id[17];
        std::snprintf(id, sizeof id, "%016X", n);
        bytes += std::string("A\t") + id + "\treset\t\t\t\t\t\t\t\t\t\t\n";
    }
    std::filesystem::create_directories(m_root.Path("prog/TempData/TQBKjournal"));
    WriteAllBytes(Path().utf8_string(), bytes);
    // Nothing in the file counts as open, yet it is not empty; the settle below still has to clear
    // it.
    EXPECT_FALSE(HasOpenJournalRecords(Path()));
    // A server nobody answers on: a record looked up would fail as the server down.
    AdsSession session("127.0.0.1:1", "QUELLBROOK\\nobody", "x");
    std::vector<wxString> notes;
    const JournalReconciliation done = ReconcileActionJournal(
        Path(), DomainFolderRef{"CORP", wxString::FromUTF8(m_root.Path("prog/info/CORP"))}, session, CSystemClock(),
        [&](const wxString& strNote) { notes.push_back(strNote); });
    EXPECT_TRUE(notes.empty());
    // No line may show up in any of the three counts, since none of them was a record.
    EXPECT_EQ(done.m_nKept + done.m_nDropped + done.m_nLogged, 0);
    EXPECT_FALSE(done.m_bDamaged);
    // The session was never opened, so the result did not depend on the server being down.
    EXPECT_EQ(session.OpenCount(), 0);
    EXPECT_EQ(Bytes(), "");
}

TEST_F(ActionJournalTest, AJournalNearItsLimitWhoseRecordsASettleClosedIsEmptiedNotLeftTooLargeToRead)
{
    // Every record a disable whose line its day file already holds (the line is told without the mail,
    // which makes each record long): each is closed without a look-up, and the close lines take the
    // file past the limit it was read within.
    const std::string record = "\tdisable\t12_22_2026.txt\tann\tuser\tCN=ann,OU=Staff,DC=q,DC=test\t" +
                               std::string(32000, 'm') + "\tDisable\t12/22/2026,03:00:00\tNever logon\t40\t\t\n";
    std::string bytes;
    bytes.reserve(64 * 1024 * 1024);
    // 18 is "A", a tab and the 16 digits of the id, so the loop ends before a line would pass the
    // limit. That gives 2,088 lines of 32,126 bytes and leaves less than 30 KB free. A close line
    // takes 19 bytes, together nearly 40 KB, which is what carries the file past 64 MiB. At about
    // 32 KB a line also stays below the 64 KiB a single line may have.
    for (int n = 0; bytes.size() + record.size() + 18 <= 64 * 1024 * 1024; ++n)
    {
        char id[17];
        std::snprintf(id, sizeof id, "%016X", n);
        bytes += std::string("A\t") + id + record;
    }
    std::filesystem::create_directories(m_root.Path("prog/TempData/TQBKjournal"));
    WriteAllBytes(Path().utf8_string(), bytes);
    std::filesystem::create_directories(m_root.Path("prog/info/CORP/LogData/DisableAccountLog"));
    // One line settles all the records, as they differ only in their ids. Its fourth field is
    // empty although the records hold 32,000 characters there, and they still have to match.
    WriteAllBytes(m_root.Path("prog/info/CORP/LogData/DisableAccountLog/12_22_2026.txt"),
                  LeBytes("ann<<;Torvik;>>user<<;Torvik;>>CN=ann,OU=Staff,DC=q,DC=test<<;Torvik;>><<;Torvik;>>Disable"
                          "<<;Torvik;>>12/22/2026,03:00:00<<;Torvik;>>Never logon<<;Torvik;>>40\n"));
    AdsSession session("127.0.0.1:1", "QUELLBROOK\\nobody", "x");
    std::vector<wxString> notes;
    const JournalReconciliation done = ReconcileActionJournal(
        Path(), DomainFolderRef{"CORP", wxString::FromUTF8(m_root.Path("prog/info/CORP"))}, session, CSystemClock(),
        [&](const wxString& strNote) { notes.push_back(strNote); });
    EXPECT_FALSE(done.m_bDamaged) << done.m_strDamage;
    // Each line has the same length, so the division is exact and gives the number of records
    // written. Every one must be dropped, because its line is already in the log.
    EXPECT_EQ(done.m_nDropped, static_cast<int>(bytes.size() / (record.size() + 18)));
    EXPECT_EQ(done.m_nKept + done.m_nLogged, 0);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(session.OpenCount(), 0);
    // The settle must empty the file itself: left at its new size, the next read would refuse it
    // as damaged.
    EXPECT_EQ(Bytes(), "");
}

namespace
{
// A controller's time in UTC (the zone the tests below run in) as pwdLastSet holds it.
std::int64_t TicksAt(int nHour, int nMinute, int nSecond)
{
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 11 is December.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 16;
    t.tm_hour = nHour;
    t.tm_min = nMinute;
    t.tm_sec = nSecond;
    // pwdLastSet counts steps of 100 nanoseconds from the start of 1601. 11644473600 is the number
    // of seconds from there to 1970, where timegm starts, and a second has 10,000,000 steps.
    // timegm takes the fields as UTC whatever the local zone is.
    return (static_cast<std::int64_t>(timegm(&t)) + 11644473600LL) * 10000000LL;
}
}

TEST(ActionJournalSettle, AResetIsToldMadeByItsTimeOnTheControllersClockWhateverTheSchedulersSays)
{
    // The recorded times name no zone, so the zone is fixed for them to match the UTC ticks.
    ScopedTimeZone utc("UTC");
    // The record's time is the scheduler's clock; offset is the controller's less the scheduler's.
    const struct
    {
        const char* name;
        const char* recorded;
        // Seconds to add to the recorded time to get the controller's time. Recorded 12:00:00 with
        // -7200 is 10:00:00 there, so a password set at 10:00:03 came after it. Recorded 08:00:00
        // with 7200 is also 10:00:00, so one set at 09:00:00 came before, though it looks later
        // than 08:00:00.
        double offset;
        std::int64_t set;
        // A time shortly before the record still counts as made: 4 minutes pass and 6 do not, so
        // the allowance lies between them. A value of 0 is false, as is a record time that cannot
        // be read, here one with a blank in place of the comma.
        bool made;
    } cases[] = {
        {"the clocks agree, set 3 s after", "12/16/2026,10:00:00", 0, TicksAt(10, 0, 3), true},
        {"the scheduler 10 minutes ahead", "12/16/2026,10:10:00", -600, TicksAt(10, 0, 3), true},
        {"the scheduler 2 hours ahead", "12/16/2026,12:00:00", -7200, TicksAt(10, 0, 3), true},
        {"the scheduler 10 minutes behind", "12/16/2026,09:50:00", 600, TicksAt(10, 0, 3), true},
        {"the scheduler 2 hours behind", "12/16/2026,08:00:00", 7200, TicksAt(10, 0, 3), true},
        {"set an hour before the record, the scheduler 2 hours behind", "12/16/2026,08:00:00", 7200,
         TicksAt(9, 0, 0), false},
        {"set an hour before the record, the scheduler 2 hours ahead", "12/16/2026,12:00:00", -7200,
         TicksAt(9, 0, 0), false},
        {"set 4 minutes before, within the allowance", "12/16/2026,10:00:00", 0, TicksAt(9, 56, 0), true},
        {"set 6 minutes before, past the allowance", "12/16/2026,10:00:00", 0, TicksAt(9, 54, 0), false},
        {"never set", "12/16/2026,10:00:00", 0, 0, false},
        {"a record time that is no time", "12/16/2026 10:00:00", 0, TicksAt(10, 0, 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetAfterRecord(c.recorded, c.set, c.offset), c.made) << c.name;
}

TEST(ActionJournalSettle, AnObjectCreatedAtARecordsDnAfterTheRecordIsToldApartOnTheControllersClock)
{
    const struct
    {
        const char* name;
        const char* recorded;
        // Works as in the test above: recorded 12:00:00 with -7200 is 10:00:00 on the controller,
        // so an object created at 10:30:00 is later and one created at 09:30:00 is earlier.
        // Without the offset both would seem earlier.
        double offset;
        CDateTime created;
        // When either time is unknown the answer is false, so false does not prove that the object
        // is the older one.
        bool after;
    } cases[] = {
        {"created a second after", "12/16/2026,10:00:00", 0, CDateTime(2026, 12, 16, 10, 0, 1), true},
        {"created the day before", "12/16/2026,10:00:00", 0, CDateTime(2026, 12, 15, 10, 0, 0), false},
        {"the scheduler 2 hours ahead, created after", "12/16/2026,12:00:00", -7200,
         CDateTime(2026, 12, 16, 10, 30, 0), true},
        {"the scheduler 2 hours ahead, created before", "12/16/2026,12:00:00", -7200,
         CDateTime(2026, 12, 16, 9, 30, 0), false},
        {"the scheduler 2 hours behind, created before", "12/16/2026,08:00:00", 7200,
         CDateTime(2026, 12, 16, 9, 30, 0), false},
        {"no creation time", "12/16/2026,10:00:00", 0, CDateTime::Invalid(), false},
        {"a record time that is no time", "not a time", 0, CDateTime(2026, 12, 16, 10, 0, 1), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreatedAfterRecord(c.recorded, c.created, c.offset), c.after) << c.name;
}

TEST(ActionJournalSettle, AFailedReadIsTheRecordsOwnOnlyWhenWhatItHoldsIsRefused)
{
    const struct
    {
        const char* name;
        HRESULT hr;
        // Record means that the DN, path or filter made from the record was refused, so the fault
        // goes with that record. Directory covers a server that is down, slow or busy and a
        // scheduler that is stopping, where the record itself is not to blame. Other is for what
        // fits neither, such as refused access.
        ReadFault fault;
    } cases[] = {
        {"an invalid dn syntax", static_cast<HRESULT>(0x80072032u), ReadFault::Record},
        {"a filter the server refuses", static_cast<HRESULT>(0x8007203Eu), ReadFault::Record},
        {"no path can be made of it", static_cast<HRESULT>(0x80005000u), ReadFault::Record},
        {"a filter libldap cannot parse", static_cast<HRESULT>(0x80005014u), ReadFault::Record},
        {"the server down", static_cast<HRESULT>(0x8007203Au), ReadFault::Directory},
        {"a time-out", static_cast<HRESULT>(0x800705B4u), ReadFault::Directory},
        {"the server busy", static_cast<HRESULT>(0x8007200Eu), ReadFault::Directory},
        {"the server unavailable", static_cast<HRESULT>(0x8007200Fu), ReadFault::Directory},
        {"the scheduler stopping", static_cast<HRESULT>(0x80004004u), ReadFault::Directory},
        {"access refused", static_cast<HRESULT>(0x80070005u), ReadFault::Other},
        {"an entry without its GUID", static_cast<HRESULT>(0x80004005u), ReadFault::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyReadFailure(c.hr), c.fault) << c.name;
}

TEST(ActionJournalSettle, TheClocksDifferenceIsReadAtTheMiddleOfTheControllersAnswerInWholeSeconds)
{
    // The scheduler's time just before the controller was asked; the same in each case, so only
    // the answer and its delay vary.
    const CDateTime before(2026, 12, 16, 10, 0, 0);
    const struct
    {
        const char* name;
        // Compared with the middle of before and after. Asked at 10:00:00 and answered at
        // 10:00:02, the middle is 10:00:01, and 12:00:01 less that is 7200. Taking either end
        // would give 7201 or 7199.
        CDateTime controller;
        CDateTime after;
        // Text in the form the journal's clock field takes. An unknown time gives an empty text
        // and not "0", which would claim that the clocks agree.
        const char* text;
    } cases[] = {
        {"the same clock, an answer at once", CDateTime(2026, 12, 16, 10, 0, 0), before, "0"},
        {"the controller 2 hours ahead, 2 s to answer", CDateTime(2026, 12, 16, 12, 0, 1),
         CDateTime(2026, 12, 16, 10, 0, 2), "7200"},
        {"the controller 10 minutes behind", CDateTime(2026, 12, 16, 9, 50, 0), before, "-600"},
        {"no time from the controller", CDateTime::Invalid(), before, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClockOffsetText(before, c.controller, c.after).utf8_string(), c.text) << c.name;
}
