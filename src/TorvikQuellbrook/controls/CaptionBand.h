#pragma once
#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxDC;

/// Height of the band across the top of the task pane page, the page host and the add-domain page.
constexpr int CAPTION_BAND_HEIGHT = 24;
/// The band's colour at its lower edge; it starts white at the top.
inline const wxColour CAPTION_BAND_BOTTOM(151, 149, 178);

/// Paints the whole area white, then the band as a vertical gradient framed in the look's shadow
/// colour; with bFramePageArea the area below the band gets the same frame.
void PaintCaptionBand(wxDC& dc, const wxSize& size, bool bFramePageArea);
