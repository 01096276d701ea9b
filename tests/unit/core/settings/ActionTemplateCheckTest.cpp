/*
 * Tests the rules for saving an action template and for reading the saved ones back.
 * CheckActionTemplate stops at the first problem and gives its message and the field to focus, or
 * converts to true when the entry is acceptable. Chosen builds the entries, and the fixture lays
 * out a domain folder with one complete template and the built-in one, which the checks for taken
 * names and the listings find on disk. Two listings are compared: one loads templates and leaves
 * the built-in one out, the other returns names and keeps it.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "core/settings/ActionTemplateCheck.h"
#include "core/settings/TemplateNameCheck.h"
#include "support/LeBytes.h"
#include "support/TempFolder.h"

namespace
{
namespace fs = std::filesystem;

// A template as the dialog reads it: unchosen actions keep the days their edits show.
ActionTemplate Chosen(bool bPass, const char* pass, bool bDisable, const char* disable, bool bMove, const char* move,
                      const char* target, bool bDelete, const char* del)
{
    ActionTemplate t;
    t.m_strAccountType = "USER ONLY";
    t.m_strSetRandPass = bPass ? SET_RAND_PASS_YES : SET_RAND_PASS_NO;
    t.m_strDisAcc = bDisable ? DIS_ACC_YES : DIS_ACC_NO;
    t.m_strMoveOUs = bMove ? MOVE_OUS_YES : MOVE_OUS_NO;
    t.m_strDelAcc = bDelete ? DEL_ACC_YES : DEL_ACC_NO;
    t.m_strSetRandPassDays = pass;
    t.m_strDisAccDays = disable;
    t.m_strMoveOUsDays = move;
    t.m_strMoveTargetOU = target;
    t.m_strDelAccDays = del;
    // Goes through pointers because a braced list of wxString values would hold copies, and
    // assigning to those would leave t unchanged.
    for (wxString* notify : {&t.m_strSetRandPassNotify, &t.m_strDisAccNotify, &t.m_strMoveOUsNotify, &t.m_strDelAccNotify})
        *notify = "0";
    return t;
}

class ActionTemplateCheckTest : public ::testing::Test
{
protected:
    // Runs before each test on a new temporary folder, so files that one test adds cannot change
    // the names taken or listed in another.
    void SetUp() override
    {
        m_strDomain = m_temp.Path("info/QUELL");
        fs::create_directories(m_strDomain.ToStdString() + "/ActionSetting");
        // The built-in template is an empty file, yet its name counts as taken.
        WriteAllBytes(m_temp.Path("info/QUELL/ActionSetting/Do not perform any Action"), "");
        // The account type comes first, then the four actions in a fixed order. An action set to
        // No takes one line, while the chosen one, DisAcc, is followed by two more, 45 and 1.
        WriteAllBytes(m_temp.Path("info/QUELL/ActionSetting/Quarterly"),
                      LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n45\n1\nMoveOUs No\nDelAcc No\n"));
    }
    // CheckActionTemplate is given this folder, whereas the loading and listing functions take the
    // domain folder itself.
    wxString Folder() const { return ActionTemplateFolder(m_strDomain); }

    TempFolder m_temp;
    wxString m_strDomain;
};
}

// The cases follow the order of the checks. Some break two rules to show which comes first: the
// case without a name also lacks its password days, and the move without a unit also has delete
// days of 1 against 75. Unchanged is expected where the problem lies in the name or in having no
// action at all, not in one action's field.
TEST_F(ActionTemplateCheckTest, ChecksRunInTheDialogsOrderAndNameTheFieldToFocus)
{
    // One character over the limit; AcceptedTemplates has the case with exactly 100.
    const wxString strLong(101, 'n');
    // Days must be digits with a value above 0, so "000", "+5" and " 5" all get the "greater than
    // 0" message, and an empty field has a message of its own. The delete days must exceed those
    // of every chosen action: 60 fails against a disable after 60, and 150 fails against a move
    // after 200 although it is above the password's 10.
    const struct
    {
        const char* label;
        wxString name;
        bool bNew;
        ActionTemplate entry;
        const char* message;
        ActionTemplateFocus focus;
    } cases[] = {
        {"no name", "", true, Chosen(true, "", false, "", false, "", "", false, ""),
         "Please enter new action template name.", ActionTemplateFocus::Unchanged},
        {"full stop", "a.b", true, Chosen(false, "", false, "", false, "", "", false, ""),
         "Action template name can not contain any of the following Characters :\n  .\\/:*?<>|\"",
         ActionTemplateFocus::Unchanged},
        {"password days empty", "n", true, Chosen(true, "", false, "", false, "", "", false, ""),
         "Please enter the no. of days to Set Random Password.", ActionTemplateFocus::SetRandPassDays},
        {"password days 000", "n", true, Chosen(true, "000", false, "", false, "", "", false, ""),
         "Please enter the no. of days greater than 0 to Set Random Password.", ActionTemplateFocus::SetRandPassDays},
        {"disable days empty", "n", true, Chosen(false, "", true, "", false, "", "", false, ""),
         "Please enter no. of days to Disable account.", ActionTemplateFocus::DisAccDays},
        {"disable days 0", "n", true, Chosen(false, "", true, "0", false, "", "", false, ""),
         "Please enter no. of days greater than 0 to Disable account.", ActionTemplateFocus::DisAccDays},
        {"disable days with a sign", "n", true, Chosen(false, "", true, "+5", false, "", "", false, ""),
         "Please enter no. of days greater than 0 to Disable account.", ActionTemplateFocus::DisAccDays},
        {"disable days with a blank", "n", true, Chosen(false, "", true, " 5", false, "", "", false, ""),
         "Please enter no. of days greater than 0 to Disable account.", ActionTemplateFocus::DisAccDays},
        {"move days empty", "n", true, Chosen(false, "", false, "", true, "", "OU=X", false, ""),
         "Please enter the no. of days to Move account.", ActionTemplateFocus::MoveOUsDays},
        {"move days 0", "n", true, Chosen(false, "", false, "", true, "0", "OU=X", false, ""),
         "Please enter the no. of days greater than 0 to Move account.", ActionTemplateFocus::MoveOUsDays},
        {"move without a unit, before the delete days", "n", true, Chosen(false, "", false, "", true, "75", "", true, "1"),
         "Please select target OU to move inactive account.", ActionTemplateFocus::SelectOU},
        {"delete days empty", "n", true, Chosen(false, "", false, "", false, "", "", true, ""),
         "Please enter the no. of days to Delete account.", ActionTemplateFocus::DelAccDays},
        {"delete days 0", "n", true, Chosen(false, "", false, "", false, "", "", true, "0"),
         "Please enter the no. of days greater than 0 to Delete account.", ActionTemplateFocus::DelAccDays},
        {"delete equal to disable", "n", true, Chosen(false, "", true, "60", false, "", "", true, "60"),
         "The no. of days to Delete account should be higher then no. of days for all action settings.",
         ActionTemplateFocus::DelAccDays},
        {"delete below the move", "n", true, Chosen(true, "10", false, "", true, "200", "OU=X", true, "150"),
         "The no. of days to Delete account should be higher then no. of days for all action settings.",
         ActionTemplateFocus::DelAccDays},
        {"no action", "n", true, Chosen(false, "0", false, "", false, "", "", false, ""), "Please select any action.",
         ActionTemplateFocus::Unchanged},
        {"taken in another case", "QUARTERLY", true, Chosen(false, "", true, "5", false, "", "", false, ""),
         "Action template with this name already exists. Please enter different name.", ActionTemplateFocus::Unchanged},
        {"the built-in name", "do not perform any action", true, Chosen(false, "", true, "5", false, "", "", false, ""),
         "Action template with this name already exists. Please enter different name.", ActionTemplateFocus::Unchanged},
        {"101 characters, after the action checks", strLong, true, Chosen(false, "", true, "5", false, "", "", false, ""),
         "Action template name can not exeed 100 characters.", ActionTemplateFocus::Unchanged},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const ActionTemplateCheck check = CheckActionTemplate(c.name, c.bNew, c.entry, Folder());
        // The result converts to false on a refusal; message and focus are then compared exactly,
        // so a changed wording fails here too.
        EXPECT_FALSE(check);
        EXPECT_EQ(check.m_strMessage, c.message);
        EXPECT_EQ(check.m_focus, c.focus);
    }
}

// The near side of each limit. Delete after 61 days passes with a disable after 60, although the
// unchosen password still shows 90. "007" counts as 7. Quarterly exists on disk and is accepted
// because bNew is false; a new template with that name is refused.
TEST_F(ActionTemplateCheckTest, AcceptedTemplates)
{
    const struct
    {
        const char* label;
        wxString name;
        bool bNew;
        ActionTemplate entry;
    } cases[] = {
        {"only delete after 1 day", "n", true, Chosen(false, "", false, "", false, "", "", true, "1")},
        {"an unchosen action's days take no part", "n", true, Chosen(true, "90", false, "", false, "", "", false, "")},
        {"delete above the chosen disable, below an unchosen password", "n", true,
         Chosen(false, "90", true, "60", false, "", "", true, "61")},
        {"leading zeros", "n", true, Chosen(false, "", true, "007", false, "", "", false, "")},
        {"an existing template saved under its own name", "Quarterly", false,
         Chosen(false, "", true, "45", false, "", "", false, "")},
        {"100 characters", wxString(100, 'n'), true, Chosen(false, "", true, "5", false, "", "", false, "")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const ActionTemplateCheck check = CheckActionTemplate(c.name, c.bNew, c.entry, Folder());
        // An accepted entry should have no message, so printing it names the rule that refused the
        // case.
        EXPECT_TRUE(check) << check.m_strMessage;
    }
}

// Removing the break first leaves the blank before it at the end, where trimming reaches it. A
// break inside the name closes up without a blank in its place. Input of blanks and breaks alone
// becomes empty, which CheckActionTemplate refuses as a missing name.
TEST(TemplateNameCheck, LineBreaksAreRemovedBeforeTheNameIsTrimmed)
{
    EXPECT_EQ(CleanTemplateName("  Quarterly \n"), "Quarterly");
    EXPECT_EQ(CleanTemplateName("Quar\r\nterly"), "Quarterly");
    EXPECT_EQ(CleanTemplateName(" \n "), "");
}

TEST_F(ActionTemplateCheckTest, ListingLeavesOutTheBuiltInTemplateInAnyCaseAndUnreadableFiles)
{
    // Where file names are case-sensitive this is a second file beside the fixture's, so both
    // spellings have to be left out when loading and both appear in the page's list.
    WriteAllBytes(m_temp.Path("info/QUELL/ActionSetting/DO NOT PERFORM ANY ACTION"), "");
    // A folder is not a template, and neither list may contain it.
    fs::create_directory(m_temp.Path("info/QUELL/ActionSetting/a folder"));
    WriteAllBytes(m_temp.Path("info/QUELL/ActionSetting/Cut"), LeBytes("USER/COMPUTER\nSetRandPass No\nDisAcc No\nMoveOUs Yes"));
    const std::vector<ListedActionTemplate> loaded = LoadActionTemplateFiles(m_strDomain);
    // Collected in the order loaded, so the comparison covers the order as well as the names.
    std::vector<wxString> names;
    for (const ListedActionTemplate& listed : loaded)
        names.push_back(listed.m_strName);
    // A file cut short after "MoveOUs Yes" is damaged, so it is neither loaded nor offered.
    EXPECT_EQ(names, (std::vector<wxString>{"Quarterly"}));

    // The page's list keeps the built-in template.
    EXPECT_EQ(ListActionTemplateNames(m_strDomain),
              (std::vector<wxString>{"DO NOT PERFORM ANY ACTION", "Do not perform any Action", "Quarterly"}));
    // A domain without a folder gives an empty list, so a caller needs no check for it beforehand.
    EXPECT_TRUE(LoadActionTemplateFiles(m_temp.Path("info/NONE")).empty());
}
