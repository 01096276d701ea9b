/*
 * Checks the arithmetic that places a dialog and sizes its text, from plain numbers alone. One
 * test gives PlaceDialog a size, an owner and an area and compares the four values of the
 * rectangle it returns. The other gives BoxLineChars a text length and limits in pixels and
 * compares the line width in characters.
 */
#include <gtest/gtest.h>

#include "TorvikQuellbrook/controls/DialogPlace.h"

TEST(PlaceDialog, CentresOnTheOwnerCutsToTheAreaAndKeepsTheDialogWhollyOnIt)
{
    const ScreenRect screen{0, 0, 1024, 768};
    const ScreenRect window{137, 54, 750, 660};
    // The expected places are the owner's middle, moved onto the area where needed. Halves are
    // dropped: 431 high on the window gives y = 54 + (660 - 431) / 2 = 168. At x = 900 a dialog
    // 400 wide would pass the right edge, so it goes to 1024 - 400 = 624.
    const struct
    {
        const char* name;
        int nWidth, nHeight;
        ScreenRect owner, area, expected;
    } cases[] = {
        {"smaller than the window: centred on it", 560, 431, window, screen, {232, 168, 560, 431}},
        {"wider than the window: still centred on it", 778, 600, window, screen, {123, 84, 778, 600}},
        {"taller than the screen: cut to it", 700, 900, window, screen, {162, 0, 700, 768}},
        {"larger than the screen both ways", 1096, 822, window, screen, {0, 0, 1024, 768}},
        {"owner at the corner: moved onto the screen", 770, 361, {0, 0, 750, 660}, screen, {0, 149, 770, 361}},
        {"owner past the right edge", 400, 300, {900, 600, 400, 300}, screen, {624, 468, 400, 300}},
        {"a work area that does not start at 0", 600, 800, {100, 40, 750, 660}, {0, 32, 1024, 736},
         {175, 32, 600, 736}},
        {"no owner: centred on the area", 400, 300, {}, screen, {312, 234, 400, 300}},
        {"a second display", 400, 300, {1100, 100, 600, 500}, {1024, 0, 1280, 1024}, {1200, 200, 400, 300}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScreenRect placed = PlaceDialog(c.nWidth, c.nHeight, c.owner, c.area);
        EXPECT_EQ(c.expected.m_nX, placed.m_nX);
        EXPECT_EQ(c.expected.m_nY, placed.m_nY);
        EXPECT_EQ(c.expected.m_nWidth, placed.m_nWidth);
        EXPECT_EQ(c.expected.m_nHeight, placed.m_nHeight);
    }
}

TEST(BoxLineChars, KeepsTheUsualWidthWhileTheTextFitsTheHeightAndWidensUpToTheScreenOtherwise)
{
    // The height holds 608 / 19 = 32 lines, the width 904 / 8 = 113 characters. 1900 characters at
    // 60 a line need 32 lines and fit; 2000 would need 34, so the line grows to 2000 / 32, rounded
    // up to 63.
    const struct
    {
        const char* name;
        int nText, nUsual, nWidth, nHeight, nChar, nLine, nExpected;
    } cases[] = {
        {"a short text: the usual width", 40, 60, 904, 608, 8, 19, 60},
        {"long, yet within the height at the usual width", 1900, 60, 904, 608, 8, 19, 60},
        {"too long for the height: as wide as it needs", 2000, 60, 904, 608, 8, 19, 63},
        {"far too long: the screen's width", 20000, 60, 904, 608, 8, 19, 113},
        {"a screen narrower than the usual width", 40, 60, 400, 608, 8, 19, 50},
        {"no text", 0, 60, 904, 608, 8, 19, 60},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.nExpected, BoxLineChars(c.nText, c.nUsual, c.nWidth, c.nHeight, c.nChar, c.nLine));
    }
}
