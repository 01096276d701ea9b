/*
 * Drives the action settings dialog through its real controls and checks the template files it
 * leaves behind. A script passed to RunDialog fills in fields, clicks Save and copies what is
 * shown into locals, which are compared after the dialog has ended. Templates are files named
 * after themselves in the ActionSetting folder of a domain, so the tests prepare that folder
 * before they construct the dialog. Saved files are compared byte for byte, and refusals by their
 * box, the focus and the dialog staying open. The last test also runs the unit picker nested
 * inside the dialog against the test domain.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TorvikQuellbrook/pickers/CSelOUs.h"
#include "core/settings/ActionTemplateFile.h"
#include "TorvikQuellbrook/settingspages/CActionSetting.h"
#include "TorvikQuellbrook/controls/CGenericListCtrl.h"
#include "support/LeBytes.h"
#include "window/TorvikQuellbrook/pickers/PickerWindowFixture.h"
#include "SettingsDialogScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
namespace fs = std::filesystem;

// This list and the next keep the same order: password, disable, move, delete. Shown prints by
// position, so a change to one list needs the same change in the other and in the expected
// strings.
const int kDays[] = {IDC_ACTION_SETRANDPASS_DAYS, IDC_ACTION_DISACC_DAYS, IDC_ACTION_MOVEOUS_DAYS,
                     IDC_ACTION_DELACC_DAYS};
const int kActions[] = {IDC_ACTION_SETRANDPASS, IDC_ACTION_DISACC, IDC_ACTION_MOVEOUS, IDC_ACTION_DELACC};

/// What the dialog shows, in a line a test can compare: the days edits, then for each action
/// "x" when chosen and "-" when not, then the enabled days edits as "e" and disabled as "d".
std::string Shown(wxWindow& dialog)
{
    std::string shown;
    for (int nId : kDays)
        shown += TypedIn(dialog, nId).utf8_string() + " ";
    for (int nId : kActions)
        shown += IsTicked(dialog, nId) ? 'x' : '-';
    // With this blank the last four characters are the enabled states, which one test cuts off by
    // length.
    shown += ' ';
    for (int nId : kDays)
        shown += dialog.FindWindow(nId)->IsEnabled() ? 'e' : 'd';
    return shown;
}

// FindFocus returns null when no window of the program has the focus; wxID_NONE then stands in, so
// a caller can compare without a check of its own.
int FocusId()
{
    wxWindow* pFocus = wxWindow::FindFocus();
    return pFocus ? pFocus->GetId() : wxID_NONE;
}

class CActionSettingTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        m_strFolder = m_temp.Path("info/QUELL");
        fs::create_directories(m_strFolder + "/ActionSetting");
        // The built-in template exists as an empty file in every test of this fixture, and the
        // dialog must leave it out of its list.
        WriteAllBytes(File("Do not perform any Action"), "");
    }
    std::string File(const std::string& name) const { return m_strFolder + "/ActionSetting/" + name; }
    // The first line is the account type, then comes one line for each action. A "Yes" is followed
    // by the days and a notify flag of 1 or 0, with the target unit between them for a move; a
    // "No" has nothing after it. Quarterly thus disables after 45 days with notice and moves after
    // 90 without.
    void WriteQuarterly()
    {
        WriteAllBytes(File("Quarterly"),
                      LeBytes("COMPUTER ONLY\nSetRandPass No\nDisAcc Yes\n45\n1\nMoveOUs Yes\n90\nOU=Old,DC=q,DC=test\n0\n"
                              "DelAcc No\n"));
        WriteAllBytes(File("Yearly"), LeBytes("USER ONLY\nSetRandPass No\nDisAcc No\nMoveOUs No\nDelAcc Yes\n365\n1\n"));
    }

    std::string m_strFolder;
};
}

TEST_F(CActionSettingTest, AFreshDomainOffersOnlyNewWithItsDefaultsAndTheEditsDisabled)
{
    // The built-in template in capitals is not listed either.
    WriteAllBytes(File("DO NOT PERFORM ANY ACTION"), "");
    CActionSetting dialog(nullptr, m_strFolder, "QUELL");
    std::vector<wxString> templates, types;
    std::string shown;
    wxString strType;
    // Both flags start as the opposite of what is expected, so a script that did not run cannot
    // pass the checks.
    bool bNameShown = false, bSelectOUEnabled = true;
    RunDialog(dialog, IDC_ACTION_CANCEL, [&](wxDialog& dlg) {
        templates = EntriesOf(dlg, IDC_ACTION_TEMPLATES);
        types = EntriesOf(dlg, IDC_ACTION_ACCOUNT_TYPE);
        strType = ChosenIn(dlg, IDC_ACTION_ACCOUNT_TYPE);
        shown = Shown(dlg);
        bNameShown = dlg.FindWindow(IDC_ACTION_NAME)->IsShown();
        bSelectOUEnabled = dlg.FindWindow(IDC_ACTION_SELECT_OU)->IsEnabled();
    });
    EXPECT_EQ(dialog.GetTitle(), "Action Settings");
    EXPECT_EQ(templates, std::vector<wxString>{"<New>"});
    EXPECT_EQ(types, (std::vector<wxString>{"USER/COMPUTER", "USER ONLY", "COMPUTER ONLY"}));
    EXPECT_EQ(strType, "USER/COMPUTER");
    // The four numbers are the defaults of a new template. Other tests lean on them: 60 for
    // disable in a refusal and 75 for a move that is saved untouched.
    EXPECT_EQ(shown, "50 60 75 365 ---- dddd");
    EXPECT_TRUE(bNameShown);
    EXPECT_FALSE(bSelectOUEnabled);
}

TEST_F(CActionSettingTest, ANewTemplateIsWrittenLineByLineAndReadsBackTheSame)
{
    CActionSetting dialog(nullptr, m_strFolder, "QUELL");
    std::string enabledAfterTicks;
    const int nResult = RunDialog(dialog, IDC_ACTION_CANCEL, [&](wxDialog& dlg) {
        // The blanks around the name are there to be trimmed: both the file and m_strTemplateName
        // must come out as "Stale users".
        TypeInto(dlg, IDC_ACTION_NAME, " Stale users ");
        ChooseIn(dlg, IDC_ACTION_ACCOUNT_TYPE, "USER ONLY");
        Tick(dlg, IDC_ACTION_SETRANDPASS, true);
        TypeInto(dlg, IDC_ACTION_SETRANDPASS_DAYS, "30");
        Tick(dlg, IDC_ACTION_SETRANDPASS_NOTIFY, true);
        Tick(dlg, IDC_ACTION_DELACC, true);
        TypeInto(dlg, IDC_ACTION_DELACC_DAYS, "400");
        // Password and delete are ticked, disable and move are not, so the tail of the line reads
        // "edde": a tick enables its own days edit and no other.
        enabledAfterTicks = Shown(dlg).substr(Shown(dlg).size() - 4);
        ClickOn(dlg, IDC_ACTION_SAVE);
    });
    EXPECT_EQ(enabledAfterTicks, "edde");
    ASSERT_EQ(nResult, wxID_OK);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(dialog.m_strTemplateName, "Stale users");
    // The selection stays at "<New>" while the name holds what was typed, so after OK the two
    // members together tell a new template from an existing one.
    EXPECT_EQ(dialog.m_strSelectedTemplate, "<New>");
    // The password action was ticked to notify and ends in 1; delete was not and ends in 0.
    // Comparing as hex makes a difference in line ends or encoding visible in the failure text.
    EXPECT_EQ(Hex(ReadAllBytes(File("Stale users"))),
              Hex(LeBytes("USER ONLY\nSetRandPass Yes\n30\n1\nDisAcc No\nMoveOUs No\nDelAcc Yes\n400\n0\n")));

    const SettingsRead<ActionTemplate> result = ReadActionTemplateFile(File("Stale users"));
    ASSERT_EQ(result.m_state, SettingsFileState::Ok);
    const ActionTemplate& read = result.m_value;
    EXPECT_EQ(read.m_strAccountType, "USER ONLY");
    EXPECT_EQ(read.m_strSetRandPassDays, "30");
    EXPECT_EQ(read.m_strSetRandPassNotify, "1");
    // The action member holds the whole line, name included, whereas the days and notify members
    // hold bare values.
    EXPECT_EQ(read.m_strDisAcc, "DisAcc No");
    EXPECT_EQ(read.m_strDelAccDays, "400");
    EXPECT_EQ(read.m_strDelAccNotify, "0");
}

TEST_F(CActionSettingTest, ARefusalNamesTheValueFocusesItsFieldAndWritesNothing)
{
    // Puts a "Quarterly" template in place for the case that tries its name in capitals.
    WriteQuarterly();
    const struct
    {
        const char* label;
        std::function<void(wxDialog&)> fill;
        const char* message;
        // The field that must have the focus after the refusal; wxID_NONE means that the refusal
        // leaves the focus where it was.
        int nFocus;
    } cases[] = {
        {"move without a unit",
         [](wxDialog& dlg) {
             TypeInto(dlg, IDC_ACTION_NAME, "n");
             Tick(dlg, IDC_ACTION_MOVEOUS, true);
             Tick(dlg, IDC_ACTION_DELACC, true);
             // One day would also break the rule that delete comes after the other actions, since
             // the move edit holds 75. The expected message shows that the missing unit is
             // reported first.
             TypeInto(dlg, IDC_ACTION_DELACC_DAYS, "1");
         },
         "Please select target OU to move inactive account.", IDC_ACTION_SELECT_OU},
        {"delete not above disable",
         [](wxDialog& dlg) {
             TypeInto(dlg, IDC_ACTION_NAME, "n");
             Tick(dlg, IDC_ACTION_DISACC, true);
             Tick(dlg, IDC_ACTION_DELACC, true);
             // Equal to the default 60 of the disable action: delete must be strictly later, so
             // the same number is refused.
             TypeInto(dlg, IDC_ACTION_DELACC_DAYS, "60");
         },
         "The no. of days to Delete account should be higher then no. of days for all action settings.",
         IDC_ACTION_DELACC_DAYS},
        {"password days 000",
         [](wxDialog& dlg) {
             TypeInto(dlg, IDC_ACTION_NAME, "n");
             Tick(dlg, IDC_ACTION_SETRANDPASS, true);
             // Three digits, yet zero in value, so a check for an empty field or for the text "0"
             // would let it through.
             TypeInto(dlg, IDC_ACTION_SETRANDPASS_DAYS, "000");
         },
         "Please enter the no. of days greater than 0 to Set Random Password.", IDC_ACTION_SETRANDPASS_DAYS},
        {"a new name taken in another case",
         [](wxDialog& dlg) {
             TypeInto(dlg, IDC_ACTION_NAME, "QUARTERLY");
             Tick(dlg, IDC_ACTION_DISACC, true);
         },
         "Action template with this name already exists. Please enter different name.", wxID_NONE},
        {"no action",
         [](wxDialog& dlg) { TypeInto(dlg, IDC_ACTION_NAME, "n"); }, "Please select any action.", wxID_NONE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_boxes.clear();
        // A new dialog for each case, so ticks and days from the case before cannot cause the
        // refusal.
        CActionSetting dialog(nullptr, m_strFolder, "QUELL");
        bool bOpen = false;
        int nFocus = wxID_NONE;
        RunDialog(dialog, IDC_ACTION_CANCEL, [&](wxDialog& dlg) {
            // Gives the focus a known starting place. Cases without a field of their own can then
            // expect it still on the template list.
            dlg.FindWindow(IDC_ACTION_TEMPLATES)->SetFocus();
            c.fill(dlg);
            ClickOn(dlg, IDC_ACTION_SAVE);
            // Read inside the script: after a successful save the dialog would no longer be modal
            // here.
            bOpen = dlg.IsModal();
            nFocus = FocusId();
        });
        EXPECT_TRUE(bOpen);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, c.message);
        if (c.nFocus != wxID_NONE)
            EXPECT_EQ(nFocus, c.nFocus);
        else
            EXPECT_EQ(nFocus, IDC_ACTION_TEMPLATES);
    }
    // The other cases all use the name "n", so one check covers them; the clash with Quarterly is
    // covered by the comparison of its bytes below.
    EXPECT_FALSE(fs::exists(File("n")));
    EXPECT_EQ(Hex(ReadAllBytes(File("Quarterly"))),
              Hex(LeBytes("COMPUTER ONLY\nSetRandPass No\nDisAcc Yes\n45\n1\nMoveOUs Yes\n90\nOU=Old,DC=q,DC=test\n0\n"
                          "DelAcc No\n")));
}

TEST_F(CActionSettingTest, AnExistingTemplateShowsItsActionsAndUnchosenOnesKeepWhatTheyShowed)
{
    WriteQuarterly();
    CActionSetting dialog(nullptr, m_strFolder, "QUELL");
    dialog.m_bSelectTemplate = true;
    // Written in small letters on purpose: the dialog must still find the file "Quarterly" and
    // afterwards report the name as the list spells it.
    dialog.m_strSelectedTemplate = "quarterly";
    std::vector<wxString> templates;
    std::string opened, switched;
    wxString strType, strTarget;
    bool bNameShown = true, bDisableNotify = false;
    const int nResult = RunDialog(dialog, IDC_ACTION_CANCEL, [&](wxDialog& dlg) {
        templates = EntriesOf(dlg, IDC_ACTION_TEMPLATES);
        opened = Shown(dlg);
        strType = ChosenIn(dlg, IDC_ACTION_ACCOUNT_TYPE);
        strTarget = TypedIn(dlg, IDC_ACTION_TARGET_OU);
        bNameShown = dlg.FindWindow(IDC_ACTION_NAME)->IsShown();
        bDisableNotify = IsTicked(dlg, IDC_ACTION_DISACC_NOTIFY);
        // Yearly chooses delete alone. The switch must load its 365 days and clear the other
        // ticks, while the edits of the unchosen actions keep the numbers from before.
        ChooseIn(dlg, IDC_ACTION_TEMPLATES, "Yearly");
        switched = Shown(dlg);
        // Saving an existing template rewrites its file without the name check.
        ChooseIn(dlg, IDC_ACTION_TEMPLATES, "Quarterly");
        TypeInto(dlg, IDC_ACTION_MOVEOUS_DAYS, "100");
        ClickOn(dlg, IDC_ACTION_SAVE);
    });
    EXPECT_EQ(templates, (std::vector<wxString>{"<New>", "Quarterly", "Yearly"}));
    // 45 and 90 come from the file. Password and delete are not chosen there and show 50 and 120,
    // so an opened template shows another unchosen delete value than the 365 of a new one.
    EXPECT_EQ(opened, "50 45 90 120 -xx- deed");
    EXPECT_EQ(strType, "COMPUTER ONLY");
    EXPECT_EQ(strTarget, "OU=Old,DC=q,DC=test");
    EXPECT_FALSE(bNameShown);
    EXPECT_TRUE(bDisableNotify);
    // Only the delete edit took a value from Yearly; 45 and 90 are still those of Quarterly, now
    // disabled.
    EXPECT_EQ(switched, "50 45 90 365 ---x ddde");
    ASSERT_EQ(nResult, wxID_OK);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(dialog.m_strSelectedTemplate, "Quarterly");
    EXPECT_EQ(dialog.m_strTemplateName, "Quarterly");
    // The move days are the one change. Numbers shown in the edits of unchosen actions do not
    // reach the file: delete is still a bare "No" line.
    EXPECT_EQ(Hex(ReadAllBytes(File("Quarterly"))),
              Hex(LeBytes("COMPUTER ONLY\nSetRandPass No\nDisAcc Yes\n45\n1\nMoveOUs Yes\n100\nOU=Old,DC=q,DC=test\n0\n"
                          "DelAcc No\n")));
}

TEST_F(CActionSettingTest, AFileThatCannotBeWrittenKeepsTheDialogOpen)
{
    // With the folder gone the file cannot be created, although every field is valid, so the save
    // gets past the checks and fails at the writing.
    fs::remove_all(m_strFolder + "/ActionSetting");
    CActionSetting dialog(nullptr, m_strFolder, "QUELL");
    bool bOpen = false;
    RunDialog(dialog, IDC_ACTION_CANCEL, [&](wxDialog& dlg) {
        TypeInto(dlg, IDC_ACTION_NAME, "n");
        Tick(dlg, IDC_ACTION_DISACC, true);
        ClickOn(dlg, IDC_ACTION_SAVE);
        bOpen = dlg.IsModal();
    });
    EXPECT_TRUE(bOpen);
    ASSERT_EQ(m_boxes.size(), 1u);
    // The check stops at the line break, so whatever reason follows it may vary.
    EXPECT_TRUE(m_boxes[0].m_strText.StartsWith("Action setting file creating error.\n")) << m_boxes[0].m_strText;
}

/// The move target chosen in the single unit picker against the test domain.
class CActionSettingPickerTest : public PickerWindowTest
{
};

TEST_F(CActionSettingPickerTest, TheUnitChosenInThePickerIsWrittenAsTheMoveTarget)
{
    const wxString strFolder = RegisterDomain();
    // The unit has a slash in its name, which must come through the picker, the edit and the file
    // unchanged.
    const wxString strTarget = "OU=Sales/East," + m_strBase;
    CActionSetting dialog(nullptr, strFolder, m_strDomain);
    wxString strAfterCancel, strAfterOk;
    bool bPickerCancelled = false, bPickerChosen = false;
    const int nResult = RunDialog(dialog, IDC_ACTION_CANCEL, [&](wxDialog& dlg) {
        TypeInto(dlg, IDC_ACTION_NAME, "Move stale");
        Tick(dlg, IDC_ACTION_MOVEOUS, true);
        {
            // The driver has to exist before the click, because the click does not return until
            // the picker has closed. The scope ends it before the next driver is made.
            NestedModalDriver<CSelOUs> choose([&](CSelOUs& picker) {
                CGenericListCtrl& list = *picker.ouList;
                // Column 1 is compared with the full distinguished name, so a unit of the same
                // name elsewhere is not taken. If no row matches, nothing is selected and the
                // comparison of the target fails later.
                for (long nRow = 0; nRow < list.GetItemCount(); ++nRow)
                    if (list.GetItemText(nRow, 1) == strTarget)
                        list.SetItemState(nRow, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
                Press(picker, wxID_OK);
            });
            ClickOn(dlg, IDC_ACTION_SELECT_OU);
            bPickerChosen = choose.m_bFound;
        }
        strAfterOk = TypedIn(dlg, IDC_ACTION_TARGET_OU);
        {
            // Opening the picker again and cancelling must keep the target already chosen rather
            // than clear it.
            NestedModalDriver<CSelOUs> cancel([&](CSelOUs& picker) { Press(picker, wxID_CANCEL); });
            ClickOn(dlg, IDC_ACTION_SELECT_OU);
            bPickerCancelled = cancel.m_bFound;
        }
        strAfterCancel = TypedIn(dlg, IDC_ACTION_TARGET_OU);
        ClickOn(dlg, IDC_ACTION_SAVE);
    });
    EXPECT_TRUE(bPickerChosen);
    EXPECT_TRUE(bPickerCancelled);
    EXPECT_EQ(strAfterOk, strTarget);
    EXPECT_EQ(strAfterCancel, strTarget);
    // A refused save would have left its reason in a box, so the first one is printed; the test
    // for an empty list keeps the index valid.
    ASSERT_EQ(nResult, wxID_OK) << (m_boxes.empty() ? wxString() : m_boxes[0].m_strText);
    // The days edit was not touched, so the move is written with its default of 75, and with 0
    // because notify was not ticked.
    EXPECT_EQ(Hex(ReadAllBytes((strFolder + "/ActionSetting/Move stale").utf8_string())),
              Hex(LeBytes(("USER/COMPUTER\nSetRandPass No\nDisAcc No\nMoveOUs Yes\n75\n" + strTarget.utf8_string() +
                           "\n0\nDelAcc No\n"))));
}
