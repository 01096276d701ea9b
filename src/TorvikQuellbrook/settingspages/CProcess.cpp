/*
 * Sends one test mail in the background and turns its outcome into the end of the dialog or an
 * error box. OnSend checks the entries, copies them with the server settings into a mail manager
 * and starts the worker; OnSendDone receives the result. Stopping takes two steps: Cancel, Escape
 * or the close box only sets the worker's stop flag, and the dialog ends when OnSendDone reports
 * the stop.
 */
#include "TorvikQuellbrook/settingspages/CProcess.h"

#include <exception>
#include <memory>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/reports/CDovivMailManager.h"
#include "core/settings/EmailAddressCheck.h"
#include "TorvikQuellbrook/controls/DialogHeader.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/text/SecretText.h"
#include "platform/text/ShownText.h"

CProcess::CProcess(wxWindow* pParent) : FittedDialog(pParent, wxID_ANY, "Send test mail")
{
    auto* pHeading = new wxStaticText(
        this, IDC_TESTMAIL_HEADING,
        wxString::FromUTF8("Please enter recipient\xE2\x80\x99s e-mail and e-mail subject for test mail."));
    pHeading->SetBackgroundColour(*wxWHITE);
    pHeading->SetForegroundColour(*wxBLACK);

    m_pRecipientEdit = new wxTextCtrl(this, IDC_TESTMAIL_RECIPIENT);
    m_pSubjectEdit = new wxTextCtrl(this, IDC_TESTMAIL_SUBJECT);
    auto* pFields = new wxFlexGridSizer(2, wxSize(8, 8));
    pFields->AddGrowableCol(1);
    pFields->Add(new wxStaticText(this, wxID_ANY, "Recipient's E-mail :"), 0, wxALIGN_CENTER_VERTICAL);
    pFields->Add(m_pRecipientEdit, 1, wxEXPAND);
    pFields->Add(new wxStaticText(this, wxID_ANY, "Subject :"), 0, wxALIGN_CENTER_VERTICAL);
    pFields->Add(m_pSubjectEdit, 1, wxEXPAND);

    m_pSendButton = new wxButton(this, IDC_TESTMAIL_SEND, "Send");
    m_pSendButton->SetDefault();
    m_pCancelButton = new wxButton(this, IDC_TESTMAIL_CANCEL, "Cancel");
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(m_pSendButton);
    pButtons->Add(m_pCancelButton, 0, wxLEFT, 8);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(MakeDialogHeaderBand(pHeading), 0, wxEXPAND);
    pTop->Add(pFields, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 12);
    SetSizer(pTop);
    SetMinSize(wxSize(420, -1));
    Fit();

    // Escape is Cancel: it closes the dialog, or stops a send that runs.
    SetEscapeId(IDC_TESTMAIL_CANCEL);
    SetAffirmativeId(wxID_NONE);
    Bind(wxEVT_BUTTON, &CProcess::OnSend, this, IDC_TESTMAIL_SEND);
    Bind(wxEVT_BUTTON, &CProcess::OnCancel, this, IDC_TESTMAIL_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CProcess::OnClose, this);
    Bind(wxEVT_PAINT, &CProcess::OnPaint, this);
}

// The member can be wiped while a send still runs, because the worker uses the copy in its mail
// manager.
CProcess::~CProcess()
{
    // The worker, a member, then stops a send still running and waits for it; its result is dropped.
    WipeSecret(m_strPassword);
}

