/*
 * Runs the recipient dialog modally and checks the fields it leaves behind. Each test hands
 * RunDialog a script that types, presses buttons and copies what it sees into locals; the
 * expectations follow once the dialog has closed. Message boxes are read back from the fixture's
 * m_boxes.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/reportpages/CEmailAddressRecipient.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

namespace
{
class EmailAddressRecipientTest : public ShellWindowTest
{
protected:
    /// Runs the dialog modally; the script acts on it from inside its modal loop. A dialog the
    /// script leaves open is cancelled, so no test can hang on it.
    int RunDialog(CEmailAddressRecipient& dialog, std::function<void(CEmailAddressRecipient&)> script)
    {
        // Queued before ShowModal, which blocks until the dialog ends, so that its loop picks the
        // script up.
        dialog.CallAfter([&dialog, script] {
            script(dialog);
            // A script that ended the dialog itself keeps its own return code, such as wxID_OK.
            if (dialog.IsModal())
                Click(dialog, wxID_CANCEL);
        });
        return dialog.ShowModal();
    }

    static void Type(CEmailAddressRecipient& dialog, int nId, const wxString& strText)
    {
        auto* pEdit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(nId));
        // The ASSERT leaves only this helper, so the script goes on after a missing control; the
        // id in the message tells which one.
        ASSERT_TRUE(pEdit) << nId;
        pEdit->SetValue(strText);
    }

    static void Click(CEmailAddressRecipient& dialog, int nId)
    {
        wxWindow* pButton = dialog.FindWindow(nId);
        ASSERT_TRUE(pButton) << nId;
        wxCommandEvent click(wxEVT_BUTTON, nId);
        click.SetEventObject(pButton);
        // The handler runs before this returns, so a script can look at the dialog right after a
        // Click.
        pButton->ProcessWindowEvent(click);
    }

    static wxString Text(CEmailAddressRecipient& dialog, int nId)
    {
        wxWindow* pWindow = dialog.FindWindow(nId);
        // A missing window gives a text that no expectation matches, not a null dereference.
        return pWindow ? pWindow->GetLabel() : wxString("<missing>");
    }
};
}

TEST_F(EmailAddressRecipientTest, OpensWithThePresetSubjectAndHtmlAndReturnsTheCheckedList)
{
    CEmailAddressRecipient dialog;
    dialog.m_strSubject = "Inactive Accounts Report";
    wxString strShownSubject, strInstruction;
    // GetSelection returns -1 when nothing is selected, so -2 means that the script never ran.
    int nShownFormat = -2;
    const int nResult = RunDialog(dialog, [&](CEmailAddressRecipient& dlg) {
        strShownSubject = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(IDC_RECIPIENT_SUBJECT))->GetValue();
        strInstruction = Text(dlg, IDC_RECIPIENT_INSTRUCTION);
        nShownFormat = dlg.m_pFormatList->GetSelection();
        Type(dlg, IDC_RECIPIENT_ADDRESSES, "  a@quellbrook.test,b@quellbrook.test;  ");
        Type(dlg, IDC_RECIPIENT_SUBJECT, "  Weekly report ");
        dlg.m_pFormatList->SetSelection(1);
        Click(dlg, wxID_OK);
    });
    EXPECT_EQ(nResult, wxID_OK);
    EXPECT_EQ(dialog.GetTitle(), "Send report to email");
    EXPECT_EQ(strShownSubject, "Inactive Accounts Report");
    // The three escaped bytes are a curly apostrophe in UTF-8; FromUTF8 decodes them whatever the
    // locale.
    EXPECT_EQ(strInstruction,
              wxString::FromUTF8("Please enter recipient\xE2\x80\x99s email, email subject and select report format."));
    EXPECT_EQ(nShownFormat, 0);
    EXPECT_EQ(dialog.m_pFormatList->GetCount(), 3u);
    EXPECT_EQ(dialog.m_pFormatList->GetString(2), "CSV");
    EXPECT_EQ(dialog.m_strRecipients, "a@quellbrook.test;b@quellbrook.test;");
    EXPECT_EQ(dialog.m_strSubject, "Weekly report");
    EXPECT_EQ(dialog.m_strReportFormat, "PDF");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(EmailAddressRecipientTest, RefusedRecipientsShowTheirMessageAndKeepTheDialogOpen)
{
    // Blanks alone count as no address. Two semicolons in a row leave an empty entry, which spoils
    // the list although both addresses are good.
    const struct
    {
        const char* input;
        const char* message;
    } cases[] = {
        {"    ", "Please enter email address."},
        {"a@quellbrook.test;;b@quellbrook.test", "Please enter valid email address."},
        {"a@quellbrook.test, b@quellbrook", "Please enter valid email address."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        // The cases share one fixture, so without this the count of 1 below would fail from the
        // second case on.
        m_boxes.clear();
        CEmailAddressRecipient dialog;
        bool bOpenAfterOk = false;
        wxString strStillTyped;
        const int nResult = RunDialog(dialog, [&](CEmailAddressRecipient& dlg) {
            Type(dlg, IDC_RECIPIENT_ADDRESSES, c.input);
            Click(dlg, wxID_OK);
            // Must be read inside the script: RunDialog cancels the open dialog straight after it,
            // which is also why nResult is wxID_CANCEL.
            bOpenAfterOk = dlg.IsModal();
            strStillTyped = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(IDC_RECIPIENT_ADDRESSES))->GetValue();
        });
        EXPECT_TRUE(bOpenAfterOk);
        EXPECT_EQ(strStillTyped, c.input);
        EXPECT_EQ(nResult, wxID_CANCEL);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, c.message);
        EXPECT_EQ(m_boxes[0].m_strCaption, "Torvik Quellbrook");
        // The mask drops the icon flags; what is left must be a lone OK button.
        EXPECT_EQ(m_boxes[0].m_nStyle & (wxOK | wxYES_NO | wxCANCEL), wxOK);
    }
}

TEST_F(EmailAddressRecipientTest, CancelAfterEditingReturnsCancel)
{
    CEmailAddressRecipient dialog;
    dialog.m_strSubject = "Preset";
    const int nResult = RunDialog(dialog, [&](CEmailAddressRecipient& dlg) {
        Type(dlg, IDC_RECIPIENT_ADDRESSES, "a@quellbrook.test");
        Type(dlg, IDC_RECIPIENT_SUBJECT, "Edited");
        Click(dlg, wxID_CANCEL);
    });
    EXPECT_EQ(nResult, wxID_CANCEL);
    // The typed values stayed in the controls: only OK copies them to the fields, so the preset
    // survives and the other two stay empty.
    EXPECT_EQ(dialog.m_strSubject, "Preset");
    EXPECT_TRUE(dialog.m_strRecipients.empty());
    EXPECT_TRUE(dialog.m_strReportFormat.empty());
    EXPECT_TRUE(m_boxes.empty());
}
