/*
 * Fixes the alert settings file byte by byte and shows how much of a broken one can be recognised.
 * Seven value lines are followed by a selection line, which is either "All" with no line feed,
 * ending the file, or "[SELECTED]" with a line feed and one four-line block for each unit. The
 * writer's output is compared directly, read back, cut at every byte and replaced by faulty text.
 * Reading gives a state, a reason and the settings, and the settings stay empty unless the state
 * is Ok.
 */
#include <gtest/gtest.h>

#include "core/settings/AlertSettingsFile.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
// Valid settings in the "All" form. Each caller gets its own copy, so the tests change the
// selection and the units without affecting one another.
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

// Leaving the line feed off "All" makes it the mark of a whole file: any shorter ending is not
// "All", and anything after it is too much.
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
    // The name with an umlaut is a wide literal because wxString converts narrow ones by the
    // current locale, which would make the result depend on the machine running the test.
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

    const SettingsRead<AlertSettings> result = ReadAlertSettingsFile(path);
    ASSERT_EQ(result.m_state, SettingsFileState::Ok);
    const AlertSettings& read = result.m_value;
    EXPECT_EQ(read.m_strHour, "14");
    EXPECT_EQ(read.m_strMinute, "30");
    EXPECT_EQ(read.m_strInactiveDays, "40");
    EXPECT_EQ(read.m_strRecipients, "a@x.test; b@x.test");
    EXPECT_EQ(read.m_strEmailTemplate, "Default Email Template1");
    EXPECT_EQ(read.m_strExcluded, "Administrator,Guest");
    EXPECT_EQ(read.m_strActionTemplate, "Do not perform any Action");
    EXPECT_EQ(read.m_strSelection, "[SELECTED]");
    // Has to stop the test on failure, since the lines below index the second unit.
    ASSERT_EQ(read.m_units.size(), 2u);
    EXPECT_EQ(read.m_units[1].m_strName, "Lab");
    EXPECT_EQ(read.m_units[1].m_strDistinguishedName, "OU=Lab,DC=q,DC=test");
}

// Tries every length from 0 to one byte short of the whole, odd ones included, so cuts inside a
// character are covered too. Length 0 must be Damaged here, whereas an empty action template file
// is valid.
TEST(AlertSettingsFile, EveryCutOfAWholeFileIsDamagedAndLeavesTheSettingsAlone)
{
    AlertSettings units = WholeDomain();
    units.m_strSelection = "[SELECTED]";
    units.m_units = {{"Staff", "OU=Staff,DC=q,DC=test"}, {"Lab", "OU=Lab,DC=q,DC=test"}};
    // With no units the marker's line feed is the end of the file, so none of its cuts falls under
    // the exception below and every one has to be Damaged.
    AlertSettings noUnits = units;
    noUnits.m_units.clear();
    const AlertSettings wholeDomain = WholeDomain();
    // The list type is spelled out because the pointers differ in constness, from which the loop
    // could not deduce a common type.
    for (const AlertSettings* written : std::initializer_list<const AlertSettings*>{&units, &noUnits, &wholeDomain})
    {
        const std::string whole = AlertSettingsFileBytes(*written);
        for (size_t n = 0; n < whole.size(); ++n)
        {
            SCOPED_TRACE(std::to_string(n) + " of " + std::to_string(whole.size()) + " bytes");
            TempFolder folder;
            const std::string cut = whole.substr(0, n);
            WriteAllBytes(folder.Path("NotificationFile"), cut);
            // A cut between whole blocks cannot be told from a file of fewer units: it narrows the
            // alert, never widens it.
            const auto endsWith = [&cut](const std::string& tail) {
                return cut.size() >= tail.size() && cut.compare(cut.size() - tail.size(), tail.size(), tail) == 0;
            };
            // Only two cuts get here, both from the file with two units: one right after the
            // marker, leaving 0 units, and one after the first block, leaving 1.
            if (endsWith(LeBytes("[SELECTED]\n")) || endsWith(LeBytes(">\n")))
            {
                const SettingsRead<AlertSettings> read = ReadAlertSettingsFile(folder.Path("NotificationFile"));
                ASSERT_EQ(read.m_state, SettingsFileState::Ok);
                EXPECT_EQ(read.m_value.m_strSelection, "[SELECTED]");
                // Strictly fewer, as the full count would mean that the cut had not removed a
                // block.
                EXPECT_LT(read.m_value.m_units.size(), written->m_units.size());
                continue;
            }
            const SettingsRead<AlertSettings> read = ReadAlertSettingsFile(folder.Path("NotificationFile"));
            ASSERT_EQ(read.m_state, SettingsFileState::Damaged);
            // Find gives 0 only if the reason starts with this text. What follows depends on where
            // the cut fell, so it is not compared.
            EXPECT_EQ(read.m_strReason.Find("\"" + folder.Path("NotificationFile") + "\" is damaged: "), 0)
                << read.m_strReason;
            // Nothing of a cut file is handed on.
            EXPECT_EQ(read.m_value.m_strHour, "");
        }
        // The uncut file as a counter-check: without it, a reader that refused everything would
        // pass most of the loop above.
        TempFolder folder;
        WriteAllBytes(folder.Path("NotificationFile"), whole);
        const SettingsRead<AlertSettings> read = ReadAlertSettingsFile(folder.Path("NotificationFile"));
        ASSERT_EQ(read.m_state, SettingsFileState::Ok);
        EXPECT_EQ(Hex(AlertSettingsFileBytes(read.m_value)), Hex(whole));
    }
}

