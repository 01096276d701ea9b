#pragma once
#include <atomic>
#include <thread>

#include <wx/dialog.h>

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
/// settings the caller gives. The send runs off the window thread; while it runs Send is disabled,
/// and Cancel or the close box stop it and end the dialog once it has stopped. Writes no file.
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
    bool IsSending() const { return m_bSending; }

private:
    void OnSend(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSendDone(int nResult, const wxString& strError);

    wxTextCtrl* m_pSubjectEdit = nullptr;
    wxTextCtrl* m_pRecipientEdit = nullptr;
    wxButton* m_pSendButton = nullptr;
    wxButton* m_pCancelButton = nullptr;
    bool m_bSending = false;
    /// Read by the send: set, it stops at its next wait.
    std::atomic<bool> m_bCancel{false};
    std::thread m_sender;
};
