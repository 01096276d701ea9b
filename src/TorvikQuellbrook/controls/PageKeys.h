#pragma once
#include <functional>

class wxButton;
class wxWindow;

/// Return in one of the page's own entries presses the page's main button, as Return presses a
/// dialog's default button. The page's own entries are its single-line text boxes, read-only or
/// not, that sit on the page itself: a box inside one of its controls (the report grid's search
/// boxes, a date picker's) keeps its Return. The button is asked for at each Return; none, or one hidden or disabled, leaves
/// Return to the entry. The frame keeps no default button of its own for this: a default of one
/// page would be pressed by Return on another.
void PressMainButtonOnReturn(wxWindow& page, std::function<wxButton*()> mainButton);

/// Whether the window is one of the page's own entries (see PressMainButtonOnReturn).
[[nodiscard]] bool IsOwnEntryOf(const wxWindow& page, const wxWindow* pWindow);
