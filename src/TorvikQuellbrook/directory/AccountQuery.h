#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "TorvikQuellbrook/directory/CSelDomainUsersInfo.h"
#include "TorvikQuellbrook/directory/DomainAccount.h"
#include "platform/adsi/AdsTypes.h"

class AdsObject;

// The account query: every user and computer account of a domain (or directly under chosen units),
// each with its latest lastLogon over all domain controllers, since each controller keeps its own.
// It runs on the caller's thread and reads the caller's stop flag between steps.

/// Which program runs the query: the scheduler asks for objectGUID and objectClass as well and
/// binds the controllers without the fast bind.
enum class AccountQueryProgram
{
    Main,
    Scheduler,
};

/// The user and computer accounts filter of every account search.
constexpr const char* kAccountFilter = "(|(sAMAccountType=805306368)(sAMAccountType=805306369))";
/// The bit of userAccountControl that marks an inter-domain trust account; such rows are dropped.
constexpr std::int64_t kInterdomainTrustBit = 0x800;
constexpr int kAccountSearchPageSize = 1000000;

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
    bool StopRequested() const { return m_pStop && m_pStop->load(std::memory_order_relaxed); }

    /// 1: the whole subtree under the base; 0: only the objects directly under it.
    unsigned char m_bSubtree = 1;
    /// The caller's stop flag, set from another thread; none for work that cannot be cancelled.
    const std::atomic<bool>* m_pStop = nullptr;
    CSelDomainUsersList m_accounts;
    /// The result of the latest per-controller step.
    HRESULT m_hrController = S_OK;
    /// The controller being asked; only while QueryLastLogonOnDC runs.
    std::unique_ptr<AdsObject> m_pController;

private:
    AccountQueryProgram m_program;
};

/// The attributes the account search asks for, in order.
const std::vector<wxString>& AccountSearchAttributes(AccountQueryProgram program);

/// All accounts of the domain the server holds, then the last-logon pass. unavailableDCs gets
/// the names of the controllers that could not be asked. False when the server or the domain
/// cannot be bound or the search fails; the accounts then hold what was collected so far.
/// The domain name plays no part in the query.
bool CollectDomainAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                           const wxString& strDomain, const DomainAccount& account);

/// The accounts directly under each unit, in the order given, then the last-logon pass. A unit
/// that cannot be bound is passed over.
bool CollectOUAccounts(AccountQueryContext& context, std::vector<wxString>& unavailableDCs,
                       const std::vector<wxString>& ouDNs, const wxString& strDomain, const DomainAccount& account);

/// Appends one record per account row of a search under the bound object (trust accounts
/// dropped). True when the search ran, also when the stop flag ended it early.
bool SearchAccounts(AdsObject& base, AccountQueryContext& context);

/// The domain's controllers: their names, and beside each its DNS host name (empty when the
/// directory has none). Returns the first failure, with the lists as far as they got.
HRESULT GetDomainControllers(const wxString& strServer, const wxString& strUser, const wxString& strPassword,
                             std::vector<wxString>& names, std::vector<wxString>& hostNames);

/// Raises each record's lastLogonTime to the controller's value where that is later. strController
/// is the host to bind. 0 when the controller was asked; its failure when it could not be bound
/// or searched to the end.
HRESULT QueryLastLogonOnDC(AccountQueryContext& context, const wxString& strUser, const wxString& strPassword,
                           const wxString& strController);