TEST(AlertSettingsFile, LinesThatAreNotTheWritersAreDamageWithTheirReason)
{
    const char* head = "14\n30\n40\na@x.test\nT\nAdministrator\nQuarterly\n";
    const struct
    {
        const char* name;
        std::string bytes;
        // Each reason quotes the offending value, with characters that would not show in escaped
        // form. Positions count from 1: in the surrogate row 20 characters fill the first five
        // lines and "Admin" takes 21 to 25, so the bad one is number 26.
        const char* why;
    } cases[] = {
        {"a selection line ending in a carriage return", LeBytes(std::string(head) + "[SELECTED]\r\n<\nA\nOU=A\n>\n"),
         "its unit selection \"[SELECTED]\\u000D\" is neither \"All\" nor \"[SELECTED]\""},
        {"the marker in another letter case", LeBytes(std::string(head) + "[selected]\n<\nA\nOU=A\n>\n"),
         "its unit selection \"[selected]\" is neither \"All\" nor \"[SELECTED]\""},
        {"an empty selection line", LeBytes(std::string(head) + "\n"),
         "its unit selection \"\" is neither \"All\" nor \"[SELECTED]\""},
        {"blocks after an empty line", LeBytes(std::string(head) + "[SELECTED]\n<\nA\nOU=A\n>\n\n<\nB\nOU=B\n>\n"),
         "its unit block at line 13 is not four whole lines"},
        {"a stray line between blocks", LeBytes(std::string(head) + "[SELECTED]\n<\nA\nOU=A\n>\nstray\n<\nB\nOU=B\n>\n"),
         "its unit block at line 13 is not four whole lines"},
        {"a block without its distinguished name", LeBytes(std::string(head) + "[SELECTED]\n<\nA\n\n>\n"),
         "its unit block at line 9 is not four whole lines"},
        {"a line after \"All\"", LeBytes(std::string(head) + "All\n<\nA\nOU=A\n>\n"),
         "it goes on after \"All\", which ends a whole file"},
        {"\"All\" with a line feed", LeBytes(std::string(head) + "All\n"),
         "it goes on after \"All\", which ends a whole file"},
        {"only three lines", LeBytes("1\n2\n3"), "it ends after 3 of its 8 lines"},
        {"an hour with a carriage return", LeBytes("14\r\n30\n40\na@x.test\nT\nAdministrator\nQuarterly\nAll"),
         "its hour \"14\\u000D\" is not a number from 0 to 23"},
        {"a replacement character in the hour",
         LeBytes(u"\uFFFD10\n30\n40\na@x.test\nT\nAdministrator\nQuarterly\nAll"),
         "its hour \"\\uFFFD10\" is not a number from 0 to 23"},
        {"an hour past the day", LeBytes("24\n30\n40\na@x.test\nT\nAdministrator\nQuarterly\nAll"),
         "its hour \"24\" is not a number from 0 to 23"},
        {"a non-character in the minute", LeBytes(u"14\n3\uFFFE\n40\na@x.test\nT\nAdministrator\nQuarterly\nAll"),
         "its minute \"3\\uFFFE\" is not a number from 0 to 59"},
        {"a day count of 0", LeBytes("14\n30\n0\na@x.test\nT\nAdministrator\nQuarterly\nAll"),
         "its day count \"0\" is not a positive whole number"},
        {"a lone surrogate", LeBytes(u"14\n30\n40\na@x.test\nT\nAdmin\xDBFF\nQuarterly\nAll"),
         "it holds half of a surrogate pair (U+DBFF) at character 26"},
        {"an odd byte count", LeBytes("14\n30\n40\na@x.test\nT\nAdministrator\nQuarterly\nAll") + "\n",
         "it has an odd number of bytes, so it ends inside a character"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.Path("NotificationFile");
        WriteAllBytes(path, c.bytes);
        const SettingsRead<AlertSettings> read = ReadAlertSettingsFile(path);
        EXPECT_EQ(read.m_state, SettingsFileState::Damaged);
        EXPECT_EQ(read.m_strReason, "\"" + path + "\" is damaged: " + c.why + ".");
        // The selection is empty even in rows where the marker itself was fine and the fault came
        // in a later block, so no part read before the fault gets out.
        EXPECT_TRUE(read.m_value.m_strSelection.empty());
    }

    // A whole file's values, a single-digit time and a marker with no block among them, are read.
    TempFolder folder;
    // A one-digit hour or minute is within range and comes back as written, "7" and not "07". The
    // empty seventh line is accepted as no action template.
    WriteAllBytes(folder.Path("f"), LeBytes("7\n5\n40\na@x.test\nT\nAdministrator\n\n[SELECTED]\n"));
    const SettingsRead<AlertSettings> read = ReadAlertSettingsFile(folder.Path("f"));
    ASSERT_EQ(read.m_state, SettingsFileState::Ok);
    EXPECT_EQ(read.m_value.m_strHour, "7");
    EXPECT_EQ(read.m_value.m_strActionTemplate, "");
    EXPECT_EQ(read.m_value.m_strSelection, "[SELECTED]");
    EXPECT_TRUE(read.m_value.m_units.empty());
}

TEST(AlertSettingsFile, MissingAndDamagedFilesAreToldApartAndHoldNoSettings)
{
    TempFolder folder;
    // A missing parent folder counts as a missing file, not as damage. The states matter to a
    // caller because only Missing means that nothing has been set up yet.
    for (const auto& [path, state] : {std::pair{folder.Path("none"), SettingsFileState::Missing},
                                      std::pair{folder.Path("none/NotificationFile"), SettingsFileState::Missing},
                                      // A folder where the file should be cannot be read as one.
                                      std::pair{folder.Path(""), SettingsFileState::Damaged}})
    {
        SCOPED_TRACE(path);
        const SettingsRead<AlertSettings> read = ReadAlertSettingsFile(path);
        EXPECT_EQ(read.m_state, state);
        EXPECT_FALSE(read);
        // The reason names the path in both states. The path is a UTF-8 std::string and is
        // converted as such, so the search does not depend on the locale.
        EXPECT_NE(read.m_strReason.Find(wxString::FromUTF8(path)), wxNOT_FOUND) << read.m_strReason;
        EXPECT_EQ(read.m_value.m_strHour, "");
        EXPECT_TRUE(read.m_value.m_units.empty());
    }
}

TEST(AlertSettingsFile, ValueWithALineEndIsRefusedAndNothingWritten)
{
    TempFolder folder;
    const std::string path = folder.Path("NotificationFile");
    // Plain bytes that are no valid settings file; they serve only to show that a refused write
    // leaves the old content as it was.
    WriteAllBytes(path, "old");
    AlertSettings s = WholeDomain();
    // Exclusions have to be joined with commas before they get here. Left as shown on the page,
    // they would take two lines and push every later value down by one.
    s.m_strExcluded = "Administrator\r\nGuest";
    EXPECT_FALSE(WriteAlertSettingsFile(path, s));
    s = WholeDomain();
    s.m_strSelection = "[SELECTED]";
    // An empty unit name is refused as well, although it contains no line end.
    s.m_units = {{"", "OU=A"}};
    EXPECT_FALSE(WriteAlertSettingsFile(path, s));
    EXPECT_EQ(ReadAllBytes(path), "old");
}
