/*
 * Runs the main frame, its add-domain page, its domain tabs and the connection settings form
 * against folders and files in a temporary place, and for some cases against a real directory
 * server. A test first writes the domain folders it needs and then calls NewFrame, because the
 * tabs are built from what is on disk at that moment. Input goes in through Edit and Press, and
 * the results are read from the controls, from the stored file and from m_boxes, which records the
 * message boxes; m_answers holds the replies to questions. A dialog or real box blocks the call
 * that opens it, so its driver object is created before that call. Changes that arrive through the
 * event loop are waited for with PumpUntil or PumpUntilSettled before they are checked.
 */
#include <filesystem>
#include <functional>
#include <string>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "core/reports/ProductInfo.h"
#include "core/directory/DomainConnection.h"
#include "core/directory/PasswordCodec.h"
#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainEntryCheck.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrook/frame/CInitialADSSettingDlg.h"
#include "TorvikQuellbrook/frame/CMainFrame.h"
#include "TorvikQuellbrook/frame/CTorvikQuellbrookView.h"
#include "TorvikQuellbrook/controls/CGenricToolBar.h"
#include "TorvikQuellbrook/controls/CTorvikTabCtrl.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/SettingsFile.h"
#include "support/ScopedMachineKey.h"
#include "support/OffWindowThread.h"
#include "window/ModalDriver.h"
#include "window/NativeBoxDriver.h"
#include "window/PersonActsNow.h"
#include "MainFrameFixture.h"

namespace
{
namespace fs = std::filesystem;

/// The add-domain page and the tabs of the frame.
class DomainTabsTest : public MainFrameWindowTest
{
protected:
    /// The dashboard of a tab whose domain cannot be reached says so in a box of its own when the
    /// tab is shown; these tests are about the tabs, so such boxes are answered OK, left out of
    /// m_boxes and take none of the answers. A refused password is a box the tests check, so it stays.
    void SetUp() override
    {
        MainFrameWindowTest::SetUp();
        // A skip or a fatal failure in the base set-up ends only that function, not this one, so
        // it has to be asked for here before the hook is installed.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            if (IsDashboardBindBox(call))
                return static_cast<int>(wxID_OK);
            // A lambda without a declared return type needs the same type from each return, hence
            // the cast of wxID_OK to int in the branch above.
            return RecordBox(call);
        });
    }

    static bool IsDashboardBindBox(const MessageBoxCall& call)
    {
        // The style must match exactly. The box for refused credentials also starts with a quoted
        // domain, but it carries wxICON_ERROR, so it fails this comparison and is recorded.
        if (call.m_nStyle != (wxOK | wxICON_NONE) || !call.m_strText.StartsWith("\""))
            return false;
        return call.m_strText.EndsWith("\" Domain either does not exist or could not be contacted !");
    }

    CInitialADSSettingDlg* Page() const { return m_pView->GetAddDomainPage(); }
    // Gives null when the id is not found or does not belong to a text control. The callers use
    // the result at once, so the id must exist on the given parent.
    wxTextCtrl* Edit(wxWindow* pParent, int nId) const { return dynamic_cast<wxTextCtrl*>(pParent->FindWindow(nId)); }

    static void Press(wxWindow* pParent, int nId)
    {
        // The button's event is delivered directly, with no mouse and no change of focus. The
        // handler runs inside this call, so a dialog it opens modally holds the call until that
        // dialog closes. The assertion leaves only this helper when the button is missing; the
        // test itself goes on.
        wxWindow* pButton = pParent->FindWindow(nId);
        ASSERT_NE(nullptr, pButton);
        wxCommandEvent event(wxEVT_BUTTON, nId);
        event.SetEventObject(pButton);
        pButton->ProcessWindowEvent(event);
    }

    void Configure(const wxString& strDomain, const wxString& strUser, const wxString& strPassword)
    {
        // Fills the page and presses its Configure button as one step, then waits for what
        // follows. It does not judge the outcome: success and refusal both return here, and the
        // caller tells them apart by m_boxes and the tabs.
        Edit(Page(), IDC_INIT_DOMAIN)->SetValue(strDomain);
        Edit(Page(), IDC_INIT_USER)->SetValue(strUser);
        Edit(Page(), IDC_INIT_PASSWORD)->SetValue(strPassword);
        Press(Page(), IDC_INIT_CONFIGURE);
        EXPECT_TRUE(PumpUntilSettled());
    }
};

