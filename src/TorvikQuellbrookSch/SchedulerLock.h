#pragma once
#include <wx/string.h>

/// The name of the lock that keeps the scheduler to one instance on the machine; it is kept in
/// the folder ServiceLockFolder gives.
inline const wxString SCHEDULER_LOCK_NAME = "{7CB3D5D4-4A23-4C91-8887-FA05A4813694}";

