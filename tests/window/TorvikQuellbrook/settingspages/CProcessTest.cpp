// The test mail dialog against the test mail server: what arrives, and what the dialog says.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include "core/reports/MailDataFile.h"
#include "platform/files/ProgramFolder.h"
#include "platform/process/NetworkWaits.h"
#include "TorvikQuellbrook/settingspages/CProcess.h"
#include "integration/core/reports/ReceivedMail.h"
#include "support/SmtpStore.h"
#include "support/TempFolder.h"
#include "SettingsDialogScript.h"
#include "window/DrawnWindow.h"
#include "window/ModalDriver.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
const char kTestBody[] = "This is a test mail to check the connection with SMTP server.";

class CProcessTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        TQB_REQUIRE_PEER("TQB_SMTP_STORE");
        m_store.Clear();
    }

    /// A dialog for one of the server's ports with the test account, trusting the test CA.
    void Configure(CProcess& dialog, const char* portVar, bool bAuthentication, bool bSSL)
    {
        dialog.m_strServer = PeerValue("TQB_SMTP_HOST");
        dialog.m_nPort = std::stoi(PeerValue(portVar));
        dialog.m_bAuthentication = bAuthentication;
        dialog.m_bSSL = bSSL;
        dialog.m_strUserName = wxString::FromUTF8(PeerValue("TQB_SMTP_USER"));
        dialog.m_strPassword = wxString::FromUTF8(PeerValue("TQB_SMTP_PASSWORD"));
        dialog.m_strSender = "reports@quellbrook.test";
        dialog.m_strExtraCaFile = wxString::FromUTF8(PeerValue("TQB_CA_CERT"));
    }

    /// Types, presses Send, waits for the send to end and records the dialog's state then.
    int Send(CProcess& dialog, const wxString& strRecipient, const wxString& strSubject)
    {
        return RunDialog(dialog, IDC_TESTMAIL_CANCEL, [&](wxDialog& dlg) {
            TypeInto(dlg, IDC_TESTMAIL_RECIPIENT, strRecipient);
            TypeInto(dlg, IDC_TESTMAIL_SUBJECT, strSubject);
            ClickOn(dlg, IDC_TESTMAIL_SEND);
            m_bSendingAfterClick = dialog.IsSending();
            WaitForTheSend(dialog);
        });
    }

    /// Inside the modal loop: lets the send run to its end, then records whether the dialog is
    /// still open and its Send button enabled.
    void WaitForTheSend(CProcess& dialog)
    {
        wxStopWatch watch;
        while (dialog.IsSending() && watch.Time() < 90000)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        wxTheApp->Yield(true); // the result's own event
        m_bOpenAfterSend = dialog.IsModal();
        m_bSendEnabled = dialog.FindWindow(IDC_TESTMAIL_SEND)->IsEnabled();
    }

    SmtpStore m_store = SmtpStore::FromPeerEnv();
    bool m_bSendingAfterClick = false;
    bool m_bOpenAfterSend = false;
    bool m_bSendEnabled = false;
};
}

TEST_F(CProcessTest, ATestMailArrivesWithTheTypedOrTheDefaultSubjectOverEachConnection)
{
    const std::string user = PeerValue("TQB_SMTP_USER");
    const struct
    {
        const char* name;
        const char* portVar;
        bool bAuthentication;
        bool bSSL;
        const char* subject;
        const char* expectedSubject;
        bool bTls;
        std::string login;
    } cases[] = {
        {"plain, typed subject", "TQB_SMTP_PORT_PLAIN", false, false, "  Mail check ", "Mail check", false, ""},
        {"plain, empty subject", "TQB_SMTP_PORT_PLAIN", false, false, "", "Torvik Quellbrook", false, ""},
        {"STARTTLS with logon", "TQB_SMTP_PORT_STARTTLS_AUTH", true, true, "STARTTLS", "STARTTLS", true, user},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_store.Clear();
        m_boxes.clear();
        CProcess dialog;
        Configure(dialog, c.portVar, c.bAuthentication, c.bSSL);
        EXPECT_EQ(Send(dialog, " admin@quellbrook.test ", wxString::FromUTF8(c.subject)), wxID_OK);

        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, "Test mail sent successfully.");
        const std::vector<SmtpStoredMessage> messages = m_store.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rcptTos, std::vector<std::string>{"admin@quellbrook.test"});
        EXPECT_EQ(messages[0].tls, c.bTls);
        EXPECT_EQ(messages[0].authLogin, c.login);
        const ReceivedMail mail = ReadReceivedMail(messages[0].raw);
        EXPECT_EQ(mail.subject, c.expectedSubject);
        EXPECT_NE(mail.body.find(kTestBody), std::string::npos) << mail.body;
        EXPECT_EQ(mail.from, "reports@quellbrook.test");
    }
}