TEST_F(DomainTabsTest, WithNoDomainThePageFillsTheViewAndAddingByDnsNameGivesTheActiveTab)
{
    // No domain folder has been written, so the frame starts on the page and the tab control stays
    // hidden.
    NewFrame();
    ASSERT_NE(nullptr, m_pView);
    EXPECT_EQ(m_pView->GetTabs(), m_pFrame->m_pDomainTabCtrl);
    EXPECT_TRUE(Page()->IsShown());
    EXPECT_FALSE(Tabs()->IsShown());
    // The page gets its final size from a layout that may come after the frame is created, so the
    // sizes are compared until they agree.
    EXPECT_TRUE(PumpUntil([&] { return m_pView->GetClientSize() == Page()->GetSize(); }));
    Screenshot("add-domain-page.png");

    // The blanks around the domain and the password are there to be trimmed; the checks of the
    // stored file below expect the password without them.
    Configure(" " + m_strDns + " ", m_strUser, " " + m_strPassword + " ");
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    EXPECT_FALSE(Page()->IsShown());
    EXPECT_TRUE(Tabs()->IsShown());
    ASSERT_EQ(1u, Tabs()->GetPageCount());
    // The label is the name followed by five blanks, while GetActiveDomainName gives the bare
    // name: "ALPHA" would be shown as "ALPHA     ".
    EXPECT_EQ(m_strNetBIOS.Upper() + "     ", Tabs()->GetPageText(0));
    EXPECT_EQ(m_strNetBIOS.Upper(), Tabs()->GetActiveDomainName());

    // The folder is named by the NetBIOS name; the password stored is the trimmed one.
    wxString strDomain, strUser, strPassword, strServer;
    // The connection file has one value to a line: 0 is the domain, 1 the user name, 2 the
    // scrambled password and 3 the server.
    CSettingsFile file;
    ASSERT_TRUE(file.Read(Info(m_strNetBIOS.ToStdString() + "/AdsSetting/AdsSettingFile")));
    EXPECT_EQ(m_strNetBIOS.Upper(), file.line(0));
    EXPECT_EQ(m_strUser, file.line(1));
    EXPECT_EQ(m_strPassword, UnscrambleText(file.line(2)));
    // The test does not know which server the program will choose, so it asks only for a name
    // here; the bind below proves that the stored server, user and password work together.
    EXPECT_FALSE(file.line(3).empty());
    wxString strError;
    EXPECT_TRUE(OffWindowThread([&] {
        return TestDomainBind({file.line(3), file.line(1), UnscrambleText(file.line(2))}, strError);
    })) << strError;
    // Adding a domain also fills its folder with default settings, not just with the connection
    // file.
    EXPECT_TRUE(fs::exists(Info(m_strNetBIOS.ToStdString() + "/ActionSetting/Do not perform any Action")));
    Screenshot("domain-tab.png");
}

TEST_F(DomainTabsTest, TheAddDomainPageOpensWithTheCursorInTheDomainField)
{
    NewFrame();
    ASSERT_TRUE(Page()->IsShown());
    // The focus may arrive only after the window is up and events have run, so it is waited for.
    EXPECT_TRUE(PumpUntil([&] { return FocusId() == IDC_INIT_DOMAIN; })) << FocusId();
}

TEST_F(DomainTabsTest, EachFormOfTheUserNameAddsAndASecondAddIsRefused)
{
    NewFrame();
    Configure(m_strDns, m_strUpn, m_strPassword);
    ASSERT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    ASSERT_EQ(1u, Tabs()->GetPageCount());

    // A second add of the same domain, through the page kept by the view (shown again for the test).
    m_pView->GetAddDomainPage()->Show();
    // The user name is given in a different form from the first add, so the duplicate has to be
    // recognised by the domain and not by equal input.
    Configure(m_strDns, m_strUser, m_strPassword);
    ASSERT_EQ(1u, m_boxes.size());
    // The DNS name was typed but the message names the NetBIOS name, which is also the name the
    // folder goes by.
    EXPECT_EQ(m_strNetBIOS + "\nDomain already exists in software.", m_boxes[0].m_strText);
    EXPECT_EQ("Torvik Quellbrook", m_boxes[0].m_strCaption);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_ERROR);
    EXPECT_EQ(1u, Tabs()->GetPageCount());
    // The folders are counted as well as the tabs, since a refused add must leave nothing behind
    // on disk.
    EXPECT_EQ(1u, ListDomainFolders().size());
}

TEST_F(DomainTabsTest, EachCheckShowsItsMessageAndPutsTheFocusWhereItBelongs)
{
    NewFrame();
    struct Case
    {
        const char *domain, *user, *password;
        wxString message;
        // The control expected to have the focus after the message. Press does not move the focus,
        // so finding it on the Configure button means the page put it there.
        int focus;
    } cases[] = {
        {"  ", "u@d", "p", "Please enter domain name.", IDC_INIT_CONFIGURE},
        {"d", " ", "p", "Please enter user name.", IDC_INIT_CONFIGURE},
        {"d", "user", "p", "Please enter user name in given format.\nDOMAIN\\username or username@domain.com", IDC_INIT_USER},
        {"d", "u@d", "   ", "Please enter password.", IDC_INIT_CONFIGURE},
    };
    for (const Case& c : cases)
    {
        // Each case expects exactly one box, so those of the case before must go first.
        m_boxes.clear();
        // Starts from the domain field, which is not the expected place in any of the cases, so a
        // page that left the focus alone would fail.
        Edit(Page(), IDC_INIT_DOMAIN)->SetFocus();
        Configure(c.domain, c.user, c.password);
        ASSERT_EQ(1u, m_boxes.size()) << c.message;
        EXPECT_EQ(c.message, m_boxes[0].m_strText);
        EXPECT_EQ("Torvik Quellbrook", m_boxes[0].m_strCaption);
        EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_WARNING) << c.message;
        EXPECT_EQ(c.focus, FocusId()) << c.message;
    }
    // Not even the parent folder of the domains exists: the four refusals happen before anything
    // is written.
    EXPECT_FALSE(fs::exists(Info()));

    // Refused credentials: the user name gets the focus; an unknown name: the domain does.
    m_boxes.clear();
    Configure(m_strDns, m_strUser, "wrong-" + m_strPassword);
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("\"" + m_strDns + "\"" + kInvalidCredentialText, m_boxes[0].m_strText);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_ERROR);
    EXPECT_EQ(IDC_INIT_USER, FocusId());

    m_boxes.clear();
    // Names under .invalid are reserved and do not resolve, so this reaches the branch for a
    // domain that cannot be contacted whatever network the test runs on.
    Configure("nosuchhost.invalid", m_strUser, m_strPassword);
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ(wxString("\"nosuchhost.invalid\"") + kDomainNotContactedText, m_boxes[0].m_strText);
    EXPECT_EQ(IDC_INIT_DOMAIN, FocusId());
    // Neither the refused password nor the unknown name left a folder or a tab.
    EXPECT_FALSE(fs::exists(Info(m_strNetBIOS.ToStdString())));
    EXPECT_EQ(0u, Tabs()->GetPageCount());

    // The help link opens the help file at the page's topic.
    Page()->ProcessWindowEvent(*std::make_unique<CPrivateMessageEvent>(WM_GENLINK_CLICKED, IDC_INIT_HELP_LINK));
    // m_opened records what would have been opened: the file comes first in the pair and the help
    // topic second.
    ASSERT_EQ(1u, m_opened.size());
    EXPECT_EQ(ADD_DOMAIN_HELP_CONTEXT, m_opened[0].second);
    EXPECT_TRUE(m_opened[0].first.EndsWith("Help- Torvik Quellbrook.chm"));
}

