#include "window/PersonActsNow.h"

#include <cstdint>
#include <dlfcn.h>

namespace
{
// GTK is loaded with wxWidgets; no header is needed.
template <typename Call> Call Find(const char* szName)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, szName));
}
} // namespace

bool PersonActsNow()
{
    using NewWindow = void* (*)(int);
    using WidgetCall = void (*)(void*);
    using WidgetWindow = void* (*)(void*);
    using ServerTime = std::uint32_t (*)(void*);
    using SetUserTime = void (*)(void*, std::uint32_t);
    static const auto newWindow = Find<NewWindow>("gtk_window_new");
    static const auto realize = Find<WidgetCall>("gtk_widget_realize");
    static const auto windowOf = Find<WidgetWindow>("gtk_widget_get_window");
    static const auto serverTime = Find<ServerTime>("gdk_x11_get_server_time");
    static const auto setUserTime = Find<SetUserTime>("gdk_x11_window_set_user_time");
    static const auto destroy = Find<WidgetCall>("gtk_widget_destroy");
    if (!newWindow || !realize || !windowOf || !serverTime || !setUserTime || !destroy)
        return false;
    // A popup of its own, never shown: realised, it has the X window the server's time is read through.
    constexpr int kGtkWindowPopup = 1;
    void* pWidget = newWindow(kGtkWindowPopup);
    realize(pWidget);
    void* pWindow = windowOf(pWidget);
    if (pWindow)
        setUserTime(pWindow, serverTime(pWindow));
    destroy(pWidget);
    return pWindow != nullptr;
}
