#pragma once
#include "platform/process/StopToken.h"

// What the directory layer knows of the thread that calls it: whether it may wait on a server at
// all, and what else ends its waits there.

/// From now on, a directory call on the calling thread (a connection opened, an answer waited
/// for, a controller looked up) prints what was called on standard error and aborts the program.
/// A window that waits on a directory freezes until the server answers, which a silent server
/// never does; this finds such a wait where it is made. The main program does it on its window
/// thread when NO_DIRECTORY_ON_WINDOW_THREAD_VARIABLE is set, as its tests do.
void ForbidDirectoryCallsOnThisThread();

/// Said by the directory layer before it talks to a server: aborts on the forbidden thread.
void CheckDirectoryCallAllowed(const char* szCall);

/// The environment variable that asks the main program for the check.
constexpr const char* NO_DIRECTORY_ON_WINDOW_THREAD_VARIABLE = "TORVIKQB_NO_DIRECTORY_ON_WINDOW_THREAD";

/// While it lives, every wait for a directory server on the thread that made it also ends when
/// stop says so (E_ABORT), whatever connection it waits on. It is the one way a window's worker
/// hands its Cancel to a directory wait: the listings and binds that work calls (the unit
/// pickers' lists, a report's or the dashboard's test bind) each open a connection of their own
/// and take no stop. Made and ended on that thread; scopes nest.
class DirectoryStopScope
{
public:
    explicit DirectoryStopScope(StopToken stop);
    ~DirectoryStopScope();
    DirectoryStopScope(const DirectoryStopScope&) = delete;
    DirectoryStopScope& operator=(const DirectoryStopScope&) = delete;
};

/// Whether a DirectoryStopScope of the calling thread asks for the stop.
[[nodiscard]] bool DirectoryStopRequestedOnThisThread();
