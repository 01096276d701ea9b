/*
 * The wizard page that asks for a scheduled report's subject and recipients and finishes the
 * schedule. The constructor only builds the controls; the first time the page is shown, they are
 * filled from the sheet's schedule if one is being modified. Leaving forward passes the texts to
 * FinishSchedule, whose message, if there is one, keeps the wizard on this page.
 */
#include "TorvikQuellbrook/settings/windows/CScheduledEmailSettings.h"

#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/settings/windows/CScheduledReportSheet.h"
#include "TorvikQuellbrook/settings/ScheduleWizardChecks.h"
#include "TorvikQuellbrook/shell/windows/TqbMessageBox.h"

CScheduledEmailSettings::CScheduledEmailSettings(CScheduledReportSheet* pSheet)
    : CPropertyPageExGen(pSheet), m_pSheet(pSheet)
{
    SetBackgroundColour(*wxWHITE);
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    new wxStaticText(this, wxID_ANY, "Subject  of e-mail and recipient e-mail address:", at(18, 89), size(150, 8));
    // Only the width is converted from dialog units; the height stays one pixel so the line is
    // thin at any font size.
    new wxStaticLine(this, wxID_ANY, at(16, 100), wxSize(size(303, 1).x, 1));
    new wxStaticText(this, wxID_ANY, "Subject :", at(18, 117), size(30, 8));
    m_pSubject = new wxTextCtrl(this, IDC_SES_SUBJECT, wxString(), at(107, 113), size(211, 14));
    new wxStaticText(this, wxID_ANY, "Recipient E-mail address :", at(18, 144), size(83, 8));
    m_pRecipients = new wxTextCtrl(this, IDC_SES_RECIPIENTS, wxString(), at(107, 143), size(211, 47),
                                   wxTE_MULTILINE | wxHSCROLL);
    SetMinSize(size(355, 238));

    Bind(wxEVT_WIZARD_PAGE_CHANGED, &CScheduledEmailSettings::OnPageChanged, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &CScheduledEmailSettings::OnPageChanging, this);
}

void CScheduledEmailSettings::OnPageChanged(wxWizardEvent& event)
{
    // This event comes each time the page is shown. Filling the fields once keeps what the user
    // typed when they go Back and return.
    if (!m_bInitialised)
    {
        m_bInitialised = true;
        OnInitDialog();
    }
    event.Skip();
}

void CScheduledEmailSettings::OnInitDialog()
{
    m_strTitle = m_pSheet->m_strTitle;
    m_strSubtitle = "Please enter subject and recipient";
    CreateHeaderLabels();
    if (m_pSheet->m_bModify)
    {
        m_pSubject->ChangeValue(m_pSheet->m_schedule.m_strSubject);
        m_pRecipients->ChangeValue(m_pSheet->m_schedule.m_strRecipients);
    }
}

void CScheduledEmailSettings::OnPageChanging(wxWizardEvent& event)
{
    // Back goes to the previous page unchecked; forward here is Finish.
    if (!event.GetDirection())
        return;
    m_strEmailSubject = m_pSubject->GetValue();
    m_strEmailRecipients = m_pRecipients->GetValue();
    // An empty message means success. The sheet's schedule is passed along to be completed with
    // the two texts.
    const wxString strMessage = FinishSchedule(m_pSheet->GetDomainFolder(), m_pSheet->m_bModify, m_strEmailSubject,
                                               m_strEmailRecipients, m_pSheet->m_schedule);
    if (!strMessage.empty())
    {
        TqbMessageBox(strMessage, wxOK, this);
        // Without the veto the wizard would close although the schedule was refused.
        event.Veto();
    }
}
