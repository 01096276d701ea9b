/*
 * The tests pin the text layout of the alert settings file from both sides: the exact bytes the
 * writer produces, and what the reader makes of whole, odd, short, missing and unreadable files.
 * Values are found by line position alone, seven settings and then the selection, with unit blocks
 * after a "[SELECTED]" marker. Most tests take the filled settings of one helper and change a
 * field or two, then write or read a file in a temporary folder of their own. A failed read must
 * leave the caller's settings as they were, and a refused write must leave the old file.
 */
#include <gtest/gtest.h>

#include "TorvikQuellbrook/settings/AlertSettingsFile.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
// Each field gets a different value, so two lines swapped by the writer or the reader show up as a
// mismatch. m_units stays empty, which suits the selection "All".
AlertSettings WholeDomain()
{
    AlertSettings s;
    s.m_strHour = "14";
    s.m_strMinute = "30";
    s.m_strInactiveDays = "40";
    s.m_strRecipients = "a@x.test; b@x.test";
    s.m_strEmailTemplate = "Default Email Template1";
    s.m_strExcluded = "Administrator,Guest";
    s.m_strActionTemplate = "Do not perform any Action";
    s.m_strSelection = "All";
    return s;
}
}

TEST(AlertSettingsFile, WholeDomainIsEightLinesEndingInAllWithoutLineFeed)
{
    EXPECT_EQ(Hex(AlertSettingsFileBytes(WholeDomain())),
              Hex(LeBytes("14\n30\n40\na@x.test; b@x.test\nDefault Email Template1\nAdministrator,Guest\n"
                          "Do not perform any Action\nAll")));
}

TEST(AlertSettingsFile, ChosenUnitsFollowTheMarkerInBlocksOfFourLines)
{
    AlertSettings s = WholeDomain();
    s.m_strSelection = "[SELECTED]";
    s.m_strActionTemplate = "";
    // The second unit has a letter outside ASCII in both its name and its DN, so the encoding is
    // checked as well as the layout.
    s.m_units = {{"Staff", "OU=Staff,DC=q,DC=test"}, {L"J\u00f6rg", L"OU=J\u00f6rg,DC=q,DC=test"}};
    EXPECT_EQ(Hex(AlertSettingsFileBytes(s)),
              Hex(LeBytes(u"14\n30\n40\na@x.test; b@x.test\nDefault Email Template1\nAdministrator,Guest\n\n"
                          u"[SELECTED]\n<\nStaff\nOU=Staff,DC=q,DC=test\n>\n<\nJ\u00f6rg\nOU=J\u00f6rg,DC=q,DC=test\n>\n")));

    // Without units only the marker and its line feed follow line 7.
    s.m_units.clear();
    EXPECT_EQ(Hex(AlertSettingsFileBytes(s)),
              Hex(LeBytes("14\n30\n40\na@x.test; b@x.test\nDefault Email Template1\nAdministrator,Guest\n\n[SELECTED]\n")));
}

TEST(AlertSettingsFile, WrittenFileReadsBackAsWritten)
{
    TempFolder folder;
    AlertSettings s = WholeDomain();
    s.m_strSelection = "[SELECTED]";
    s.m_units = {{"Staff", "OU=Staff,DC=q,DC=test"}, {"Lab", "OU=Lab,DC=q,DC=test"}};
    const std::string path = folder.Path("NotificationFile");
    ASSERT_TRUE(WriteAlertSettingsFile(path, s));

    AlertSettings read;
    ASSERT_EQ(ReadAlertSettingsFile(path, read), SettingsFileState::Ok);
    EXPECT_EQ(read.m_strHour, "14");
    EXPECT_EQ(read.m_strMinute, "30");
    EXPECT_EQ(read.m_strInactiveDays, "40");
    EXPECT_EQ(read.m_strRecipients, "a@x.test; b@x.test");
    EXPECT_EQ(read.m_strEmailTemplate, "Default Email Template1");
    EXPECT_EQ(read.m_strExcluded, "Administrator,Guest");
    EXPECT_EQ(read.m_strActionTemplate, "Do not perform any Action");
    EXPECT_EQ(read.m_strSelection, "[SELECTED]");
    // The size is asserted first because indexing m_units[1] in a shorter vector would be
    // undefined.
    ASSERT_EQ(read.m_units.size(), 2u);
    EXPECT_EQ(read.m_units[1].m_strName, "Lab");
    EXPECT_EQ(read.m_units[1].m_strDistinguishedName, "OU=Lab,DC=q,DC=test");
}

