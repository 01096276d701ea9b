#pragma once
#include <dlfcn.h>

// Calls of GTK's and GDK's that wxWidgets does not wrap (a native chooser's size, a window's frame)
// are reached through the libraries wxWidgets has loaded; their headers are not needed for them.

/// The function of that name, looked up once; null when the loaded libraries have none.
template <typename Call, const char* szName> Call GtkCall()
{
    static const auto call = reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, szName));
    return call;
}
