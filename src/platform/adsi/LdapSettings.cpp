#include "platform/adsi/LdapSettings.h"

#include <cstdlib>
#include <functional>
#include <ldap.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

bool IsOwnClosedHomeFolder(const char* pszHome, uid_t uid)
{
    struct stat st{};
    return pszHome && pszHome[0] == '/' && stat(pszHome, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

namespace
{
// The working folder is per process; a thread that unshares it may leave it for "/" without
// moving the rest of the program, whose relative paths keep meaning what the user meant.
// libldap keeps the TLS file names as given and opens them only when a connection makes its TLS
// context, in whatever folder the program then works in: a relative one would name a file of
// whoever can write there. Each is read against "/", as the rc file was.
bool RootTlsFileNames()
{
    for (const int nOption : {LDAP_OPT_X_TLS_CACERTFILE, LDAP_OPT_X_TLS_CACERTDIR, LDAP_OPT_X_TLS_CERTFILE,
                              LDAP_OPT_X_TLS_KEYFILE, LDAP_OPT_X_TLS_CRLFILE, LDAP_OPT_X_TLS_DHFILE})
    {
        char* pszValue = nullptr;
        if (ldap_get_option(nullptr, nOption, &pszValue) != LDAP_OPT_SUCCESS)
            return false;
        const std::string strValue = pszValue ? pszValue : "";
        ldap_memfree(pszValue);
        if (strValue.empty() || strValue[0] == '/')
            continue;
        const std::string strRooted = "/" + strValue;
        if (ldap_set_option(nullptr, nOption, strRooted.c_str()) != LDAP_OPT_SUCCESS)
            return false;
    }
    return true;
}

void ReadInRootFolder(bool& bRead)
{
    int nVersion = 0;
    bRead = unshare(CLONE_FS) == 0 && chdir("/") == 0 &&
            ldap_get_option(nullptr, LDAP_OPT_PROTOCOL_VERSION, &nVersion) == LDAP_OPT_SUCCESS && RootTlsFileNames();
}

// Runs before main, while the process has no other thread: $HOME may be taken away and put back
// without another thread reading the environment at the same time.
bool ReadSettingsApart()
{
    const char* pszHome = std::getenv("HOME");
    const bool bHideHome = pszHome && !IsOwnClosedHomeFolder(pszHome, getuid());
    const std::string strHome = bHideHome ? pszHome : "";
    if (bHideHome)
        unsetenv("HOME");
    bool bRead = false;
    try
    {
        std::thread(ReadInRootFolder, std::ref(bRead)).join();
    }
    catch (const std::system_error&)
    {
        bRead = false;
    }
    if (bHideHome)
        setenv("HOME", strHome.c_str(), 1);
    return bRead;
}

const bool g_bSettingsReadApart = ReadSettingsApart();
}

bool LdapSettingsReadApart()
{
    return g_bSettingsReadApart;
}
