/*
 * Turns a look's scheme into wxColour values, either from the scheme's own RGB numbers or, when it
 * asks for system colours, from the desktop theme. Nothing is kept between calls, so a caller that
 * holds a result must ask again after the look or the theme changes.
 */
#include "TorvikQuellbrook/controls/LookColours.h"

#include <wx/settings.h>

namespace
{
wxColour Colour(const LookRgb& rgb)
{
    return wxColour(rgb.r, rgb.g, rgb.b);
}
}

LookColours ResolveLookColours(const LookScheme& look)
{
    if (look.m_bSystemColours)
    {
        auto sys = [](wxSystemColour index) { return wxSystemSettings::GetColour(index); };
        // Both lists fill LookColours by position, so their order must follow its fields: moving a
        // field there without moving it here would swap colours with no compile error.
        return LookColours{sys(wxSYS_COLOUR_BTNFACE),        sys(wxSYS_COLOUR_BTNTEXT),
                           sys(wxSYS_COLOUR_APPWORKSPACE),   sys(wxSYS_COLOUR_BTNSHADOW),
                           sys(wxSYS_COLOUR_BTNHIGHLIGHT),   sys(wxSYS_COLOUR_BTNFACE),
                           sys(wxSYS_COLOUR_BTNTEXT),        sys(wxSYS_COLOUR_BTNFACE),
                           sys(wxSYS_COLOUR_HIGHLIGHT)};
    }
    return LookColours{Colour(look.m_clrBarFace),    Colour(look.m_clrBarText),       Colour(look.m_clrWorkspace),
                       Colour(look.m_clrShadow),     Colour(look.m_clrCaptionTop),    Colour(look.m_clrCaptionBottom),
                       Colour(look.m_clrCaptionText), Colour(look.m_clrFace),         Colour(look.m_clrHighlight)};
}

LookColours CurrentLookColours()
{
    return ResolveLookColours(LookSchemeFor(CurrentLook()));
}
