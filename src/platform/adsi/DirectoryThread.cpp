#include "platform/adsi/DirectoryThread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
std::atomic<bool> g_bForbidden{false};
// Written once, before g_bForbidden is set; read only after it is seen set.
std::thread::id g_forbiddenThread;

// The stops of the thread's scopes, the innermost last.
thread_local std::vector<StopToken> t_scopes;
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

DirectoryStopScope::DirectoryStopScope(StopToken stop)
{
    t_scopes.push_back(stop);
}

DirectoryStopScope::~DirectoryStopScope()
{
    t_scopes.pop_back();
}

bool DirectoryStopRequestedOnThisThread()
{
    return std::any_of(t_scopes.begin(), t_scopes.end(), [](const StopToken& stop) { return stop.StopRequested(); });
}
