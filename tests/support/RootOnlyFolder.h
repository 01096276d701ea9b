#pragma once
#include <string>

#include <unistd.h>

#include <wx/string.h>

#include "platform/files/ProgramFolder.h"
#include "platform/service/SchedulerService.h"

/// A folder only root may change, up to the top, for programs the service may run: the test
/// program's own folder where it is one, else /run (a checkout under /tmp is not one); empty where
/// neither is.
inline std::string RootOnlyBase()
{
    wxString strWhy;
    for (const wxString& strBase : {GetExeFolder(), wxString("/run/")})
        if (IsChangeableByRootOnly(strBase, strWhy) && ::access(strBase.utf8_string().c_str(), W_OK) == 0)
            return strBase.utf8_string();
    return std::string();
}
