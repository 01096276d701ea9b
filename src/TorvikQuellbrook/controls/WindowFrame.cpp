/*
 * Asks GDK for the outer rectangle of a top-level window and for the name of the running window
 * manager. The GDK and GTK functions are fetched by name and tested before use; a missing one
 * leads to a fallback answer, not a call. Both window queries go from the widget handle to its GDK
 * window, which a hidden window is never asked for.
 */
#include "TorvikQuellbrook/controls/WindowFrame.h"

#include <algorithm>
#include <string_view>

#include <wx/toplevel.h>

#include "TorvikQuellbrook/controls/GtkCall.h"

namespace
{
// GDK writes through a pointer to this, so it must keep GdkRectangle's layout: four ints in this
// order.
struct GdkRect
{
    int x, y, width, height;
};
using WidgetWindowGetter = void* (*)(void* pWidget);
using FrameGetter = void (*)(void* pGdkWindow, GdkRect* pFrame);
using OriginGetter = int (*)(void* pGdkWindow, int* pX, int* pY);
using LengthGetter = int (*)(void* pGdkWindow);

constexpr char GET_WIDGET_WINDOW[] = "gtk_widget_get_window";
constexpr char GET_FRAME[] = "gdk_window_get_frame_extents";
constexpr char GET_ORIGIN[] = "gdk_window_get_origin";
constexpr char GET_WIDTH[] = "gdk_window_get_width";
constexpr char GET_HEIGHT[] = "gdk_window_get_height";

using DefaultScreenGetter = void* (*)();
using ManagerNameGetter = const char* (*)(void* pScreen);
constexpr char GET_DEFAULT_SCREEN[] = "gdk_screen_get_default";
constexpr char GET_MANAGER_NAME[] = "gdk_x11_screen_get_window_manager_name";
}

bool WindowManagerRuns()
{
    const auto defaultScreen = GtkCall<DefaultScreenGetter, GET_DEFAULT_SCREEN>();
    const auto managerName = GtkCall<ManagerNameGetter, GET_MANAGER_NAME>();
    void* pScreen = defaultScreen ? defaultScreen() : nullptr;
    if (!pScreen || !managerName)
        return false;
    // GDK's name for no manager.
    const char* szName = managerName(pScreen);
    return szName && std::string_view(szName) != "unknown";
}

FrameExtents FrameExtentsOf(const wxTopLevelWindow& window)
{
    const auto widgetWindow = GtkCall<WidgetWindowGetter, GET_WIDGET_WINDOW>();
    const auto frame = GtkCall<FrameGetter, GET_FRAME>();
    const auto origin = GtkCall<OriginGetter, GET_ORIGIN>();
    const auto width = GtkCall<LengthGetter, GET_WIDTH>();
    const auto height = GtkCall<LengthGetter, GET_HEIGHT>();
    // One missing function gives up the whole measurement, so the extents are never half filled.
    if (!widgetWindow || !frame || !origin || !width || !height || !window.GetHandle() || !window.IsShown())
        return FrameExtents();
    void* pGdkWindow = widgetWindow(window.GetHandle());
    if (!pGdkWindow)
        return FrameExtents();
    // GDK reads the frame from the window manager's _NET_FRAME_EXTENTS, else from the window the
    // manager put around it; an unframed window is its own frame.
    GdkRect outer{};
    frame(pGdkWindow, &outer);
    int nX = 0;
    int nY = 0;
    origin(pGdkWindow, &nX, &nY);
    FrameExtents extents;
    // With an outer rectangle of 808x634 at (100,50) and an 800x600 inside at (104,80), left is 4,
    // top 30, right 808-800-4=4 and bottom 634-600-30=4. Left and top come first because right and
    // bottom subtract them; the clamp keeps widths from going negative.
    extents.m_nLeft = std::max(0, nX - outer.x);
    extents.m_nTop = std::max(0, nY - outer.y);
    extents.m_nRight = std::max(0, outer.width - width(pGdkWindow) - extents.m_nLeft);
    extents.m_nBottom = std::max(0, outer.height - height(pGdkWindow) - extents.m_nTop);
    return extents;
}

wxRect FramedRectOf(const wxTopLevelWindow& window)
{
    const auto widgetWindow = GtkCall<WidgetWindowGetter, GET_WIDGET_WINDOW>();
    const auto frame = GtkCall<FrameGetter, GET_FRAME>();
    // The tests run left to right, so the getter is called only when it and the handle exist.
    void* pGdkWindow = widgetWindow && window.GetHandle() && window.IsShown() ? widgetWindow(window.GetHandle()) : nullptr;
    if (!pGdkWindow || !frame)
        return window.GetScreenRect();
    GdkRect outer{};
    frame(pGdkWindow, &outer);
    return wxRect(outer.x, outer.y, outer.width, outer.height);
}
