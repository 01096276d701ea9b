#pragma once

/// A rectangle of the screen in pixels: a window's, or a display's work area.
struct ScreenRect
{
    int m_nX = 0;
    int m_nY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

/// Where a dialog of the wanted size opens: no larger than the work area, its centre on the owner's
/// centre (the area's when there is no owner), then moved the least that puts it wholly on the area,
/// so that its buttons are never off the screen.
[[nodiscard]] ScreenRect PlaceDialog(int nWantedWidth, int nWantedHeight, const ScreenRect& owner,
                                     const ScreenRect& area);

/// How many characters a line of a box's text holds: as many as the box's usual width (nUsualChars)
/// unless a text of nTextChars would then make the box higher than the area, in which case as many as
/// keep it within the area's height, never more than the area's width holds. The area is what is
/// left of the screen for the text (the box's icon, caption, button and edges taken off), in pixels;
/// a character is nCharWidth across and a line nLineHeight high.
[[nodiscard]] int BoxLineChars(int nTextChars, int nUsualChars, int nAreaWidth, int nAreaHeight, int nCharWidth,
                               int nLineHeight);
