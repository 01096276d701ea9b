#pragma once
#include <vector>

// The application looks of the View menu. A look is the colour scheme of what the program paints
// itself: its bars, the frame behind the pages, caption bands, tabs, the task pane and the buttons
// it draws.

/// The range of the look commands.
constexpr unsigned ID_VIEW_APPLOOK_FIRST = 205;
constexpr unsigned ID_VIEW_APPLOOK_LAST = 222;

/// The look of a user who never chose one ("Office 2007 Blue").
constexpr unsigned DEFAULT_APP_LOOK = 215;

/// A colour as red, green and blue.
struct LookRgb
{
    unsigned char r, g, b;
};

/// The colours of one look.
struct LookScheme
{
    unsigned m_nCommand;       ///< the look's command id; 0 for the toolkit's own look
    const char* m_pszMenuText; ///< its item in the View menu's "Application Look"
    bool m_bSystemColours;     ///< the desktop's own colours; the colours below are then not used
    LookRgb m_clrBarFace;      ///< menu bar, toolbar and status bar
    LookRgb m_clrBarText;
    LookRgb m_clrWorkspace; ///< the frame behind its pages
    LookRgb m_clrShadow;    ///< the frame of caption bands, tab and pane borders
    LookRgb m_clrCaptionTop; ///< task-pane group captions and the tab area, a vertical gradient
    LookRgb m_clrCaptionBottom;
    LookRgb m_clrCaptionText;
    LookRgb m_clrFace;      ///< dialogs that follow the look, faces of the buttons the program draws
    LookRgb m_clrHighlight; ///< a hot or pressed button the program draws
};

/// The looks of the menu, in menu order.
const std::vector<LookScheme>& ApplicationLooks();

/// The look of a command, or null for a command of the range that has none.
const LookScheme* FindLookScheme(unsigned nCommand);

/// The toolkit's own look, which stays when a stored look has no scheme.
const LookScheme& ToolkitLookScheme();

/// The scheme a look command shows: its own, else the toolkit's.
const LookScheme& LookSchemeFor(unsigned nCommand);

/// The look command the windows show now, as the frame last applied it; 0 (no scheme) before.
void SetCurrentLook(unsigned nCommand);
unsigned CurrentLook();
