/*
 * Runs the mail settings dialog modally through RunDialog(), whose script fills the fields and
 * presses buttons, and then checks the result code, the collected message boxes and the settings
 * file. The dialog takes its starting values from its public members, which a test sets before
 * running it, and writes the file when Save passes every check. A script copies control states
 * into locals that are checked after the dialog has closed. The test mail button is covered
 * through a subclass that records the values handed over instead of showing the second dialog.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/directory/PasswordCodec.h"
#include "TorvikQuellbrook/settingspages/CEmailSetting_Add_Modify.h"
#include "TorvikQuellbrook/settingspages/CProcess.h"
#include "platform/text/Utf16.h"
#include "support/LeBytes.h"
#include "support/ScopedMachineKey.h"
#include "SettingsDialogScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
namespace fs = std::filesystem;

// One complete filling of the dialog. The texts are UTF-8 and may have blanks around them on
// purpose, to show what is trimmed and what counts as empty.
struct Entry
{
    const char* server;
    const char* port;
    bool bAuthentication;
    const char* user;
    const char* password;
    bool bSSL;
    const char* sender;
};

class CEmailSettingAddModifyTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        m_strFolder = m_temp.Path("info/QUELLBROOK");
        // The dialog does not create this folder itself; without it Save fails, which a later test
        // brings about on purpose.
        fs::create_directories(m_strFolder + "/EmailSetting");
    }

    std::string FilePath() const { return m_strFolder + "/EmailSetting/selectEmailsettingfile"; }

    // Sets all seven controls, so nothing of a dialog's defaults is left. User and password are
    // typed even with authentication off, when their fields are disabled; the text still reaches
    // them and is stored.
    static void Fill(wxDialog& dlg, const Entry& entry)
    {
        TypeInto(dlg, IDC_EMAIL_SERVER, wxString::FromUTF8(entry.server));
        TypeInto(dlg, IDC_EMAIL_PORT, entry.port);
        Tick(dlg, IDC_EMAIL_AUTHENTICATION, entry.bAuthentication);
        TypeInto(dlg, IDC_EMAIL_USER, wxString::FromUTF8(entry.user));
        TypeInto(dlg, IDC_EMAIL_PASSWORD, wxString::FromUTF8(entry.password));
        Tick(dlg, IDC_EMAIL_SSL, entry.bSSL);
        TypeInto(dlg, IDC_EMAIL_SENDER, wxString::FromUTF8(entry.sender));
    }

    std::string m_strFolder;
    ScopedMachineKey m_key{m_temp.Path("machine.key")};
};
}

TEST_F(CEmailSettingAddModifyTest, OpensWithTheDefaultsOrThePresetValues)
{
    {
        CEmailSetting_Add_Modify dialog(nullptr, m_strFolder);
        // Each flag starts as the opposite of what is expected, so a script that did not run
        // cannot pass the checks.
        bool bAuthentication = false, bSSL = true, bUserEnabled = false;
        RunDialog(dialog, IDC_EMAIL_CANCEL, [&](wxDialog& dlg) {
            bAuthentication = dynamic_cast<wxCheckBox*>(dlg.FindWindow(IDC_EMAIL_AUTHENTICATION))->GetValue();
            bSSL = dynamic_cast<wxCheckBox*>(dlg.FindWindow(IDC_EMAIL_SSL))->GetValue();
            bUserEnabled = dlg.FindWindow(IDC_EMAIL_USER)->IsEnabled();
        });
        EXPECT_EQ(dialog.GetTitle(), "Configure Email Settings");
        EXPECT_TRUE(bAuthentication);
        EXPECT_FALSE(bSSL);
        EXPECT_TRUE(bUserEnabled);
    }
    {
        CEmailSetting_Add_Modify dialog(nullptr, m_strFolder);
        // Set after construction and before the dialog runs, which is early enough for the
        // controls to show them.
        dialog.m_strServer = "mail.quellbrook.test";
        dialog.m_strPort = "465";
        // Turning authentication off disables the user and password fields but leaves the user
        // name showing.
        dialog.m_nAuthentication = 0;
        dialog.m_strUserName = "kept";
        dialog.m_nSSL = 1;
        dialog.m_strSender = "reports@quellbrook.test";
        wxString strServer, strPort, strUser;
        bool bUserEnabled = true, bPasswordEnabled = true, bSSL = false;
        RunDialog(dialog, IDC_EMAIL_CANCEL, [&](wxDialog& dlg) {
            strServer = TypedIn(dlg, IDC_EMAIL_SERVER);
            strPort = TypedIn(dlg, IDC_EMAIL_PORT);
            strUser = TypedIn(dlg, IDC_EMAIL_USER);
            bUserEnabled = dlg.FindWindow(IDC_EMAIL_USER)->IsEnabled();
            bPasswordEnabled = dlg.FindWindow(IDC_EMAIL_PASSWORD)->IsEnabled();
            bSSL = dynamic_cast<wxCheckBox*>(dlg.FindWindow(IDC_EMAIL_SSL))->GetValue();
        });
        EXPECT_EQ(strServer, "mail.quellbrook.test");
        EXPECT_EQ(strPort, "465");
        EXPECT_EQ(strUser, "kept");
        EXPECT_FALSE(bUserEnabled);
        EXPECT_FALSE(bPasswordEnabled);
        EXPECT_TRUE(bSSL);
    }
    // Covers both dialogs above: opening and cancelling creates no file, with or without preset
    // values.
    EXPECT_FALSE(fs::exists(FilePath()));
}

TEST_F(CEmailSettingAddModifyTest, TheFieldsShowAWholeSenderAddressBesideTheLongCheckBoxLabels)
{
    CEmailSetting_Add_Modify dialog(nullptr, m_strFolder);
    dialog.m_strSender = "reports.mailbox@quellbrook.test";
    std::vector<int> widths;
    int nNeeded = 0;
    RunDialog(dialog, IDC_EMAIL_CANCEL, [&](wxDialog& dlg) {
        wxWindow* pSender = dlg.FindWindow(IDC_EMAIL_SENDER);
        // Measured by the field itself, so with the font it draws in.
        nNeeded = pSender->GetTextExtent("reports.mailbox@quellbrook.test").x;
        for (int nId : {IDC_EMAIL_SERVER, IDC_EMAIL_USER, IDC_EMAIL_PASSWORD, IDC_EMAIL_SENDER})
            widths.push_back(dlg.FindWindow(nId)->GetSize().x);
    });
    // Without this an empty list would let the loop below pass with nothing compared.
    ASSERT_EQ(widths.size(), 4u);
    // The control's size includes its border, so a width equal to the text would still cut the
    // address off.
    for (int nWidth : widths)
        EXPECT_GT(nWidth, nNeeded);
}

TEST_F(CEmailSettingAddModifyTest, EachFailedCheckShowsItsMessageInOrderAndWritesNothing)
{
    // The escapes are the UTF-8 bytes of the curly apostrophe U+2019, which is why messages are
    // compared through FromUTF8. The "s" after \x99 is no hex digit, so the escape ends there.
    const char* const kSenderMissing = "Please enter sender\xE2\x80\x99s email address.";
    // The first five rows get one field further each time and leave the rest empty, so the message
    // shows which check comes first: the "server" row lacks everything, yet only the server is
    // named. A field of blanks counts as empty. The last two rows turn authentication off, so the
    // empty user and password are accepted and the sender's form is what fails.
    const struct
    {
        const char* name;
        Entry entry;
        const char* message;
    } cases[] = {
        {"server", {"  ", "", true, "", "", false, ""}, "Please enter server name."},
        {"port", {"mail", "", true, "", "", false, ""}, "Please enter port no."},
        {"user", {"mail", "25", true, " ", "", false, ""}, "Please enter user name."},
        {"password", {"mail", "25", true, "u", " ", false, ""}, "Please enter password."},
        {"sender", {"mail", "25", true, "u", "p", false, " "}, kSenderMissing},
        {"sender with a blank", {"mail", "25", false, "", "", false, "a b@quellbrook.test"},
         "Please enter valid email address."},
        {"sender with two at-signs", {"mail", "25", false, "", "", false, "a@b@quellbrook.test"},
         "Please enter valid email address."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Leaves just this case's box for the count below.
        m_boxes.clear();
        CEmailSetting_Add_Modify dialog(nullptr, m_strFolder);
        bool bOpenAfterOk = false;
        wxString strServerAfter;
        const int nResult = RunDialog(dialog, IDC_EMAIL_CANCEL, [&](wxDialog& dlg) {
            Fill(dlg, c.entry);
            ClickOn(dlg, IDC_EMAIL_SAVE);
            // Read right after the click, while the script runs; a successful Save would have
            // ended the modal loop by now.
            bOpenAfterOk = dlg.IsModal();
            strServerAfter = TypedIn(dlg, IDC_EMAIL_SERVER);
        });
        EXPECT_TRUE(bOpenAfterOk);
        EXPECT_EQ(strServerAfter, c.entry.server); // the entries stay as typed
        // The script leaves the dialog open, so the result comes from the cancel button named in
        // the RunDialog() call.
        EXPECT_EQ(nResult, wxID_CANCEL);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, wxString::FromUTF8(c.message));
        EXPECT_EQ(m_boxes[0].m_strCaption, "Torvik Quellbrook");
        EXPECT_FALSE(fs::exists(FilePath()));
    }
}

TEST_F(CEmailSettingAddModifyTest, OkWritesTheTrimmedEntriesAndKeepsTheTypedOnes)
{
    CEmailSetting_Add_Modify dialog(nullptr, m_strFolder);
    const int nResult = RunDialog(dialog, IDC_EMAIL_CANCEL, [&](wxDialog& dlg) {
        // The password has a blank inside as well as around it; the outer ones are trimmed in the
        // file and the inner one stays.
        Fill(dlg, {" mail.quellbrook.test ", "587", true, " reporter ", " pass word ", true, " reports@quellbrook.test "});
        ClickOn(dlg, IDC_EMAIL_SAVE);
    });
    ASSERT_EQ(nResult, wxID_OK);
    EXPECT_TRUE(m_boxes.empty());
    // Trimming applies to what is written; the members keep the text as typed, blanks included.
    EXPECT_EQ(dialog.m_strServer, " mail.quellbrook.test ");
    EXPECT_EQ(dialog.m_strPassword, " pass word ");
    EXPECT_EQ(dialog.m_nSSL, 1);

    const std::string bytes = ReadAllBytes(FilePath());
    // The password is stored scrambled, so the file is checked in three parts: plain text before
    // it, plain text after it, and the middle unscrambled. The head is 38 characters or 76 bytes
    // and the tail 28 characters or 56 bytes, which leaves the bytes between them as the password.
    const std::string head = LeBytes("mail.quellbrook.test\n587\nYes\nreporter\n");
    const std::string tail = LeBytes("\nYes\nreports@quellbrook.test");
    // The sizes are unsigned, so a file shorter than head and tail together would make the
    // subtractions below wrap around. Being strictly greater also proves that there is a password
    // part.
    ASSERT_GT(bytes.size(), head.size() + tail.size());
    EXPECT_EQ(Hex(bytes.substr(0, head.size())), Hex(head));
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - tail.size())), Hex(tail));
    const wxString stored = FromUtf16LE(bytes.substr(head.size(), bytes.size() - head.size() - tail.size()));
    EXPECT_EQ(UnscrambleText(stored), "pass word");
}

TEST_F(CEmailSettingAddModifyTest, WithoutAuthenticationTheKeptAccountIsWrittenAsItStands)
{
    // One row has no account and the other an old one, to show that turning authentication off
    // neither demands an account nor wipes it.
    for (const Entry& entry : {Entry{"mail", "25", false, "", "", false, "a@quellbrook.test"},
                               Entry{"mail", "25", false, "old user", "old password", false, "a@quellbrook.test"}})
    {
        SCOPED_TRACE(entry.user);
        CEmailSetting_Add_Modify dialog(nullptr, m_strFolder);
        ASSERT_EQ(RunDialog(dialog, IDC_EMAIL_CANCEL,
                            [&](wxDialog& dlg) {
                                Fill(dlg, entry);
                                ClickOn(dlg, IDC_EMAIL_SAVE);
                            }),
                  wxID_OK);
        const wxString text = FromUtf16LE(ReadAllBytes(FilePath()));
        // The '\0' turns off wxSplit's escape character, a backslash by default, so a backslash in
        // the scrambled password could not upset the split.
        wxArrayString lines = wxSplit(text, '\n', '\0');
        // Empty lines count as well, so there are seven for both rows, and the fixed indexes below
        // rely on that.
        ASSERT_EQ(lines.size(), 7u) << text;
        EXPECT_EQ(lines[2], "No");
        EXPECT_EQ(lines[3], wxString::FromUTF8(entry.user));
        EXPECT_EQ(UnscrambleText(lines[4]), wxString::FromUTF8(entry.password));
    }
}

TEST_F(CEmailSettingAddModifyTest, AFileThatCannotBeWrittenKeepsTheDialogOpenWithTheReason)
{
    // Takes away the folder made in SetUp(), so that the file cannot be created.
    fs::remove_all(m_strFolder + "/EmailSetting");
    CEmailSetting_Add_Modify dialog(nullptr, m_strFolder);
    bool bOpenAfterOk = false;
    const int nResult = RunDialog(dialog, IDC_EMAIL_CANCEL, [&](wxDialog& dlg) {
        Fill(dlg, {"mail", "25", false, "", "", false, "a@quellbrook.test"});
        ClickOn(dlg, IDC_EMAIL_SAVE);
        bOpenAfterOk = dlg.IsModal();
    });
    EXPECT_TRUE(bOpenAfterOk);
    EXPECT_EQ(nResult, wxID_CANCEL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].m_strText.StartsWith("Email setting file creating error !\n")) << m_boxes[0].m_strText;
    // A reason has to follow the fixed first line; its wording is not compared.
    EXPECT_GT(m_boxes[0].m_strText.length(), wxString("Email setting file creating error !\n").length());
    EXPECT_FALSE(fs::exists(m_strFolder + "/EmailSetting"));
}

namespace
{
/// The settings dialog with its test mail dialog recorded instead of shown.
class RecordingSettingsDialog : public CEmailSetting_Add_Modify
{
public:
    using CEmailSetting_Add_Modify::CEmailSetting_Add_Modify;

    int m_nTestDialogs = 0;
    // These hide the base class's members of the same names, so a test reading dialog.m_strServer
    // gets the recorded value and not the dialog's own field.
    wxString m_strServer, m_strUserName, m_strPassword, m_strSender;
    // No valid port, so a value that was not recorded stands out.
    int m_nPort = -1;
    bool m_bAuthentication = false, m_bSSL = false;

protected:
    // Copies the values during the call and returns without showing the dialog, so no mail is sent
    // and the settings dialog simply carries on.
    void RunTestMailDialog(CProcess& dialog) override
    {
        ++m_nTestDialogs;
        m_strServer = dialog.m_strServer;
        m_nPort = dialog.m_nPort;
        m_bAuthentication = dialog.m_bAuthentication;
        m_bSSL = dialog.m_bSSL;
        m_strUserName = dialog.m_strUserName;
        m_strPassword = dialog.m_strPassword;
        m_strSender = dialog.m_strSender;
    }
};
}

TEST_F(CEmailSettingAddModifyTest, SendTestMailChecksTheEntriesAndOpensTheTestDialogWithThemWritingNothing)
{
    {
        SCOPED_TRACE("empty server");
        RecordingSettingsDialog dialog(nullptr, m_strFolder);
        RunDialog(dialog, IDC_EMAIL_CANCEL, [&](wxDialog& dlg) {
            Fill(dlg, {"", "25", false, "", "", false, "a@quellbrook.test"});
            ClickOn(dlg, IDC_EMAIL_TEST_MAIL);
        });
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, "Please enter server name.");
        // The same check as for Save stops the button before the test dialog is reached.
        EXPECT_EQ(dialog.m_nTestDialogs, 0);
    }
    m_boxes.clear();
    RecordingSettingsDialog dialog(nullptr, m_strFolder);
    bool bSettingsOpenAfter = false;
    RunDialog(dialog, IDC_EMAIL_CANCEL, [&](wxDialog& dlg) {
        // Unlike the members after Save, the values handed to the test dialog are trimmed: "
        // secret " arrives as "secret", and the port text "2525" as a number.
        Fill(dlg, {" mail.quellbrook.test ", "2525", true, " reporter ", " secret ", true, " a@quellbrook.test "});
        ClickOn(dlg, IDC_EMAIL_TEST_MAIL);
        bSettingsOpenAfter = dlg.IsModal();
    });
    EXPECT_TRUE(bSettingsOpenAfter);
    EXPECT_TRUE(m_boxes.empty());
    ASSERT_EQ(dialog.m_nTestDialogs, 1);
    EXPECT_EQ(dialog.m_strServer, "mail.quellbrook.test");
    EXPECT_EQ(dialog.m_nPort, 2525);
    EXPECT_TRUE(dialog.m_bAuthentication);
    EXPECT_TRUE(dialog.m_bSSL);
    EXPECT_EQ(dialog.m_strUserName, "reporter");
    EXPECT_EQ(dialog.m_strPassword, "secret");
    EXPECT_EQ(dialog.m_strSender, "a@quellbrook.test");
    // Testing does not save, even though these entries would pass all of Save's checks.
    EXPECT_FALSE(fs::exists(FilePath()));
}

TEST_F(CEmailSettingAddModifyTest, CancelAndTheCloseBoxWriteNothing)
{
    for (bool bCloseBox : {false, true})
    {
        SCOPED_TRACE(bCloseBox);
        CEmailSetting_Add_Modify dialog(nullptr, m_strFolder);
        const int nResult = RunDialog(dialog, IDC_EMAIL_CANCEL, [&](wxDialog& dlg) {
            // Valid entries that Save would accept, so it is the way of closing that keeps the
            // file from being written.
            Fill(dlg, {"mail", "25", false, "", "", false, "a@quellbrook.test"});
            if (bCloseBox)
                dlg.Close();
            else
                ClickOn(dlg, IDC_EMAIL_CANCEL);
        });
        // Closing the window must give the same result as the Cancel button, since callers go by
        // this code.
        EXPECT_EQ(nResult, wxID_CANCEL);
        EXPECT_FALSE(fs::exists(FilePath()));
    }
}