TEST_F(DomainTabsTest, TwoFoldersGiveTheirTabsLastFirstWithTheFirstAddedActive)
{
    for (const char* name : {"ALPHA", "beta"})
    {
        // One folder is in capitals and one in small letters, to show that the tab's name is in
        // upper case while the folder keeps its own spelling. The password line is empty.
        fs::create_directories(Info(std::string(name) + "/AdsSetting"));
        ASSERT_TRUE(WriteSettingsFile(Info(std::string(name) + "/AdsSetting/AdsSettingFile"), {name, "u@d", "", "s"}, false));
    }
    NewFrame();
    EXPECT_FALSE(Page()->IsShown());
    ASSERT_EQ(2u, Tabs()->GetPageCount());
    // Each later folder is placed in front of the earlier ones: ALPHA is added first, then beta
    // goes before it, so BETA has index 0 and ALPHA index 1. Index 0 is also the selected one.
    EXPECT_EQ("BETA     ", Tabs()->GetPageText(0));
    EXPECT_EQ("ALPHA     ", Tabs()->GetPageText(1));
    EXPECT_EQ(0, Tabs()->GetSelection());
    EXPECT_EQ("BETA", Tabs()->GetActiveDomainName());
    // White marks the active tab, TAB_COLOUR the others.
    EXPECT_EQ(*wxWHITE, Tabs()->GetTabBkColor(0));
    EXPECT_EQ(CTorvikQuellbrookView::TAB_COLOUR, Tabs()->GetTabBkColor(1));
    Screenshot("two-tabs.png");

    // Activated directly: colours swap; while busy, only the switch happens.
    Tabs()->SetActiveTab(1);
    EXPECT_EQ("ALPHA", Tabs()->GetActiveDomainName());
    EXPECT_EQ(CTorvikQuellbrookView::TAB_COLOUR, Tabs()->GetTabBkColor(0));
    EXPECT_EQ(*wxWHITE, Tabs()->GetTabBkColor(1));
    // While this flag is set, SetActiveTab changes the selection but leaves the colours. Below,
    // BETA at index 0 is active and yet index 1 is still the white one.
    Tabs()->m_bBusy = true;
    Tabs()->SetActiveTab(0);
    EXPECT_EQ("BETA", Tabs()->GetActiveDomainName());
    EXPECT_EQ(*wxWHITE, Tabs()->GetTabBkColor(1));
    // Cleared again so that the removals below run in the ordinary state.
    Tabs()->m_bBusy = false;

    // Removing each in turn deletes exactly its folder; after the last, the page comes back empty.
    fs::create_directories(m_temp.Path("outside"));
    // A file outside the domain folders, reachable from beta through the link made next. Deleting
    // beta must take away the link and not follow it to this file.
    WriteAllBytes(m_temp.Path("outside/keep"), "x");
    fs::create_directory_symlink(m_temp.Path("outside"), Info("beta/AdsSetting/link"));
    m_answers = {wxID_YES};
    // BETA is the active tab after the switch above, so it is the one removed.
    m_pFrame->RemoveCurrentDomain();
    EXPECT_TRUE(PumpUntil([&] { return Tabs()->GetPageCount() == 1; }));
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ("Do you want to remove domain: \nBETA", m_boxes.back().m_strText);
    // The question names BETA in capitals, but the folder deleted is the one spelled "beta" on
    // disk.
    EXPECT_FALSE(fs::exists(Info("beta")));
    EXPECT_TRUE(fs::exists(m_temp.Path("outside/keep")));
    EXPECT_TRUE(fs::exists(Info("ALPHA")));
    ASSERT_EQ(1u, Tabs()->GetPageCount());
    EXPECT_EQ("ALPHA", Tabs()->GetActiveDomainName());

    m_answers = {wxID_NO};
    m_pFrame->RemoveCurrentDomain();
    // Lets the frame finish whatever it may have queued before the folder is checked, so that a
    // deletion that came late would be noticed.
    ASSERT_TRUE(PumpUntilSettled());
    EXPECT_TRUE(fs::exists(Info("ALPHA")));

    // Leaves text in the hidden page, without a text event since ChangeValue sends none. The page
    // must come back with this field empty once the last domain has gone.
    Edit(Page(), IDC_INIT_DOMAIN)->ChangeValue("left over");
    m_answers = {wxID_YES};
    m_pFrame->RemoveCurrentDomain();
    EXPECT_TRUE(PumpUntil([&] { return Tabs()->GetPageCount() == 0; }));
    EXPECT_FALSE(fs::exists(Info("ALPHA")));
    EXPECT_EQ(0u, Tabs()->GetPageCount());
    EXPECT_TRUE(Page()->IsShown());
    EXPECT_FALSE(Tabs()->IsShown());
    EXPECT_EQ("", Edit(Page(), IDC_INIT_DOMAIN)->GetValue());
    EXPECT_EQ("", Tabs()->GetActiveDomainName());
}

