#pragma once
#include <memory>
#include <string>

#include <wx/string.h>

#include "core/directory/CSelDomainUsersInfo.h"
#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsSession.h"

// The scheduler's changes to the directory. Each binds with the domain account of the connection
// file over the verified StartTLS bind of the directory layer; failures come back as HRESULTs.

/// A new random password: a version-4 GUID from the system's random bytes in its braced form,
/// "{" 8-4-4-4-12 upper-case hexadecimal digits "}", 38 characters.
wxString NewGuidString();

/// The changes of a pass, all over one session to the domain's server: nothing is read that the
/// change does not need, and a connection that drops is opened again once (see AdsSession).

/// Resets the account's password to a NewGuidString. On success the password is stored into
/// strNewPassword; on failure strNewPassword is left as it was, and an account that could not be
/// reached (the session not opened, the account gone) is E_FAIL.
HRESULT SetRandomPassword(AdsSession& session, const wxString& strDN, wxString& strNewPassword);

/// Sets the account's password to strPassword (as SetRandomPassword does with its own), for a caller
/// that must still hold the password when the answer is lost.
HRESULT SetAccountPassword(AdsSession& session, const wxString& strDN, const wxString& strPassword);

/// Sets the account-disabled bit, reading only the account's flags; an account already disabled
/// is left unchanged (nothing is sent).
HRESULT DisableAccount(AdsSession& session, const wxString& strDN);

/// Whether the account's parent is the target unit (letter case ignored), from the names alone.
bool IsAccountInOU(const wxString& strDN, const wxString& strTargetDN);

/// Whether the unit exists and can be bound as a container on the session.
bool OpenContainer(AdsSession& session, const wxString& strUnitDN);

/// Moves the account under the unit, keeping its relative name.
HRESULT MoveAccount(AdsSession& session, const wxString& strDN, const wxString& strUnitDN);

/// Deletes the account from its parent, with the class name given (passed on unchanged).
HRESULT DeleteAccount(AdsSession& session, const wxString& strDN, const wxString& strClass);

/// What the directory shows of a change whose answer was lost (the connection dropped while it
/// was on its way): read anew on the session, which opens its connection again when needed.
enum class ChangeOutcome
{
    Made,
    NotMade,
    Unknown ///< the entry could not be read; strWhy says why
};

/// The account's pwdLastSet as decimal text ("0" when it has none): what a reset's outcome is told by.
HRESULT ReadPasswordLastSet(AdsSession& session, const wxString& strDN, wxString& strValue);
/// A reset is made when pwdLastSet is no longer what it was before.
ChangeOutcome PasswordResetOutcome(AdsSession& session, const wxString& strDN, const wxString& strBefore,
                                   wxString& strWhy);
/// A disable is made when the account-disabled bit is set.
ChangeOutcome DisableOutcome(AdsSession& session, const wxString& strDN, wxString& strWhy);
/// A move is made when the account's name is under the unit and no longer at its old place.
ChangeOutcome MoveOutcome(AdsSession& session, const wxString& strDN, const wxString& strUnitDN, wxString& strWhy);
/// A delete is made when no entry of that name is left.
ChangeOutcome DeleteOutcome(AdsSession& session, const wxString& strDN, wxString& strWhy);

/// An account as the directory shows it now, for telling what became of a change to it: what marks
/// it (CSelDomainUsersInfo's name, distinguishedName, sAMAccountName, userAccountControl,
/// isCriticalSystemObject, objectSid, objectGUID in its braced form), its pwdLastSet and whether it
/// is a deleted object's tombstone.
struct DirectoryAccount
{
    CSelDomainUsersInfo m_account;
    std::int64_t m_nPwdLastSet = 0; ///< 0 when it has none
    bool m_bDeleted = false;
};

/// The "<GUID=…>" base of an objectGUID in its braced form ("{" 8-4-4-4-12 hexadecimal digits "}",
/// either letter case); empty for a text that is no such GUID.
wxString GuidBase(const wxString& strGuid);

/// Reads the object whose objectGUID that is through its "<GUID=…>" base, a deleted object's
/// tombstone included: S_OK, HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT) only when the server says
/// no object has that GUID, E_ADS_BAD_PATHNAME for a text that is no GUID, or why it could not be read.
HRESULT ReadAccountByGuid(AdsSession& session, const wxString& strGuid, DirectoryAccount& found);
/// The same for the live object of a distinguished name.
HRESULT ReadAccountByDN(AdsSession& session, const wxString& strDN, DirectoryAccount& found);

// The same changes for one account, each on a session of its own.

/// As above; a failed bind is E_FAIL.
HRESULT SetRandomPassword(const wxString& strDN, const wxString& strServer, const wxString& strUser,
                          const wxString& strPassword, wxString& strNewPassword);

HRESULT DisableAccount(const wxString& strDN, const wxString& strServer, const wxString& strUser,
                       const wxString& strPassword);

/// Whether the account exists and its parent is the target unit; false on any failure.
bool IsAccountInOU(const wxString& strDN, const wxString& strTargetDN, const wxString& strServer,
                   const wxString& strUser, const wxString& strPassword);

/// The unit bound as a container, or none when the bind failed.
std::unique_ptr<AdsObject> OpenContainer(const wxString& strServer, const wxString& strUser,
                                         const wxString& strPassword, const wxString& strUnitDN);

/// Moves the account under the container, keeping its relative name.
HRESULT MoveAccount(AdsObject& container, const wxString& strDN, const wxString& strServer);

HRESULT DeleteAccount(const wxString& strDN, const wxString& strServer, const wxString& strUser,
                      const wxString& strPassword, const wxString& strClass);
