/*
 * Checks the line-based settings format from both sides: WriteSettingsFile and AppendSettingsLine
 * put out UTF-16 little-endian text with line feeds, and CSettingsFile turns such bytes back into
 * lines. The tables state raw bytes, so that an error the two sides share cannot cancel itself
 * out; one round trip then joins them. The other tests hold the failure rules: a read that fails
 * leaves the reader without lines even if it held some, and a replacement that fails leaves the
 * old file whole. Listing the test's own folder shows that no temporary file stays behind.
 */
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/files/SettingsFile.h"
#include "support/FifoRescue.h"
#include "support/TempFolder.h"

namespace
{
// Builds the values from zero-terminated wide literals, so a table row can write a character
// outside ASCII directly; a zero character inside a value would cut it short.
std::vector<wxString> Lines(std::initializer_list<const wchar_t*> texts)
{
    std::vector<wxString> lines;
    for (const wchar_t* t : texts)
        lines.emplace_back(t);
    return lines;
}

struct WriteCase
{
    const char* name;
    std::vector<wxString> values;
    // False leaves out the line feed after the last value only; those between the values are
    // written either way.
    bool bLastLineFeed;
    const char* hex;
};

struct ReadCase
{
    const char* name;
    // Given with its length in the table, because the zero bytes of UTF-16 would end a plain C
    // string after the first character.
    std::string bytes;
    std::vector<wxString> lines;
};

class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsMade()); }
    TempFolder m_folder;
};
}

TEST_F(SettingsFileTest, WritesEachValueAndLineFeedAsUtf16LEWithoutByteOrderMark)
{
    // U+1F600 lies above U+FFFF and becomes the units D83D and DE00, each stored low byte first:
    // 3d d8 00 de. An empty value still costs its line feed, so "", "x", "" gives three line feeds
    // around one character.
    const WriteCase cases[] = {
        {"every value ended", Lines({L"Yes", L"25"}), true, "59 00 65 00 73 00 0a 00 32 00 35 00 0a 00"},
        {"last value without line feed", Lines({L"Yes", L"All"}), false, "59 00 65 00 73 00 0a 00 41 00 6c 00 6c 00"},
        {"empty values still take their line", Lines({L"", L"x", L""}), true, "0a 00 78 00 0a 00 0a 00"},
        {"carriage return is a character of the value", Lines({L"a\r"}), true, "61 00 0d 00 0a 00"},
        {"character above U+FFFF as a pair", Lines({L"\U0001F600"}), false, "3d d8 00 de"},
        {"no values, no bytes", {}, true, ""},
    };
    for (const auto& c : cases)
    {
        // Every row writes to the same path, so the later ones also replace a file; the row
        // without values must leave nothing of the file before it.
        const std::string path = m_folder.Path("file");
        const FileResult result = WriteSettingsFile(path, c.values, c.bLastLineFeed);
        ASSERT_TRUE(result) << c.name << ": " << result.m_strError;
        EXPECT_EQ(Hex(ReadAllBytes(path)), c.hex) << c.name;
    }
}

TEST_F(SettingsFileTest, ReadsLinesEndedByLineFeedOnly)
{
    // Line ends are found as whole code units, not as bytes: 0a 01 is the character U+010A and
    // stays in its line, while 0a 00 ends one. The mark ff fe is dropped at the very start only;
    // after "Q" it is kept as U+FEFF.
    const ReadCase cases[] = {
        {"last line without line feed is a line", std::string("a\0\n\0b\0", 6), Lines({L"a", L"b"})},
        {"final line feed adds no empty line", std::string("a\0\n\0", 4), Lines({L"a"})},
        {"carriage return stays in the value", std::string("a\0\r\0\n\0b\0\r\0", 10), Lines({L"a\r", L"b\r"})},
        {"empty lines between", std::string("\n\0\n\0x\0", 6), Lines({L"", L"", L"x"})},
        {"empty file has no line", std::string(), {}},
        {"surrogate pair is one character", std::string("\x3d\xd8\x00\xde\n\0", 6), Lines({L"\U0001F600"})},
        {"line feed byte inside a unit does not end a line", std::string("\x0a\x01\n\0", 4), Lines({L"\u010a"})},
        {"leading byte-order mark is not part of the first line", std::string("\xff\xfeQ\0\n\0u\0", 8),
         Lines({L"Q", L"u"})},
        {"byte-order mark after the start is kept", std::string("Q\0\xff\xfe", 4), Lines({L"Q\uFEFF"})},
    };
    for (const auto& c : cases)
    {
        const std::string path = m_folder.Path("file");
        WriteAllBytes(path, c.bytes);
        CSettingsFile file;
        const FileResult result = file.Read(path);
        ASSERT_TRUE(result) << c.name << ": " << result.m_strError;
        EXPECT_EQ(file.GetLines(), c.lines) << c.name;
    }
}

