/*
 * Reports a picker's failed domain bind and gives the pickers their common look.
 * TellPickerBindFailure shows the error and may then call the edit function stored earlier through
 * SetPickerConnectionEditor. PaintPickerBand draws the band that LayOutListPicker leaves room for,
 * so the nRows it is given has to match PICKER_BAND_ROWS.
 */
#include "TorvikQuellbrook/pickers/PickerShared.h"

#include <utility>

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/window.h>

#include "TorvikQuellbrook/controls/DialogHeader.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/text/ShownText.h"

namespace
{
EditConnection& ConnectionEditor()
{
    // Created on first use and empty until set; an empty function tests false, which
    // TellPickerBindFailure relies on to skip the edit step.
    static EditConnection editor;
    return editor;
}
} // namespace

void SetPickerConnectionEditor(EditConnection editConnection)
{
    ConnectionEditor() = std::move(editConnection);
}

void TellPickerBindFailure(wxWindow* pPicker, const DomainFolderBind& bind, PickerBindFailure failure)
{
    const wxString strText = "\"" + ShownText(bind.m_settings.m_strDomain) + "\"" + bind.m_strError;
    if (failure == PickerBindFailure::MessageOnly)
    {
        TqbMessageBox(strText, wxOK);
        return;
    }
    TqbMessageBox(strText, wxOK | wxICON_ERROR, pPicker);
    // The administrator corrects the connection there and opens the picker again.
    if (const EditConnection& editor = ConnectionEditor())
        editor(pPicker ? pPicker->GetParent() : nullptr, bind.m_settings);
}

void PaintPickerBand(wxWindow& picker, int nRows)
{
    // A wxPaintDC may only be created while a paint event is handled, so call this from the
    // picker's paint handler. With nRows 60, rows 0 to 59 turn white and row 60 black.
    wxPaintDC dc(&picker);
    const int nWidth = picker.GetClientSize().GetWidth();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, nWidth, nRows);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(0, nRows, nWidth, 1);
}

void StyleInstruction(wxWindow& instruction)
{
    instruction.SetForegroundColour(*wxBLACK);
    instruction.SetBackgroundColour(*wxWHITE);
}

void LayOutListPicker(wxDialog& picker, wxWindow& instruction, wxWindow& list, const wxSize& listMin,
                      wxWindow& ok, wxWindow& cancel)
{
    // Set before the fit at the end, which works out the picker's size from its children's minimum
    // sizes.
    list.SetMinSize(listMin);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(&ok);
    pButtons->Add(&cancel, 0, wxLEFT, 8);
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(MakeDialogHeaderBand(&instruction, PICKER_BAND_ROWS), 0, wxEXPAND);
    // Below the band's black row.
    pTop->AddSpacer(1);
    pTop->Add(&list, 1, wxEXPAND | wxALL, 16);
    pTop->Add(new wxStaticLine(&picker), 0, wxEXPAND);
    pTop->Add(pButtons, 0, wxALIGN_CENTER | wxALL, 8);
    picker.SetSizerAndFit(pTop);
}
