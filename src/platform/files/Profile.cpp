/*
 * Stores registry-style values in a single wxFileConfig file. OpenProfile installs that object as
 * the global wxWidgets configuration, and the read and write functions reach it through Profile().
 * While no configuration is set, reads fail or give the default and writes return false. Key paths
 * pass through GroupPath to become group paths, and a write is flushed to disk before it reports
 * success. CloseProfile takes the global object away again.
 */
#include "platform/files/Profile.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/utils.h>

namespace
{
// The longest text a value read gives back, as the registry buffer of 256 bytes allowed.
constexpr size_t kMaxValueLength = 127;

wxString GroupPath(const wxString& strSubKey)
{
    wxString strPath = strSubKey;
    strPath.Replace("\\", "/");
    // The leading "/" makes the path absolute, so a lookup does not depend on the configuration's
    // current group: "Software\Demo" becomes "/Software/Demo".
    return strPath.StartsWith("/") ? strPath : "/" + strPath;
}

wxConfigBase* Profile()
{
    // With false wxWidgets creates no default configuration on demand, so null means none is set.
    return wxConfigBase::Get(false);
}
}

wxString ProfileFilePath()
{
    wxString strFolder;
    // A relative XDG_CONFIG_HOME is to be ignored, as the base-directory rules say.
    if (!wxGetEnv("XDG_CONFIG_HOME", &strFolder) || !strFolder.StartsWith("/"))
        strFolder = wxGetHomeDir() + "/.config";
    return strFolder + "/TorvikQuellbrook.conf";
}

void OpenProfile()
{
    const wxString strPath = ProfileFilePath();
    wxFileName::Mkdir(wxFileName(strPath).GetPath(), 0700, wxPATH_MKDIR_FULL);
    auto* pConfig = new wxFileConfig("TorvikQuellbrook", wxEmptyString, strPath, wxEmptyString,
                                     wxCONFIG_USE_LOCAL_FILE);
    pConfig->SetExpandEnvVars(false); // values are kept as written
    // Set hands back the configuration installed before, which is now ours to delete; on the first
    // call that is null.
    delete wxConfigBase::Set(pConfig);
}

void CloseProfile()
{
    delete wxConfigBase::Set(nullptr);
}

bool RegReadString(const wxString& strSubKey, const wxString& strValueName, wxString& strValue)
{
    wxConfigBase* pConfig = Profile();
    const wxString strGroup = GroupPath(strSubKey);
    if (!pConfig || !pConfig->HasGroup(strGroup))
        return false;
    wxString strRead;
    if (!pConfig->Read(strGroup + "/" + strValueName, &strRead))
    {
        strValue.clear();
        return false;
    }
    strValue = strRead.Left(kMaxValueLength);
    return true;
}

bool RegWriteString(const wxString& strSubKey, const wxString& strValueName, const wxString& strValue)
{
    wxConfigBase* pConfig = Profile();
    if (!pConfig)
        return false;
    return pConfig->Write(GroupPath(strSubKey) + "/" + strValueName, strValue) && pConfig->Flush();
}

int GetProfileInt(const wxString& strEntry, int nDefault)
{
    wxConfigBase* pConfig = Profile();
    long nValue = nDefault;
    if (pConfig)
        pConfig->Read(GroupPath(PROFILE_KEY) + "/" + strEntry, &nValue, nDefault);
    return static_cast<int>(nValue);
}

bool WriteProfileInt(const wxString& strEntry, int nValue)
{
    wxConfigBase* pConfig = Profile();
    if (!pConfig)
        return false;
    return pConfig->Write(GroupPath(PROFILE_KEY) + "/" + strEntry, static_cast<long>(nValue)) && pConfig->Flush();
}
