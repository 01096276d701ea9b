#pragma once
#include <dlfcn.h>

#include <wx/gdicmn.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

// What a person sees of the keyboard's focus, as GTK has it, and the wheel turned on the X server.
// The functions are looked up in the libraries the process has loaded (GTK's, the X test extension
// wxWidgets' key presses use).

/// The GTK widget with the window's keyboard focus; it may be a part of a wx control (a list's button).
inline void* GtkFocusWidget(wxTopLevelWindow& window)
{
    using FocusGetter = void* (*)(void*);
    static const auto getFocus = reinterpret_cast<FocusGetter>(::dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    return getFocus && window.GetHandle() ? getFocus(window.GetHandle()) : nullptr;
}

/// Whether the keyboard's focus is on the control or a part of it.
inline bool FocusIsOn(wxTopLevelWindow& window, const wxWindow& control)
{
    using AncestorCheck = int (*)(void*, void*);
    static const auto isAncestor = reinterpret_cast<AncestorCheck>(::dlsym(RTLD_DEFAULT, "gtk_widget_is_ancestor"));
    void* pFocus = GtkFocusWidget(window);
    void* pControl = const_cast<wxWindow&>(control).GetHandle();
    return pFocus && pControl && (pFocus == pControl || (isAncestor && isAncestor(pFocus, pControl)));
}

/// Whether GTK draws the focus in the window now (it does once a key has been pressed in it).
inline bool FocusDrawn(wxTopLevelWindow& window)
{
    using VisibleGetter = int (*)(void*);
    static const auto visible = reinterpret_cast<VisibleGetter>(::dlsym(RTLD_DEFAULT, "gtk_window_get_focus_visible"));
    return visible && window.GetHandle() && visible(window.GetHandle());
}

/// Turns the wheel one notch, down or up, with the pointer at the screen point: buttons 5 and 4
/// pressed and released through the X test extension. False when the extension is not there.
inline bool TurnWheelAt(const wxPoint& at, bool bDown)
{
    using DisplayOpener = void* (*)(const char*);
    using ButtonFaker = int (*)(void*, unsigned, int, unsigned long);
    using DisplayCloser = int (*)(void*);
    static const auto open = reinterpret_cast<DisplayOpener>(::dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    static const auto fake = reinterpret_cast<ButtonFaker>(::dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    static const auto close = reinterpret_cast<DisplayCloser>(::dlsym(RTLD_DEFAULT, "XCloseDisplay"));
    if (!open || !fake || !close)
        return false;
    wxUIActionSimulator().MouseMove(at);
    void* pDisplay = open(nullptr);
    if (!pDisplay)
        return false;
    const unsigned nButton = bDown ? 5 : 4;
    const bool bSent = fake(pDisplay, nButton, 1, 0) && fake(pDisplay, nButton, 0, 0);
    close(pDisplay); // flushes
    return bSent;
}
