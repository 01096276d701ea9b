/*
 * Runs the e-mail settings page in a real frame and checks what it shows, what its dialog is
 * preset with and what a save leaves in the settings file. The fixture makes the domain folder and
 * the page, and a test writes the settings file as raw bytes, calls RefreshPage and compares the
 * shown texts. Edit then sends the button's event, which ends in ScriptedPage::RunSettingsDialog;
 * there the presets are recorded before a script touches the dialog. The page reads the file when
 * refreshed, so a file written afterwards does not appear until the next read.
 */
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/hyperlink.h>

#include "core/directory/PasswordCodec.h"
#include "TorvikQuellbrook/settingspages/CDomainEMailSettings.h"
#include "TorvikQuellbrook/settingspages/CEmailSetting_Add_Modify.h"
#include "core/settings/EmailSettingsFile.h"
#include "platform/text/Utf16.h"
#include "support/ScopedMachineKey.h"
#include "SettingsDialogScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
namespace fs = std::filesystem;

/// The page with its settings dialog run by a script of the test.
class ScriptedPage : public CDomainEMailSettings
{
public:
    using CDomainEMailSettings::CDomainEMailSettings;

    // May stay empty: the presets are still recorded and the dialog then gets no input from the
    // test.
    std::function<void(CEmailSetting_Add_Modify&)> m_script;
    int m_nDialogs = 0;
    // What the dialog was preset with.
    wxString m_strServer, m_strPort, m_strUserName, m_strPassword, m_strSender;
    // Starts at -1 because 0 and 1 are the real values; a dialog that never ran cannot pass for
    // one preset with "off".
    int m_nAuthentication = -1, m_nSSL = -1;

protected:
    // Copies the presets before RunDialog, since the script may type over the dialog's fields and
    // the dialog need not outlive the call.
    int RunSettingsDialog(CEmailSetting_Add_Modify& dialog) override
    {
        ++m_nDialogs;
        m_strServer = dialog.m_strServer;
        m_strPort = dialog.m_strPort;
        m_strUserName = dialog.m_strUserName;
        m_strPassword = dialog.m_strPassword;
        m_strSender = dialog.m_strSender;
        m_nAuthentication = dialog.m_nAuthentication;
        m_nSSL = dialog.m_nSSL;
        return RunDialog(dialog, IDC_EMAIL_CANCEL, [this, &dialog](wxDialog&) {
            if (m_script)
                m_script(dialog);
        });
    }
};

class CDomainEMailSettingsTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        m_strFolder = m_temp.Path("info/QUELLBROOK");
        fs::create_directories(m_strFolder + "/EmailSetting");
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, "page", wxDefaultPosition, wxSize(900, 500)));
        // The frame is given as the page's parent, so wxWidgets destroys the page with it; that is
        // why the frame alone is tracked. The folder has to exist before this point.
        m_pPage = new ScriptedPage(m_pFrame, m_strFolder, "QUELLBROOK");
        m_pFrame->Show();
        ASSERT_TRUE(PumpUntilShown(m_pFrame));
    }

    std::string FilePath() const { return m_strFolder + "/EmailSetting/selectEmailsettingfile"; }

    /// A file of the system's form; the password given in clear.
    void WriteFile(const std::string& head, const wxString& strPassword, const std::string& tail)
    {
        // Just the password is scrambled, so the three parts are encoded separately and joined.
        // The head must end with a line break and the tail begin with one, or the password would
        // run into its neighbours. The lines are server, port, authentication, user, password, SSL
        // and sender.
        std::string bytes = ToUtf16LE(wxString::FromUTF8(head)) + ToUtf16LE(ScrambleText(strPassword)) +
                            ToUtf16LE(wxString::FromUTF8(tail));
        WriteAllBytes(FilePath(), bytes);
    }

    void Edit()
    {
        // Hands the event straight to the page, so the handler, dialog included, has finished when
        // this returns.
        wxCommandEvent click(wxEVT_BUTTON, IDC_EMAILPAGE_EDIT);
        click.SetEventObject(m_pPage->FindWindow(IDC_EMAILPAGE_EDIT));
        m_pPage->ProcessWindowEvent(click);
    }

    // The order is the page's, not the file's: SSL stands third and authentication fourth, while
    // the file has authentication third and SSL sixth.
    std::vector<wxString> Shown() const
    {
        return {m_pPage->GetShownServer(),   m_pPage->GetShownPort(),     m_pPage->GetShownSSL(),
                m_pPage->GetShownAuthentication(), m_pPage->GetShownUserName(), m_pPage->GetShownSender()};
    }

    bool SenderLinkEnabled() const { return m_pPage->FindWindow(IDC_EMAILPAGE_SENDER)->IsEnabled(); }

    std::string m_strFolder;
    // Initialised from the base fixture's temporary folder, which exists by then, and so set up
    // before SetUp runs and before a password is scrambled.
    ScopedMachineKey m_key{m_temp.Path("machine.key")};
    wxFrame* m_pFrame = nullptr;
    ScriptedPage* m_pPage = nullptr;
};

using Texts = std::vector<wxString>;
}

