#pragma once
#include <wx/dialog.h>

#include "TorvikQuellbrook/controls/DialogFit.h"

class wxChoice;
class wxTextCtrl;

// Control ids of the recipient dialog.
constexpr int IDC_RECIPIENT_INSTRUCTION = 1396;
constexpr int IDC_RECIPIENT_ADDRESSES = 1151;
constexpr int IDC_RECIPIENT_SUBJECT = 1241;
constexpr int IDC_RECIPIENT_FORMAT = 1240;

/// "Send report to email": asks for the recipients, the subject and the report format of a mailed
/// report. The caller presets the subject, runs it modally and reads the three texts after OK.
class CEmailAddressRecipient : public FittedDialog<wxDialog>
{
public:
    explicit CEmailAddressRecipient(wxWindow* pParent = nullptr);

    /// The system's one check of a single address (see EmailAddressCheck.h); needs no dialog.
    static bool IsValidEmail(wxString strEmail);

    /// Out: "HTML", "PDF" or "CSV".
    wxString m_strReportFormat;
    /// In and out.
    wxString m_strSubject;
    /// Out: trimmed, every "," replaced by ";".
    wxString m_strRecipients;

    wxChoice* m_pFormatList = nullptr;

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* m_pRecipients = nullptr;
    wxTextCtrl* m_pSubject = nullptr;

    wxDECLARE_EVENT_TABLE();
};
