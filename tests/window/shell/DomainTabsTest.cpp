/*
 * Drives the real main window against a program folder inside the fixture's temporary directory
 * and a live Samba domain, checking how domains are added, switched, removed and edited. SetUp
 * redirects the folder and reads the domain's credentials; a test then lays out domain folders if
 * it needs them, and calls NewFrame, which turns those folders into tabs or shows the add-domain
 * page. Controls are worked by sending them events directly, and results are read from the tabs,
 * from the files on disk and from the message boxes gathered in m_boxes. Replies to questions are
 * put in m_answers before the action that asks.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/directory/DomainConnection.h"
#include "TorvikQuellbrook/directory/PasswordCodec.h"
#include "TorvikQuellbrook/settings/CDomainADSSettings.h"
#include "TorvikQuellbrook/shell/CInitialADSSettingDlg.h"
#include "TorvikQuellbrook/shell/CMainFrame.h"
#include "TorvikQuellbrook/shell/CTorvikQuellbrookView.h"
#include "TorvikQuellbrook/shell/CTorvikTabCtrl.h"
#include "TorvikQuellbrook/shell/DomainEntryCheck.h"
#include "TorvikQuellbrook/shell/DomainFolder.h"
#include "TorvikQuellbrook/shell/PrivateMessages.h"
#include "TorvikQuellbrook/shell/ProductInfo.h"
#include "platform/ProgramFolder.h"
#include "platform/files/SettingsFile.h"
#include "support/ScopedMachineKey.h"
#include "window/shell/ShellWindowFixture.h"

namespace
{
namespace fs = std::filesystem;

/// The frame over a program folder of the test's own, against the Samba domain.
class DomainTabsTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        // A skip or fatal failure in the base only leaves the base's SetUp, so it has to be tested
        // again here, or the rest would run on a half-built fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        TQB_REQUIRE_PEER("TQB_DOMAIN_DNS");
        // mkdir fails on an existing folder, so this also proves that each test starts with an
        // empty program folder.
        ASSERT_EQ(0, ::mkdir(m_temp.Path("prog").c_str(), 0700));
        // Has to come before NewFrame, since the frame finds its domains under this folder.
        SetDomainProgramFolder(m_temp.Path("prog"));
        m_key = std::make_unique<ScopedMachineKey>(m_temp.Path("machine.key"));
        m_strDns = PeerValue("TQB_DOMAIN_DNS");
        m_strNetBIOS = PeerValue("TQB_DOMAIN_NETBIOS");
        m_strUser = PeerValue("TQB_ADMIN_USER");
        m_strUpn = PeerValue("TQB_ADMIN_UPN");
        m_strPassword = PeerValue("TQB_ADMIN_PASSWORD");
    }
    // Runs even when SetUp skipped or failed, so it can't count on a frame or on the redirected
    // folder.
    void TearDown() override
    {
        ShellWindowTest::TearDown();
        // The program folder is set through a free function and outlives the fixture; left alone,
        // it would point later tests at this test's temporary directory.
        SetDomainProgramFolder(wxString());
        // Nothing of these tests lands beside the program.
        EXPECT_FALSE(fs::exists(GetExeFolder().ToStdString() + "info"));
    }

    // Builds and shows the frame and fills m_pFrame and m_pView, so it must run before Tabs, Page
    // or Configure, which go through m_pView. Domain folders a test wants as tabs have to be on
    // disk by then. m_pView is null if the frame's main view is of another class.
    CMainFrame* NewFrame()
    {
        m_pFrame = Track(new CMainFrame());
        wxTheApp->SetTopWindow(m_pFrame);
        m_pFrame->SetSize(1200, 800);
        m_pFrame->Show();
        Pump(150);
        m_pView = dynamic_cast<CTorvikQuellbrookView*>(m_pFrame->m_pMainView);
        return m_pFrame;
    }
    CTorvikTabCtrl* Tabs() const { return m_pView->GetTabs(); }
    CInitialADSSettingDlg* Page() const { return m_pView->GetAddDomainPage(); }
    // Null when the id is not found or belongs to a control that is not a text box.
    wxTextCtrl* Edit(wxWindow* pParent, int nId) const { return dynamic_cast<wxTextCtrl*>(pParent->FindWindow(nId)); }

    // Sends the click to the button itself, from where it travels up through the parents as a real
    // one would. The handler has finished when this returns. The button's shown or enabled state
    // is not consulted, and a missing button ends only this helper, not the calling test.
    static void Press(wxWindow* pParent, int nId)
    {
        wxWindow* pButton = pParent->FindWindow(nId);
        ASSERT_NE(nullptr, pButton);
        wxCommandEvent event(wxEVT_BUTTON, nId);
        event.SetEventObject(pButton);
        pButton->ProcessWindowEvent(event);
    }

    void Configure(const wxString& strDomain, const wxString& strUser, const wxString& strPassword)
    {
        Edit(Page(), IDC_INIT_DOMAIN)->SetValue(strDomain);
        Edit(Page(), IDC_INIT_USER)->SetValue(strUser);
        Edit(Page(), IDC_INIT_PASSWORD)->SetValue(strPassword);
        Press(Page(), IDC_INIT_CONFIGURE);
        Pump(100);
    }

    // Path below the folder that holds one subfolder for each domain; with no argument it is that
    // folder itself.
    std::string Info(const std::string& rest = "") const { return m_temp.Path("prog/info/") + rest; }
    int FocusId() const
    {
        wxWindow* pFocus = wxWindow::FindFocus();
        // With no focused window this gives an id that matches none of the expected controls, so
        // the comparison fails instead of crashing.
        return pFocus ? pFocus->GetId() : wxID_NONE;
    }
    void Screenshot(const std::string& name)
    {
        // The capture below takes the whole screen, not the window, so the frame has to be on top
        // and fully painted first.
        m_pFrame->Raise();
        m_pFrame->Refresh();
        m_pFrame->Update();
        Pump(300);
        const std::string path = "/work/main/build/h-dom/" + name;
        EXPECT_EQ(0, std::system(("import -window root " + path + " 2>/dev/null").c_str()));
    }

    // Created in SetUp after the program folder. As a member of this class it is destroyed after
    // TearDown but before the base fixture's temporary directory, where its file lies.
    std::unique_ptr<ScopedMachineKey> m_key;
    CMainFrame* m_pFrame = nullptr;
    CTorvikQuellbrookView* m_pView = nullptr;
    wxString m_strDns, m_strNetBIOS, m_strUser, m_strUpn, m_strPassword;
};

TEST_F(DomainTabsTest, WithNoDomainThePageFillsTheViewAndAddingByDnsNameGivesTheActiveTab)
{
    NewFrame();
    ASSERT_NE(nullptr, m_pView);
    // The frame and the view must share one tab control, as the frame's commands and the view's
    // tabs act on the same domains.
    EXPECT_EQ(m_pView->GetTabs(), m_pFrame->m_pDomainTabCtrl);
    EXPECT_TRUE(Page()->IsShown());
    EXPECT_FALSE(Tabs()->IsShown());
    EXPECT_EQ(m_pView->GetClientSize(), Page()->GetSize());
    Screenshot("add-domain-page.png");

    // The blanks around the domain and the password test the trimming: the add must still succeed,
    // and the stored password is compared with the bare one below.
    Configure(" " + m_strDns + " ", m_strUser, " " + m_strPassword + " ");
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    EXPECT_FALSE(Page()->IsShown());
    EXPECT_TRUE(Tabs()->IsShown());
    ASSERT_EQ(1u, Tabs()->GetPageCount());
    // The DNS name was typed, yet the tab bears the NetBIOS name in upper case, followed by
    // padding blanks.
    EXPECT_EQ(m_strNetBIOS.Upper() + "     ", Tabs()->GetPageText(0));
    EXPECT_EQ(m_strNetBIOS.Upper(), GetCurrentDomainName());

    // The folder is named by the NetBIOS name; the password stored is the trimmed one.
    wxString strDomain, strUser, strPassword, strServer;
    CSettingsFile file;
    // The file holds four lines in fixed order: domain, user, scrambled password, server.
    ASSERT_TRUE(file.Read(Info(m_strNetBIOS.ToStdString() + "/AdsSetting/AdsSettingFile")));
    EXPECT_EQ(m_strNetBIOS.Upper(), file.line(0));
    EXPECT_EQ(m_strUser, file.line(1));
    EXPECT_EQ(m_strPassword, UnscrambleText(file.line(2)));
    // No server was typed on the page, so the add itself must have found one; which one is not
    // fixed, only that the line is filled.
    EXPECT_FALSE(file.line(3).empty());
    wxString strError;
    // Binding with nothing but the stored values shows that the file alone is enough to reach the
    // domain again.
    EXPECT_TRUE(TestDomainBind(file.line(0), file.line(1), UnscrambleText(file.line(2)), file.line(3), strError)) << strError;
    EXPECT_TRUE(fs::exists(Info(m_strNetBIOS.ToStdString() + "/ActionSetting/Do not perform any Action")));
    Screenshot("domain-tab.png");
}

TEST_F(DomainTabsTest, EachFormOfTheUserNameAddsAndASecondAddIsRefused)
{
    NewFrame();
    Configure(m_strDns, m_strUpn, m_strPassword);
    ASSERT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    ASSERT_EQ(1u, Tabs()->GetPageCount());

    // A second add of the same domain, through the page kept by the view (shown again for the test).
    m_pView->GetAddDomainPage()->Show();
    Configure(m_strDns, m_strUser, m_strPassword);
    // The first add left no box, so this one comes from the second.
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ(m_strNetBIOS + DOMAIN_EXISTS_TEXT, m_boxes[0].m_strText);
    EXPECT_EQ(APP_TITLE, m_boxes[0].m_strCaption);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_ERROR);
    EXPECT_EQ(1u, Tabs()->GetPageCount());
    // The refused add must leave neither a second tab nor a second folder.
    EXPECT_EQ(1u, ListDomainFolders().size());
}

TEST_F(DomainTabsTest, EachCheckShowsItsMessageAndPutsTheFocusWhereItBelongs)
{
    NewFrame();
    // Each row is wrong in one field only, so its message can come from just one check. For
    // example, "user" is not blank but has no domain part, and gets the format message rather than
    // the one for a missing name.
    struct Case
    {
        const char *domain, *user, *password;
        wxString message;
        int focus;
    } cases[] = {
        {"  ", "u@d", "p", ENTER_DOMAIN_TEXT, IDC_INIT_CONFIGURE},
        {"d", " ", "p", ENTER_USER_TEXT, IDC_INIT_CONFIGURE},
        {"d", "user", "p", USER_FORMAT_TEXT + "\n" + USER_FORMS_TEXT, IDC_INIT_USER},
        {"d", "u@d", "   ", ENTER_PASSWORD_TEXT, IDC_INIT_CONFIGURE},
    };
    for (const Case& c : cases)
    {
        m_boxes.clear();
        // Press does not move the focus, so starting from the domain box proves that the page
        // itself put it on the expected control.
        Edit(Page(), IDC_INIT_DOMAIN)->SetFocus();
        Configure(c.domain, c.user, c.password);
        ASSERT_EQ(1u, m_boxes.size()) << c.message;
        EXPECT_EQ(c.message, m_boxes[0].m_strText);
        EXPECT_EQ(APP_TITLE, m_boxes[0].m_strCaption);
        EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_WARNING) << c.message;
        EXPECT_EQ(c.focus, FocusId()) << c.message;
    }
    // Input refused by these checks must not even create the folder for domains.
    EXPECT_FALSE(fs::exists(Info()));

    // Refused credentials: the user name gets the focus; an unknown name: the domain does.
    m_boxes.clear();
    Configure(m_strDns, m_strUser, "wrong-" + m_strPassword);
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("\"" + m_strDns + "\"" + kInvalidCredentialText, m_boxes[0].m_strText);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_ERROR);
    EXPECT_EQ(IDC_INIT_USER, FocusId());
    EXPECT_TRUE(Page()->m_strResult.empty());

    m_boxes.clear();
    // The .invalid ending is reserved and never resolves, so this fails on any network.
    Configure("nosuchhost.invalid", m_strUser, m_strPassword);
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ(wxString("\"nosuchhost.invalid\"") + kDomainNotContactedText, m_boxes[0].m_strText);
    EXPECT_EQ(IDC_INIT_DOMAIN, FocusId());
    EXPECT_FALSE(fs::exists(Info(m_strNetBIOS.ToStdString())));
    EXPECT_EQ(0u, Tabs()->GetPageCount());

    // The help link opens the help file at the page's topic.
    Page()->ProcessWindowEvent(*std::make_unique<CPrivateMessageEvent>(WM_GENLINK_CLICKED, IDC_INIT_HELP_LINK));
    // The request to open help is recorded as a pair of file and topic, instead of starting a
    // viewer.
    ASSERT_EQ(1u, m_opened.size());
    EXPECT_EQ(ADD_DOMAIN_HELP_CONTEXT, m_opened[0].second);
    EXPECT_TRUE(m_opened[0].first.EndsWith(HELP_FILE_NAME));
}

TEST_F(DomainTabsTest, TwoFoldersGiveTheirTabsLastFirstWithTheFirstAddedActive)
{
    // Mixed case on purpose: the tabs show BETA and ALPHA, while the folder on disk stays "beta".
    for (const char* name : {"ALPHA", "beta"})
    {
        fs::create_directories(Info(std::string(name) + "/AdsSetting"));
        ASSERT_TRUE(WriteSettingsFile(Info(std::string(name) + "/AdsSetting/AdsSettingFile"), {name, "u@d", "", "s"}, false));
    }
    NewFrame();
    EXPECT_FALSE(Page()->IsShown());
    ASSERT_EQ(2u, Tabs()->GetPageCount());
    EXPECT_EQ("BETA     ", Tabs()->GetPageText(0));
    EXPECT_EQ("ALPHA     ", Tabs()->GetPageText(1));
    EXPECT_EQ(0, Tabs()->GetSelection());
    EXPECT_EQ("BETA", GetCurrentDomainName());
    // White marks the active tab, and TAB_COLOUR the other.
    EXPECT_EQ(*wxWHITE, Tabs()->GetTabBkColor(0));
    EXPECT_EQ(CTorvikQuellbrookView::TAB_COLOUR, Tabs()->GetTabBkColor(1));
    Screenshot("two-tabs.png");

    // Activated directly: colours swap; while busy, only the switch happens.
    Tabs()->SetActiveTab(1);
    EXPECT_EQ("ALPHA", GetCurrentDomainName());
    EXPECT_EQ(CTorvikQuellbrookView::TAB_COLOUR, Tabs()->GetTabBkColor(0));
    EXPECT_EQ(*wxWHITE, Tabs()->GetTabBkColor(1));
    // While busy, the current domain changes to BETA but the colours stay: tab 1 is still white
    // although tab 0 is now active.
    Tabs()->m_bBusy = true;
    Tabs()->SetActiveTab(0);
    EXPECT_EQ("BETA", GetCurrentDomainName());
    EXPECT_EQ(*wxWHITE, Tabs()->GetTabBkColor(1));
    Tabs()->m_bBusy = false;

    // Removing each in turn deletes exactly its folder; after the last, the page comes back empty.
    fs::create_directories(m_temp.Path("outside"));
    // A link inside the doomed folder leads to a file outside it. The removal must delete the link
    // and not follow it, or "keep" would be lost.
    WriteAllBytes(m_temp.Path("outside/keep"), "x");
    fs::create_directory_symlink(m_temp.Path("outside"), Info("beta/AdsSetting/link"));
    // The answer has to be in place before the call, because the question is asked and answered
    // inside it.
    m_answers = {wxID_YES};
    m_pFrame->RemoveCurrentDomain();
    Pump(100);
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(REMOVE_DOMAIN_QUESTION + "BETA", m_boxes.back().m_strText);
    EXPECT_FALSE(fs::exists(Info("beta")));
    EXPECT_TRUE(fs::exists(m_temp.Path("outside/keep")));
    EXPECT_TRUE(fs::exists(Info("ALPHA")));
    ASSERT_EQ(1u, Tabs()->GetPageCount());
    EXPECT_EQ("ALPHA", GetCurrentDomainName());

    // Answering no must leave the folder as it was.
    m_answers = {wxID_NO};
    m_pFrame->RemoveCurrentDomain();
    Pump(100);
    EXPECT_TRUE(fs::exists(Info("ALPHA")));

    // Text planted in the hidden page, so the empty box checked below proves a reset and not
    // merely an untouched control.
    Edit(Page(), IDC_INIT_DOMAIN)->ChangeValue("left over");
    m_answers = {wxID_YES};
    m_pFrame->RemoveCurrentDomain();
    Pump(100);
    EXPECT_FALSE(fs::exists(Info("ALPHA")));
    EXPECT_EQ(0u, Tabs()->GetPageCount());
    EXPECT_TRUE(Page()->IsShown());
    EXPECT_FALSE(Tabs()->IsShown());
    EXPECT_EQ("", Edit(Page(), IDC_INIT_DOMAIN)->GetValue());
    EXPECT_EQ("", GetCurrentDomainName());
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
    Pump(100);
    // The first box is the question, the second the failure.
    ASSERT_EQ(2u, m_boxes.size());
    EXPECT_EQ(FOLDER_NOT_REMOVED_TEXT + Info("ALPHA"), m_boxes[1].m_strText);
    EXPECT_EQ(1u, Tabs()->GetPageCount());
    // The real folder behind the link must keep its contents.
    EXPECT_TRUE(fs::exists(m_temp.Path("moved/AdsSetting/AdsSettingFile")));
}

// The edit dialog's form inside a dialog that is not modal, driven through its Apply button.
class DomainSettingsEditTest : public DomainTabsTest
{
protected:
    // The fields are filled before Create, and a test may press Apply without typing, so the
    // values given here are the ones that get checked. The form is a child of the dialog and is
    // destroyed with it.
    CDomainADSSettings* NewEditForm(const wxString& strDomain, const wxString& strUser, const wxString& strPassword,
                                    const wxString& strServer)
    {
        m_pDialog = Track(new wxDialog(nullptr, wxID_ANY, DOMAIN_SETTINGS_CAPTION));
        auto* pForm = new CDomainADSSettings;
        pForm->m_strDomain = strDomain;
        pForm->m_strUserName = strUser;
        pForm->m_strPassword = strPassword;
        pForm->m_strServer = strServer;
        pForm->m_nShowAsDialog = 1;
        pForm->m_nMode = DOMAIN_SETTINGS_EDIT;
        pForm->Create(m_pDialog);
        // Zero stands for "not closed yet": a refused Apply leaves it, an accepted one makes it
        // wxID_OK.
        m_pDialog->SetReturnCode(0);
        m_pDialog->Show();
        Pump();
        return pForm;
    }
    wxDialog* m_pDialog = nullptr;
};

TEST_F(DomainSettingsEditTest, ApplyRewritesTheFileInUpperCaseAndAWrongPasswordIsRefused)
{
    const std::string strFile = Info(m_strNetBIOS.ToStdString() + "/AdsSetting/AdsSettingFile");
    fs::create_directories(Info(m_strNetBIOS.ToStdString() + "/AdsSetting"));
    // Placeholder lines, so an untouched file can be told from a rewritten one.
    ASSERT_TRUE(WriteSettingsFile(strFile, {"old", "old", "old", "old"}, false));

    CDomainADSSettings* pForm = NewEditForm(m_strNetBIOS.Lower(), m_strUser, "wrong-" + m_strPassword, m_strDns);
    Press(pForm, IDC_ADS_EDIT);
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("\"" + m_strNetBIOS.Lower() + "\"" + kInvalidCredentialText, m_boxes[0].m_strText);
    // After a refusal the dialog stays open and the file keeps its old lines.
    EXPECT_EQ(0, m_pDialog->GetReturnCode());
    CSettingsFile file;
    ASSERT_TRUE(file.Read(strFile));
    EXPECT_EQ("old", file.line(0));

    Edit(pForm, IDC_ADS_PASSWORD)->SetValue(" " + m_strPassword + " ");
    Edit(pForm, IDC_ADS_USER)->SetValue(m_strUpn);
    Press(pForm, IDC_ADS_EDIT);
    // Still the one box from the refused attempt: success shows no message.
    EXPECT_EQ(1u, m_boxes.size()) << m_boxes.back().m_strText;
    EXPECT_EQ(wxID_OK, m_pDialog->GetReturnCode());
    ASSERT_TRUE(file.Read(strFile));
    EXPECT_EQ(m_strNetBIOS.Upper(), file.line(0));
    EXPECT_EQ(m_strUpn, file.line(1));
    EXPECT_EQ(m_strPassword, UnscrambleText(file.line(2)));
    // Only the domain name is put in upper case; the server is stored as given.
    EXPECT_EQ(m_strDns, file.line(3));
    // The form's own field is updated too, so code reading it after Apply sees the same name as
    // the file.
    EXPECT_EQ(m_strNetBIOS.Upper(), pForm->m_strDomain);
}

TEST_F(DomainSettingsEditTest, AServerOfAnotherDomainNameIsRefusedWithTheMismatchMessage)
{
    fs::create_directories(Info("OTHER/AdsSetting"));
    ASSERT_TRUE(WriteSettingsFile(Info("OTHER/AdsSetting/AdsSettingFile"), {"old"}, false));
    // Credentials and server are good but belong to the test domain, so the refusal can only come
    // from comparing the given name with the one the server reports.
    CDomainADSSettings* pForm = NewEditForm("OTHER", m_strUser, m_strPassword, m_strDns);
    Press(pForm, IDC_ADS_EDIT);
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ("Your Domain Name : \"OTHER\" are not match retrieve Domain Name: \"" + m_strNetBIOS + "\"",
              m_boxes[0].m_strText);
    EXPECT_EQ(0, m_pDialog->GetReturnCode());
}
}
