#pragma once
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/directory/AccountFilter.h"
#include "core/directory/CSelDomainUsersInfo.h"
#include "core/directory/DomainAccount.h"
#include "platform/adsi/AdsTypes.h"
#include "platform/process/StopToken.h"

class AdsObject;
class AdsSessions;

// The account query: every user and computer account of a domain (or directly under chosen units),
// each with its latest lastLogon over all domain controllers, since each controller keeps its own.
// Each controller's answer is joined to the accounts by objectGUID, never by DN: a move reaches
// the other controllers only with replication, and until then they name the account by its old DN.
// The DN shown is the one the server of the first search gives.
// The first search runs on the caller's thread while the controllers are asked on threads of the
// query's own, one connection each; every connection reads the caller's stop flag. Work that
// makes several queries and changes (an engine pass) gives its own sessions, so that each
// controller is reached on one connection for all of it.

/// Which program runs the query: the scheduler keeps objectGUID's text in the record (both ask for
/// it, the join's key) and asks for objectClass and what marks a protected account
/// (isCriticalSystemObject, objectSid) as well.
enum class AccountQueryProgram
{
    Main,
    Scheduler,
};

/// Controllers asked at the same time in the last-logon pass.
constexpr size_t kMaxControllerConnections = 8;
/// The start of the one unavailable-controller entry that stands for controllers the listing did
/// not find (and so cannot be named), and of the query's error when the listing failed; the
/// reason follows.
constexpr const char* kControllersNotListedText = "Domain controllers could not be listed: ";
/// The reason given when the listing found no controller at all.
constexpr const char* kNoControllerFoundText = "no domain controller was found";

/// The state of one query, built by the caller, who sets the subtree flag and the stop flag and
/// reads the accounts afterwards.
class AccountQueryContext
{
public:
    explicit AccountQueryContext(AccountQueryProgram program = AccountQueryProgram::Main);
    ~AccountQueryContext();
    AccountQueryContext(const AccountQueryContext&) = delete;
    AccountQueryContext& operator=(const AccountQueryContext&) = delete;

    AccountQueryProgram Program() const { return m_program; }
    bool StopRequested() const { return m_stop.StopRequested(); }

    /// 1: the whole subtree under the base; 0: only the objects directly under it.
    unsigned char m_bSubtree = 1;
    /// The caller's stop (a flag set from another thread); none for work that cannot be cancelled.
    StopToken m_stop;
    CSelDomainUsersList m_accounts;
    /// Why the last collect operation returned false; empty after one that returned true.
    wxString m_strError;
    /// The result of the latest per-controller step.
    HRESULT m_hrController = S_OK;
    /// The base being searched on the controller; only while QueryLastLogonOnDC runs.
    std::unique_ptr<AdsObject> m_pController;
    /// The bases the last collect operation searched (the domain's naming context, or the units as
    /// given) and whether they were units: QueryLastLogonOnDC asks a controller the same.
    std::vector<wxString> m_bases;
    bool m_bUnits = false;
    /// The units of the last collect operation that the first server does not hold (renamed, moved
    /// or deleted since they were chosen), each once, in the order given: passed over, and for the
    /// caller to name, since their accounts are missing from the answer.
    std::vector<wxString> m_missingUnits;
    /// Beside each controller the last collect operation named unavailable, in the same order: why
    /// it did not answer (the code and the directory's text, see AdsFailureWithCode).
    std::vector<wxString> m_unavailableReasons;

private:
    AccountQueryProgram m_program;
};

/// The error file's line for an entry of a query's unavailable controllers and its reason (the
/// context's, beside it): the entry itself when it has none (it says why none could be listed).
wxString UnavailableControllerLine(const wxString& strEntry, const wxString& strReason);

/// True after a unit query none of whose units the directory holds.
bool FoundNoUnit(const AccountQueryContext& context);

/// The attributes the account search asks for, in order.
const std::vector<wxString>& AccountSearchAttributes(AccountQueryProgram program);

/// All accounts of the domain the server holds, each with its latest lastLogon over the domain's
/// controllers. unavailableDCs gets the names of the controllers that could not be asked, in the
/// order the directory lists them, or one entry saying that none was found. False, with the
/// reason in the context, when the server or the domain cannot be bound, the listing of the
/// controllers fails or the search fails (a search the server ended with anything but success
/// failed, whatever rows came before); the accounts then hold what was collected so far. The domain name plays no part in the query.
bool CollectDomainAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                           const wxString& strDomain, const DomainAccount& account);
/// The same on the caller's sessions: strServer's for the first search, each other controller's
/// (by its host name) for the last-logon pass. A kept connection that has dropped is opened once
/// more at the start.
bool CollectDomainAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                           AdsSessions& sessions, const wxString& strServer);

/// The accounts directly under each unit (the caller clears the subtree flag; set, each unit's
/// whole subtree is searched), in the order given, with the same last-logon pass. A
/// unit that no longer exists is passed over and kept in the context's missing units; any other
/// failure of a unit fails the query.
bool CollectOUAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                       const std::vector<wxString>& ouDNs, const wxString& strDomain, const DomainAccount& account);
/// The same on the caller's sessions, as CollectDomainAccounts takes them.
bool CollectOUAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                       const std::vector<wxString>& ouDNs, AdsSessions& sessions, const wxString& strServer);

/// Appends one record per account row of a search under the bound object (trust accounts
/// dropped). True when the search ran, also when the stop flag ended it early; false with the
/// reason in the context.
bool SearchAccounts(AdsObject& base, AccountQueryContext& context);

/// The domain's controllers: their names, and beside each its DNS host name (empty when the
/// directory has none). Returns the first failure, with the lists as far as they got.
HRESULT GetDomainControllers(const wxString& strServer, const wxString& strUser, const wxString& strPassword,
                             std::vector<wxString>& names, std::vector<wxString>& hostNames);

/// Raises each record's lastLogonTime to the controller's value where that is later, asking the
/// controller the bases of the collect operation that filled the context in its scope (the whole
/// domain when none did), and, when they were units, the accounts its rows there did not hold by
/// objectGUID over its whole domain. strController is the host to bind. 0 when the controller was asked; its
/// failure when it could not be bound or searched to the end.
HRESULT QueryLastLogonOnDC(AccountQueryContext& context, const wxString& strUser, const wxString& strPassword,
                           const wxString& strController);