// Return on the real question, as a person presses it, answers No: the domain stays. Once the last
// domain has gone, Remove Domain is off in the toolbar and the menu.
TEST_F(DomainTabsTest, RemoveDomainsQuestionDefaultsToNoAndRemoveDomainIsOffWithoutADomain)
{
    fs::create_directories(Info("ALPHA/AdsSetting"));
    ASSERT_TRUE(WriteSettingsFile(Info("ALPHA/AdsSetting/AdsSettingFile"), {"ALPHA", "u@d", "", "s"}, false));
    NewFrame();
    ASSERT_EQ(1u, Tabs()->GetPageCount());
    // Establishes that the tool is on while there is a domain; without this, finding it off at the
    // end would prove little.
    EXPECT_TRUE(PumpUntil([&] { return m_pFrame->GetMainToolBar()->GetToolEnabled(ID_REMOVE_DOMAIN); }));
    // The tab's own bind has been refused (its box answered) before the real box is shown.
    ASSERT_TRUE(PumpUntilSettled());

    // An empty hook lets the program show its real message box, which is what this part is about.
    // The recording hook is put back once the box has closed.
    SetMessageBoxHook(MessageBoxHook());
    wxUIActionSimulator keys;
    bool bReturnPressed = false, bGaveUp = false;
    wxStopWatch waited;
    // Called repeatedly while the box is open; false asks for another call and true ends the wait.
    // The only true comes after ten seconds, which bGaveUp remembers, so a box closed by the key
    // can be told from one that timed out.
    NativeBoxDriver driver([&](wxDialog& box) {
        using WindowCheck = int (*)(void*);
        // Looks for the GTK function among the libraries already loaded, once for all calls. If it
        // is not there the pointer is null, no key is sent and the time limit ends the wait.
        static const auto active = reinterpret_cast<WindowCheck>(::dlsym(RTLD_DEFAULT, "gtk_window_is_active"));
        if (waited.Time() > 10000)
            return bGaveUp = true;
        // A simulated key goes to whichever window has the keyboard, so it is held back until the
        // box is active. It is sent only once: a second Return could reach the main window after
        // the box has closed.
        if (!bReturnPressed && active && active(box.GetHandle()))
        {
            keys.Char(WXK_RETURN);
            bReturnPressed = true;
        }
        return false;
    });
    ASSERT_TRUE(PersonActsNow());
    m_pFrame->RemoveCurrentDomain();
    // The same filter as in SetUp. It must be back before the next removal, whose question is
    // answered from m_answers and not by a person.
    SetMessageBoxHook([this](const MessageBoxCall& call) {
        if (IsDashboardBindBox(call))
            return static_cast<int>(wxID_OK);
        return RecordBox(call);
    });
    EXPECT_TRUE(bReturnPressed);
    // Together with the check above, this shows that Return itself closed the box.
    EXPECT_FALSE(bGaveUp);
    ASSERT_TRUE(PumpUntilSettled());
    EXPECT_TRUE(fs::exists(Info("ALPHA/AdsSetting/AdsSettingFile")));
    EXPECT_EQ(1u, Tabs()->GetPageCount());

    m_answers = {wxID_YES};
    m_pFrame->RemoveCurrentDomain();
    ASSERT_TRUE(PumpUntil([&] { return Tabs()->GetPageCount() == 0; }));
    EXPECT_FALSE(fs::exists(Info("ALPHA")));
    // The bars ask for their commands' state when idle.
    EXPECT_TRUE(PumpUntil([&] { return !m_pFrame->GetMainToolBar()->GetToolEnabled(ID_REMOVE_DOMAIN); }));
    // The menu bar is made to ask for its commands' states now, because the menu is not opened
    // here and its items might still show an old state.
    m_pFrame->GetMenuBar()->UpdateMenus();
    EXPECT_FALSE(m_pFrame->GetMenuBar()->IsEnabled(ID_REMOVE_DOMAIN));
    // Only removal depends on having a domain; adding one stays possible.
    EXPECT_TRUE(m_pFrame->GetMainToolBar()->GetToolEnabled(ID_ADD_DOMAIN));
}

TEST_F(DomainTabsTest, RemoveDomainThatCannotDeleteTheFolderSaysSoAndKeepsTheTab)
{
    fs::create_directories(Info("ALPHA/AdsSetting"));
    ASSERT_TRUE(WriteSettingsFile(Info("ALPHA/AdsSetting/AdsSettingFile"), {"ALPHA", "u@d", "", "s"}, false));
    NewFrame();
    // The tab keeps its folder; a folder replaced by a link is not followed and not deleted.
    fs::rename(Info("ALPHA"), m_temp.Path("moved"));
    fs::create_directory_symlink(m_temp.Path("moved"), Info("ALPHA"));
    m_answers = {wxID_YES};
    m_pFrame->RemoveCurrentDomain();
    ASSERT_TRUE(PumpUntilSettled());
    // The first box is the question and the second reports the failure.
    ASSERT_EQ(2u, m_boxes.size());
    EXPECT_EQ(wxString("The domain folder could not be removed completely:\n" + Info("ALPHA")), m_boxes[1].m_strText);
    EXPECT_EQ(1u, Tabs()->GetPageCount());
    // The folder that the link leads to still has its file, so the refusal came before anything in
    // it was deleted.
    EXPECT_TRUE(fs::exists(m_temp.Path("moved/AdsSetting/AdsSettingFile")));
}