// With SSL on the first way asks for STARTTLS, which a TLS-first server never answers; Send stays
// disabled while that goes on, and the mail still goes out over implicit TLS.
TEST_F(CProcessTest, ImplicitTlsWithSslOnSendsWithSendDisabledAndCancelAtHand)
{
    CProcess dialog;
    Configure(dialog, "TQB_SMTP_PORT_SMTPS_AUTH", true, true);
    bool bSendDisabled = false, bCancelEnabled = false;
    const int nResult = RunDialog(dialog, IDC_TESTMAIL_CANCEL, [&](wxDialog& dlg) {
        TypeInto(dlg, IDC_TESTMAIL_RECIPIENT, "admin@quellbrook.test");
        ClickOn(dlg, IDC_TESTMAIL_SEND);
        m_bSendingAfterClick = dialog.IsSending();
        bSendDisabled = !dlg.FindWindow(IDC_TESTMAIL_SEND)->IsEnabled();
        bCancelEnabled = dlg.FindWindow(IDC_TESTMAIL_CANCEL)->IsEnabled();
        WaitForTheSend(dialog);
    });
    EXPECT_TRUE(m_bSendingAfterClick);
    EXPECT_TRUE(bSendDisabled);
    EXPECT_TRUE(bCancelEnabled);
    EXPECT_EQ(nResult, wxID_OK);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Test mail sent successfully.");
    const std::vector<SmtpStoredMessage> messages = m_store.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mode, "smtps-auth");
    EXPECT_TRUE(messages[0].tls);
    EXPECT_EQ(ReadReceivedMail(messages[0].raw).subject, "Torvik Quellbrook");
}

// A server that accepts the connection and never answers: the send gives up within its limit and
// says why, and Cancel or the close box end the wait at once.
TEST_F(CProcessTest, ASilentServerEndsWithinTheLimitAndCancelEndsTheWait)
{
    TQB_REQUIRE_PEER("TQB_SMTP_PORT_SILENT");
    for (const bool bSSL : {false, true})
    {
        SCOPED_TRACE(bSSL ? "SSL on" : "SSL off");
        m_boxes.clear();
        CProcess dialog;
        Configure(dialog, "TQB_SMTP_PORT_SILENT", false, bSSL);
        wxStopWatch watch;
        EXPECT_EQ(Send(dialog, "admin@quellbrook.test", "Check"), wxID_CANCEL);
        // The reply limit's silence, and half of it again as slack for a loaded machine; the
        // fallbacks one after another took minutes. The test's run may shorten the limits.
        EXPECT_LT(watch.Time(), NetworkWaitLimits().m_smtpReply.count() * 3 / 2);
        EXPECT_TRUE(m_bOpenAfterSend);
        EXPECT_TRUE(m_bSendEnabled);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, "The SMTP server 127.0.0.1:" + PeerValue("TQB_SMTP_PORT_SILENT") +
                                            " did not answer in time.");
    }
    for (const bool bCloseBox : {false, true})
    {
        SCOPED_TRACE(bCloseBox ? "close box" : "Cancel");
        m_boxes.clear();
        CProcess dialog;
        Configure(dialog, "TQB_SMTP_PORT_SILENT", false, false);
        bool bOpenAfterCancel = false;
        // Past every bound until the wait is measured.
        long nEndedAfter = std::numeric_limits<long>::max();
        const int nResult = RunDialog(dialog, IDC_TESTMAIL_CANCEL, [&](wxDialog& dlg) {
            TypeInto(dlg, IDC_TESTMAIL_RECIPIENT, "admin@quellbrook.test");
            ClickOn(dlg, IDC_TESTMAIL_SEND);
            m_bSendingAfterClick = dialog.IsSending();
            wxStopWatch watch;
            if (bCloseBox)
                dlg.Close();
            else
                ClickOn(dlg, IDC_TESTMAIL_CANCEL);
            // Until the send has stopped the dialog waits for it.
            bOpenAfterCancel = dlg.IsModal();
            WaitForTheSend(dialog);
            nEndedAfter = watch.Time();
        });
        EXPECT_TRUE(m_bSendingAfterClick);
        EXPECT_TRUE(bOpenAfterCancel);
        EXPECT_EQ(nResult, wxID_CANCEL);
        // Half the reply limit: a stop that does not reach the send's wait lets the silent server
        // hold it for the whole of the limit.
        EXPECT_LT(nEndedAfter, NetworkWaitLimits().m_smtpReply.count() / 2);
        EXPECT_LT(nEndedAfter, 10000);
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
        EXPECT_FALSE(dialog.IsModal());
    }
}

