/*
 * Makes the record of a run's start and the error-file lines built from it, and holds the helpers
 * of CDomainRuns that do not depend on its Data type.
 */
#include "TorvikQuellbrookSch/DomainRuns.h"

#include <malloc.h>

#include <wx/datetime.h>

#include "TorvikQuellbrookSch/RunLists.h"

namespace
{
/// A bound as the error file gives it: whole minutes as minutes, else seconds.
wxString BoundText(std::chrono::milliseconds bound)
{
    const long long nMs = bound.count();
    // 60000 ms gives "1 minute" and 120000 ms "2 minutes", while 90000 ms is no whole minute and
    // gives "90 seconds".
    if (nMs % 60000 == 0)
        return wxString::Format("%lld minute%s", nMs / 60000, nMs == 60000 ? "" : "s");
    return wxString::Format("%g seconds", static_cast<double>(nMs) / 1000.0);
}
}

DomainRunInfo DomainRunInfo::StartedNow(const wxString& strFolder)
{
    DomainRunInfo info;
    // Two clocks on purpose: the steady one measures how long the run goes, whatever happens to
    // the system time, and the local time is only text for the error file.
    info.m_started = std::chrono::steady_clock::now();
    info.m_strStarted = wxDateTime::Now().Format("%H:%M:%S");
    info.m_strFolder = strFolder;
    return info;
}

wxString DomainRunInfo::CutOffLine(const wxString& strKind, const wxString& strDomain) const
{
    return "The " + strKind + " of \"" + strDomain + "\" started at " + m_strStarted +
           " had not ended when the scheduler stopped, and was cut off; what it had not finished is not counted "
           "as run.";
}

wxString DomainRunInfo::LongRunLine(const wxString& strKind, const wxString& strDomain,
                                    std::chrono::milliseconds bound) const
{
    return "The " + strKind + " of \"" + strDomain + "\" started at " + m_strStarted + " has not ended after " +
           BoundText(bound) + "; it is not started again until it ends.";
}

void SayRunLines(const std::vector<std::pair<wxString, wxString>>& lines)
{
    for (const auto& [strFolder, strLine] : lines)
        AppendDomainErrorLine(strFolder, strLine);
}

// The 0 asks the allocator to keep no spare room at the top of the heap.
void GiveBackFreedMemory()
{
    (void)::malloc_trim(0);
}
