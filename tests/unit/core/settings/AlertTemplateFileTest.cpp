#include <filesystem>

#include <gtest/gtest.h>

#include "core/settings/AlertTemplateCheck.h"
#include "core/settings/AlertTemplateFile.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// One digit per row, first row on the left, so a failed comparison shows which tick is wrong.
std::string Ticked(const AlertTemplateTicks& ticks)
{
    std::string text;
    for (bool b : ticks)
        text += b ? '1' : '0';
    return text;
}
}

// The first line names every column but InactivityTime(days), the sixth, hence "11111011". Unknown
// and empty names are passed over, but a wrong heading or a missing closing bracket makes the
// whole line count for nothing.
TEST(AlertTemplateFile, ColumnLineTicksTheRowsItNamesInAnyCase)
{
    const struct
    {
        const char* line;
        const char* ticks;
    } cases[] = {
        {"<COLUMN NAMES><SAMAccountName;AccountType;DistinguishedName;Mail;LastLogon;AccountAge(days);AccountExpires;>",
         "11111011"},
        {"<Column Names><mail;inactivitytime(days)>", "00010100"},
        {"<COLUMN NAMES><Mail;Unknown;;LastLogon;>", "00011000"},
        {"<COLUMN NAMES><SAMAccountName;", "00000000"},
        {"<COLUMNS><SAMAccountName;>", "00000000"},
        {"SAMAccountName;", "00000000"},
        {"", "00000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ticked(TemplateColumnTicks(c.line)), c.ticks) << c.line;
}

TEST(AlertTemplateFile, ColumnLineOfTicksInRowOrder)
{
    AlertTemplateTicks all;
    all.fill(true);
    EXPECT_EQ(TemplateColumnLine(all), "<COLUMN NAMES><SAMAccountName;AccountType;DistinguishedName;Mail;LastLogon;"
                                       "InactivityTime(days);AccountAge(days);Accountexpires;>");
    AlertTemplateTicks some{};
    // Set in reverse on purpose of order: the line still lists Mail, row 3, before Accountexpires,
    // row 7, counting from 0.
    some[7] = some[3] = true;
    EXPECT_EQ(TemplateColumnLine(some), "<COLUMN NAMES><Mail;Accountexpires;>");
}

TEST(AlertTemplateFile, WrittenFileHasOneLineFeedAfterTheNameAndReadsBack)
{
    TempFolder temp;
    fs::create_directories(temp.Path("QUELL/TemplateSetting"));
    const wxString strPath = AlertTemplateFilePath(temp.Path("QUELL"), L"Stale J\u00f6rg");
    ASSERT_TRUE(WriteAlertTemplateFile(strPath, L"Stale J\u00f6rg", "<COLUMN NAMES><Mail;>"));
    EXPECT_EQ(Hex(ReadAllBytes(strPath.utf8_string())), Hex(LeBytes(u"Stale J\u00f6rg\n<COLUMN NAMES><Mail;>")));
    const SettingsRead<AlertTemplateLines> read = ReadAlertTemplateFile(strPath);
    ASSERT_EQ(read.m_state, SettingsFileState::Ok);
    EXPECT_EQ(read.m_value.m_strName, L"Stale J\u00f6rg");
    EXPECT_EQ(read.m_value.m_strColumnLine, "<COLUMN NAMES><Mail;>");

    EXPECT_FALSE(WriteAlertTemplateFile(strPath, "two\nlines", "<COLUMN NAMES><Mail;>"));
    EXPECT_EQ(AlertTemplateFilePath(temp.Path("QUELL"), "../escape"), "");
    EXPECT_EQ(AlertTemplateFilePath(temp.Path("QUELL"), ".."), "");
}

// Rows with two faults show which check comes first: "a|b" has no column ticked either, yet gets
// the message about characters. An empty message means accepted. A taken name is found in any
// letter case, but only for a new template, since an existing one keeps its own name. The length
// limit lies between 100, accepted, and 101, refused.
TEST(AlertTemplateCheck, ChecksRunInTheDialogsOrder)
{
    TempFolder temp;
    fs::create_directories(temp.Path("TemplateSetting"));
    WriteAllBytes(temp.Path("TemplateSetting/Default Email Template1"), LeBytes("Default Email Template1\n<COLUMN NAMES><Mail;>"));
    const wxString strFolder = temp.Path("TemplateSetting");
    AlertTemplateTicks none{}, one{};
    one[0] = true;
    const struct
    {
        wxString name;
        bool bNew;
        AlertTemplateTicks ticks;
        const char* message;
    } cases[] = {
        {"", true, none, "Please enter template name."},
        {"a|b", true, none, "Template name can not contain any of the following Characters :\n  .\\/:*?<>|\""},
        {"fine", true, none, "Please check at least one column name."},
        {"DEFAULT EMAIL TEMPLATE1", true, one, "Template with this name already exists. Please enter different name."},
        {wxString(101, 'x'), true, one, "Template name can not exeed 100 characters."},
        {"Default Email Template1", false, one, ""},
        {wxString(100, 'x'), true, one, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckAlertTemplate(c.name, c.bNew, c.ticks, strFolder), c.message) << c.name;
}
