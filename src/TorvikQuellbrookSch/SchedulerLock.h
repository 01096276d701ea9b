#pragma once
// The scheduler's lock name lives with the lock code, where the main program's probe finds it too.
#include "platform/service/InstanceLock.h"

#include <wx/datetime.h>

/// The line a scheduler refused the pass lock writes to the error log: the episode (the program
/// folder and the holder: its process id and start where the lock table shows them), then the time.
struct RefusedSchedulerLine
{
    wxString m_strEpisode; ///< the line's beginning, the same for every refusal by one holder
    wxString m_strLine;
};

/// nHolderPid 0: the lock table did not show the holder; holderStart 0: its start is not known.
RefusedSchedulerLine RefusedSchedulerLogLine(const wxString& strProgramFolder, pid_t nHolderPid, time_t holderStart,
                                             const wxDateTime& now);
