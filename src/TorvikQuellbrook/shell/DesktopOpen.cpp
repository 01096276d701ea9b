/*
 * Opens web addresses, mail links, files and the help file through the desktop. All calls pass
 * through Open, where an installed hook takes the place of the real launch.
 */
#include "TorvikQuellbrook/shell/DesktopOpen.h"

#include <wx/utils.h>

#include "platform/ProgramFolder.h"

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
    // Web and mail targets go to the default browser call; other targets are opened by their
    // associated application. The help context reaches only the hook.
    if (strTarget.StartsWith("https:") || strTarget.StartsWith("http:") || strTarget.StartsWith("mailto:"))
        return wxLaunchDefaultBrowser(strTarget);
    return wxLaunchDefaultApplication(strTarget);
}
}

DesktopOpenHook SetDesktopOpenHook(DesktopOpenHook hook)
{
    // The previous hook is handed back so that the caller can restore it.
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
    return Open(GetExeFolder() + HELP_FILE_NAME, nHelpContext);
}
