#pragma once
#include <wx/string.h>

#include "platform/adsi/AdsTypes.h"

/// The provider name the layer reports with its extended errors.
extern const char* const kAdsProviderName;

/// The Windows error code of an LDAP result (client-side codes of libldap included), as ADSI maps
/// them; 0 for success.
DWORD Win32ErrorFromLdap(int nLdapResult);

/// The HRESULT of an LDAP result. Invalid credentials take the Windows code of the directory's
/// "data xxx" sub-code when its diagnostic text has one (1326 otherwise); a filter libldap cannot
/// parse is E_ADS_INVALID_FILTER.
HRESULT HResultFromLdap(int nLdapResult, const wxString& strDiagnostic);

/// Whether a failure is a result the server sent: a definite answer to the request. A time-out, a
/// connection lost or not made, or another error the client gave itself is none: a change that
/// fails so may still have been made.
bool IsServerAnswer(HRESULT hr);

/// The English system text of a Windows error code, without a line end; empty when the layer's
/// table does not hold it.
wxString Win32MessageText(DWORD nCode);

/// The calling thread's last extended error, as the last failing directory call left it (each
/// call that talks to a server clears it first).
HRESULT ADsGetLastError(DWORD& nError, wxString& strError, wxString& strProvider);
void ADsSetLastError(DWORD nError, const wxString& strError, const wxString& strProvider);

/// The text of a failure, and when the last step of a directory conversation on this thread was cut
/// off for running too long, in brackets after it why (the server and what it did), said once.
wxString WithCutStep(const wxString& strError);
