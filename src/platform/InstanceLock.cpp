#include "platform/InstanceLock.h"
#include "platform/NativePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

wxString InstanceLockFolder()
{
    // The user's own folder, not the shared /tmp, where any account could take the name first.
    wxString strFolder;
    if ((!wxGetEnv(LOCK_FOLDER_VARIABLE, &strFolder) || strFolder.empty()) &&
        (!wxGetEnv("XDG_RUNTIME_DIR", &strFolder) || strFolder.empty()))
        strFolder = wxGetHomeDir();
    return strFolder.EndsWith("/") ? strFolder : strFolder + "/";
}

CInstanceLock::CInstanceLock(const wxString& strFolder, const wxString& strName)
    : m_pChecker(std::make_unique<wxSingleInstanceChecker>())
{
    // The checker explains its failures through the log, which a window program shows as a box;
    // the outcome is decided here instead.
    wxLogNull noLog;
    const wxString strDir = strFolder.EndsWith("/") ? strFolder : strFolder + "/";
    if (m_pChecker->Create(strName, strDir))
    {
        m_nState = m_pChecker->IsAnotherRunning() ? InstanceLockState::HeldByAnother : InstanceLockState::Taken;
        return;
    }
    // The checker refuses a lock file of another account: that account's instance owns the name.
    struct stat st{};
    const wxString strPath = strDir + strName;
    if (::lstat(NativePath(strPath).c_str(), &st) == 0 && st.st_uid != ::getuid())
        m_nState = InstanceLockState::HeldByAnother;
    else
        m_nState = InstanceLockState::NotMade;
}

CInstanceLock::~CInstanceLock() = default;
