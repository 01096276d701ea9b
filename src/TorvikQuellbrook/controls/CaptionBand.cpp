/*
 * Paints a page background in layers, each over the one before.
 */
#include "TorvikQuellbrook/controls/CaptionBand.h"

#include <wx/dc.h>

#include "TorvikQuellbrook/controls/LookColours.h"

void PaintCaptionBand(wxDC& dc, const wxSize& size, bool bFramePageArea)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.GradientFillLinear(wxRect(0, 0, size.x, CAPTION_BAND_HEIGHT), *wxWHITE, CAPTION_BAND_BOTTOM, wxSOUTH);
    // Without a fill, the outlines leave the gradient visible.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(CurrentLookColours().m_clrShadow));
    dc.DrawRectangle(0, 0, size.x, CAPTION_BAND_HEIGHT);
    // For a height of 200 this frame starts at 24 and is 176 high.
    if (bFramePageArea)
        dc.DrawRectangle(0, CAPTION_BAND_HEIGHT, size.x, size.y - CAPTION_BAND_HEIGHT);
}
