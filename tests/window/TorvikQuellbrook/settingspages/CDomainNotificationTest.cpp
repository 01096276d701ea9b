/*
 * Drives the alert settings page from its controls to the bytes of the file it writes, together
 * with the pickers and dialogs it opens. The fixture registers a domain in the test directory,
 * shows the page in a frame and offers helpers that refresh it, read its fields and click Apply.
 * Tests prepare files below the domain folder, refresh, work the controls and then compare message
 * boxes, focus, list entries and file contents. ScriptedPage replaces the running of the template
 * and action dialogs, while drivers placed on the stack operate the pickers and the mail dialog
 * during the click that opens them.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <wx/frame.h>

#include "TorvikQuellbrook/pickers/CEnumOUs.h"
#include "TorvikQuellbrook/pickers/CSelUserforExclude.h"
#include "core/settings/AlertSettingsFile.h"
#include "core/settings/AlertTemplateFile.h"
#include "TorvikQuellbrook/settingspages/CActionSetting.h"
#include "TorvikQuellbrook/settingspages/CDomainNotification.h"
#include "TorvikQuellbrook/settingspages/CEmailSetting_Add_Modify.h"
#include "TorvikQuellbrook/settingspages/CTemplateAdd_Modify.h"
#include "core/settings/EmailSettingsFile.h"
#include "TorvikQuellbrook/controls/CGenericListCtrl.h"
#include "TorvikQuellbrook/controls/CGenericTreeCtrl.h"
#include "support/LeBytes.h"
#include "window/CutControls.h"
#include "window/TorvikQuellbrook/pickers/PickerWindowFixture.h"
#include "SettingsDialogScript.h"

namespace
{
namespace fs = std::filesystem;

/// The page with the dialogs it opens run by scripts of the test; the pickers run as they are.
class ScriptedPage : public CDomainNotification
{
public:
    using CDomainNotification::CDomainNotification;

    // An empty script still lets the presets be recorded; the dialog then gets no input from the
    // test.
    std::function<void(CTemplateAdd_Modify&)> m_templateScript;
    std::function<void(CActionSetting&)> m_actionScript;
    wxString m_strTemplateColumnLine; ///< what the template dialog was opened with
    bool m_bTemplateModify = false;
    // Together with the flag below, tells whether the action dialog was opened for a new template
    // or for the one chosen in the list.
    wxString m_strActionSelected;
    bool m_bActionSelect = false;

protected:
    // The presets are taken before the script runs, so they show what the page passed in and not
    // what the script typed.
    int RunTemplateDialog(CTemplateAdd_Modify& dialog) override
    {
        m_strTemplateColumnLine = dialog.m_strColumnLine;
        m_bTemplateModify = dialog.m_bModify;
        return RunDialog(dialog, IDC_TEMPLATE_CANCEL, [this, &dialog](wxDialog&) {
            if (m_templateScript)
                m_templateScript(dialog);
        });
    }
    int RunActionDialog(CActionSetting& dialog) override
    {
        m_strActionSelected = dialog.m_strSelectedTemplate;
        m_bActionSelect = dialog.m_bSelectTemplate;
        return RunDialog(dialog, IDC_ACTION_CANCEL, [this, &dialog](wxDialog&) {
            if (m_actionScript)
                m_actionScript(dialog);
        });
    }
};

// Finds the unit by its distinguished name, depth first from the root, and sends the tree the
// event of a click on its state image. No mouse position is involved, so the item need not be
// scrolled into view. If the name is not found, the assertion leaves just this function and the
// caller goes on.
void ClickTreeBox(CEnumOUs& picker, const wxString& strDN)
{
    std::function<wxTreeItemId(const wxTreeItemId&)> find = [&](const wxTreeItemId& item) -> wxTreeItemId {
        // Items may carry no data, so the pointer is tested before the name is compared.
        const OUTreeItemData* pData = picker.ItemData(item);
        if (pData && pData->distinguishedName == strDN)
            return item;
        // Each level of the recursion needs its own cookie: GetNextChild continues from it, and a
        // shared one would lose the parent's place after a descent.
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = picker.ouTree->GetFirstChild(item, cookie); child.IsOk();
             child = picker.ouTree->GetNextChild(item, cookie))
            if (wxTreeItemId found = find(child); found.IsOk())
                return found;
        return wxTreeItemId();
    };
    const wxTreeItemId item = find(picker.ouTree->GetRootItem());
    ASSERT_TRUE(item.IsOk()) << strDN;
    wxTreeEvent event(wxEVT_TREE_STATE_IMAGE_CLICK, picker.ouTree, item);
    picker.ouTree->ProcessWindowEvent(event);
}

class CDomainNotificationTest : public PickerWindowTest
{
protected:
    void SetUp() override
    {
        PickerWindowTest::SetUp();
        // A failed assertion or a skip in the base SetUp returns from that function alone. Without
        // this test the page would be built without a usable directory.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_strFolder = RegisterDomain();
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "page", wxDefaultPosition, wxSize(900, 700)));
        // The frame is the page's parent and destroys it, so the page is not tracked separately.
        m_pPage = new ScriptedPage(m_pFrame, m_strFolder, m_strDomain);
        m_pFrame->Show();
        ASSERT_TRUE(PumpUntilShown(m_pFrame));
    }

    std::string File(const std::string& rest) const { return (m_strFolder + "/").utf8_string() + rest; }
    std::string AlertFile() const { return File("AlertSetting/NotificationFile"); }

    // Apply asks for mail settings when there are none, so tests that want it to reach its own
    // checks or the file call this first. Authentication is off, which lets user name and password
    // stay empty.
    void ConfigureMail()
    {
        EmailSettings mail;
        mail.m_strServer = "mail.quellbrook.test";
        mail.m_strPort = "25";
        mail.m_bAuthentication = false;
        mail.m_strSender = "alerts@quellbrook.test";
        ASSERT_TRUE(WriteEmailSettings(m_strFolder, mail));
    }

    // Waits until pending events are handled before a test reads the controls. A timeout is
    // recorded as a failure but does not stop the test.
    void Refresh()
    {
        m_pPage->RefreshPage();
        EXPECT_TRUE(PumpUntilSettled());
    }
    bool ApplyEnabled() const { return m_pPage->FindWindow(IDC_ALERT_APPLY)->IsEnabled(); }
    // Joins the fields in the order of the alert file's lines: hour, minute, days, recipients,
    // mail template, exclusions, action template, units. One comparison covers them all, and an
    // empty field shows as two bars side by side.
    wxString Texts() const
    {
        return ChosenIn(*m_pPage, IDC_ALERT_HOUR) + "|" + ChosenIn(*m_pPage, IDC_ALERT_MINUTE) + "|" +
               TypedIn(*m_pPage, IDC_ALERT_DAYS) + "|" + TypedIn(*m_pPage, IDC_ALERT_ADMIN_EMAIL) + "|" +
               ChosenIn(*m_pPage, IDC_ALERT_EMAIL_TEMPLATES) + "|" + TypedIn(*m_pPage, IDC_ALERT_EXCLUDED) + "|" +
               ChosenIn(*m_pPage, IDC_ALERT_ACTION_TEMPLATES) + "|" + TypedIn(*m_pPage, IDC_ALERT_UNITS);
    }
    // Returns wxID_NONE when no window has the focus, so the comparison fails instead of following
    // a null pointer.
    int FocusId() const
    {
        wxWindow* pFocus = wxWindow::FindFocus();
        return pFocus ? pFocus->GetId() : wxID_NONE;
    }
    void Apply() { ClickOn(*m_pPage, IDC_ALERT_APPLY); }

    wxString m_strFolder;
    wxFrame* m_pFrame = nullptr;
    ScriptedPage* m_pPage = nullptr;
};
}

TEST_F(CDomainNotificationTest, AFreshDomainShowsTheDefaultsAndApplyWritesExactlyThem)
{
    ConfigureMail();
    Refresh();
    EXPECT_EQ(Texts(), "10|00|40||Default Email Template1|Administrator|Do not perform any Action|All");
    EXPECT_EQ(EntriesOf(*m_pPage, IDC_ALERT_EMAIL_TEMPLATES),
              (std::vector<wxString>{"Default Email Template1", "Default Email Template2"}));
    EXPECT_EQ(EntriesOf(*m_pPage, IDC_ALERT_ACTION_TEMPLATES), std::vector<wxString>{"Do not perform any Action"});
    // Apply is enabled although nothing was changed, because the defaults are not yet in a file.
    EXPECT_TRUE(ApplyEnabled());

    // The outer spaces must go and the comma must become "; ", the form in which the addresses are
    // stored and shown again.
    TypeInto(*m_pPage, IDC_ALERT_ADMIN_EMAIL, "  admin@quellbrook.test, ops@quellbrook.test  ");
    Apply();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Alert configured successfully."
                                    "\n\nNo scheduler is running on this machine: alerts, actions and scheduled reports "
                                    "will not happen until the TorvikQBKService service (or the scheduler) is started.");
    // Compared as hex so that a difference in encoding or line ends can be seen in the failure.
    // There is no line break after "All".
    EXPECT_EQ(Hex(ReadAllBytes(AlertFile())),
              Hex(LeBytes("10\n00\n40\nadmin@quellbrook.test; ops@quellbrook.test\nDefault Email Template1\n"
                          "Administrator\nDo not perform any Action\nAll")));
    struct stat st{};
    ASSERT_EQ(0, ::stat(AlertFile().c_str(), &st));
    // The mask drops the file type bits that stat also reports. 0660 lets owner and group read and
    // write and gives others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_FALSE(ApplyEnabled());

    // Reads the file back through the library as well, so that writer and reader are shown to
    // agree on the format.
    const SettingsRead<AlertSettings> result = ReadAlertSettingsFile(AlertFile());
    ASSERT_EQ(result.m_state, SettingsFileState::Ok);
    const AlertSettings& read = result.m_value;
    EXPECT_EQ(read.m_strRecipients, "admin@quellbrook.test; ops@quellbrook.test");
    EXPECT_EQ(read.m_strSelection, "All");

    // Shown again, the page holds the file and Apply waits for a change.
    Refresh();
    EXPECT_EQ(Texts(), "10|00|40|admin@quellbrook.test; ops@quellbrook.test|Default Email Template1|Administrator|"
                       "Do not perform any Action|All");
    EXPECT_FALSE(ApplyEnabled());
    ChooseIn(*m_pPage, IDC_ALERT_MINUTE, "45");
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(CDomainNotificationTest, EachFailedCheckSaysWhatIsWrongFocusesItsFieldAndWritesNothing)
{
    ConfigureMail();
    Refresh();
    // Each row has a single wrong value and leaves the other two valid, so the message does not
    // depend on the order of the checks. The last two rows show that a blank address between
    // separators and a line break between addresses are both refused. For missing exclusions the
    // focus goes to the button that opens the picker, not to the text.
    const struct
    {
        const char* days;
        const char* excluded;
        const char* admin;
        const char* message;
        int nFocus;
    } cases[] = {
        {"", "Administrator", "a@quellbrook.test", "Please enter no. of days to consider account as inactive.",
         IDC_ALERT_DAYS},
        {"0", "Administrator", "a@quellbrook.test", "Please enter no. of days greater than 0.", IDC_ALERT_DAYS},
        {"40", "", "a@quellbrook.test", "Please select account for exclude.", IDC_ALERT_SELECT_EXCLUDED},
        {"40", "Administrator", "   ", "Please enter administrator email address.", IDC_ALERT_ADMIN_EMAIL},
        {"40", "Administrator", "a@quellbrook.test;  ;b@quellbrook.test", "Please enter valid email address.",
         IDC_ALERT_ADMIN_EMAIL},
        {"40", "Administrator", "a@quellbrook.test\nb@quellbrook.test", "Please enter valid email address.",
         IDC_ALERT_ADMIN_EMAIL},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        m_boxes.clear();
        TypeInto(*m_pPage, IDC_ALERT_DAYS, c.days);
        // ChangeValue sets the text without sending a text event, unlike SetValue.
        dynamic_cast<wxTextCtrl*>(m_pPage->FindWindow(IDC_ALERT_EXCLUDED))->ChangeValue(c.excluded);
        TypeInto(*m_pPage, IDC_ALERT_ADMIN_EMAIL, c.admin);
        // Moves the focus to Apply first, so that a field which still had it from the typing
        // cannot satisfy the focus check.
        m_pPage->FindWindow(IDC_ALERT_APPLY)->SetFocus();
        Apply();
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, c.message);
        EXPECT_EQ(m_boxes[0].m_strCaption, "Torvik Quellbrook");
        EXPECT_EQ(FocusId(), c.nFocus);
        // The file never existed in this test, so its absence shows that none of the refused
        // attempts wrote anything.
        EXPECT_FALSE(fs::exists(AlertFile()));
    }
}

TEST_F(CDomainNotificationTest, WithoutMailSettingsApplyAsksForThemFirst)
{
    Refresh();
    TypeInto(*m_pPage, IDC_ALERT_ADMIN_EMAIL, "admin@quellbrook.test");
    {
        // The driver has to exist before Apply, which blocks in the modal mail dialog until the
        // driver closes it. The block ends its life before the second driver is made.
        NestedModalDriver<CEmailSetting_Add_Modify> cancel(
            [](CEmailSetting_Add_Modify& dialog) { ClickOn(dialog, IDC_EMAIL_CANCEL); });
        Apply();
        EXPECT_TRUE(cancel.m_bFound);
    }
    // Cancelling ends Apply after the one request for settings: no success message and no alert
    // file.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    EXPECT_FALSE(fs::exists(AlertFile()));

    m_boxes.clear();
    {
        // Authentication is switched off so that the dialog can be saved without a user name.
        NestedModalDriver<CEmailSetting_Add_Modify> save([](CEmailSetting_Add_Modify& dialog) {
            TypeInto(dialog, IDC_EMAIL_SERVER, "mail.quellbrook.test");
            TypeInto(dialog, IDC_EMAIL_PORT, "25");
            Tick(dialog, IDC_EMAIL_AUTHENTICATION, false);
            TypeInto(dialog, IDC_EMAIL_SENDER, "alerts@quellbrook.test");
            ClickOn(dialog, IDC_EMAIL_SAVE);
        });
        Apply();
        EXPECT_TRUE(save.m_bFound);
    }
    // The same click goes on after the save: first the request for mail settings, then the success
    // message, with both files written.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].m_strText, "Alert configured successfully."
                                    "\n\nNo scheduler is running on this machine: alerts, actions and scheduled reports "
                                    "will not happen until the TorvikQBKService service (or the scheduler) is started.");
    EXPECT_TRUE(fs::exists(File("EmailSetting/selectEmailsettingfile")));
    EXPECT_TRUE(fs::exists(AlertFile()));
}

TEST_F(CDomainNotificationTest, TwoUnitsChosenInThePickerAreWrittenInBlocksAndReadBack)
{
    ConfigureMail();
    Refresh();
    // The slash belongs to the first unit's name, which shows that names are not split at it. The
    // second unit lies below another one, so the search in the tree has to descend.
    const wxString strSales = "OU=Sales/East," + m_strBase, strLab = "OU=Lab,OU=Workstations," + m_strBase;
    {
        ModalDriver driver([&](wxDialog& dialog) {
            auto& picker = dynamic_cast<CEnumOUs&>(dialog);
            // "All" opens with every unit ticked; the domain's root unticks them all.
            wxTreeEvent event(wxEVT_TREE_STATE_IMAGE_CLICK, picker.ouTree, picker.ouTree->GetRootItem());
            picker.ouTree->ProcessWindowEvent(event);
            ClickTreeBox(picker, strSales);
            ClickTreeBox(picker, strLab);
            Press(dialog, wxID_OK);
        });
        ClickOn(*m_pPage, IDC_ALERT_SELECT_UNITS);
        EXPECT_TRUE(driver.m_bFound);
    }
    // The units come in the tree's order, which is the directory's.
    const bool bSalesFirst = TypedIn(*m_pPage, IDC_ALERT_UNITS) == "Sales/East;Lab";
    const wxString strShown = bSalesFirst ? "Sales/East;Lab" : "Lab;Sales/East";
    const std::vector<wxString> dns = bSalesFirst ? std::vector<wxString>{strSales, strLab}
                                                  : std::vector<wxString>{strLab, strSales};
    EXPECT_EQ(TypedIn(*m_pPage, IDC_ALERT_UNITS), strShown);
    // A unit takes four lines: an opening mark, the shown name, the distinguished name and a
    // closing mark.
    const std::string salesBlock = "<\nSales/East\n" + strSales.utf8_string() + "\n>\n";
    const std::string labBlock = "<\nLab\n" + strLab.utf8_string() + "\n>\n";
    TypeInto(*m_pPage, IDC_ALERT_ADMIN_EMAIL, "admin@quellbrook.test");
    m_boxes.clear();
    Apply();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Alert configured successfully."
                                    "\n\nNo scheduler is running on this machine: alerts, actions and scheduled reports "
                                    "will not happen until the TorvikQBKService service (or the scheduler) is started.");
    const std::string expected = "10\n00\n40\nadmin@quellbrook.test\nDefault Email Template1\nAdministrator\n"
                                 "Do not perform any Action\n[SELECTED]\n" +
                                 (bSalesFirst ? salesBlock + labBlock : labBlock + salesBlock);
    const std::string bytes = ReadAllBytes(AlertFile());
    EXPECT_EQ(Hex(bytes), Hex(LeBytes(expected)));
    // Eight lines up to and including "[SELECTED]", then two blocks of four, make 16. Unlike the
    // "All" form, this one ends with a line break.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 16);
    EXPECT_EQ(m_pPage->GetUnits().m_DNs, dns);

    // The page shown again holds the units, and the picker opens with them ticked: ticking the
    // domain's root ticks every unit, which is the whole domain again.
    Refresh();
    EXPECT_EQ(TypedIn(*m_pPage, IDC_ALERT_UNITS), strShown);
    EXPECT_FALSE(ApplyEnabled());
    std::vector<wxString> given;
    {
        ModalDriver driver([&](wxDialog& dialog) {
            auto& picker = dynamic_cast<CEnumOUs&>(dialog);
            // Copied while the dialog is open and before the click on the root changes the ticks.
            given = picker.selectedOUDNs;
            wxTreeEvent event(wxEVT_TREE_STATE_IMAGE_CLICK, picker.ouTree, picker.ouTree->GetRootItem());
            picker.ouTree->ProcessWindowEvent(event);
            Press(dialog, wxID_OK);
        });
        ClickOn(*m_pPage, IDC_ALERT_SELECT_UNITS);
    }
    EXPECT_EQ(given, dns);
    // With every unit ticked the page returns to "All" instead of listing the names.
    EXPECT_EQ(TypedIn(*m_pPage, IDC_ALERT_UNITS), "All");
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(CDomainNotificationTest, TheExclusionPickerGetsTheShownAccountsAndItsChoiceIsShownOnePerLine)
{
    Refresh();
    dynamic_cast<wxTextCtrl*>(m_pPage->FindWindow(IDC_ALERT_EXCLUDED))->ChangeValue("Administrator\nGuest");
    // Disabled by hand so that finding it enabled at the end can be put down to the picker's OK.
    m_pPage->FindWindow(IDC_ALERT_APPLY)->Disable();
    wxString strGiven;
    {
        ModalDriver driver([&](wxDialog& dialog) {
            auto& picker = dynamic_cast<CSelUserforExclude&>(dialog);
            // The page shows one account per line but hands them over joined by commas:
            // "Administrator\nGuest" arrives as "Administrator,Guest" and is split into lines
            // again after OK.
            strGiven = picker.excludedAccountsText;
            Press(dialog, wxID_OK);
        });
        ClickOn(*m_pPage, IDC_ALERT_SELECT_EXCLUDED);
        EXPECT_TRUE(driver.m_bFound);
    }
    EXPECT_EQ(strGiven, "Administrator,Guest");
    EXPECT_EQ(TypedIn(*m_pPage, IDC_ALERT_EXCLUDED), "Administrator\nGuest");
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(CDomainNotificationTest, TemplatesInUseOrBuiltInAreKeptAndOthersAreRemovedOnYes)
{
    // Four templates are laid out in two pairs. The alert file names Weekly and Quarterly, which
    // makes them in use, while Monthly and Yearly are free to be removed.
    ConfigureMail();
    WriteAllBytes(File("TemplateSetting/Weekly"), LeBytes("Weekly\n<COLUMN NAMES><Mail;>"));
    WriteAllBytes(File("TemplateSetting/Monthly"), LeBytes("Monthly\n<COLUMN NAMES><Mail;>"));
    WriteAllBytes(File("ActionSetting/Quarterly"), LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n45\n1\nMoveOUs No\nDelAcc No\n"));
    WriteAllBytes(File("ActionSetting/Yearly"), LeBytes("USER ONLY\nSetRandPass No\nDisAcc Yes\n365\n1\nMoveOUs No\nDelAcc No\n"));
    WriteAllBytes(AlertFile(), LeBytes("10\n00\n40\na@quellbrook.test\nWeekly\nAdministrator\nQuarterly\nAll"));
    Refresh();
    EXPECT_EQ(ChosenIn(*m_pPage, IDC_ALERT_EMAIL_TEMPLATES), "Weekly");
    EXPECT_EQ(ChosenIn(*m_pPage, IDC_ALERT_ACTION_TEMPLATES), "Quarterly");

    // Three reasons to refuse are covered: removing a built-in entry, modifying a built-in entry
    // and removing one that the applied settings name. After the message the focus must be on the
    // list concerned.
    const struct
    {
        int nList;
        const char* entry;
        int nButton;
        const char* message;
    } refusals[] = {
        {IDC_ALERT_EMAIL_TEMPLATES, "Default Email Template2", IDC_ALERT_REMOVE_EMAIL_TEMPLATE,
         "Default email template cannot be deleted."},
        {IDC_ALERT_EMAIL_TEMPLATES, "Default Email Template1", IDC_ALERT_MODIFY_EMAIL_TEMPLATE,
         "Default email template cannot be modified."},
        {IDC_ALERT_EMAIL_TEMPLATES, "Weekly", IDC_ALERT_REMOVE_EMAIL_TEMPLATE,
         "You can not delete selected template because it is being used in applied settings. Please apply another "
         "template then delete this template."},
        {IDC_ALERT_ACTION_TEMPLATES, "Do not perform any Action", IDC_ALERT_REMOVE_ACTION_TEMPLATE,
         "Default action template cannot be deleted."},
        {IDC_ALERT_ACTION_TEMPLATES, "Do not perform any Action", IDC_ALERT_MODIFY_ACTION_TEMPLATE,
         "Default action template cannot be modified."},
        {IDC_ALERT_ACTION_TEMPLATES, "Quarterly", IDC_ALERT_REMOVE_ACTION_TEMPLATE,
         "You can not delete selected action template because it is being used in applied settings. Please apply "
         "another action template then delete this template."},
    };
    for (const auto& c : refusals)
    {
        SCOPED_TRACE(c.message);
        m_boxes.clear();
        ChooseIn(*m_pPage, c.nList, c.entry);
        ClickOn(*m_pPage, c.nButton);
        // Exactly one box means that the refusal came in place of the question whether to remove.
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, c.message);
        EXPECT_EQ(FocusId(), c.nList);
    }
    EXPECT_TRUE(fs::exists(File("TemplateSetting/Weekly")));
    EXPECT_TRUE(fs::exists(File("ActionSetting/Quarterly")));

    // While the applied settings cannot be read, no template can be shown to be free.
    const std::string stored = ReadAllBytes(AlertFile());
    fs::remove(AlertFile());
    // A directory at the file's path makes the read fail while something still exists there.
    // Removing the file alone would look like a domain without applied settings, where templates
    // are free.
    fs::create_directory(AlertFile());
    for (const auto& [nList, entry, nButton] :
         {std::tuple{IDC_ALERT_EMAIL_TEMPLATES, "Monthly", IDC_ALERT_REMOVE_EMAIL_TEMPLATE},
          std::tuple{IDC_ALERT_ACTION_TEMPLATES, "Yearly", IDC_ALERT_REMOVE_ACTION_TEMPLATE}})
    {
        m_boxes.clear();
        ChooseIn(*m_pPage, nList, entry);
        ClickOn(*m_pPage, nButton);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, "The applied alert settings could not be read, so the selected template "
                                        "may be in use. It was not deleted.");
    }
    EXPECT_TRUE(fs::exists(File("TemplateSetting/Monthly")));
    EXPECT_TRUE(fs::exists(File("ActionSetting/Yearly")));
    // The directory is empty, so remove can delete it and the file can be written again at the
    // same path.
    fs::remove(AlertFile());
    WriteAllBytes(AlertFile(), stored);

    // A free template goes on Yes only; the action list is left without a selection.
    m_boxes.clear();
    // Taken in the order of the questions: No and then Yes for Monthly, Yes for Yearly.
    m_answers = {wxID_NO, wxID_YES, wxID_YES};
    ChooseIn(*m_pPage, IDC_ALERT_EMAIL_TEMPLATES, "Monthly");
    ClickOn(*m_pPage, IDC_ALERT_REMOVE_EMAIL_TEMPLATE);
    EXPECT_TRUE(fs::exists(File("TemplateSetting/Monthly")));
    // Monthly is still chosen after the No, so the second click asks about the same template.
    ClickOn(*m_pPage, IDC_ALERT_REMOVE_EMAIL_TEMPLATE);
    EXPECT_FALSE(fs::exists(File("TemplateSetting/Monthly")));
    EXPECT_EQ(ChosenIn(*m_pPage, IDC_ALERT_EMAIL_TEMPLATES), "Default Email Template1");
    ChooseIn(*m_pPage, IDC_ALERT_ACTION_TEMPLATES, "Yearly");
    ClickOn(*m_pPage, IDC_ALERT_REMOVE_ACTION_TEMPLATE);
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes[0].m_strText, "Do you want to remove selected template?");
    // Masked because further style bits may be set; just the buttons and the question icon matter
    // here.
    EXPECT_EQ(m_boxes[0].m_nStyle & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
    EXPECT_EQ(m_boxes[2].m_strText, "Do you want to remove selected action template ?");
    EXPECT_FALSE(fs::exists(File("ActionSetting/Yearly")));
    EXPECT_EQ(EntriesOf(*m_pPage, IDC_ALERT_ACTION_TEMPLATES),
              (std::vector<wxString>{"Do not perform any Action", "Quarterly"}));
    // Like the mail templates, the list chooses its first entry rather than none.
    EXPECT_EQ(ChosenIn(*m_pPage, IDC_ALERT_ACTION_TEMPLATES), "Do not perform any Action");
    EXPECT_EQ(FocusId(), IDC_ALERT_APPLY);

    m_boxes.clear();
    Apply();
    // The removals moved both lists to their first entries, so Apply replaces Weekly and Quarterly
    // in the file. Time, days, recipient, exclusions and units stay as they were read.
    EXPECT_EQ(Hex(ReadAllBytes(AlertFile())),
              Hex(LeBytes("10\n00\n40\na@quellbrook.test\nDefault Email Template1\nAdministrator\n"
                          "Do not perform any Action\nAll")));
}

TEST_F(CDomainNotificationTest, TemplatesAddedOrChangedThroughTheirDialogsAreListedAndChosen)
{
    WriteAllBytes(File("TemplateSetting/Weekly"), LeBytes("Weekly\n<COLUMN NAMES><Mail;LastLogon;>"));
    Refresh();
    // Switched off by hand so that the check after the dialog shows that adding a template enables
    // it.
    m_pPage->FindWindow(IDC_ALERT_APPLY)->Disable();

    // Types just a name and saves, so the new template takes its columns from what the dialog
    // starts with.
    m_pPage->m_templateScript = [](CTemplateAdd_Modify& dialog) {
        TypeInto(dialog, IDC_TEMPLATE_NAME, "Audit");
        ClickOn(dialog, IDC_TEMPLATE_SAVE);
    };
    ClickOn(*m_pPage, IDC_ALERT_ADD_EMAIL_TEMPLATE);
    EXPECT_FALSE(m_pPage->m_bTemplateModify);
    // The new name stands in its alphabetical place, before the default templates, and is chosen
    // as well as listed.
    EXPECT_EQ(EntriesOf(*m_pPage, IDC_ALERT_EMAIL_TEMPLATES),
              (std::vector<wxString>{"Audit", "Default Email Template1", "Default Email Template2", "Weekly"}));
    EXPECT_EQ(ChosenIn(*m_pPage, IDC_ALERT_EMAIL_TEMPLATES), "Audit");
    EXPECT_TRUE(ApplyEnabled());

    // Without a script the dialog gets no input, which is enough here: the test wants to know what
    // Modify passes in.
    m_pPage->m_templateScript = nullptr;
    ChooseIn(*m_pPage, IDC_ALERT_EMAIL_TEMPLATES, "Weekly");
    ClickOn(*m_pPage, IDC_ALERT_MODIFY_EMAIL_TEMPLATE);
    EXPECT_TRUE(m_pPage->m_bTemplateModify);
    // The column line is passed as it stands in the file, without the name line above it.
    EXPECT_EQ(m_pPage->m_strTemplateColumnLine, "<COLUMN NAMES><Mail;LastLogon;>");

    m_pPage->m_actionScript = [](CActionSetting& dialog) {
        TypeInto(dialog, IDC_ACTION_NAME, "Disable stale");
        Tick(dialog, IDC_ACTION_DISACC, true);
        ClickOn(dialog, IDC_ACTION_SAVE);
    };
    ClickOn(*m_pPage, IDC_ALERT_ADD_ACTION_TEMPLATE);
    EXPECT_FALSE(m_pPage->m_bActionSelect);
    EXPECT_EQ(EntriesOf(*m_pPage, IDC_ALERT_ACTION_TEMPLATES),
              (std::vector<wxString>{"Disable stale", "Do not perform any Action"}));
    EXPECT_EQ(ChosenIn(*m_pPage, IDC_ALERT_ACTION_TEMPLATES), "Disable stale");

    // Changes the days alone. Name and ticked box must come from the stored template, or the save
    // would not end in the same file with "DisAcc Yes".
    m_pPage->m_actionScript = [](CActionSetting& dialog) {
        TypeInto(dialog, IDC_ACTION_DISACC_DAYS, "90");
        ClickOn(dialog, IDC_ACTION_SAVE);
    };
    ClickOn(*m_pPage, IDC_ALERT_MODIFY_ACTION_TEMPLATE);
    EXPECT_TRUE(m_pPage->m_bActionSelect);
    EXPECT_EQ(m_pPage->m_strActionSelected, "Disable stale");
    EXPECT_EQ(ChosenIn(*m_pPage, IDC_ALERT_ACTION_TEMPLATES), "Disable stale");
    // The file is named after the template. Its fourth line holds the 90 typed in the second
    // dialog, and the switches that were not ticked are written as "No".
    EXPECT_EQ(Hex(ReadAllBytes(File("ActionSetting/Disable stale"))),
              Hex(LeBytes("USER/COMPUTER\nSetRandPass No\nDisAcc Yes\n90\n0\nMoveOUs No\nDelAcc No\n")));
}

// The labels beside the lists wrap only when the lists would not fit beside them: a name listed
// after the page took its width counts as much as one listed before.
TEST_F(CDomainNotificationTest, ATemplateListedAfterThePageTookItsWidthShowsItsLongestNameWhole)
{
    const wxString strLong = "Stale accounts of the regional offices";
    const wxString strPath = AlertTemplateFilePath(m_strFolder, strLong);
    // Steps through 31 widths, from 450 to 900 by 15, because whether the labels wrap depends on
    // the width and a wrong decision may show in a narrow range only.
    for (int nWidth = 450; nWidth <= 900; nWidth += 15)
    {
        SCOPED_TRACE(nWidth);
        // Each round starts without the long name, so that the page takes its width with the short
        // names alone. The first round has no file to delete; later ones must succeed in deleting
        // it.
        ASSERT_TRUE(!fs::exists(strPath.utf8_string()) || fs::remove(strPath.utf8_string()));
        Refresh();
        m_pFrame->SetClientSize(nWidth, 600);
        // A new size may reach the page later than the call that asks for it, so the test waits
        // for the width itself and then for the layout to settle.
        ASSERT_TRUE(PumpUntil([&] { return m_pPage->GetClientSize().x == nWidth; }));
        ASSERT_TRUE(PumpUntilSettled());
        ASSERT_TRUE(WriteAlertTemplateFile(strPath, strLong, "<COLUMN NAMES><Mail;>"));
        // Lists the long name with no change of size in between, so the layout has to be redone
        // because of the new entry.
        Refresh();
        for (int nList : {IDC_ALERT_EMAIL_TEMPLATES, IDC_ALERT_ACTION_TEMPLATES})
        {
            auto* pList = dynamic_cast<wxChoice*>(m_pPage->FindWindow(nList));
            ASSERT_NE(nullptr, pList);
            // Compares the list's width with what its entries need. The long name is in the mail
            // list alone, but the action list must not be squeezed by the new layout either.
            EXPECT_GE(pList->GetSize().x, ItemsNeedWidth(*pList)) << nList;
        }
    }
}