void CProcess::OnSend(wxCommandEvent&)
{
    if (IsSending())
        return;
    m_strRecipient = m_pRecipientEdit->GetValue();
    m_strSubject = m_pSubjectEdit->GetValue();
    // Trim(true) cuts the right end and Trim(false) the left. A recipient of spaces only becomes
    // empty and gets the "enter" message, not the "valid" one; such a subject becomes the default
    // subject.
    m_strRecipient.Trim(true).Trim(false);
    m_strSubject.Trim(true).Trim(false);
    if (m_strRecipient.empty())
    {
        TqbMessageBox(MSG_ENTER_EMAIL, wxOK, this);
        return;
    }
    if (!IsValidEmail(m_strRecipient))
    {
        TqbMessageBox(MSG_ENTER_VALID_EMAIL, wxOK, this);
        return;
    }

    // Shared with the worker's lambda, which keeps the manager alive for as long as it needs it.
    // Everything is copied before the start, so the sending code does not touch the dialog's
    // members from another thread.
    auto pManager = std::make_shared<CDovivMailManager>();
    pManager->m_strServer = m_strServer;
    pManager->m_nPort = m_nPort;
    pManager->m_nAuthentication = m_bAuthentication ? 1 : 0;
    pManager->m_nSSL = m_bSSL ? 1 : 0;
    pManager->m_strUserName = m_strUserName;
    pManager->m_strPassword = m_strPassword;
    pManager->m_strSender = m_strSender;
    pManager->m_strSubject = m_strSubject.empty() ? wxString(TEST_MAIL_DEFAULT_SUBJECT) : m_strSubject;
    pManager->m_strBody = MAIL_TEST_MARKER;
    pManager->m_strRecipients = m_strRecipient;
    pManager->m_strExtraCaFile = m_strExtraCaFile;

    const bool bStarted = m_worker.Start<SendResult>(
        [pManager](CWorkerRun& run) {
            // Passes the run's stop signal to the manager, so that StopTheSend can reach a send in
            // progress.
            pManager->m_stop = run.Stop();
            // The result starts at -1, so an exception, which skips the assignment below, is
            // reported as a failure.
            SendResult sent;
            // Caught here: the box shows the reason in the server's words, as for a refused send.
            try
            {
                sent.m_nResult = pManager->SendMail();
            }
            catch (const std::exception& e)
            {
                pManager->m_strError = wxString::FromUTF8(e.what());
            }
            // Reached after a normal return and after a caught exception alike, so the manager's
            // password is wiped in both cases.
            WipeSecret(pManager->m_strPassword);
            sent.m_strError = pManager->m_strError;
            return sent;
        },
        [this](WorkerOutcome<SendResult>& outcome) { OnSendDone(outcome); }, false);
    // Disabled only after a real start: OnSendDone is what enables Send again, and it would not
    // come for a send that did not start.
    if (bStarted)
        m_pSendButton->Disable();
}

// Enables the buttons first, so that after a failure the user can correct the entries and send
// again. The stop is tested before the result, so a stopped send ends as Cancel and shows no
// error.
void CProcess::OnSendDone(const WorkerOutcome<SendResult>& outcome)
{
    m_pSendButton->Enable();
    m_pCancelButton->Enable();
    if (outcome.m_bStopped)
        EndModal(wxID_CANCEL);
    else if (outcome.m_result.m_nResult == 0)
    {
        TqbMessageBox(MSG_TEST_MAIL_SENT, wxOK, this);
        EndModal(wxID_OK);
    }
    else // the server's words, whatever they hold
        TqbMessageBox(ShownLine(outcome.m_result.m_strError), wxOK, this);
}

void CProcess::OnCancel(wxCommandEvent&)
{
    if (!IsSending())
    {
        EndModal(wxID_CANCEL);
        return;
    }
    StopTheSend();
}

// A close that can be vetoed is held back until the send has stopped. One that cannot goes on, and
// the destructor deals with the worker. EndModal is valid only for a modal dialog, hence the Skip
// otherwise.
void CProcess::OnClose(wxCloseEvent& event)
{
    if (IsSending() && event.CanVeto())
    {
        event.Veto();
        StopTheSend();
        return;
    }
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        event.Skip();
}

// Returns at once without waiting. Cancel stays disabled until OnSendDone enables it.
void CProcess::StopTheSend()
{
    // The send ends at its next wait; the dialog ends when it has.
    m_worker.m_bStop = true;
    m_pCancelButton->Disable();
}

void CProcess::OnPaint(wxPaintEvent&)
{
    PaintDialogHeader(*this);
}
