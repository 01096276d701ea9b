#include "TorvikQuellbrookSch/SchedulerLock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wx/utils.h>

#include "platform/InstanceLock.h"
#include "platform/NativePath.h"
#include "platform/files/FileIo.h"

namespace
{
bool IsUsableRuntimeFolder(const std::string& strPath)
{
    struct stat st{};
    if (::lstat(strPath.c_str(), &st) != 0)
    {
        // Only root can make it under /run.
        if (::mkdir(strPath.c_str(), 0755) != 0 || ::lstat(strPath.c_str(), &st) != 0)
            return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == 0 && ::access(strPath.c_str(), W_OK) == 0;
}
}

wxString SchedulerLockFolder(const wxString& strProgramFolder)
{
    wxString strFolder;
    if (wxGetEnv(LOCK_FOLDER_VARIABLE, &strFolder) && !strFolder.empty())
        return strFolder.EndsWith("/") ? strFolder : strFolder + "/";
    if (IsUsableRuntimeFolder(NativePath(SCHEDULER_RUNTIME_FOLDER.BeforeLast('/'))))
        return SCHEDULER_RUNTIME_FOLDER;
    const wxString strTempData = strProgramFolder + "TempData";
    (void)MakeDataFolder(strTempData);
    return strTempData + "/";
}
