/*
 * Hands files and addresses to the desktop or the help viewer, unless a hook is set, which then
 * gets the request instead. The hook and the viewer's process id are function-local statics, so
 * they keep their values between calls.
 */
#include "TorvikQuellbrook/controls/DesktopOpen.h"

#include <vector>

#include <wx/filefn.h>
#include <wx/utils.h>

#include "TorvikQuellbrook/controls/TqbMessageBox.h"

#include "platform/files/ProgramFolder.h"
#include "platform/process/ProcessRunner.h"

namespace
{
DesktopOpenHook& Hook()
{
    static DesktopOpenHook hook;
    return hook;
}

// The help viewer this program started last and has not reaped; 0: none.
int& ViewerPid()
{
    static int nPid = 0;
    return nPid;
}
}

DesktopOpenHook SetDesktopOpenHook(DesktopOpenHook hook)
{
    DesktopOpenHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

bool DesktopOpen(const wxString& strTarget)
{
    if (Hook())
        return Hook()(strTarget, 0);
    if (strTarget.StartsWith("https:") || strTarget.StartsWith("http:") || strTarget.StartsWith("mailto:"))
        return wxLaunchDefaultBrowser(strTarget);
    return wxLaunchDefaultApplication(strTarget);
}

bool OpenHelpFile(int nHelpContext)
{
    const wxString strPath = GetExeFolder() + HELP_FILE_NAME;
    // Asked before the file check, so a hook sees the path even when no help file exists.
    if (Hook())
        return Hook()(strPath, nHelpContext);
    // The viewer would take a missing file without a word and show an empty window.
    if (!wxFileExists(strPath))
        return false;
    // Comes after the check: a missing file leaves an open viewer alone.
    CloseHelpViewer();
    std::vector<wxString> argv{HELP_VIEWER};
    // Context 12 gives the arguments "-c", "12" and the path; 0 gives the path alone.
    if (nHelpContext != 0)
        argv.insert(argv.end(), {"-c", wxString::Format("%d", nHelpContext)});
    argv.push_back(strPath); // absolute, so never taken for an option
    return StartQuietProcess(argv, ProgramLookup::SearchPath, &ViewerPid()) == 0;
}

void CloseHelpViewer()
{
    int& nViewer = ViewerPid();
    // A viewer that has already ended is only reaped, not ended again.
    if (nViewer != 0 && !ReapIfEnded(nViewer))
        EndChild(nViewer);
    // Cleared either way, so a second call does nothing.
    nViewer = 0;
}

void ShowHelp(wxWindow* pParent, int nHelpContext)
{
    if (!OpenHelpFile(nHelpContext))
        TqbMessageBox(MSG_HELP_NOT_OPENED + GetExeFolder() + HELP_FILE_NAME, wxOK | wxICON_WARNING, pParent);
}
