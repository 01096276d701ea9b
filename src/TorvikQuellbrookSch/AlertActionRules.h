#pragma once
#include <vector>

#include <wx/string.h>

#include "core/directory/CSelDomainUsersInfo.h"
#include "platform/datetime/DateTime.h"

// The decisions of the alert and action engine on one account, apart from the directory and the
// mails, so that they can be checked on plain records.

/// Status of a selected account the engine must never change.
inline const wxString PROTECTED_ACCOUNT_STATUS = "Not attempted (protected account)";
/// Status of an account a move could not be tried on because its target unit did not open.
inline const wxString TARGET_NOT_OPENED_STATUS = "Not attempted (target unit could not be opened)";
/// Statuses of the accounts not acted on because some controllers did not answer.
inline const wxString RESET_DCS_UNAVAILABLE_STATUS =
    "No action perform because some DCs are unavailable.so inactivity time may be wrong.";
inline const wxString ACTION_DCS_UNAVAILABLE_STATUS =
    "No action perform because some DCs are unavailable so inactivity time may be wrong.";

/// userAccountControl bits of a domain controller's and a read-only controller's account.
constexpr std::int64_t kServerTrustAccountBit = 0x2000;
constexpr std::int64_t kPartialSecretsAccountBit = 0x4000000;
/// The built-in administrator, guest, krbtgt and default account, whatever they are named.
constexpr std::uint32_t kFirstBuiltInRid = 500;
constexpr std::uint32_t kLastBuiltInRid = 503;

/// An account the scheduler never changes: one the directory marks as critical, a built-in one by
/// its relative identifier, a controller's account, or one named "Administrator" (any letter case).
bool IsProtectedAccount(const CSelDomainUsersInfo& account);

/// Which kinds of account an action takes.
enum class AccountTypeChoice
{
    Both,
    UsersOnly,
    ComputersOnly
};

/// "USER ONLY" and "COMPUTER ONLY" exactly; anything else is both kinds.
AccountTypeChoice ReadAccountTypeChoice(const wxString& strAccountType);

/// What the engine derives of an account's dates on the run's day.
struct AccountAges
{
    bool m_bNeverLoggedOn = false;
    int m_nInactiveDays = 0; ///< meaningful only for an account that logged on
    int m_nAgeDays = -1;     ///< -1: the creation date is unknown
};
AccountAges AgesOf(const CSelDomainUsersInfo& account, const CDateTime& today);

/// The alert's selection: never logged on or inactive at least nDays, and at least nDays old;
/// with 0 days an account that logged on today stays out.
bool IsAlerted(const AccountAges& ages, int nDays);

/// An action's threshold: inactive (never logged on, or nDays and more) and at least nDays old.
bool MeetsThreshold(const AccountAges& ages, int nDays);

/// The excluded names of the alert settings' text: each name trimmed, empty names dropped.
std::vector<wxString> ReadExclusions(const wxString& strExcluded);

/// The class name a delete gives the directory: "inetOrgPerson" (as the account spells it) for
/// such an account, else its account type ("user" or "computer").
wxString DeleteClassOf(const CSelDomainUsersInfo& account);
