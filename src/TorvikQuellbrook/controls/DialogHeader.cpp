/*
 * Draws a white band with a black rule under it and builds the sizer that reserves room for the
 * heading there; a dialog must give both the same height.
 */
#include "TorvikQuellbrook/controls/DialogHeader.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/window.h>

void PaintDialogHeader(wxWindow& window, int nHeight)
{
    wxPaintDC dc(&window);
    const int nWidth = window.GetClientSize().x;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, nWidth, nHeight);
    dc.SetBrush(*wxBLACK_BRUSH);
    // With a height of 50 the band fills rows 0 to 49 and the rule row 50.
    dc.DrawRectangle(0, nHeight, nWidth, 1);
}

wxSizer* MakeDialogHeaderBand(wxWindow* pHeading, int nHeight)
{
    auto* pBand = new wxBoxSizer(wxHORIZONTAL);
    pBand->SetMinSize(wxSize(-1, nHeight));
    pBand->Add(pHeading, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 12);
    return pBand;
}
