#pragma once
#include "TorvikQuellbrook/controls/CPropertyPageExGen.h"

class CScheduledReportSheet;
class wxTextCtrl;

// Control ids of the mail page.
constexpr int IDC_SES_SUBJECT = 1088;
constexpr int IDC_SES_RECIPIENTS = 1089;

/// Page 3 of the schedule wizard: the subject and the recipients of the report mail. Finish checks
/// the recipients and the schedule name and writes the schedule file; a refusal, or a file that
/// cannot be written, keeps the wizard on this page with the reason.
class CScheduledEmailSettings : public CPropertyPageExGen
{
public:
    explicit CScheduledEmailSettings(CScheduledReportSheet* pSheet);

    /// The fields as read on Finish.
    wxString m_strEmailSubject;
    wxString m_strEmailRecipients;

private:
    void OnInitDialog();
    void OnPageChanged(wxWizardEvent& event);
    void OnPageChanging(wxWizardEvent& event);

    CScheduledReportSheet* m_pSheet;
    bool m_bInitialised = false;
    wxTextCtrl* m_pSubject = nullptr;
    wxTextCtrl* m_pRecipients = nullptr;
};
