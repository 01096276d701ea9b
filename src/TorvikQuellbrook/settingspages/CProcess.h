#pragma once
#include <wx/dialog.h>

#include "TorvikQuellbrook/controls/CReportWorker.h"
#include "TorvikQuellbrook/controls/DialogFit.h"

class wxButton;
class wxTextCtrl;

// Control ids of the test mail dialog.
constexpr int IDC_TESTMAIL_HEADING = 1405;
constexpr int IDC_TESTMAIL_SUBJECT = 1050;
constexpr int IDC_TESTMAIL_RECIPIENT = 1051;
constexpr int IDC_TESTMAIL_SEND = 1230;
constexpr int IDC_TESTMAIL_CANCEL = 1231;

inline const char* const TEST_MAIL_DEFAULT_SUBJECT = "Torvik Quellbrook";
inline const char* const MSG_TEST_MAIL_SENT = "Test mail sent successfully.";

/// "Send test mail": asks for one recipient and a subject and sends a test mail with the server
/// settings the caller gives. The send runs on the dialog's worker; while it runs Send is disabled,
/// and Cancel or the close box stop it and end the dialog once it has stopped. A dialog destroyed
/// mid-send stops it and drops its result. Writes no file.
class CProcess : public FittedDialog<wxDialog>
{
public:
    explicit CProcess(wxWindow* pParent = nullptr);
    ~CProcess() override;
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    wxString m_strSubject;
    wxString m_strRecipient;
    wxString m_strUserName;
    /// In clear; wiped when the dialog ends.
    wxString m_strPassword;
    wxString m_strSender;
    wxString m_strServer;
    bool m_bAuthentication = false;
    bool m_bSSL = false;
    int m_nPort = 0;
    /// A PEM file of roots trusted besides the system's for the send (tests name their CA).
    wxString m_strExtraCaFile;

    /// True while a send runs.
    bool IsSending() const { return m_worker.IsRunning(); }

private:
    void OnSend(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);
    struct SendResult
    {
        int m_nResult = -1;
        wxString m_strError;
    };
    void OnSendDone(const WorkerOutcome<SendResult>& outcome);
    void StopTheSend();

    wxTextCtrl* m_pSubjectEdit = nullptr;
    wxTextCtrl* m_pRecipientEdit = nullptr;
    wxButton* m_pSendButton = nullptr;
    wxButton* m_pCancelButton = nullptr;
    /// Runs the send without a busy dialog: this dialog shows it, and keeps Cancel at hand. Its
    /// stop flag, set, ends the send at its next wait.
    CReportWorker m_worker{this, false};
};
