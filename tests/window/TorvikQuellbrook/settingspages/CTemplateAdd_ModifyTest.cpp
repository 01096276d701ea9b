/*
 * Runs the alert template dialog modally and compares what it shows and what it writes to disk.
 * The fixture puts one template in a temporary TemplateSetting folder, and each test builds a
 * dialog on that folder, then works it from a script that RunDialog runs inside the modal loop.
 * Anything read from the controls is copied to locals in the script and checked after the dialog
 * has closed. Saved files are compared byte for byte, so spelling, separators and line feeds all
 * count.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/settings/AlertTemplateFile.h"
#include "TorvikQuellbrook/settingspages/CTemplateAdd_Modify.h"
#include "TorvikQuellbrook/controls/CGenericListCtrl.h"
#include "support/LeBytes.h"
#include "SettingsDialogScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
namespace fs = std::filesystem;

// Names seven of the dialog's eight columns: InactivityTime(days) is left out, so a dialog fed
// this line leaves row 5 unticked. It serves both as the second line of the seeded file and as the
// column line handed to a dialog in modify mode.
const char* const kTemplate1Columns =
    "<COLUMN NAMES><SAMAccountName;AccountType;DistinguishedName;Mail;LastLogon;AccountAge(days);AccountExpires;>";

/// The ticks of the column list, row by row, as "1" and "0".
std::string Ticks(CTemplateAdd_Modify& dialog)
{
    std::string ticks;
    CGenericListCtrl* pList = dialog.GetColumnList();
    // Position n in the string is row n, so "11111011" means that only row 5 is unticked.
    for (long nRow = 0; nRow < pList->GetItemCount(); ++nRow)
        ticks += pList->IsItemChecked(nRow) ? '1' : '0';
    return ticks;
}

class CTemplateAddModifyTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        m_strFolder = m_temp.Path("info/QUELL");
        fs::create_directories(m_strFolder + "/TemplateSetting");
        // A template file holds its name on the first line and its columns on the second, with no
        // line feed at the end. The refusal test relies on this being the only file in the folder.
        WriteAllBytes(File("Default Email Template1"),
                      LeBytes(std::string("Default Email Template1\n") + kTemplate1Columns));
    }
    std::string File(const std::string& name) const { return m_strFolder + "/TemplateSetting/" + name; }

    std::string m_strFolder;
};
}

TEST_F(CTemplateAddModifyTest, ANewTemplateStartsWithEveryColumnAndIsSavedTrimmedWithOneLineFeed)
{
    CTemplateAdd_Modify dialog(nullptr, m_strFolder);
    std::vector<std::string> rows;
    std::string ticks;
    const int nResult = RunDialog(dialog, IDC_TEMPLATE_CANCEL, [&](wxDialog&) {
        CGenericListCtrl* pList = dialog.GetColumnList();
        for (long nRow = 0; nRow < pList->GetItemCount(); ++nRow)
            rows.push_back(pList->GetItemText(nRow).utf8_string());
        // Taken before the two CheckItem calls below, so it shows the state the dialog opened
        // with.
        ticks = Ticks(dialog);
        TypeInto(dialog, IDC_TEMPLATE_NAME, "  Stale accounts  ");
        // Rows 1 and 7 are Account Type and Account Expires, the two names absent from the saved
        // line expected below.
        pList->CheckItem(1, false);
        pList->CheckItem(7, false);
        ClickOn(dialog, IDC_TEMPLATE_SAVE);
    });
    EXPECT_EQ(dialog.GetTitle(), "Create new alert template");
    EXPECT_EQ(rows, (std::vector<std::string>{"SAM Account Name", "Account Type", "Distinguished Name", "E-Mail",
                                              "Last Logon Time", "Inactivity Time(In days)", "Account Age(In days)",
                                              "Account Expires"}));
    EXPECT_EQ(ticks, "11111111");
    // An assertion that stops the test, because without an accepted save there is no file to read
    // below.
    ASSERT_EQ(nResult, wxID_OK);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(dialog.m_strName, "Stale accounts");
    EXPECT_EQ(Hex(ReadAllBytes(File("Stale accounts"))),
              Hex(LeBytes("Stale accounts\n<COLUMN NAMES><SAMAccountName;DistinguishedName;Mail;LastLogon;"
                          "InactivityTime(days);AccountAge(days);>")));
}

// Each case breaks one rule and keeps the others, so the message shown can come from that rule
// alone. "stale.txt" fails on its dot, and "default email template1" differs from the seeded name
// only in case, which shows that names are compared without regard to case.
TEST_F(CTemplateAddModifyTest, EachRefusalKeepsTheDialogOpenAndWritesNothing)
{
    const struct
    {
        const char* name;
        bool bUntickAll;
        const char* message;
    } cases[] = {
        {"   ", false, "Please enter template name."},
        {"stale.txt", false, "Template name can not contain any of the following Characters :\n  .\\/:*?<>|\""},
        {"Fine", true, "Please check at least one column name."},
        {"default email template1", false, "Template with this name already exists. Please enter different name."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The recorded boxes belong to the fixture and outlive each dialog, so without this the
        // count of one would fail from the second case on.
        m_boxes.clear();
        CTemplateAdd_Modify dialog(nullptr, m_strFolder);
        bool bOpen = false;
        const int nResult = RunDialog(dialog, IDC_TEMPLATE_CANCEL, [&](wxDialog&) {
            TypeInto(dialog, IDC_TEMPLATE_NAME, c.name);
            if (c.bUntickAll)
                for (long nRow = 0; nRow < 8; ++nRow)
                    dialog.GetColumnList()->CheckItem(nRow, false);
            ClickOn(dialog, IDC_TEMPLATE_SAVE);
            // Read straight after the click, because RunDialog cancels a dialog that is still open
            // once the script returns.
            bOpen = dialog.IsModal();
        });
        EXPECT_TRUE(bOpen);
        EXPECT_EQ(nResult, wxID_CANCEL);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, c.message);
        EXPECT_EQ(m_boxes[0].m_strCaption, "Torvik Quellbrook");
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(m_strFolder + "/TemplateSetting"))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Default Email Template1"});
    // The duplicate name must leave the existing template as it was, so its content is compared as
    // well as the list of files.
    EXPECT_EQ(Hex(ReadAllBytes(File("Default Email Template1"))),
              Hex(LeBytes(std::string("Default Email Template1\n") + kTemplate1Columns)));
}

TEST_F(CTemplateAddModifyTest, ModifyShowsTheStoredColumnsWithTheNameFixedAndRewritesTheFile)
{
    // The file lists Mail alone while the dialog is given the longer line below. Ticks of
    // "11111011" rather than "00010000" therefore show that they come from m_strColumnLine and not
    // from the file.
    WriteAllBytes(File("Weekly"), LeBytes("Weekly\n<COLUMN NAMES><Mail;>"));
    {
        CTemplateAdd_Modify dialog(nullptr, m_strFolder);
        // The mode, name and column line are set before the dialog runs, as the title, button and
        // ticks checked below depend on them.
        dialog.m_bModify = true;
        dialog.m_strName = "Weekly";
        dialog.m_strColumnLine = kTemplate1Columns;
        std::string ticks, button;
        bool bNameEnabled = true;
        const int nResult = RunDialog(dialog, IDC_TEMPLATE_CANCEL, [&](wxDialog&) {
            ticks = Ticks(dialog);
            button = dialog.FindWindow(IDC_TEMPLATE_SAVE)->GetLabel().utf8_string();
            bNameEnabled = dialog.FindWindow(IDC_TEMPLATE_NAME)->IsEnabled();
            // What the edit holds does not rename the template.
            TypeInto(dialog, IDC_TEMPLATE_NAME, "Renamed");
            dialog.GetColumnList()->CheckItem(5, true);
            ClickOn(dialog, IDC_TEMPLATE_SAVE);
        });
        EXPECT_EQ(dialog.GetTitle(), "Modify alert template");
        EXPECT_EQ(button, "Modify");
        EXPECT_FALSE(bNameEnabled);
        // "AccountExpires" in the built-in file ticks "Account Expires".
        EXPECT_EQ(ticks, "11111011");
        ASSERT_EQ(nResult, wxID_OK);
        // Row 5, ticked in the script, adds InactivityTime(days) in its place in row order. The
        // last column is written as "Accountexpires" although the line read in spelled it
        // "AccountExpires", so reading has to accept both spellings.
        EXPECT_EQ(Hex(ReadAllBytes(File("Weekly"))),
                  Hex(LeBytes("Weekly\n<COLUMN NAMES><SAMAccountName;AccountType;DistinguishedName;Mail;LastLogon;"
                              "InactivityTime(days);AccountAge(days);Accountexpires;>")));
        EXPECT_FALSE(fs::exists(File("Renamed")));
    }
    {
        // A column line without its closing bracket ticks nothing.
        CTemplateAdd_Modify dialog(nullptr, m_strFolder);
        dialog.m_bModify = true;
        dialog.m_strName = "Weekly";
        dialog.m_strColumnLine = "<COLUMN NAMES><SAMAccountName;Mail;";
        std::string ticks;
        RunDialog(dialog, IDC_TEMPLATE_CANCEL, [&](wxDialog&) { ticks = Ticks(dialog); });
        EXPECT_EQ(ticks, "00000000");
    }
}
