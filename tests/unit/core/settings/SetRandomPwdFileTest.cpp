/*
 * Tests the list of accounts whose password was already reset, one file per name such as SALES.
 * CanResetPassword asks the file on each call, while ResetAccountList::Read loads it once and
 * answers from memory; both must agree, and a listed GUID may not be reset again. Each of these
 * tests first points the program folder at a temporary one, since the file's path lies under it.
 * The last test checks the form of NewGuidString.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/directory/DirectoryWrites.h"
#include "core/settings/ResetAccountList.h"
#include "platform/files/ProgramFolder.h"
#include "support/TempFolder.h"

namespace
{
// Sets the program folder for a scope and clears it at the end, also when an ASSERT leaves the
// test early. It is declared after the TempFolder, so it is destroyed first and the setting never
// outlives the folder.
class ProgramFolderHere
{
public:
    explicit ProgramFolderHere(const std::string& path) { SetProgramFolder(wxString::FromUTF8(path.c_str())); }
    ~ProgramFolderHere() { SetProgramFolder(wxString()); }
};
}

TEST(SetRandomPwdFile, ListsResetAccountsPassingOverLinesThatAreNoGuid)
{
    TempFolder temp;
    ASSERT_TRUE(temp.IsMade());
    // Only prog is made here; the folders below it have to come from the code under test.
    std::filesystem::create_directory(temp.Path("prog"));
    ProgramFolderHere here(temp.Path("prog"));
    const std::string path = temp.Path("prog/TempData/TQBKmaildata/SALESSetRandomPwdFile");

    // With no file yet, nobody is listed and the reset is allowed.
    EXPECT_TRUE(CanResetPassword("SALES", "{AAAAAAAA-0000-4000-8000-000000000001}"));
    ASSERT_TRUE(AppendResetAccount("SALES", "{aaaaaaaa-0000-4000-8000-000000000001}"));
    ASSERT_TRUE(AppendResetAccount("SALES", "{AAAAAAAA-0000-4000-8000-000000000002}"));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two lines of 39 characters, 38 for the GUID and one line feed, at two bytes each make 156
    // bytes. That leaves no room for a byte order mark.
    ASSERT_EQ(bytes.size(), 2u * 39u * 2u);
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // The lower-case a shows that the GUID is written as passed in.
    EXPECT_EQ(bytes.substr(0, 4), std::string("{\0a\0", 4));
    // The line feed is character 38 of the line, so it starts at byte 76.
    EXPECT_EQ(bytes.substr(76, 2), std::string("\n\0", 2));

    // Case is ignored both ways: the first GUID was added in lower case and is asked in upper
    // case, the second the other way round.
    EXPECT_FALSE(CanResetPassword("SALES", "{AAAAAAAA-0000-4000-8000-000000000001}"));
    EXPECT_FALSE(CanResetPassword("SALES", "{aaaaaaaa-0000-4000-8000-000000000002}"));
    EXPECT_TRUE(CanResetPassword("HR", "{AAAAAAAA-0000-4000-8000-000000000001}"));

    // A line that is no GUID lists nobody, and hides nobody after it.
    const struct
    {
        const char* name;
        std::string line; // UTF-16LE, its line feed included
        const char* listedAfter;
    } cases[] = {
        {"an empty line", std::string("\n\0", 2), "{AAAAAAAA-0000-4000-8000-000000000003}"},
        {"a torn GUID", std::string("{\0A\0A\0\n\0", 8), "{AAAAAAAA-0000-4000-8000-000000000004}"},
        {"a GUID without braces", std::string("A\0A\0-\0\n\0", 8), "{AAAAAAAA-0000-4000-8000-000000000005}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the next append opens it.
        std::ofstream(path, std::ios::binary | std::ios::app) << c.line;
        ASSERT_TRUE(AppendResetAccount("SALES", c.listedAfter));
        EXPECT_FALSE(CanResetPassword("SALES", c.listedAfter));
        EXPECT_FALSE(CanResetPassword("SALES", "{AAAAAAAA-0000-4000-8000-000000000001}"));
        // An empty line and a line reading {AA are planted by these rows, yet asking for just that
        // text must not find them.
        EXPECT_TRUE(CanResetPassword("SALES", ""));
        EXPECT_TRUE(CanResetPassword("SALES", "{AA"));
    }

    // The name becomes part of the file's path, so one that would lead out of the folder is
    // refused.
    EXPECT_FALSE(AppendResetAccount("../x", "{AAAAAAAA-0000-4000-8000-000000000003}"));
}

TEST(SetRandomPwdFile, ReadOnceItAnswersAsTheFileDoesAndTakesTheAccountsAddedSince)
{
    TempFolder temp;
    ASSERT_TRUE(temp.IsMade());
    std::filesystem::create_directory(temp.Path("prog"));
    ProgramFolderHere here(temp.Path("prog"));
    const char kListed[] = "{AAAAAAAA-0000-4000-8000-000000000001}";
    const char kAfterEmpty[] = "{AAAAAAAA-0000-4000-8000-000000000002}";
    const char kAdded[] = "{AAAAAAAA-0000-4000-8000-000000000003}";

    // Without a file the value can still be used and lists nobody.
    EXPECT_TRUE(ResetAccountList::Read("SALES").m_value.CanReset(kListed));
    ASSERT_TRUE(AppendResetAccount("SALES", "{aaaaaaaa-0000-4000-8000-000000000001}"));
    // Plants an empty line between two GUIDs, so reading must not stop at it.
    std::ofstream(temp.Path("prog/TempData/TQBKmaildata/SALESSetRandomPwdFile"), std::ios::binary | std::ios::app)
        << std::string("\n\0", 2);
    ASSERT_TRUE(AppendResetAccount("SALES", kAfterEmpty));

    const SettingsRead<ResetAccountList> read = ResetAccountList::Read("SALES");
    ASSERT_EQ(read.m_state, SettingsFileState::Ok) << read.m_strReason;
    // A copy that can be changed, as the read result is const.
    ResetAccountList list = read.m_value;
    const struct
    {
        const char* guid;
        bool bCanReset;
    } cases[] = {{kListed, false}, {"{aaaaaaaa-0000-4000-8000-000000000001}", false}, {kAfterEmpty, false}, {kAdded, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(list.CanReset(c.guid), c.bCanReset) << c.guid;
        EXPECT_EQ(CanResetPassword("SALES", c.guid), c.bCanReset) << c.guid;
    }
    // Added in lower case and asked in upper case, so the list in memory ignores case too.
    list.Add("{aaaaaaaa-0000-4000-8000-000000000003}");
    EXPECT_FALSE(list.CanReset(kAdded));
    // Added to the list only, not to the file.
    EXPECT_TRUE(CanResetPassword("SALES", kAdded));
    EXPECT_TRUE(ResetAccountList::Read("HR").m_value.CanReset(kListed));
    EXPECT_EQ(ResetAccountList::Read("HR").m_state, SettingsFileState::Missing);
    // A name that AppendResetAccount refuses reads as a missing list, not as a damaged one.
    EXPECT_TRUE(ResetAccountList::Read("../x").m_value.CanReset(kListed));
    EXPECT_EQ(ResetAccountList::Read("../x").m_state, SettingsFileState::Missing);
    // A list that is there but cannot be read is damaged, never taken for a list of nobody.
    std::filesystem::create_directories(temp.Path("prog/TempData/TQBKmaildata/OPSSetRandomPwdFile"));
    // A folder at the file's path exists but cannot be read as a file, even by root, whom file
    // permissions would not stop.
    const SettingsRead<ResetAccountList> damaged = ResetAccountList::Read("OPS");
    EXPECT_EQ(damaged.m_state, SettingsFileState::Damaged);
    EXPECT_NE(damaged.m_strReason.Find("OPSSetRandomPwdFile\""), wxNOT_FOUND) << damaged.m_strReason;
}

TEST(NewGuidString, IsAVersionFourGuidEachTime)
{
    const wxString first = NewGuidString();
    // 32 hexadecimal digits, four hyphens and two braces.
    ASSERT_EQ(first.length(), 38u);
    EXPECT_EQ(first[0], '{');
    EXPECT_EQ(first[37], '}');
    // The first digit of the third group holds the version: a brace, eight digits, a hyphen, four
    // digits and a hyphen fill places 0 to 14.
    EXPECT_EQ(first[15], '4');
    for (size_t i : {9u, 14u, 19u, 24u})
        EXPECT_EQ(first[i], '-');
    EXPECT_EQ(first.Upper(), first);
    EXPECT_NE(NewGuidString(), first);
}
