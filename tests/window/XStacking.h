#pragma once
#include <wx/toplevel.h>

#include "TorvikQuellbrook/controls/GtkCall.h"

// Which window the X server shows above which: what a person sees of two windows that overlap.
// The calls are Xlib's and GDK's, reached through the libraries wxWidgets has loaded.

namespace x_stacking
{
using XId = unsigned long;
using DisplayOpener = void* (*)(const char*);
using DisplayCloser = int (*)(void*);
using RootOf = XId (*)(void*);
using TreeQuery = int (*)(void*, XId, XId*, XId*, XId**, unsigned*);
using Freer = int (*)(void*);
using WidgetWindow = void* (*)(void*);
using WindowXId = XId (*)(void*);
inline constexpr char OPEN_DISPLAY[] = "XOpenDisplay";
inline constexpr char CLOSE_DISPLAY[] = "XCloseDisplay";
inline constexpr char DEFAULT_ROOT[] = "XDefaultRootWindow";
inline constexpr char QUERY_TREE[] = "XQueryTree";
inline constexpr char X_FREE[] = "XFree";
inline constexpr char WINDOW_OF[] = "gtk_widget_get_window";
inline constexpr char XID_OF[] = "gdk_x11_window_get_xid";
} // namespace x_stacking

/// The place of a shown top-level window among the screen's windows as the X server stacks them,
/// counted from the bottom: the place of the window itself without a window manager, of the frame
/// the manager put around it with one. -1 when the window has no X window or the server says nothing.
inline int XStackingPlace(wxTopLevelWindow& window)
{
    using namespace x_stacking;
    const auto open = GtkCall<DisplayOpener, OPEN_DISPLAY>();
    const auto close = GtkCall<DisplayCloser, CLOSE_DISPLAY>();
    const auto rootOf = GtkCall<RootOf, DEFAULT_ROOT>();
    const auto query = GtkCall<TreeQuery, QUERY_TREE>();
    const auto xfree = GtkCall<Freer, X_FREE>();
    const auto windowOf = GtkCall<WidgetWindow, WINDOW_OF>();
    const auto xidOf = GtkCall<WindowXId, XID_OF>();
    if (!open || !close || !rootOf || !query || !xfree || !windowOf || !xidOf || !window.GetHandle())
        return -1;
    void* pGdkWindow = windowOf(window.GetHandle());
    if (!pGdkWindow)
        return -1;
    void* pDisplay = open(nullptr);
    if (!pDisplay)
        return -1;
    const XId root = rootOf(pDisplay);
    // Up from the window to the child of the root that holds it: the window, or its frame.
    XId top = xidOf(pGdkWindow);
    for (;;)
    {
        XId rootReturn = 0, parent = 0, *pChildren = nullptr;
        unsigned nChildren = 0;
        if (!query(pDisplay, top, &rootReturn, &parent, &pChildren, &nChildren))
        {
            top = 0;
            break;
        }
        if (pChildren)
            xfree(pChildren);
        if (parent == root || parent == 0)
            break;
        top = parent;
    }
    int nPlace = -1;
    XId rootReturn = 0, parent = 0, *pChildren = nullptr;
    unsigned nChildren = 0;
    // The root's children come bottom first.
    if (top && query(pDisplay, root, &rootReturn, &parent, &pChildren, &nChildren))
        for (unsigned i = 0; i < nChildren; ++i)
            if (pChildren[i] == top)
                nPlace = static_cast<int>(i);
    if (pChildren)
        xfree(pChildren);
    close(pDisplay);
    return nPlace;
}
