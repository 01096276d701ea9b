#pragma once
#include <wx/string.h>

#include "platform/adsi/AdsTypes.h"

// Reading a domain's connection file and proving that its stored account can bind; turning a
// typed domain name into the server to talk to and the domain's NetBIOS name. Nothing keeps a
// connection open: each call binds, reads and releases.

/// The connection file of a domain, in "info/<domain>/AdsSetting/".
constexpr const char* kAdsSettingFileName = "AdsSettingFile";

// The failure texts. Both bind texts begin with a blank; the add-domain and configuration pages
// compare a returned text with them to choose the field that gets the focus.
constexpr const char* kInvalidCredentialText = " Invalid credential !";
constexpr const char* kDomainNotContactedText = " Domain either does not exist or could not be contacted !";
constexpr const char* kUnsafeNetBIOSNameText = " The domain's NetBIOS name cannot be used as a folder name !";

/// Reads the connection file of the domain's folder under "info/" (found as ResolveDomainFolder finds it): line 1
/// the domain, 2 the user name, 3 the stored password (returned decoded), 4 the server; a missing
/// line reads as empty. False, with the outputs untouched, when the file cannot be read.
bool ReadDomainSettings(const wxString& strDomainName, wxString& strDomain, wxString& strUser,
                        wxString& strPassword, wxString& strServer);

/// Binds the server's root object and then the domain's default naming context with the account.
/// On false strError holds the bind error text. The domain name plays no part in the bind. An
/// empty server, user or password fails at once, with nothing sent.
bool TestDomainBind(const wxString& strDomain, const wxString& strUser, const wxString& strPassword,
                    const wxString& strServer, wxString& strError);

/// " Invalid credential !" for a refused logon (0x8007052E), else the could-not-be-contacted text.
wxString BindErrorText(HRESULT hr);

/// From a typed name: the server (the domain's primary controller when the locator finds one,
/// else the name as typed) and the NetBIOS name of the domain the server holds. False with the
/// bind error text when the server cannot be bound or read, or with kUnsafeNetBIOSNameText when
/// the NetBIOS name could not serve as the domain's folder name. True with an empty NetBIOS name
/// when no cross-reference matches.
bool GetDomainNameFromPartitions(const wxString& strTypedName, const wxString& strUser, const wxString& strPassword,
                                 wxString& strNetBIOSName, wxString& strServer, wxString& strError);

/// The nETBIOSName of the cross-reference in the partitions container whose nCName is the
/// default naming context (compared without regard to case); empty when none matches or the
/// container cannot be read.
wxString GetDomainNetBIOSName(const wxString& strPartitionsPath, const wxString& strDefaultNamingContext,
                              const wxString& strUser, const wxString& strPassword);

/// Whether a NetBIOS name may be a domain's folder name: 1 to 15 characters, none of
/// \ / : * ? " < > | or the grave accent, and not "." or "..".
bool IsSafeDomainFolderName(const wxString& strName);