TEST_F(SettingsFileTest, ACutCodeUnitOrHalfASurrogatePairIsDamageNotAValue)
{
    // Some literals are split because an escape would otherwise swallow the digit after it: "\0"
    // followed by 0 is one octal escape, and "\xde" followed by 1 one hex escape. The position in
    // the message counts from 1, so D83D after "1" is character 2.
    const struct
    {
        const char* name;
        std::string bytes;
        const char* why; ///< nullptr: read
        // False for each damaged file, even the one whose last unit is a line feed, since a failed
        // read leaves no text to end in one.
        bool lastLineFeed;
    } cases[] = {
        {"an odd last byte", std::string("1\0" "0\0\n\0" "2", 7),
         "is damaged: it has an odd number of bytes, so it ends inside a character.", false},
        {"a high surrogate at the end", std::string("1\0\x3d\xd8", 4),
         "is damaged: it holds half of a surrogate pair (U+D83D) at character 2.", false},
        {"a low surrogate alone", std::string("\x00\xde" "1\0\n\0", 6),
         "is damaged: it holds half of a surrogate pair (U+DE00) at character 1.", false},
        {"a high surrogate before a line feed", std::string("\x3d\xd8\n\0", 4),
         "is damaged: it holds half of a surrogate pair (U+D83D) at character 1.", false},
        {"a whole pair", std::string("\x3d\xd8\x00\xde\n\0", 6), nullptr, true},
        {"a replacement character is text", std::string("\xfd\xff", 2), nullptr, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.Path("file");
        WriteAllBytes(path, c.bytes);
        CSettingsFile file;
        // Text that ends in a line feed is put in first: if a failed read left it standing, the
        // line count would be 1 and EndsWithLineFeed true.
        file.SetText("held before\n");
        const FileResult result = file.Read(path);
        EXPECT_EQ(file.EndsWithLineFeed(), c.lastLineFeed);
        if (!c.why)
        {
            EXPECT_TRUE(result) << result.m_strError;
            // Both readable rows hold one line, the replacement character U+FFFD included: it is
            // taken as text and not as a sign that decoding failed.
            EXPECT_EQ(file.GetLineCount(), 1u);
            continue;
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(result.m_strError, "\"" + path + "\" " + c.why);
        EXPECT_EQ(file.GetLineCount(), 0u);
    }
}

TEST_F(SettingsFileTest, MissingLinesReadAsEmptyByPositionAndInTurn)
{
    const std::string path = m_folder.Path("AdsSettingFile");
    ASSERT_TRUE(WriteSettingsFile(path, Lines({L"CORP", L"CORP\\admin"}), false));
    CSettingsFile file;
    ASSERT_TRUE(file.Read(path));
    EXPECT_EQ(file.line(0), "CORP");
    EXPECT_EQ(file.line(1), "CORP\\admin");
    // A position past the end gives an empty value, so a caller can ask for a line that a shorter
    // file does not have. Asking by position does not move the place ReadLine goes on from: it
    // still starts with the first line below.
    EXPECT_EQ(file.line(2), "");
    EXPECT_EQ(file.line(99), "");

    wxString line;
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "CORP");
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "CORP\\admin");
    // The old content shows that ReadLine empties the text at the end of the file, so a caller
    // that ignores the result does not carry the previous line along.
    line = "stale";
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(file.ReadLine(line));
}

