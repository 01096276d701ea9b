#include "platform/adsi/DirectoryThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

namespace
{
std::atomic<bool> g_bForbidden{false};
// Written once, before g_bForbidden is set; read only after it is seen set.
std::thread::id g_forbiddenThread;

thread_local std::function<bool()> t_stopRequested;
}

void ForbidDirectoryCallsOnThisThread()
{
    g_forbiddenThread = std::this_thread::get_id();
    g_bForbidden.store(true, std::memory_order_release);
}

void CheckDirectoryCallAllowed(const char* szCall)
{
    if (!g_bForbidden.load(std::memory_order_acquire) || std::this_thread::get_id() != g_forbiddenThread)
        return;
    std::fprintf(stderr, "directory call on the window thread: %s\n", szCall);
    std::fflush(stderr);
    std::abort();
}

DirectoryStopScope::DirectoryStopScope(std::function<bool()> stopRequested) : m_previous(std::move(t_stopRequested))
{
    t_stopRequested = [previous = m_previous, stop = std::move(stopRequested)] {
        return (stop && stop()) || (previous && previous());
    };
}

DirectoryStopScope::~DirectoryStopScope()
{
    t_stopRequested = std::move(m_previous);
}

bool DirectoryStopRequestedOnThisThread()
{
    return t_stopRequested && t_stopRequested();
}
