/*
 * Provides the shared frame of the recurrence dialogs: time lists, date picker, hint band and
 * buttons. A derived constructor adds its own controls and then calls LayOut, which also creates
 * OK and Cancel. On opening, OnInitDialog fills the common controls and calls InitChoice; on OK,
 * OnOK reads them and lets AcceptChoice refuse.
 */
#include "TorvikQuellbrook/settingspages/CRecurrenceDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "TorvikQuellbrook/settingspages/RecurrenceDialogShared.h"
#include "TorvikQuellbrook/controls/DialogHeader.h"

CRecurrenceDialog::CRecurrenceDialog(wxWindow* pParent, const wxString& strTitle, int nHourId, int nMinuteId,
                                     int nHintId, const wxString& strHint)
    : FittedDialog(pParent, wxID_ANY, strTitle)
{
    auto* pHint = new wxStaticText(this, nHintId, strHint);
    pHint->SetBackgroundColour(*wxWHITE);
    pHint->SetForegroundColour(*wxBLACK);
    m_pHint = pHint;
    m_pHour = new wxChoice(this, nHourId);
    m_pMinute = new wxChoice(this, nMinuteId);
    m_pStartDate = new wxDatePickerCtrl(this, IDC_RECURRENCE_START_DATE, wxDefaultDateTime, wxDefaultPosition,
                                        wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    // The lists must be filled here, before OnInitDialog selects entries in them.
    FillTimeChoices(*m_pHour, *m_pMinute);

    Bind(wxEVT_INIT_DIALOG, &CRecurrenceDialog::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &CRecurrenceDialog::OnOK, this, wxID_OK);
    // The date's box keeps its Return for itself; here Return in it presses OK, as in any other box.
    // Its open calendar, a window of its own, keeps Return for picking a day.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        wxWindow* pFocus = FindFocus();
        wxWindow* pOK = FindWindow(wxID_OK);
        const bool bReturn = event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
        // Return is taken over only when the focus is in the date picker or a child of it, in this
        // window, and OK is enabled. Return in the hour list, for example, is skipped and handled
        // as usual.
        if (!bReturn || !pFocus || !pOK || !pOK->IsEnabled() || wxGetTopLevelParent(pFocus) != this ||
            !m_pStartDate->IsDescendant(pFocus))
        {
            event.Skip();
            return;
        }
        // The made-up click is sent through the OK button and travels up to the dialog, so it ends
        // in OnOK like a real one.
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(pOK);
        pOK->ProcessWindowEvent(click);
    });
    Bind(wxEVT_PAINT, &CRecurrenceDialog::OnPaint, this);
}

// Call it once, after the derived controls exist, since it fits the dialog to its content at the
// end. A null pChoice just leaves that row out; otherwise the sizer takes ownership of it.
void CRecurrenceDialog::LayOut(const wxString& strDateLabel, wxSizer* pChoice)
{
    auto* pDate = new wxBoxSizer(wxHORIZONTAL);
    pDate->Add(new wxStaticText(this, wxID_ANY, strDateLabel), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    pDate->Add(m_pStartDate, 0, wxALIGN_CENTER_VERTICAL);

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->AddStretchSpacer();
    pButtons->Add(new wxButton(this, wxID_OK, "OK"));
    pButtons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxLEFT, 8);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(MakeDialogHeaderBand(m_pHint, RECURRENCE_HEADER_HEIGHT), 0, wxEXPAND);
    pTop->Add(pDate, 0, wxLEFT | wxRIGHT | wxTOP, 16);
    pTop->Add(MakeStartTimeRow(this, m_pHour, m_pMinute), 0, wxLEFT | wxRIGHT | wxTOP, 16);
    if (pChoice)
        pTop->Add(pChoice, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 16);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP, 16);
    pTop->Add(pButtons, 0, wxEXPAND | wxALL, 12);
    SetSizerAndFit(pTop);
}

void CRecurrenceDialog::OnInitDialog(wxInitDialogEvent&)
{
    if (!m_bModify)
    {
        m_pHour->SetSelection(0);
        m_pMinute->SetSelection(0);
        m_pStartDate->SetValue(wxDateTime::Today());
    }
    else
    {
        SelectTime(*m_pHour, *m_pMinute, m_strHour, m_strMinute);
        // A start date that names no day (a hand-edited file) leaves today's date.
        if (!SetStartDate(*m_pStartDate, m_strStartDate))
            m_pStartDate->SetValue(wxDateTime::Today());
    }
    InitChoice();
}

// The time texts are set before AcceptChoice, so they change even when it refuses; m_dtStart
// changes only on acceptance.
void CRecurrenceDialog::OnOK(wxCommandEvent&)
{
    m_strHour = m_pHour->GetStringSelection();
    m_strMinute = m_pMinute->GetStringSelection();
    if (!AcceptChoice())
        return;
    m_dtStart = m_pStartDate->GetValue();
    EndModal(wxID_OK);
}

// The height must equal the one given to the band in LayOut, or the painting and the layout would
// not match.
void CRecurrenceDialog::OnPaint(wxPaintEvent&)
{
    PaintDialogHeader(*this, RECURRENCE_HEADER_HEIGHT);
}