TEST_F(SettingsFileTest, FileThatCannotBeOpenedIsAFailureAndLeavesNoLines)
{
    CSettingsFile file;
    ASSERT_TRUE(WriteSettingsFile(m_folder.Path("first"), Lines({L"old"}), true));
    // The first read must succeed and fill the lines; only then does the count of 0 below show
    // that the failed read cleared them.
    ASSERT_TRUE(file.Read(m_folder.Path("first")));

    const std::string missing = m_folder.Path("missing");
    const FileResult result = file.Read(missing);
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.m_strError.Contains(missing)) << result.m_strError;
    EXPECT_EQ(file.GetLineCount(), 0u);
    EXPECT_EQ(file.line(0), "");
}

TEST_F(SettingsFileTest, OnlyARegularFileWithinTheLimitIsReadAndNothingIsHalfUsed)
{
    const std::string fifo = m_folder.Path("fifo");
    ASSERT_TRUE(MakeFifo(fifo));
    ASSERT_EQ(::mkdir(m_folder.Path("folder").c_str(), 0700), 0);
    // Sparse: the size is there without the bytes on disk.
    const std::string large = m_folder.Path("large");
    WriteAllBytes(large, std::string("A\0", 2));
    // 4 * 1024 * 1024 + 2 is 4194306 bytes. The extra two make one whole code unit, so the file is
    // over the limit of 4194304 without also having an odd length.
    ASSERT_EQ(::truncate(large.c_str(), 4 * 1024 * 1024 + 2), 0);
    // Text to the last byte: zero code units would make it a binary file.
    const std::string limit = m_folder.Path("limit");
    // 2 * 1024 * 1024 characters of two bytes each are 4194304 bytes, exactly the limit, which is
    // still allowed.
    std::string text;
    for (size_t i = 0; i < 2 * 1024 * 1024; ++i)
        text += std::string("A\0", 2);
    WriteAllBytes(limit, text);

    const struct
    {
        const char* name;
        std::string path;
        const char* error; ///< nullptr: read
    } cases[] = {
        {"FIFO without a writer", fifo, "is not a regular file"},
        {"endless device", "/dev/zero", "is not a regular file"},
        {"folder", m_folder.Path("folder"), "is not a regular file"},
        {"one code unit over 4 MiB", large, "is damaged: it is larger than 4194304 bytes"},
        {"exactly 4 MiB", limit, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSettingsFile file;
        file.SetText("held before");
        // Opening a FIFO for reading normally blocks until a writer opens it too, so a reader that
        // does not guard against this would hang here; the call is therefore made inside
        // WithoutWaitingOn.
        const FileResult result = WithoutWaitingOn(fifo, [&] { return file.Read(c.path); });
        if (!c.error)
        {
            EXPECT_TRUE(result) << result.m_strError;
            EXPECT_EQ(file.line(0).length(), 2097152u);
            continue;
        }
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.m_strError.Contains(c.error)) << result.m_strError;
        EXPECT_TRUE(result.m_strError.Contains(c.path)) << result.m_strError;
        EXPECT_EQ(file.GetLineCount(), 0u);
    }
}

TEST_F(SettingsFileTest, ReadsBackWhatTheWriterWrote)
{
    // The last value has text in it. An empty one could not come back in the pass without a final
    // line feed: the file would end in the line feed of the value before, which adds no line.
    const std::vector<wxString> values =
        Lines({L"Yes", L"", L"value with CR\r", L"<", L"OU=Sales,DC=corp", L">", L"\u00e9\U0001F600", L"All"});
    for (const bool bLastLineFeed : {true, false})
    {
        // A new folder for each pass, so that both writes create the file rather than the second
        // replacing the first.
        TempFolder fresh;
        ASSERT_TRUE(fresh.IsMade());
        const std::string path = fresh.Path("NotificationFile");
        ASSERT_TRUE(WriteSettingsFile(path, values, bLastLineFeed));
        CSettingsFile file;
        ASSERT_TRUE(file.Read(path));
        EXPECT_EQ(file.GetLines(), values) << "last line feed " << bLastLineFeed;
    }
}