TEST_F(DomainTabsTest, EmptyConnectionFileGivesABlankTabThatRemovesItsFolderAndAByteOrderMarkIsNoPartOfTheName)
{
    // The file written below is UTF-16 with the low byte first, and starts with the byte order
    // mark. Its length of 28 is given because the text contains zero bytes, at which a plain C
    // string would end: 2 for the mark, 12 for BOMDOM, 2 for each of three line ends, 2 for u and
    // 6 for dc1. The literal is split before B and before 1 so that these characters are not read
    // as part of the escape in front of them.
    fs::create_directories(Info("BOMDOM/AdsSetting"));
    // Whole but for the mark: four lines, the password empty.
    WriteAllBytes(Info("BOMDOM/AdsSetting/AdsSettingFile"),
                  std::string("\xff\xfe" "B\0O\0M\0D\0O\0M\0\n\0u\0\n\0\n\0d\0c\0" "1\0", 28));
    fs::create_directories(Info("EMPTY/AdsSetting"));
    WriteAllBytes(Info("EMPTY/AdsSetting/AdsSettingFile"), "");
    NewFrame();
    ASSERT_EQ(2u, Tabs()->GetPageCount());
    // With no name to show, the label is just the five blanks. EMPTY comes after BOMDOM, so its
    // tab is placed first and is the active one.
    EXPECT_EQ("     ", Tabs()->GetPageText(0));
    EXPECT_EQ("BOMDOM     ", Tabs()->GetPageText(1));

    m_answers = {wxID_YES};
    m_pFrame->RemoveCurrentDomain();
    EXPECT_TRUE(PumpUntil([&] { return Tabs()->GetPageCount() == 1; }));
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("Do you want to remove domain: \n", m_boxes[0].m_strText);
    // The tab has no name to look a folder up by; the right folder is deleted because the tab
    // remembers the one it was made from.
    EXPECT_FALSE(fs::exists(Info("EMPTY")));
    ASSERT_EQ(1u, Tabs()->GetPageCount());
    EXPECT_EQ("BOMDOM", Tabs()->GetActiveDomainName());
    // A mark left at the front of the name would make it differ from the folder's name, and this
    // lookup would not give the folder.
    EXPECT_EQ(wxString(Info("BOMDOM")), ResolveDomainFolder(Tabs()->GetActiveDomainName()));
    const SettingsRead<ConnectionSettings> read = ReadConnectionFile(ResolveDomainFolder(Tabs()->GetActiveDomainName()));
    ASSERT_TRUE(read);
    EXPECT_EQ("BOMDOM", read.m_value.m_strDomain);
    EXPECT_EQ("u", read.m_value.m_account.m_strUser);
}

TEST_F(DomainTabsTest, EditOnThePageOpensTheDialogWhenTheStoredPasswordCannotBeOpened)
{
    wxString strForeign;
    {
        // Another key is in force only within this block. Text scrambled under it cannot be opened
        // with the key that applies once the block ends, as if the file had been copied from a
        // different machine.
        ScopedMachineKey other(m_temp.Path("other-machine.key"));
        strForeign = ScrambleText("made elsewhere");
    }
    // Guards the test's own premise: with an empty text, the empty password seen later would say
    // nothing about the key.
    ASSERT_FALSE(strForeign.empty());
    fs::create_directories(Info("QUELL/AdsSetting"));
    ASSERT_TRUE(WriteSettingsFile(Info("QUELL/AdsSetting/AdsSettingFile"), {"QUELL", "QUELL\\admin", strForeign, "dc1"},
                                  false));
    NewFrame();
    ASSERT_EQ("QUELL", Tabs()->GetActiveDomainName());

    auto* pFrame = Track(new wxFrame(nullptr, wxID_ANY, "page"));
    auto* pPage = new CDomainADSSettings;
    pPage->m_mode = DomainSettingsMode::Page;
    ASSERT_TRUE(pPage->Create(pFrame));
    // The page is given the folder the tab holds together with its name, so it reads the same file
    // as the tab.
    pPage->SetDomain(Tabs()->GetTabFolder(Tabs()->GetSelection()), Tabs()->GetActiveDomainName());
    pFrame->Show();
    // The refresh counts as successful although the password cannot be opened; the password is
    // simply left empty.
    ASSERT_TRUE(pPage->RefreshPage());
    EXPECT_EQ("", pPage->m_strPassword);

    wxString strShownUser, strShownPassword;
    // The values are copied out while the dialog exists, because its controls are not to be used
    // once Press has returned.
    ModalDriver driver([&](wxDialog& dialog) {
        strShownUser = Edit(&dialog, IDC_ADS_USER)->GetValue();
        strShownPassword = Edit(&dialog, IDC_ADS_PASSWORD)->GetValue();
    });
    Press(pPage, IDC_ADS_EDIT);
    // Ends the waiting if no dialog came, so that m_bFound is final when it is checked.
    driver.Stop();
    EXPECT_TRUE(driver.m_bFound) << "the edit dialog did not open";
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    EXPECT_EQ("QUELL\\admin", strShownUser);
    EXPECT_EQ("", strShownPassword);
}

