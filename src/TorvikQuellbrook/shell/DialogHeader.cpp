/*
 * Draws the white dialog header and builds the sizer band that holds its heading; both use
 * DIALOG_HEADER_HEIGHT, so they line up.
 */
#include "TorvikQuellbrook/shell/DialogHeader.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/window.h>

void PaintDialogHeader(wxWindow& window)
{
    // wxPaintDC is valid only inside a paint event handler, so call this from one.
    wxPaintDC dc(&window);
    const int nWidth = window.GetClientSize().x;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, nWidth, DIALOG_HEADER_HEIGHT);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(0, DIALOG_HEADER_HEIGHT, nWidth, 1);
}

wxSizer* MakeDialogHeaderBand(wxWindow* pHeading)
{
    auto* pBand = new wxBoxSizer(wxHORIZONTAL);
    // A width of -1 sets no minimum; only the height is fixed.
    pBand->SetMinSize(wxSize(-1, DIALOG_HEADER_HEIGHT));
    pBand->Add(pHeading, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 12);
    return pBand;
}