TEST(AlertSettingsFile, UnitPartEndsAtTheFirstEmptyLineAndSkipsStrayLines)
{
    struct Case
    {
        const char* name;
        const char* text;
        // Names of the units expected, in file order. In the first case the empty line after A's
        // block ends the reading, so B is missing; in the second "stray" is passed over and both
        // are found.
        std::vector<const char*> units;
        const char* selection;
    };
    // All of these read as Ok: a file that stops early, as after "3", is no damage and leaves the
    // later values empty. "[selected]" is kept as the selection text, but its block is not read
    // because it is not the marker.
    const Case cases[] = {
        {"blocks after an empty line are not read", "1\n2\n3\n4\n5\n6\n7\n[SELECTED]\n<\nA\nOU=A\n>\n\n<\nB\nOU=B\n>\n",
         {"A"}, "[SELECTED]"},
        {"a stray line between blocks is skipped", "1\n2\n3\n4\n5\n6\n7\n[SELECTED]\n<\nA\nOU=A\n>\nstray\n<\nB\nOU=B\n>\n",
         {"A", "B"}, "[SELECTED]"},
        {"marker compared with letter case", "1\n2\n3\n4\n5\n6\n7\n[selected]\n<\nA\nOU=A\n>\n", {}, "[selected]"},
        {"only three lines", "1\n2\n3", {}, ""},
        {"a carriage return stays in the value", "1\r\n2\n3\n4\n5\n6\n7\nAll", {}, "All"},
    };
    for (const Case& c : cases)
    {
        TempFolder folder;
        const std::string path = folder.Path("NotificationFile");
        WriteAllBytes(path, LeBytes(c.text));
        AlertSettings read;
        ASSERT_EQ(ReadAlertSettingsFile(path, read), SettingsFileState::Ok) << c.name;
        EXPECT_EQ(read.m_strSelection, c.selection) << c.name;
        ASSERT_EQ(read.m_units.size(), c.units.size()) << c.name;
        for (size_t i = 0; i < c.units.size(); ++i)
            EXPECT_EQ(read.m_units[i].m_strName, c.units[i]) << c.name;
    }
    TempFolder folder;
    WriteAllBytes(folder.Path("f"), LeBytes("1\r\n2\n"));
    AlertSettings read;
    ASSERT_EQ(ReadAlertSettingsFile(folder.Path("f"), read), SettingsFileState::Ok);
    // Only the line feed ends a line, so "1\r\n" gives "1\r". The file has two lines, and the
    // seventh value comes back empty.
    EXPECT_EQ(read.m_strHour, "1\r");
    EXPECT_EQ(read.m_strActionTemplate, "");
}

TEST(AlertSettingsFile, MissingAndDamagedFilesAreToldApartAndLeaveTheSettingsAlone)
{
    TempFolder folder;
    // Starts from filled settings, since a reader that cleared them before failing would go
    // unnoticed with empty ones.
    AlertSettings read = WholeDomain();
    EXPECT_EQ(ReadAlertSettingsFile(folder.Path("none"), read), SettingsFileState::Missing);
    // A missing parent folder counts as a missing file too, not as damage.
    EXPECT_EQ(ReadAlertSettingsFile(folder.Path("none/NotificationFile"), read), SettingsFileState::Missing);
    // A folder where the file should be cannot be read as one.
    EXPECT_EQ(ReadAlertSettingsFile(folder.Path(""), read), SettingsFileState::Damaged);
    EXPECT_EQ(read.m_strHour, "14");
}

TEST(AlertSettingsFile, ValueWithALineEndIsRefusedAndNothingWritten)
{
    TempFolder folder;
    const std::string path = folder.Path("NotificationFile");
    // The old content shows that a refused write neither truncates nor replaces the file.
    WriteAllBytes(path, "old");
    AlertSettings s = WholeDomain();
    s.m_strExcluded = "Administrator\r\nGuest";
    EXPECT_FALSE(WriteAlertSettingsFile(path, s));
    s = WholeDomain();
    s.m_strSelection = "[SELECTED]";
    // An empty name would write an empty line inside the block, and the reader ends the unit part
    // at the first empty line.
    s.m_units = {{"", "OU=A"}};
    EXPECT_FALSE(WriteAlertSettingsFile(path, s));
    EXPECT_EQ(ReadAllBytes(path), "old");
}
