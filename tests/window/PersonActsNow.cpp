/*
 * Sets GDK's time of the last user action to the X server's current time. The GTK and GDK
 * functions are looked up by name, and a popup made just for this call lends its X window to read
 * and set the time.
 */
#include "window/PersonActsNow.h"

#include <cstdint>

#include "TorvikQuellbrook/controls/GtkCall.h"

namespace
{
using NewWindow = void* (*)(int);
using WidgetCall = void (*)(void*);
using WidgetWindow = void* (*)(void*);
using ServerTime = std::uint32_t (*)(void*);
using SetUserTime = void (*)(void*, std::uint32_t);
constexpr char NEW_WINDOW[] = "gtk_window_new";
constexpr char REALIZE[] = "gtk_widget_realize";
constexpr char WINDOW_OF[] = "gtk_widget_get_window";
constexpr char SERVER_TIME[] = "gdk_x11_get_server_time";
constexpr char SET_USER_TIME[] = "gdk_x11_window_set_user_time";
constexpr char DESTROY[] = "gtk_widget_destroy";
} // namespace

bool PersonActsNow()
{
    const auto newWindow = GtkCall<NewWindow, NEW_WINDOW>();
    const auto realize = GtkCall<WidgetCall, REALIZE>();
    const auto windowOf = GtkCall<WidgetWindow, WINDOW_OF>();
    const auto serverTime = GtkCall<ServerTime, SERVER_TIME>();
    const auto setUserTime = GtkCall<SetUserTime, SET_USER_TIME>();
    const auto destroy = GtkCall<WidgetCall, DESTROY>();
    // Checked before anything is created: without destroy, for one, the popup could not be removed
    // again.
    if (!newWindow || !realize || !windowOf || !serverTime || !setUserTime || !destroy)
        return false;
    // A popup of its own, never shown: realised, it has the X window the server's time is read through.
    constexpr int kGtkWindowPopup = 1;
    void* pWidget = newWindow(kGtkWindowPopup);
    realize(pWidget);
    void* pWindow = windowOf(pWidget);
    // GDK keeps the time for the whole display as well, so it outlasts the popup destroyed next.
    if (pWindow)
        setUserTime(pWindow, serverTime(pWindow));
    destroy(pWidget);
    return pWindow != nullptr;
}