// The dialog destroyed while its send waits on a silent server: the send is stopped rather than
// waited out, and its end reaches no window.
TEST_F(CProcessTest, ADialogDestroyedMidSendStopsTheSendAndDropsItsResult)
{
    TQB_REQUIRE_PEER("TQB_SMTP_PORT_SILENT");
    auto* pDialog = new CProcess;
    Configure(*pDialog, "TQB_SMTP_PORT_SILENT", false, false);
    pDialog->Show();
    TypeInto(*pDialog, IDC_TESTMAIL_RECIPIENT, "admin@quellbrook.test");
    ClickOn(*pDialog, IDC_TESTMAIL_SEND);
    ASSERT_TRUE(pDialog->IsSending());
    wxStopWatch watch;
    delete pDialog;
    // Half the reply limit: waiting the send out takes the whole of it.
    EXPECT_LT(watch.Time(), NetworkWaitLimits().m_smtpReply.count() / 2);
    EXPECT_TRUE(PumpUntilSettled());
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
}

TEST_F(CProcessTest, AFailedSendShowsTheReasonAndKeepsTheDialogOpenForAnotherTry)
{
    // The external sender, the last way, trusts the test CA too, so its reason is the server's.
    m_env.Set(MAIL_SENDER_EXTRA_CA_VARIABLE, PeerValue("TQB_CA_CERT"));
    {
        SCOPED_TRACE("wrong password");
        CProcess dialog;
        Configure(dialog, "TQB_SMTP_PORT_STARTTLS_AUTH", true, false);
        dialog.m_strPassword = "not the password";
        EXPECT_EQ(Send(dialog, "admin@quellbrook.test", "Check"), wxID_CANCEL);
        EXPECT_TRUE(m_bSendingAfterClick);
        EXPECT_TRUE(m_bOpenAfterSend);
        EXPECT_TRUE(m_bSendEnabled);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_NE(m_boxes[0].m_strText.Find("535 5.7.8 Authentication credentials invalid"), wxNOT_FOUND)
            << m_boxes[0].m_strText;
        EXPECT_EQ(TypedIn(dialog, IDC_TESTMAIL_RECIPIENT), "admin@quellbrook.test");
        EXPECT_TRUE(m_store.Messages().empty());
    }
    {
        SCOPED_TRACE("a server without STARTTLS and authentication on");
        m_store.Clear();
        m_boxes.clear();
        CProcess dialog;
        Configure(dialog, "TQB_SMTP_PORT_PLAIN_AUTH", true, false);
        EXPECT_EQ(Send(dialog, "admin@quellbrook.test", "Check"), wxID_CANCEL);
        EXPECT_TRUE(m_bOpenAfterSend);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_FALSE(m_boxes[0].m_strText.empty());
        EXPECT_TRUE(m_store.AuthEvents().empty()); // the password never went out
        EXPECT_TRUE(m_store.Messages().empty());
    }
}

