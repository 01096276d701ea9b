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
