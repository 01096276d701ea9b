#pragma once
#include <wx/string.h>

#include "core/directory/DomainAccount.h"
#include "platform/adsi/AdsTypes.h"
#include "platform/datetime/DateTime.h"

// Proving that an account can bind; turning a typed domain name into the server to talk to and
// the domain's NetBIOS name. Nothing keeps a connection open but a session the caller gives.

class AdsSession;

// The failure texts. Both begin with a blank, since callers put the quoted domain name in front.
constexpr const char* kInvalidCredentialText = " Invalid credential !";
constexpr const char* kDomainNotContactedText = " Domain either does not exist or could not be contacted !";

/// Binds the server's root object and then the domain's default naming context with the account.
/// On false strError holds the bind error text. An empty server, user or password fails at once,
/// with nothing sent.
[[nodiscard]] bool TestDomainBind(const DomainAccount& account, wxString& strError);
/// The same on a session's connection, which stays open for the work that follows; with
/// pControllerTime, the controller's time as it answered (its currentTime, asked in the same
/// request; invalid when it gives none), as ReadControllerTime reads it.
[[nodiscard]] bool TestDomainBind(AdsSession& session, wxString& strError, CDateTime* pControllerTime = nullptr);

/// The root object's defaultNamingContext on the session's connection (empty when the server
/// answers without one). A kept connection that has dropped is opened once more here, so that
/// the work after it starts on a live one. With pServerName, the DN of the server's own server
/// object (its serverName, asked in the same request; empty when it gives none).
[[nodiscard]] HRESULT ReadNamingContext(AdsSession& session, wxString& strNamingContext,
                                        wxString* pServerName = nullptr);

/// The controller's own time now, its root object's currentTime, as local time (see CDateTime);
/// E_ADS_PROPERTY_NOT_FOUND when the server answers without a time of that form.
[[nodiscard]] HRESULT ReadControllerTime(AdsSession& session, CDateTime& now);

/// " Invalid credential !" for a refused logon (0x8007052E), else the could-not-be-contacted text.
wxString BindErrorText(HRESULT hr);

/// What GetDomainNameFromPartitions found.
struct DomainLookup
{
    HRESULT m_hr = S_OK;      ///< the bind's result; a failure gave m_strError
    wxString m_strError;      ///< BindErrorText of m_hr
    wxString m_strNetBIOSName;///< empty when no cross-reference matches
    wxString m_strServer;     ///< the server to bind from now on
    explicit operator bool() const { return SUCCEEDED(m_hr); }
    bool CredentialRefused() const { return m_hr == HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE); }
};

/// From a typed name (account.m_strServer): the server (the domain's primary controller when the
/// locator finds one, else the name as typed) and the NetBIOS name of the domain the server holds.
[[nodiscard]] DomainLookup GetDomainNameFromPartitions(const DomainAccount& account);

/// The nETBIOSName of the cross-reference in the partitions container whose nCName is the
/// default naming context (compared without regard to case); empty when none matches or the
/// container cannot be read.
wxString GetDomainNetBIOSName(const wxString& strPartitionsPath, const wxString& strDefaultNamingContext,
                              const wxString& strUser, const wxString& strPassword);