TEST_F(CProcessTest, ARecipientThatIsMissingOrNotOneAddressIsRefusedBeforeAnythingIsSent)
{
    const struct
    {
        const char* recipient;
        const char* message;
    } cases[] = {
        {"   ", "Please enter email address."},
        {"a@quellbrook.test;b@quellbrook.test", "Please enter valid email address."},
        {"a@quellbrook.test\r\nRCPT TO:<x@quellbrook.test>", "Please enter valid email address."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.recipient);
        m_boxes.clear();
        CProcess dialog;
        Configure(dialog, "TQB_SMTP_PORT_PLAIN", false, false);
        EXPECT_EQ(Send(dialog, c.recipient, "Check"), wxID_CANCEL);
        EXPECT_FALSE(m_bSendingAfterClick);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, c.message);
        EXPECT_EQ(m_boxes[0].m_strCaption, "Torvik Quellbrook");
    }
    EXPECT_TRUE(m_store.Messages().empty());
}

TEST_F(CProcessTest, EscapePressedOnTheXServerClosesTheDialog)
{
    wxUIActionSimulator keys;
    // The pointer away in the screen's corner, where without a window manager the keys would go.
    keys.MouseMove(0, 0);
    CProcess dialog;
    bool bClosedByEscape = false;
    ModalDriver driver(
        [&](wxDialog& shown) {
            ASSERT_TRUE(RunActiveLoopUntil([&] { return HasTheKeys(shown); }));
            keys.Char(WXK_ESCAPE);
            bClosedByEscape = RunActiveLoopUntil([&] { return !shown.IsModal(); });
        },
        [](wxDialog& shown) { return shown.IsShownOnScreen(); });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(driver.m_bFound);
    EXPECT_TRUE(bClosedByEscape);
    EXPECT_EQ(dialog.GetTitle(), "Send test mail");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(CProcessTest, AServersReplyIsShownWithItsControlsWrittenOutAndCutToOneBoundedLine)
{
    TQB_REQUIRE_PEER("TQB_SMTP_PORT_HOSTILE");
    m_env.Set(MAIL_SENDER_EXTRA_CA_VARIABLE, PeerValue("TQB_CA_CERT"));
    // The reason shown is the external sender's, tried last, or with no sender at hand the kit's own.
    TempFolder withoutSender;
    ASSERT_TRUE(withoutSender.IsMade());
    for (const bool bSender : {true, false})
    {
        SCOPED_TRACE(bSender ? "the external sender's reason" : "the kit's reason");
        SetProgramFolder(bSender ? wxString() : wxString::FromUTF8(withoutSender.Path("")));
        m_boxes.clear();
        CProcess dialog;
        Configure(dialog, "TQB_SMTP_PORT_HOSTILE", false, false);
        EXPECT_EQ(Send(dialog, "admin@quellbrook.test", "Check"), wxID_CANCEL);
        SetProgramFolder(wxString());
        EXPECT_TRUE(m_bOpenAfterSend);
        ASSERT_EQ(m_boxes.size(), 1u);
        const wxString& strText = m_boxes[0].m_strText;
        // The escape sequences and the override are written out, not obeyed; nothing reverses the box.
        for (const wxUniChar ch : strText)
        {
            const unsigned long c = ch.GetValue();
            ASSERT_FALSE(c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E))
                << "U+" << std::hex << c;
        }
        EXPECT_TRUE(strText.StartsWith("The SMTP server " + PeerValue("TQB_SMTP_HOST") + ":" +
                                       PeerValue("TQB_SMTP_PORT_HOSTILE") +
                                       " refused RCPT TO:<admin@quellbrook.test>: 5.7.1 "
                                       "\\x1b[2J\\x1b]0;owned\\x07\\x1b[31m<U+202E>sent successfullyxxx"))
            << strText.Left(400);
        EXPECT_EQ(strText.length(), 2000u);
        // Of the reply's 300 000 "x", 1 838 are shown; without the sender its words are cut too.
        EXPECT_TRUE(strText.EndsWith(bSender ? "xxx ... (298162 characters cut)" : " characters cut)"))
            << strText.Right(100);
    }
    EXPECT_TRUE(m_store.Messages().empty());
}
