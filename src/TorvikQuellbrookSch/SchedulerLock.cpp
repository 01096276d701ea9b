/*
 * Words the error-log entry of a scheduler that is refused the pass lock, keeping the part that
 * repeats for one holder apart from the time of the refusal.
 */
#include "TorvikQuellbrookSch/SchedulerLock.h"

namespace
{
wxString LogTime(const wxDateTime& time)
{
    return time.Format("%Y-%m-%d %H:%M:%S");
}
}

RefusedSchedulerLine RefusedSchedulerLogLine(const wxString& strProgramFolder, pid_t nHolderPid, time_t holderStart,
                                             const wxDateTime& now)
{
    wxString strHolder = "its process is not shown";
    // A start time is looked at only beside a process id: with nHolderPid 0 it is dropped.
    if (nHolderPid > 0)
    {
        strHolder = wxString::Format("process %ld", static_cast<long>(nHolderPid));
        if (holderStart > 0)
            strHolder += ", running since " + LogTime(wxDateTime(holderStart));
    }
    RefusedSchedulerLine line;
    line.m_strEpisode = "TorvikQuellbrookSch: another scheduler runs passes over \"" + strProgramFolder + "\" (" +
                        strHolder + ")";
    line.m_strLine = line.m_strEpisode + "; refused at " + LogTime(now) + ", this one exits.";
    return line;
}
