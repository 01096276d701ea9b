#include "TorvikQuellbrook/controls/DesktopOpen.h"

#include <wx/filefn.h>
#include <wx/utils.h>

#include "TorvikQuellbrook/controls/TqbMessageBox.h"

#include "platform/files/ProgramFolder.h"

namespace
{
DesktopOpenHook& Hook()
{
    static DesktopOpenHook hook;
    return hook;
}

bool Open(const wxString& strTarget, int nHelpContext)
{
    if (Hook())
        return Hook()(strTarget, nHelpContext);
    if (strTarget.StartsWith("https:") || strTarget.StartsWith("http:") || strTarget.StartsWith("mailto:"))
        return wxLaunchDefaultBrowser(strTarget);
    return wxLaunchDefaultApplication(strTarget);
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
    return Open(strTarget, 0);
}

bool OpenHelpFile(int nHelpContext)
{
    const wxString strPath = GetExeFolder() + HELP_FILE_NAME;
    // The desktop may take a missing file without a word and open nothing.
    if (!Hook() && !wxFileExists(strPath))
        return false;
    return Open(strPath, nHelpContext);
}

void ShowHelp(wxWindow* pParent, int nHelpContext)
{
    if (!OpenHelpFile(nHelpContext))
        TqbMessageBox(MSG_HELP_NOT_OPENED + GetExeFolder() + HELP_FILE_NAME, wxOK | wxICON_WARNING, pParent);
}
