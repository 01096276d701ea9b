#pragma once
#include <wx/bitmap.h>
#include <wx/colour.h>

class wxDC;

/// Makes the mask of a bitmap: white where the source has the transparent colour (the top-left
/// pixel's colour when none is given), black elsewhere; and turns those pixels of the source black,
/// ready for DrawTransparentBitmap.
void CreateMaskBitmap(wxBitmap& mask, wxBitmap& source, const wxColour& clrTransparent = wxNullColour);

/// Draws the image prepared by CreateMaskBitmap at (x, y), clipped to width by height, the
/// destination showing through where the mask is white.
void DrawTransparentBitmap(wxDC& dc, int x, int y, int nWidth, int nHeight, const wxBitmap& image,
                           const wxBitmap& mask);
