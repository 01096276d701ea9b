/*
 * Covers the step between the alert page and its settings file. CheckAlertEntries takes the texts
 * as typed and gives either a message with the field to focus or an AlertSettings ready to be
 * written. ReadUnitChoice and the two exclusion functions convert between the stored and the shown
 * form. AlertTemplateUse looks into a domain's applied file to tell whether a template is named
 * there.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/settings/AlertSettingsCheck.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// A filled-in page that each test changes only where it needs to. The unit choice is left as
// constructed, so a test that cares about units sets it itself.
AlertEntries Defaults()
{
    AlertEntries e;
    e.m_strHour = "10";
    e.m_strMinute = "00";
    e.m_strInactiveDays = "40";
    e.m_strAdminEmail = "admin@quellbrook.test";
    e.m_strEmailTemplate = "Default Email Template1";
    e.m_strExcludedShown = "Administrator";
    e.m_strActionTemplate = "Do not perform any Action";
    return e;
}
}

// The order is days, exclusion, address, and only the first failure is reported. The first row
// leaves all three empty and still gets just the message about days; later rows fill in the
// earlier fields to reach the next check.
TEST(AlertSettingsCheck, EachRefusalHasItsMessageAndFocusInOrder)
{
    const struct
    {
        const char* label;
        const char* days;
        const char* excluded;
        const char* admin;
        const char* message;
        AlertFocus focus;
    } cases[] = {
        {"no days", "", "", "", "Please enter no. of days to consider account as inactive.", AlertFocus::DaysField},
        {"0 days", "0", "", "", "Please enter no. of days greater than 0.", AlertFocus::DaysField},
        {"a sign", "-4", "", "", "Please enter no. of days greater than 0.", AlertFocus::DaysField},
        {"other text", "4x", "", "", "Please enter no. of days greater than 0.", AlertFocus::DaysField},
        {"no exclusion", "40", "", "", "Please select account for exclude.", AlertFocus::ExcludeButton},
        {"blank address", "40", "Administrator", "  \t ", "Please enter administrator email address.",
         AlertFocus::AddressField},
        {"white space between separators", "40", "Administrator", "a@q.test; ;b@q.test",
         "Please enter valid email address.", AlertFocus::AddressField},
        {"a line break inside", "40", "Administrator", "a@q.test;\nb@q.test", "Please enter valid email address.",
         AlertFocus::AddressField},
        {"an invalid address", "40", "Administrator", "a@q", "Please enter valid email address.",
         AlertFocus::AddressField},
    };
    for (const auto& c : cases)
    {
        // An address of nothing but white space counts as missing, while a blank item between two
        // separators counts as invalid, hence the different messages.
        SCOPED_TRACE(c.label);
        AlertEntries e = Defaults();
        e.m_strInactiveDays = c.days;
        e.m_strExcludedShown = c.excluded;
        e.m_strAdminEmail = c.admin;
        const AlertSettingsCheck check = CheckAlertEntries(e);
        EXPECT_FALSE(check);
        EXPECT_EQ(check.m_strMessage, c.message);
        EXPECT_EQ(check.m_focus, c.focus);
    }
}

TEST(AlertSettingsCheck, AcceptedEntriesGiveTheFileValues)
{
    AlertEntries e = Defaults();
    e.m_strAdminEmail = "  a@q.test, b@q.test;  ";
    e.m_strExcludedShown = "Administrator\nGuest\r\nkiosk01$";
    e.m_strActionTemplate = "";
    e.m_units.m_strText = "Staff;Lab";
    // Names and distinguished names are parallel lists: entry i of one belongs to entry i of the
    // other, and each pair becomes one block in the file.
    e.m_units.m_names = {"Staff", "Lab"};
    e.m_units.m_DNs = {"OU=Staff,DC=q,DC=test", "OU=Lab,DC=q,DC=test"};
    const AlertSettingsCheck check = CheckAlertEntries(e);
    ASSERT_TRUE(check) << check.m_strMessage;
    // The empty action template keeps its line, which is the blank one before the marker; without
    // it the lines after it would move up.
    EXPECT_EQ(Hex(AlertSettingsFileBytes(check.m_settings)),
              Hex(LeBytes("10\n00\n40\na@q.test; b@q.test;\nDefault Email Template1\nAdministrator,Guest,kiosk01$\n\n"
                          "[SELECTED]\n<\nStaff\nOU=Staff,DC=q,DC=test\n>\n<\nLab\nOU=Lab,DC=q,DC=test\n>\n")));

    // The whole domain keeps no unit even when the page still holds old ones.
    e.m_units.m_strText = "All";
    const AlertSettingsCheck all = CheckAlertEntries(e);
    ASSERT_TRUE(all);
    EXPECT_EQ(all.m_settings.m_strSelection, "All");
    EXPECT_TRUE(all.m_settings.m_units.empty());
}

TEST(AlertSettingsCheck, ExclusionsShowOnePerLineAndStoreJoined)
{
    EXPECT_EQ(ExclusionShownText("Administrator,Guest,kiosk01$"), "Administrator\nGuest\nkiosk01$");
    EXPECT_EQ(ExclusionStoredText("Administrator\nGuest\nkiosk01$"), "Administrator,Guest,kiosk01$");
    // A carriage return with a line feed is one break, not two, so no empty name appears between
    // "a" and "b". A lone carriage return separates as well.
    EXPECT_EQ(ExclusionStoredText("a\r\nb\rc"), "a,b,c");
}

TEST(AlertSettingsCheck, UnitChoiceOfTheSettingsAsRead)
{
    AlertSettings read;
    read.m_strSelection = "[SELECTED]";
    read.m_units = {{"Staff", "OU=Staff,DC=q,DC=test"}, {"Lab", "OU=Lab,DC=q,DC=test"}};
    UnitChoice units;
    ReadUnitChoice(read, units);
    EXPECT_EQ(units.m_strText, "Staff;Lab");
    EXPECT_EQ(units.m_DNs, (std::vector<wxString>{"OU=Staff,DC=q,DC=test", "OU=Lab,DC=q,DC=test"}));

    // "[SELECTED]" without blocks gives an empty text and no unit.
    read.m_units.clear();
    // The same object still holds Staff and Lab from the first call, so this also shows that a
    // read replaces the old lists and does not add to them.
    ReadUnitChoice(read, units);
    EXPECT_EQ(units.m_strText, "");
    EXPECT_TRUE(units.m_names.empty());

    // Any other line is the text itself.
    read.m_strSelection = "All";
    ReadUnitChoice(read, units);
    EXPECT_EQ(units.m_strText, "All");
}

TEST(AlertSettingsCheck, TemplateUseFromTheAppliedFile)
{
    TempFolder temp;
    fs::create_directories(temp.Path("QUELL/AlertSetting"));
    const wxString strDomain = temp.Path("QUELL");
    // No applied file exists yet, so nothing can be using the template.
    EXPECT_EQ(AlertTemplateUse(strDomain, "Stale", false), TemplateUse::Free);

    const std::string path = temp.Path("QUELL/AlertSetting/NotificationFile");
    // The flag picks the line to compare: false means the fifth line, the e-mail template
    // ("Stale"), and true the seventh, the action template ("Quarterly"). Letter case is ignored,
    // and a name found on the other line does not count.
    WriteAllBytes(path, LeBytes("10\n00\n40\na@q.test\nStale\nAdministrator\nQuarterly\nAll"));
    EXPECT_EQ(AlertTemplateUse(strDomain, "STALE", false), TemplateUse::InUse);
    EXPECT_EQ(AlertTemplateUse(strDomain, "Stale", true), TemplateUse::Free);
    EXPECT_EQ(AlertTemplateUse(strDomain, "quarterly", true), TemplateUse::InUse);
    EXPECT_EQ(AlertTemplateUse(strDomain, "Other", false), TemplateUse::Free);

    // A file that is there but cannot be read may name either template.
    fs::remove(path);
    // A folder at the file's path makes the read fail even for a user whom file permissions would
    // not stop.
    fs::create_directory(path);
    EXPECT_EQ(AlertTemplateUse(strDomain, "Other", false), TemplateUse::Unknown);
    EXPECT_EQ(AlertTemplateUse(strDomain, "Other", true), TemplateUse::Unknown);
}
