#pragma once
#include <sys/types.h>

// Where libldap's settings come from. libldap reads them once a process, on its first call: the
// system's ldap.conf, then the user's rc files ("ldaprc" and ".ldaprc" in $HOME, and "ldaprc" in the
// working folder), then the file LDAPCONF names, the rc files LDAPRC names and the LDAP* environment.
// An rc file in the folder a program is started from is anyone's who can write that folder: their
// TLS_CACERT would become the trust the administrator's password is sent under. So the first call is
// made here, before main, in a thread whose working folder is "/" (only root writes there), and with
// $HOME hidden where the home folder is not the user's own and closed to others. A relative TLS file
// name, from any of these, is then read against "/" as well. Every other setting stands as the
// administrator set it.

/// True when libldap may read the user's rc files in this home folder: an absolute path to a
/// folder owned by uid that neither its group nor others may write. A folder open to others may
/// hold files they planted.
[[nodiscard]] bool IsOwnClosedHomeFolder(const char* pszHome, uid_t uid);

/// False when libldap's settings could not be read apart from the working folder; then no
/// connection is opened, so that the settings are never read from it.
[[nodiscard]] bool LdapSettingsReadApart();
