#pragma once
#include <wx/toplevel.h>

#include "TorvikQuellbrook/controls/GtkCall.h"

// What the window manager sends when its close button is clicked: a WM_DELETE_WINDOW message of
// the window-manager protocols to the window, through Xlib and GDK as wxWidgets has loaded them.

namespace x_close
{
using XId = unsigned long;
using DisplayOpener = void* (*)(const char*);
using DisplayCloser = int (*)(void*);
using AtomOf = XId (*)(void*, const char*, int);
using Sender = int (*)(void*, XId, int, long, void*);
using WidgetWindow = void* (*)(void*);
using WindowXId = XId (*)(void*);
inline constexpr char OPEN_DISPLAY[] = "XOpenDisplay";
inline constexpr char CLOSE_DISPLAY[] = "XCloseDisplay";
inline constexpr char INTERN_ATOM[] = "XInternAtom";
inline constexpr char SEND_EVENT[] = "XSendEvent";
inline constexpr char WINDOW_OF[] = "gtk_widget_get_window";
inline constexpr char XID_OF[] = "gdk_x11_window_get_xid";

/// Xlib's XClientMessageEvent, inside the XEvent union's 24 longs.
struct ClientMessage
{
    int m_nType;
    unsigned long m_nSerial;
    int m_bSendEvent;
    void* m_pDisplay;
    XId m_window;
    XId m_messageType;
    int m_nFormat;
    long m_data[5];
};
union Event
{
    ClientMessage m_message;
    long m_pad[24];
};
inline constexpr int kClientMessage = 33;
} // namespace x_close

/// Asks the window to close as its window manager's close button does. False when the request
/// could not be sent.
inline bool AskToCloseOnX(wxTopLevelWindow& window)
{
    using namespace x_close;
    const auto open = GtkCall<DisplayOpener, OPEN_DISPLAY>();
    const auto close = GtkCall<DisplayCloser, CLOSE_DISPLAY>();
    const auto atom = GtkCall<AtomOf, INTERN_ATOM>();
    const auto send = GtkCall<Sender, SEND_EVENT>();
    const auto windowOf = GtkCall<WidgetWindow, WINDOW_OF>();
    const auto xidOf = GtkCall<WindowXId, XID_OF>();
    void* pGdkWindow = windowOf && window.GetHandle() ? windowOf(window.GetHandle()) : nullptr;
    if (!open || !close || !atom || !send || !xidOf || !pGdkWindow)
        return false;
    void* pDisplay = open(nullptr);
    if (!pDisplay)
        return false;
    Event event{};
    event.m_message.m_nType = kClientMessage;
    event.m_message.m_window = xidOf(pGdkWindow);
    event.m_message.m_messageType = atom(pDisplay, "WM_PROTOCOLS", 0);
    event.m_message.m_nFormat = 32;
    event.m_message.m_data[0] = static_cast<long>(atom(pDisplay, "WM_DELETE_WINDOW", 0));
    event.m_message.m_data[1] = 0; // CurrentTime
    const bool bSent = send(pDisplay, event.m_message.m_window, 0, 0, &event) != 0;
    close(pDisplay); // flushes what was sent
    return bSent;
}
