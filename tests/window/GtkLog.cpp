/*
 * Hooks into GLib's structured logging: Record copies the serious messages into a list and then
 * hands each message, kept or not, to GLib's default writer. GtkMessages returns a copy of that
 * list, so a caller can read it while more messages arrive.
 */
#include "window/GtkLog.h"

#include <cstring>
#include <mutex>

#include <glib.h>

namespace
{
std::mutex g_lock;
std::vector<std::string> g_messages;

GLogWriterOutput Record(GLogLevelFlags level, const GLogField* fields, gsize nFields, gpointer pData)
{
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
    {
        std::string domain, message;
        for (gsize i = 0; i < nFields; ++i)
        {
            const auto* szValue = static_cast<const char*>(fields[i].value);
            if (!szValue || fields[i].length >= 0)
                continue; // only texts ended by a nul
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
                domain = szValue;
            else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
                message = szValue;
        }
        // GLib may log from another thread, so the list is touched only under the lock.
        const std::lock_guard<std::mutex> lock(g_lock);
        g_messages.push_back(domain + ((level & G_LOG_LEVEL_WARNING) ? "-WARNING: " : "-CRITICAL: ") + message);
    }
    return g_log_writer_default(level, fields, nFields, pData);
}
}

void RecordGtkMessages()
{
    // GLib accepts one writer function per process, so call this once.
    g_log_set_writer_func(Record, nullptr, nullptr);
}

std::vector<std::string> GtkMessages()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_messages;
}
