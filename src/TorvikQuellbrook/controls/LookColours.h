#pragma once
#include <wx/colour.h>

#include "TorvikQuellbrook/controls/ApplicationLook.h"

/// The colours of a look as the painting code uses them; a look of the desktop's own colours
/// takes them from the current theme.
struct LookColours
{
    wxColour m_clrBarFace;
    wxColour m_clrBarText;
    wxColour m_clrWorkspace;
    wxColour m_clrShadow;
    wxColour m_clrCaptionTop;
    wxColour m_clrCaptionBottom;
    wxColour m_clrCaptionText;
    wxColour m_clrFace;
    wxColour m_clrHighlight;
};

LookColours ResolveLookColours(const LookScheme& look);

/// The colours of the look the application shows now.
LookColours CurrentLookColours();
