/*
 * Asks for recipients, a subject and a report format in a modal dialog and keeps the answers in
 * public members. The constructor builds the controls, the init handler copies the caller's
 * presets into them, and OK copies the entries back. Presets therefore have to be set before the
 * dialog is shown. OK closes the dialog only when the recipient list passes its check; otherwise a
 * message appears and the dialog stays open for correction.
 */
#include "TorvikQuellbrook/reportpages/CEmailAddressRecipient.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/settings/EmailAddressCheck.h"
#include "TorvikQuellbrook/controls/LookColours.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

namespace
{
// The order counts: the position in this array is the position in the choice, and OnOK uses it to
// look the text up again.
const char* const kFormats[] = {"HTML", "PDF", "CSV"};
}

wxBEGIN_EVENT_TABLE(CEmailAddressRecipient, wxDialog)
    EVT_INIT_DIALOG(CEmailAddressRecipient::OnInitDialog)
    EVT_BUTTON(wxID_OK, CEmailAddressRecipient::OnOK)
wxEND_EVENT_TABLE()

CEmailAddressRecipient::CEmailAddressRecipient(wxWindow* pParent)
    : FittedDialog(pParent ? wxGetTopLevelParent(pParent) : nullptr, wxID_ANY, "Send report to email")
{
    SetBackgroundColour(CurrentLookColours().m_clrFace);

    // The instruction stands on white, the rest in the dialog's colours.
    auto* pInstruction = new wxStaticText(
        this, IDC_RECIPIENT_INSTRUCTION,
        wxString::FromUTF8("Please enter recipient\xE2\x80\x99s email, email subject and select report format."));
    pInstruction->SetBackgroundColour(*wxWHITE);
    pInstruction->SetForegroundColour(*wxBLACK);

    m_pRecipients = new wxTextCtrl(this, IDC_RECIPIENT_ADDRESSES);
    m_pSubject = new wxTextCtrl(this, IDC_RECIPIENT_SUBJECT);
    wxArrayString formats;
    for (const char* format : kFormats)
        formats.Add(format);
    m_pFormatList = new wxChoice(this, IDC_RECIPIENT_FORMAT, wxDefaultPosition, wxDefaultSize, formats);

    auto* pFields = new wxFlexGridSizer(2, wxSize(8, 8));
    pFields->AddGrowableCol(1);
    pFields->Add(new wxStaticText(this, wxID_ANY, "Recipient E-mail Address :"), 0, wxALIGN_CENTER_VERTICAL);
    pFields->Add(m_pRecipients, 1, wxEXPAND);
    pFields->Add(new wxStaticText(this, wxID_ANY, "Subject :"), 0, wxALIGN_CENTER_VERTICAL);
    pFields->Add(m_pSubject, 1, wxEXPAND);
    pFields->Add(new wxStaticText(this, wxID_ANY, "Report Format :"), 0, wxALIGN_CENTER_VERTICAL);
    pFields->Add(m_pFormatList, 0);

    auto* pOk = new wxButton(this, wxID_OK, "OK");
    pOk->SetDefault();
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(pOk);
    pButtons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxLEFT, 8);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(pInstruction, 0, wxEXPAND | wxALL, 8);
    pTop->Add(pFields, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP, 8);
    pTop->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizer(pTop);
    // The minimum is in dialog units, so it grows with the dialog's font.
    SetMinSize(ConvertDialogToPixels(wxSize(305, 137)));
    Fit();
}

bool CEmailAddressRecipient::IsValidEmail(wxString strEmail)
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::IsValidEmail(std::move(strEmail));
}

void CEmailAddressRecipient::OnInitDialog(wxInitDialogEvent& event)
{
    event.Skip(); // the dialog's own initialisation
    // Once more as it shows: a window manager may have placed it where it liked (a corner of the
    // screen) rather than over the window, where it was put before it showed.
    FitOnOwner(*this);
    // ChangeValue fills the fields without sending text events, as SetValue would.
    m_pRecipients->ChangeValue(m_strRecipients);
    m_pSubject->ChangeValue(m_strSubject);
    // The format starts at "HTML" each time; a value already in m_strReportFormat is not read.
    m_pFormatList->SetSelection(0);
}

void CEmailAddressRecipient::OnOK(wxCommandEvent&)
{
    // The subject is stored, trimmed at both ends, before the recipients are checked, so the
    // member changes even when this OK is refused.
    m_strSubject = m_pSubject->GetValue();
    m_strSubject.Trim(true).Trim(false);
    // The check gets the raw text and writes the list for the caller into m_strRecipients.
    switch (CheckRecipientList(m_pRecipients->GetValue(), m_strRecipients))
    {
    case RecipientListCheck::Empty:
        TqbMessageBox(MSG_ENTER_EMAIL, wxOK, this);
        // Without EndModal the dialog stays open with the entries as typed.
        return;
    case RecipientListCheck::InvalidAddress:
        TqbMessageBox(MSG_ENTER_VALID_EMAIL, wxOK, this);
        return;
    case RecipientListCheck::Valid:
        break;
    }
    // With no selection the index is -1 and m_strReportFormat keeps its value; index 1 gives
    // "PDF".
    const int nFormat = m_pFormatList->GetSelection();
    if (nFormat >= 0 && nFormat < static_cast<int>(WXSIZEOF(kFormats)))
        m_strReportFormat = kFormats[nFormat];
    EndModal(wxID_OK);
}
