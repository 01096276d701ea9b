/*
 * Integer arithmetic that fits dialogs and message text to a screen, without touching a window.
 * PlaceDialog limits the size first, since PlaceSpan needs the final length to centre each axis
 * and shift it inside the area.
 */
#include "TorvikQuellbrook/controls/DialogPlace.h"

#include <algorithm>

namespace
{
/// The start of a span of nLength centred on the owner's span, moved inside the area's span.
int PlaceSpan(int nLength, int nOwnerStart, int nOwnerLength, int nAreaStart, int nAreaLength)
{
    const int nCentred = nOwnerStart + (nOwnerLength - nLength) / 2;
    // The upper bound is never below the lower one, as std::clamp requires. A span of 400 over an
    // owner at 1800, 200 wide, centres at 1700 and moves to 1520 in an area of 0 to 1920.
    return std::clamp(nCentred, nAreaStart, std::max(nAreaStart, nAreaStart + nAreaLength - nLength));
}
}

ScreenRect PlaceDialog(int nWantedWidth, int nWantedHeight, const ScreenRect& owner, const ScreenRect& area)
{
    const ScreenRect& centre = owner.m_nWidth > 0 && owner.m_nHeight > 0 ? owner : area;
    ScreenRect placed;
    placed.m_nWidth = std::clamp(nWantedWidth, 1, std::max(1, area.m_nWidth));
    placed.m_nHeight = std::clamp(nWantedHeight, 1, std::max(1, area.m_nHeight));
    placed.m_nX = PlaceSpan(placed.m_nWidth, centre.m_nX, centre.m_nWidth, area.m_nX, area.m_nWidth);
    placed.m_nY = PlaceSpan(placed.m_nHeight, centre.m_nY, centre.m_nHeight, area.m_nY, area.m_nHeight);
    return placed;
}

int BoxLineChars(int nTextChars, int nUsualChars, int nAreaWidth, int nAreaHeight, int nCharWidth, int nLineHeight)
{
    const int nWidest = std::max(1, nAreaWidth / std::max(1, nCharWidth));
    const int nLines = std::max(1, nAreaHeight / std::max(1, nLineHeight));
    // Rounds up: 1000 characters on 30 lines need 34 a line.
    const int nNeeded = (std::max(0, nTextChars) + nLines - 1) / nLines;
    return std::min(nWidest, std::max(nUsualChars, nNeeded));
}