TEST_F(DomainTabsTest, AddDomainFromTheMenuAddsTheActiveTabAndRefusesTheSameDomainAgain)
{
    fs::create_directories(Info("ALPHA/AdsSetting"));
    ASSERT_TRUE(WriteSettingsFile(Info("ALPHA/AdsSetting/AdsSettingFile"), {"ALPHA", "u@d", "", "s"}, false));
    NewFrame();
    ASSERT_EQ(1u, Tabs()->GetPageCount());

    // Refused credentials keep the dialog open with the focus in the user name; then the
    // password with blanks around it is checked and stored without them.
    wxString strCaption;
    // The starting values are the opposite of what is expected below, so a dialog that never
    // opened cannot pass these checks.
    bool bServerShown = true, bOpenAfterRefusal = false;
    int nFocusAfterRefusal = wxID_NONE;
    ModalDriver driver([&](wxDialog& dialog) {
        strCaption = dialog.GetTitle();
        bServerShown = dialog.FindWindow(IDC_ADS_SERVER)->IsShown();
        Edit(&dialog, IDC_ADS_DOMAIN)->SetValue(m_strDns);
        Edit(&dialog, IDC_ADS_USER)->SetValue(m_strUser);
        Edit(&dialog, IDC_ADS_PASSWORD)->SetValue("wrong-" + m_strPassword);
        Press(&dialog, IDC_ADS_ADD);
        // Press has already run the whole check, refusal included, so the dialog's state and the
        // focus can be read straight away.
        bOpenAfterRefusal = dialog.IsModal();
        nFocusAfterRefusal = FocusId();
        Edit(&dialog, IDC_ADS_PASSWORD)->SetValue(" " + m_strPassword + " ");
        Press(&dialog, IDC_ADS_ADD);
    });
    wxCommandEvent command(wxEVT_MENU, ID_ADD_DOMAIN);
    m_pFrame->ProcessWindowEvent(command);
    ASSERT_TRUE(PumpUntilSettled());
    ASSERT_TRUE(driver.m_bFound);
    // The second Add closed the dialog by itself.
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_EQ("Active Directory Domain Settings", strCaption);
    EXPECT_FALSE(bServerShown);
    EXPECT_TRUE(bOpenAfterRefusal);
    EXPECT_EQ(IDC_ADS_USER, nFocusAfterRefusal);
    // One box only, for the wrong password: the add that succeeds afterwards shows none.
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("\"" + m_strDns + "\"" + kInvalidCredentialText, m_boxes[0].m_strText);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_ERROR);

    // The new tab is the active one; the tab it replaced as active takes the inactive colour.
    ASSERT_EQ(2u, Tabs()->GetPageCount());
    // A domain added from the menu goes after the tabs already there, unlike the folders found at
    // start: ALPHA keeps index 0 and the new tab gets index 1.
    EXPECT_EQ(m_strNetBIOS.Upper() + "     ", Tabs()->GetPageText(1));
    EXPECT_EQ(1, Tabs()->GetSelection());
    EXPECT_EQ(m_strNetBIOS.Upper(), Tabs()->GetActiveDomainName());
    EXPECT_EQ(*wxWHITE, Tabs()->GetTabBkColor(1));
    EXPECT_EQ(CTorvikQuellbrookView::TAB_COLOUR, Tabs()->GetTabBkColor(0));
    CSettingsFile file;
    ASSERT_TRUE(file.Read(Info(m_strNetBIOS.ToStdString() + "/AdsSetting/AdsSettingFile")));
    EXPECT_EQ(m_strNetBIOS.Upper(), file.line(0));
    EXPECT_EQ(m_strUser, file.line(1));
    EXPECT_EQ(m_strPassword, UnscrambleText(file.line(2)));
    wxString strError;
    EXPECT_TRUE(OffWindowThread([&] {
        return TestDomainBind({file.line(3), file.line(1), UnscrambleText(file.line(2))}, strError);
    })) << strError;
    // The default templates are created on this way of adding too.
    EXPECT_TRUE(fs::exists(Info(m_strNetBIOS.ToStdString() + "/TemplateSetting/Default Email Template1")));

    // The same domain again, in the other form of the user name: refused, nothing added.
    m_boxes.clear();
    ModalDriver again([&](wxDialog& dialog) {
        Edit(&dialog, IDC_ADS_DOMAIN)->SetValue(m_strDns);
        Edit(&dialog, IDC_ADS_USER)->SetValue(m_strUpn);
        Edit(&dialog, IDC_ADS_PASSWORD)->SetValue(m_strPassword);
        Press(&dialog, IDC_ADS_ADD);
    });
    // The message returns 0 when the domain is refused as a duplicate, and the dialog closes all
    // the same. Cancel, further down, returns 1.
    EXPECT_EQ(0, SendPrivateMessage(m_pView, WM_ADD_ANOTHER_DOMAIN));
    EXPECT_TRUE(again.m_bFound);
    EXPECT_FALSE(again.m_bLeftOpen);
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ(m_strNetBIOS + "\nDomain already exists in software.", m_boxes[0].m_strText);
    EXPECT_EQ("Torvik Quellbrook", m_boxes[0].m_strCaption);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_ERROR);
    EXPECT_EQ(2u, Tabs()->GetPageCount());
    EXPECT_EQ(1, Tabs()->GetSelection());
    EXPECT_EQ(2u, ListDomainFolders().size());

    // Cancel adds nothing and says nothing.
    m_boxes.clear();
    ModalDriver cancel([&](wxDialog& dialog) {
        // This name could not be reached if it were checked, so the absence of a box shows that
        // Cancel skips the checks.
        Edit(&dialog, IDC_ADS_DOMAIN)->SetValue("other.invalid");
        Press(&dialog, IDC_ADS_CANCEL);
    });
    EXPECT_EQ(1, SendPrivateMessage(m_pView, WM_ADD_ANOTHER_DOMAIN));
    EXPECT_TRUE(cancel.m_bFound);
    EXPECT_FALSE(cancel.m_bLeftOpen);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(2u, Tabs()->GetPageCount());
}

TEST_F(DomainTabsTest, AddDomainFromTheMenuWhileThePageIsShownOpensNothing)
{
    NewFrame();
    ASSERT_TRUE(Page()->IsShown());
    // The step does nothing; the driver is here only to notice a dialog that should not open. Both
    // ways in are tried, the private message and the menu command.
    ModalDriver driver([](wxDialog&) {});
    EXPECT_EQ(0, SendPrivateMessage(m_pView, WM_ADD_ANOTHER_DOMAIN));
    wxCommandEvent command(wxEVT_MENU, ID_ADD_DOMAIN);
    m_pFrame->ProcessWindowEvent(command);
    driver.Stop();
    EXPECT_FALSE(driver.m_bFound);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(0u, Tabs()->GetPageCount());
    EXPECT_FALSE(fs::exists(Info()));
}

// The read-only page in a frame of its own, resized the way the page host resizes it.
class DomainSettingsPageTest : public ShellWindowTest
{
protected:
    static wxTextCtrl* Edit(wxWindow* pParent, int nId) { return dynamic_cast<wxTextCtrl*>(pParent->FindWindow(nId)); }
};

