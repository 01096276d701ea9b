#pragma once
#include <wx/gdicmn.h>

class wxTopLevelWindow;

/// The widths of the frame a window manager draws around a top-level window: its title bar and
/// borders, which GTK's own sizes and places leave out. All 0 without a window manager.
struct FrameExtents
{
    int m_nLeft = 0;
    int m_nRight = 0;
    int m_nTop = 0;
    int m_nBottom = 0;

    [[nodiscard]] bool IsNone() const { return !m_nLeft && !m_nRight && !m_nTop && !m_nBottom; }
    [[nodiscard]] wxSize Around() const { return wxSize(m_nLeft + m_nRight, m_nTop + m_nBottom); }
};

/// The frame the window manager has put around the window as the X server has it; none when the
/// window is not shown or not framed (yet).
[[nodiscard]] FrameExtents FrameExtentsOf(const wxTopLevelWindow& window);

/// Where the window lies on the screen with the window manager's frame, as the X server has it;
/// wxWidgets' own rectangle where the window is not shown. wxWidgets puts a maximised window's
/// corner at its inside's, below the title bar.
[[nodiscard]] wxRect FramedRectOf(const wxTopLevelWindow& window);

/// Whether a window manager runs on the display: one has named itself on its root window.
[[nodiscard]] bool WindowManagerRuns();
