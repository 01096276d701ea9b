/*
 * Splits a bitmap into a mask and a blackened picture, and later draws the two together by turning
 * the mask into an alpha channel. CreateMaskBitmap must run first and changes its source: run
 * again on the same bitmap without a colour, it would find the corner black and take the picture's
 * real black pixels as transparent too.
 */
#include "TorvikQuellbrook/controls/MaskBitmap.h"

#include <wx/dc.h>
#include <wx/image.h>

void CreateMaskBitmap(wxBitmap& mask, wxBitmap& source, const wxColour& clrTransparent)
{
    if (!source.IsOk())
        return;
    wxImage image = source.ConvertToImage();
    const int w = image.GetWidth(), h = image.GetHeight();
    unsigned char r = image.GetRed(0, 0), g = image.GetGreen(0, 0), b = image.GetBlue(0, 0);
    if (clrTransparent.IsOk())
    {
        r = clrTransparent.Red();
        g = clrTransparent.Green();
        b = clrTransparent.Blue();
    }
    wxImage maskImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The match is exact: a pixel one step off in one channel stays opaque.
            const bool bTransparent = image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b;
            const unsigned char v = bTransparent ? 255 : 0;
            maskImage.SetRGB(x, y, v, v, v);
            if (bTransparent)
                image.SetRGB(x, y, 0, 0, 0);
        }
    mask = wxBitmap(maskImage);
    source = wxBitmap(image);
}

void DrawTransparentBitmap(wxDC& dc, int x, int y, int nWidth, int nHeight, const wxBitmap& image,
                           const wxBitmap& mask)
{
    if (!image.IsOk() || !mask.IsOk())
        return;
    wxImage picture = image.ConvertToImage();
    const wxImage maskImage = mask.ConvertToImage();
    // SetAlpha needs an alpha channel; a picture that already has one keeps its own values
    // wherever the mask is black.
    if (!picture.HasAlpha())
        picture.InitAlpha();
    // Stops at the smaller of the two sizes, so picture pixels beyond the mask keep their alpha.
    for (int py = 0; py < picture.GetHeight() && py < maskImage.GetHeight(); ++py)
        for (int px = 0; px < picture.GetWidth() && px < maskImage.GetWidth(); ++px)
            if (maskImage.GetRed(px, py) != 0)
                picture.SetAlpha(px, py, 0);
    wxDCClipper clip(dc, wxRect(x, y, nWidth, nHeight));
    dc.DrawBitmap(wxBitmap(picture), x, y, true);
}