TEST_F(CDomainEMailSettingsTest, WithoutAFileEveryValueIsNAAndEditOffersTheDefaults)
{
    m_pPage->RefreshPage();
    EXPECT_EQ(Shown(), (Texts{"N/A", "N/A", "N/A", "N/A", "N/A", "N/A"}));
    EXPECT_FALSE(SenderLinkEnabled());

    Edit();
    ASSERT_EQ(m_pPage->m_nDialogs, 1);
    // The "N/A" on the page is display text and must not reach the dialog as a server name.
    EXPECT_EQ(m_pPage->m_strServer, "");
    EXPECT_EQ(m_pPage->m_strPort, "25");
    EXPECT_EQ(m_pPage->m_nAuthentication, 1);
    EXPECT_EQ(m_pPage->m_strUserName, "");
    EXPECT_EQ(m_pPage->m_strPassword, "");
    EXPECT_EQ(m_pPage->m_nSSL, 0);
    EXPECT_EQ(m_pPage->m_strSender, "");
}

TEST_F(CDomainEMailSettingsTest, ShowsTheStoredSettingsAndEditPresetsTheDialogWithThemAndThePassword)
{
    // "Yes" is the authentication line and the "No" after the password is SSL, hence "No", "Yes"
    // in the shown order below. The umlaut checks that a password outside ASCII survives
    // scrambling and reading back.
    WriteFile("mail.quellbrook.test\n587\nYes\nreporter\n", wxString::FromUTF8("Pässwort"),
              "\nNo\nreports@quellbrook.test");
    m_pPage->RefreshPage();
    EXPECT_EQ(Shown(), (Texts{"mail.quellbrook.test", "587", "No", "Yes", "reporter", "reports@quellbrook.test"}));
    EXPECT_TRUE(SenderLinkEnabled());
    EXPECT_EQ(dynamic_cast<wxHyperlinkCtrl*>(m_pPage->FindWindow(IDC_EMAILPAGE_SENDER))->GetURL(),
              "mailto:reports@quellbrook.test");

    Edit();
    ASSERT_EQ(m_pPage->m_nDialogs, 1);
    EXPECT_EQ(m_pPage->m_strServer, "mail.quellbrook.test");
    EXPECT_EQ(m_pPage->m_strPort, "587");
    EXPECT_EQ(m_pPage->m_nAuthentication, 1);
    EXPECT_EQ(m_pPage->m_strUserName, "reporter");
    EXPECT_EQ(m_pPage->m_strPassword, wxString::FromUTF8("Pässwort"));
    EXPECT_EQ(m_pPage->m_nSSL, 0);
    EXPECT_EQ(m_pPage->m_strSender, "reports@quellbrook.test");
}

TEST_F(CDomainEMailSettingsTest, AnEmptyUserIsNAAndAnUnknownFlagOpensTheDialogWithItsDefault)
{
    // Empty user and password still take up their lines, so "Yes" is read as SSL. "Maybe" is
    // neither Yes nor No, and the dialog falls back to authentication on.
    WriteFile("10.0.0.5\n25\nMaybe\n\n", "", "\nYes\nadmin@quellbrook.test");
    m_pPage->RefreshPage();
    EXPECT_EQ(m_pPage->GetShownUserName(), "N/A");
    EXPECT_EQ(m_pPage->GetShownSSL(), "Yes");

    Edit();
    ASSERT_EQ(m_pPage->m_nDialogs, 1);
    EXPECT_EQ(m_pPage->m_nAuthentication, 1);
    EXPECT_EQ(m_pPage->m_strUserName, "");
    EXPECT_EQ(m_pPage->m_nSSL, 1);
}

TEST_F(CDomainEMailSettingsTest, AnAcceptedEditShowsTheNewSettingsAndACancelledOneChangesNothing)
{
    WriteFile("mail.quellbrook.test\n587\nYes\nreporter\n", "secret", "\nNo\nreports@quellbrook.test");
    const std::string stored = ReadAllBytes(FilePath());
    m_pPage->RefreshPage();

    // Changed behind the page's back: a cancelled Edit does not read the file again.
    WriteFile("other.quellbrook.test\n25\nNo\n\n", "", "\nNo\nother@quellbrook.test");
    m_pPage->m_script = [](CEmailSetting_Add_Modify& dlg) { ClickOn(dlg, IDC_EMAIL_CANCEL); };
    Edit();
    EXPECT_EQ(m_pPage->GetShownServer(), "mail.quellbrook.test");
    // Puts the first file back before the next Edit, which presets the dialog from it; otherwise
    // the user "reporter" and the password would be missing below.
    WriteAllBytes(FilePath(), stored);

    m_pPage->m_script = [](CEmailSetting_Add_Modify& dlg) {
        // The surrounding spaces are expected to be gone once saved. User name and authentication
        // are not touched, so their values below come from the presets.
        TypeInto(dlg, IDC_EMAIL_SERVER, " smtp.quellbrook.test ");
        TypeInto(dlg, IDC_EMAIL_PORT, "465");
        Tick(dlg, IDC_EMAIL_SSL, true);
        TypeInto(dlg, IDC_EMAIL_SENDER, "alerts@quellbrook.test");
        ClickOn(dlg, IDC_EMAIL_SAVE);
    };
    Edit();
    // A message box here would mean that the save was refused or complained, so its text is put in
    // the failure.
    for (const MessageBoxCall& box : m_boxes)
        ADD_FAILURE() << box.m_strText;
    EXPECT_EQ(Shown(), (Texts{"smtp.quellbrook.test", "465", "Yes", "Yes", "reporter", "alerts@quellbrook.test"}));
    // The password the dialog was preset with from the file is saved again.
    SettingsRead<EmailSettings> read = ReadEmailSettings(m_strFolder);
    EXPECT_EQ(read.m_value.m_strPassword, "secret");
}
