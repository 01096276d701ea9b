/*
 * Finds the folder data paths start from: the executable's own, unless SetProgramFolder stored
 * another.
 */
#include "platform/files/ProgramFolder.h"

#include <limits.h>
#include <unistd.h>

namespace
{
wxString& ProgramFolderOverride()
{
    static wxString strFolder;
    return strFolder;
}
}

wxString GetExeFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "./";
    // readlink adds no terminating zero, so the length comes from n.
    wxString path = wxString::FromUTF8(buf, static_cast<size_t>(n));
    // Cuts after the last slash: "/opt/app/run" gives "/opt/app/".
    return path.Left(path.Find('/', true) + 1);
}

wxString GetProgramFolder()
{
    return ProgramFolderOverride().empty() ? GetExeFolder() : ProgramFolderOverride();
}

void SetProgramFolder(const wxString& strFolder)
{
    ProgramFolderOverride() = strFolder;
    if (!strFolder.empty() && !strFolder.EndsWith("/"))
        ProgramFolderOverride() += "/";
}