TEST_F(SettingsFileTest, ReplacingAFileLeavesNoTemporaryFileAndKeepsItsMode)
{
    const std::string path = m_folder.Path("selectEmailsettingfile");
    WriteAllBytes(path, "old");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so finding it again
    // means the mode was carried over from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteSettingsFile(path, Lines({L"new"}), true));
    EXPECT_EQ(Hex(ReadAllBytes(path)), "6e 00 65 00 77 00 0a 00");
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"selectEmailsettingfile"});
}

TEST_F(SettingsFileTest, GivenModeIsTheModeOfTheWrittenFile)
{
    const std::string path = m_folder.Path("emaildatafile");
    WriteAllBytes(path, "old");
    // The old file is readable for everybody. A mode passed to the writer wins over the one it
    // would otherwise keep, so a file with a secret does not stay at 0644.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(WriteSettingsFile(path, Lines({L"secret"}), true, 0600));
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(SettingsFileTest, FailedReplaceLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string path = m_folder.Path("AdsSettingFile");
    WriteAllBytes(path, "old contents");
    // Root may write anywhere, but not past the file-size limit: the write of the new file fails.
    struct rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. While it is
    // ignored the write call fails with an error instead, and the writer gets to clean up and
    // report it.
    void (*savedHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. The value's 33
    // characters and its line feed take 68 bytes, well over 16.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const FileResult result = WriteSettingsFile(path, Lines({L"a value longer than sixteen bytes"}), true);
    // Limit and handler hold for the whole process, so both are put back before the first check: a
    // failure message written to a log file would otherwise run into the limit too.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_FALSE(result);
    EXPECT_TRUE(result.m_strError.Contains(path)) << result.m_strError;
    EXPECT_EQ(ReadAllBytes(path), "old contents");
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"AdsSettingFile"});
}

TEST_F(SettingsFileTest, WriteWhereThePathCannotBeIsAFailure)
{
    WriteAllBytes(m_folder.Path("plain"), "a file");
    ASSERT_EQ(mkdir(m_folder.Path("folder").c_str(), 0755), 0);
    WriteAllBytes(m_folder.Path("folder/inside"), "kept");
    // The three rows fail for different reasons: no parent folder, a parent that is a plain file,
    // and a target that is itself a folder with something in it.
    const struct
    {
        const char* name;
        std::string path;
    } cases[] = {
        {"folder does not exist", m_folder.Path("missing/AdsSettingFile")},
        {"a file where a folder should be", m_folder.Path("plain/AdsSettingFile")},
        {"a folder where the file should be", m_folder.Path("folder")},
    };
    for (const auto& c : cases)
    {
        const FileResult result = WriteSettingsFile(c.path, Lines({L"x"}), true);
        EXPECT_FALSE(result) << c.name;
        EXPECT_FALSE(result.m_strError.empty()) << c.name;
    }
    // Checked after all rows: the listing holds just the two entries made above, so no failed
    // write left a temporary file or created the missing folder.
    EXPECT_EQ(m_folder.Names(), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_EQ(ReadAllBytes(m_folder.Path("plain")), "a file");
    EXPECT_EQ(ReadAllBytes(m_folder.Path("folder/inside")), "kept");
}

TEST_F(SettingsFileTest, AppendAddsOneLineAtTheEndAndCreatesOnlyWhenAsked)
{
    const std::string log = m_folder.Path("03_07_2024.txt");
    // The first call creates the file and the second adds to it. Each line gets its own line feed
    // and no byte-order mark, so the bytes are those WriteSettingsFile would give for the two
    // values.
    ASSERT_TRUE(AppendSettingsLine(log, L"ab", true));
    ASSERT_TRUE(AppendSettingsLine(log, L"\U0001F600", true));
    EXPECT_EQ(Hex(ReadAllBytes(log)), "61 00 62 00 0a 00 3d d8 00 de 0a 00");

    const std::string runLog = m_folder.Path("ZMRKSchlogfile");
    // Without leave to create, a missing log is a failure that names the path, and the attempt
    // must not leave an empty file behind.
    const FileResult result = AppendSettingsLine(runLog, L"corp`Daily`Daily`10:00", false);
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.m_strError.Contains(runLog)) << result.m_strError;
    EXPECT_FALSE(std::filesystem::exists(runLog));
}
