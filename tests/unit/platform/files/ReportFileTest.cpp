/*
 * Checks the report writer byte by byte: UTF-16 little-endian text behind a byte-order mark, with
 * failures told in a FileResult that carries the reason. The tests write into temporary folders
 * and compare the stored bytes, also where a file was there before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/ReportFile.h"
#include "support/TempFolder.h"

TEST(ReportFile, StartsWithByteOrderMarkAndKeepsLineEndsAsGiven)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsMade());
    const std::string path = folder.Path("report.csv");
    // CSV lines end in LF, the HTML row markup in CR LF: neither is translated.
    const FileResult result = WriteReportFile(path, L"a\tb\n <TR>\r\n\u20ac");
    ASSERT_TRUE(result) << result.m_strError;
    // The euro sign U+20AC is stored as ac 20, low byte first. The lone \n stays 0a 00 without a
    // 0d before it, and the given \r\n stays 0d 00 0a 00.
    EXPECT_EQ(Hex(ReadAllBytes(path)), "ff fe 61 00 09 00 62 00 0a 00 20 00 3c 00 54 00 52 00 3e 00 0d 00 0a 00 ac 20");
}

TEST(ReportFile, EmptyTextGivesTheByteOrderMarkOnly)
{
    EXPECT_EQ(Hex(ReportFileBytes("")), "ff fe");
}

TEST(ReportFile, RewritingALongerFileLeavesNothingOfIt)
{
    TempFolder folder;
    const std::string path = folder.Path("report.html");
    // 100 bytes against the 6 of the new file, so a tail that was not cut off would show in the
    // dump.
    WriteAllBytes(path, std::string(100, 'x'));
    ASSERT_TRUE(WriteReportFile(path, "ok"));
    EXPECT_EQ(Hex(ReadAllBytes(path)), "ff fe 6f 00 6b 00");
}

TEST(ReportFile, PrivateCreationMakesMode0600AndRefusesAFileThatIsThere)
{
    TempFolder folder;
    const std::string path = folder.Path("mail.csv");
    ASSERT_TRUE(WriteReportFile(path, "one", FileCreation::NewPrivate));
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const FileResult again = WriteReportFile(path, "two", FileCreation::NewPrivate);
    EXPECT_FALSE(again);
    EXPECT_TRUE(again.m_strError.Contains(path)) << again.m_strError;
    // The refused write must not have emptied or changed the first file on its way to failing.
    EXPECT_EQ(ReadAllBytes(path), ReportFileBytes("one"));
}

TEST(ReportFile, FolderThatDoesNotExistIsAFailureWithItsReason)
{
    TempFolder folder;
    const FileResult result = WriteReportFile(folder.Path("missing/report.csv"), "x");
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.m_strError.Contains("No such file or directory")) << result.m_strError;
}