TEST_F(DomainSettingsPageTest, ANarrowPageScrollsSidewaysAndAWideOneIsPutBackInPlace)
{
    // The page is put in a plain frame so that its width can be set exactly, without the main
    // window's layout.
    auto* pFrame = Track(new wxFrame(nullptr, wxID_ANY, "page"));
    auto* pPage = new CDomainADSSettings;
    pPage->m_mode = DomainSettingsMode::Page;
    ASSERT_TRUE(pPage->Create(pFrame));
    pFrame->SetClientSize(800, 400);
    pFrame->Show();
    ASSERT_TRUE(PumpUntil([&] { return pPage->GetClientSize().x == 800; }));
    ASSERT_TRUE(PumpUntilSettled());
    wxWindow* pEdit = pPage->FindWindow(IDC_ADS_EDIT);
    ASSERT_NE(nullptr, pEdit);
    // The place of the button with everything in view. Widening the page again at the end must
    // bring it back to exactly this point.
    const wxPoint wide = pEdit->GetPosition();
    // When the range is no larger than the thumb, the whole width fits and there is nothing to
    // scroll.
    EXPECT_LE(pPage->GetScrollRange(wxHORIZONTAL), pPage->GetScrollThumb(wxHORIZONTAL));

    // Narrower than its labels and fields: the page keeps them whole and scrolls.
    pFrame->SetClientSize(250, 400);
    // Until the scroll bar that comes with the narrow width has been laid out too.
    EXPECT_TRUE(PumpUntil([&] {
        // A horizontal scroll bar takes some of the page's height. The width alone may already be
        // right while the contents still have the old height, so the heights are compared as well.
        return pPage->GetClientSize().x == 250 && pPage->GetClientSize().y == pPage->GetVirtualSize().y;
    }));
    ASSERT_EQ(250, pPage->GetClientSize().x);
    EXPECT_GT(pPage->GetVirtualSize().x, 250);
    EXPECT_GT(pPage->GetScrollRange(wxHORIZONTAL), pPage->GetScrollThumb(wxHORIZONTAL));
    // The page scrolls sideways only: the bar at the bottom must not cause a vertical one to
    // appear.
    EXPECT_EQ(pPage->GetClientSize().y, pPage->GetVirtualSize().y);
    EXPECT_GT(pEdit->GetRect().GetRight(), pPage->GetClientSize().x);
    // Scrolled to the far right, the Edit button is in view.
    pPage->Scroll(1000, 0);
    // Positions of controls count from the visible corner, so scrolling right makes them smaller.
    // The button started beyond 250 and must now end within it; the request for 1000 is cut to the
    // furthest position there is.
    EXPECT_TRUE(PumpUntil([&] { return pPage->GetViewStart().x > 0 && pEdit->GetRect().GetRight() <= 250; }));
    EXPECT_GT(pPage->GetViewStart().x, 0);
    EXPECT_LE(pEdit->GetRect().GetRight(), pPage->GetClientSize().x);
    EXPECT_GE(pEdit->GetPosition().x, 0);

    // Widened while still scrolled to the right. The view has to return to 0, or the controls
    // would stay shifted to the left with no scroll bar to bring them back.
    pFrame->SetClientSize(600, 400);
    EXPECT_TRUE(PumpUntil([&] { return pPage->GetClientSize().x == 600 && pPage->GetViewStart().x == 0; }));
    EXPECT_EQ(0, pPage->GetViewStart().x);
    EXPECT_LE(pPage->GetScrollRange(wxHORIZONTAL), pPage->GetScrollThumb(wxHORIZONTAL));
    pFrame->SetClientSize(800, 400);
    EXPECT_TRUE(PumpUntil([&] { return pPage->GetClientSize().x == 800 && pEdit->GetPosition() == wide; }));
    EXPECT_EQ(wide, pEdit->GetPosition());
}

TEST_F(DomainSettingsPageTest, RefreshShowsTheConnectionFileOfTheDomainThePageWasGiven)
{
    ASSERT_EQ(0, ::mkdir(m_temp.Path("prog").c_str(), 0700));
    SetProgramFolder(m_temp.Path("prog"));
    // The program folder is a setting for the whole process. The destructor puts it back even when
    // an assertion leaves the test early, so later tests do not see this folder.
    struct ProgramFolderReset
    {
        ~ProgramFolderReset() { SetProgramFolder(wxString()); }
    } reset;
    // Must be in place before ScrambleText is called for the files below, so that the page opens
    // them with the same key.
    ScopedMachineKey key(m_temp.Path("machine.key"));
    for (const char* name : {"ALPHA", "BETA"})
    {
        // Each domain gets values containing its own name, such as u@ALPHA and dc.ALPHA, so the
        // fields show which file was read.
        fs::create_directories(m_temp.Path("prog/info/" + std::string(name) + "/AdsSetting"));
        ASSERT_TRUE(WriteSettingsFile(m_temp.Path("prog/info/" + std::string(name) + "/AdsSetting/AdsSettingFile"),
                                      {name, std::string("u@") + name, ScrambleText("pw"), std::string("dc.") + name},
                                      false));
    }
    auto* pFrame = Track(new wxFrame(nullptr, wxID_ANY, "page"));
    auto* pPage = new CDomainADSSettings;
    pPage->m_mode = DomainSettingsMode::Page;
    ASSERT_TRUE(pPage->Create(pFrame));
    pPage->SetDomain(m_temp.Path("prog/info/BETA"), "BETA");
    EXPECT_TRUE(pPage->RefreshPage());
    EXPECT_EQ("BETA", Edit(pPage, IDC_ADS_DOMAIN)->GetValue());
    EXPECT_EQ("u@BETA", Edit(pPage, IDC_ADS_USER)->GetValue());
    EXPECT_EQ("dc.BETA", Edit(pPage, IDC_ADS_SERVER)->GetValue());
    // The file holds a password and the key to open it is at hand, yet the read-only page leaves
    // the field empty.
    EXPECT_EQ("", Edit(pPage, IDC_ADS_PASSWORD)->GetValue());
    EXPECT_TRUE(m_boxes.empty());

    // By name alone the folder is found as listed; a domain without a file keeps what is shown.
    pPage->SetDomain(wxString(), "alpha");
    // The name is given in small letters and without a folder, and still finds ALPHA.
    EXPECT_TRUE(pPage->RefreshPage());
    EXPECT_EQ("u@ALPHA", Edit(pPage, IDC_ADS_USER)->GetValue());
    pPage->SetDomain(m_temp.Path("prog/info/GAMMA"), "GAMMA");
    EXPECT_FALSE(pPage->RefreshPage());
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("Settings file was not found. Please reinstall the software.", m_boxes[0].m_strText);
    // The failed refresh left the fields of ALPHA on show, although the page had been given GAMMA.
    EXPECT_EQ("u@ALPHA", Edit(pPage, IDC_ADS_USER)->GetValue());
}

