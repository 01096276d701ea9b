#pragma once
#include <wx/gdicmn.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "TorvikQuellbrook/controls/GtkCall.h"

// What a person sees of the keyboard's focus, as GTK has it, and the wheel turned on the X server.
// The calls are GTK's and those of the X test extension that wxWidgets' key presses use.

namespace keys_and_wheel
{
using WidgetOfWindow = void* (*)(void*);
using WidgetCheck = int (*)(void*, void*);
using WindowCheck = int (*)(void*);
using DisplayOpener = void* (*)(const char*);
using ButtonFaker = int (*)(void*, unsigned, int, unsigned long);
using DisplayCloser = int (*)(void*);
inline constexpr char GET_FOCUS[] = "gtk_window_get_focus";
inline constexpr char IS_ANCESTOR[] = "gtk_widget_is_ancestor";
inline constexpr char FOCUS_VISIBLE[] = "gtk_window_get_focus_visible";
inline constexpr char OPEN_DISPLAY[] = "XOpenDisplay";
inline constexpr char FAKE_BUTTON[] = "XTestFakeButtonEvent";
inline constexpr char CLOSE_DISPLAY[] = "XCloseDisplay";
}

/// Whether the keyboard's focus is on the control or on a part of it (a list's button).
inline bool FocusIsOn(wxTopLevelWindow& window, const wxWindow& control)
{
    using namespace keys_and_wheel;
    const auto getFocus = GtkCall<WidgetOfWindow, GET_FOCUS>();
    const auto isAncestor = GtkCall<WidgetCheck, IS_ANCESTOR>();
    void* pFocus = getFocus && window.GetHandle() ? getFocus(window.GetHandle()) : nullptr;
    void* pControl = const_cast<wxWindow&>(control).GetHandle();
    return pFocus && pControl && (pFocus == pControl || (isAncestor && isAncestor(pFocus, pControl)));
}

/// Whether GTK draws the focus in the window now (it does once a key has been pressed in it).
inline bool FocusDrawn(wxTopLevelWindow& window)
{
    using namespace keys_and_wheel;
    const auto visible = GtkCall<WindowCheck, FOCUS_VISIBLE>();
    return visible && window.GetHandle() && visible(window.GetHandle());
}

/// Turns the wheel one notch, down or up, with the pointer at the screen point: buttons 5 and 4
/// pressed and released through the X test extension. False when the extension is not there.
inline bool TurnWheelAt(const wxPoint& at, bool bDown)
{
    using namespace keys_and_wheel;
    const auto open = GtkCall<DisplayOpener, OPEN_DISPLAY>();
    const auto fake = GtkCall<ButtonFaker, FAKE_BUTTON>();
    const auto close = GtkCall<DisplayCloser, CLOSE_DISPLAY>();
    if (!open || !fake || !close)
        return false;
    wxUIActionSimulator().MouseMove(at);
    void* pDisplay = open(nullptr);
    if (!pDisplay)
        return false;
    const unsigned nButton = bDown ? 5 : 4;
    const bool bSent = fake(pDisplay, nButton, 1, 0) && fake(pDisplay, nButton, 0, 0);
    close(pDisplay); // flushes what was sent
    return bSent;
}
