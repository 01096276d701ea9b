/*
 * Builds the wizard page that takes the subject and recipients of the report mail and ends the
 * wizard. The constructor only lays out the fields; they are filled at the first page-changed
 * event, by which time the caller has been able to set the sheet's title, modify flag and
 * schedule. Going forward reads the fields into the public members and hands them to
 * FinishSchedule with the sheet's schedule. The text that returns decides whether the wizard may
 * close.
 */
#include "TorvikQuellbrook/settingspages/CScheduledEmailSettings.h"

#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "core/settings/ScheduleWizardChecks.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

CScheduledEmailSettings::CScheduledEmailSettings(CScheduledReportSheet* pSheet)
    : CPropertyPageExGen(pSheet), m_pSheet(pSheet)
{
    SetBackgroundColour(*wxWHITE);
    m_pSubject = new wxTextCtrl(this, IDC_SES_SUBJECT);
    // The height is in dialog units, so it follows the dialog's font; -1 leaves the width to the
    // sizer.
    m_pRecipients = new wxTextCtrl(this, IDC_SES_RECIPIENTS, wxString(), wxDefaultPosition,
                                   wxSize(-1, ConvertDialogToPixels(wxSize(0, 47)).y), wxTE_MULTILINE | wxHSCROLL);
    auto* pFields = new wxFlexGridSizer(2, wxSize(8, 8));
    pFields->AddGrowableCol(1);
    pFields->Add(new wxStaticText(this, wxID_ANY, "Subject :"), 0, wxALIGN_CENTER_VERTICAL);
    pFields->Add(m_pSubject, 1, wxEXPAND);
    pFields->Add(new wxStaticText(this, wxID_ANY, "Recipient E-mail address :"), 0, wxALIGN_TOP);
    pFields->Add(m_pRecipients, 1, wxEXPAND);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->AddSpacer(m_nHeaderHeight + 16);
    pTop->Add(new wxStaticText(this, wxID_ANY, "Subject  of e-mail and recipient e-mail address:"), 0,
              wxLEFT | wxRIGHT, 16);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 16);
    pTop->Add(pFields, 0, wxEXPAND | wxLEFT | wxRIGHT, 16);
    SetSizer(pTop);
    SetMinSize(pTop->CalcMin());

    Bind(wxEVT_WIZARD_PAGE_CHANGED, &CScheduledEmailSettings::OnPageChanged, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &CScheduledEmailSettings::OnPageChanging, this);
}

void CScheduledEmailSettings::OnPageChanged(wxWizardEvent& event)
{
    // The event comes at every showing of the page; filling once keeps what the user typed when
    // they go back and return.
    if (!m_bInitialised)
    {
        m_bInitialised = true;
        OnInitDialog();
    }
    // Skipped so that the event travels on to the sheet, whose own handler sets the caption.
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
    const wxString strMessage = FinishSchedule(m_pSheet->GetDomainFolder(), m_pSheet->m_bModify, m_strEmailSubject,
                                               m_strEmailRecipients, m_pSheet->m_schedule);
    // An empty message lets the wizard end; otherwise the veto keeps this page open with its
    // fields as typed.
    if (!strMessage.empty())
    {
        TqbMessageBox(strMessage, wxOK, this);
        event.Veto();
    }
}