// The edit dialog's form inside a dialog that is not modal, driven through its Apply button.
class DomainSettingsEditTest : public DomainTabsTest
{
protected:
    CDomainADSSettings* NewEditForm(const wxString& strDomain, const wxString& strUser, const wxString& strPassword,
                                    const wxString& strServer)
    {
        // The dialog is only shown, not run modally, so this helper returns while it is open and
        // the test can press Apply several times. The connection file must have been written by
        // the test beforehand.
        m_pDialog = Track(new wxDialog(nullptr, wxID_ANY, DOMAIN_SETTINGS_CAPTION));
        auto* pForm = new CDomainADSSettings;
        pForm->m_strDomain = strDomain;
        pForm->m_strUserName = strUser;
        pForm->m_strPassword = strPassword;
        pForm->m_strServer = strServer;
        pForm->m_bShowAsDialog = true;
        pForm->m_mode = DomainSettingsMode::Edit;
        pForm->Create(m_pDialog);
        // Set to 0 so that a later wxID_OK can only come from a successful Apply, and a refusal
        // can be recognised by the 0 that remains.
        m_pDialog->SetReturnCode(0);
        m_pDialog->Show();
        EXPECT_TRUE(PumpUntilSettled());
        return pForm;
    }
    wxDialog* m_pDialog = nullptr;
};

TEST_F(DomainSettingsEditTest, ApplyRewritesTheFileInUpperCaseAndAWrongPasswordIsRefused)
{
    const std::string strFile = Info(m_strNetBIOS.ToStdString() + "/AdsSetting/AdsSettingFile");
    fs::create_directories(Info(m_strNetBIOS.ToStdString() + "/AdsSetting"));
    // Every line has the same placeholder, so any line rewritten by Apply can be told from one
    // left alone.
    ASSERT_TRUE(WriteSettingsFile(strFile, {"old", "old", "old", "old"}, false));

    CDomainADSSettings* pForm = NewEditForm(m_strNetBIOS.Lower(), m_strUser, "wrong-" + m_strPassword, m_strDns);
    // In this mode the button with this id applies the changes; on the read-only page the same id
    // opens the edit dialog.
    Press(pForm, IDC_ADS_EDIT);
    ASSERT_EQ(1u, m_boxes.size());
    // The message quotes the name as it was entered, in small letters; upper case is used only
    // when the settings are stored.
    EXPECT_EQ("\"" + m_strNetBIOS.Lower() + "\"" + kInvalidCredentialText, m_boxes[0].m_strText);
    EXPECT_EQ(0, m_pDialog->GetReturnCode());
    CSettingsFile file;
    ASSERT_TRUE(file.Read(strFile));
    // The credentials are checked before the file is written, so a refusal keeps the old contents.
    EXPECT_EQ("old", file.line(0));

    Edit(pForm, IDC_ADS_PASSWORD)->SetValue(" " + m_strPassword + " ");
    Edit(pForm, IDC_ADS_USER)->SetValue(m_strUpn);
    Press(pForm, IDC_ADS_EDIT);
    // The count still includes the refusal above, so one means that this Apply showed no box.
    EXPECT_EQ(1u, m_boxes.size()) << m_boxes.back().m_strText;
    EXPECT_EQ(wxID_OK, m_pDialog->GetReturnCode());
    ASSERT_TRUE(file.Read(strFile));
    EXPECT_EQ(m_strNetBIOS.Upper(), file.line(0));
    EXPECT_EQ(m_strUpn, file.line(1));
    EXPECT_EQ(m_strPassword, UnscrambleText(file.line(2)));
    EXPECT_EQ(m_strDns, file.line(3));
    // The form's own value is put in upper case too, so that it agrees with the file.
    EXPECT_EQ(m_strNetBIOS.Upper(), pForm->m_strDomain);
}

TEST_F(DomainSettingsEditTest, AServerOfAnotherDomainNameIsRefusedWithTheMismatchMessage)
{
    fs::create_directories(Info("OTHER/AdsSetting"));
    ASSERT_TRUE(WriteSettingsFile(Info("OTHER/AdsSetting/AdsSettingFile"), {"old"}, false));
    // The server and the account are real and only the domain name is wrong. The bind therefore
    // succeeds, and the refusal comes from comparing OTHER with the name the server reports.
    CDomainADSSettings* pForm = NewEditForm("OTHER", m_strUser, m_strPassword, m_strDns);
    Press(pForm, IDC_ADS_EDIT);
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("Your Domain Name : \"OTHER\" are not match retrieve Domain Name: \"" + m_strNetBIOS + "\"",
              m_boxes[0].m_strText);
    // The dialog has not been ended with OK, so the name can still be corrected.
    EXPECT_EQ(0, m_pDialog->GetReturnCode());
}
}
