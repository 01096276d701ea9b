#pragma once
#include <wx/string.h>

#include "platform/adsi/AdsTypes.h"

/// No domain controller could be found for the domain.
constexpr DWORD ERROR_NO_SUCH_DOMAIN = 1355;

/// Seconds the resolver waits for an answer before it tries again, and how often it tries.
constexpr int kLocatorTimeoutSeconds = 2;
constexpr int kLocatorAttempts = 2;

/// The primary domain controller of a DNS domain, found as the locator finds it: the SRV record
/// "_ldap._tcp.pdc._msdcs." + domain (lowest priority, then highest weight). strDcName gets the
/// controller as the locator names one, two backslashes and the host name. Returns 0, or
/// ERROR_NO_SUCH_DOMAIN when the name is not a host name or DNS has no such record.
DWORD DsGetPdcName(const wxString& strDomain, wxString& strDcName);
