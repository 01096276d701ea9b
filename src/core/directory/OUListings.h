#pragma once
#include <vector>

#include <wx/string.h>

#include "core/directory/CDomainOUsData.h"
#include "core/directory/DomainAccount.h"
#include "platform/adsi/AdsTypes.h"

class AdsObject;

// The read-only listings behind the pickers: the domain's units and containers as a list and as a
// tree, and the names of its user and computer accounts. Each call binds with the account, reads
// and releases; nothing is kept. The domain's System container and everything below it are never
// listed. A failure leaves what was already added in the caller's container.

/// Units, containers and the domain itself.
constexpr const char* kUnitFilter =
    "(|(objectclass=domain)(objectclass=organization)(objectclass=organizationalUnit)(objectclass=container))";
/// The classes the tree enumerates, container by container.
inline const std::vector<wxString> OU_TREE_CLASSES = {"organizationalUnit", "domain", "organization", "container"};

/// The text whose presence in a distinguished name or path marks the System branch.
wxString SystemBranchText(const wxString& strDomainDN);

/// Empties the list and fills it with every unit and container of the domain (the domain among
/// them) in the order the directory returns them. False when the server or domain cannot be bound
/// or the search fails; true with nothing added when the server names no default naming context.
[[nodiscard]] bool LoadOUList(CDomainOUsList& units, const DomainAccount& account);

/// The search step of LoadOUList: a paged subtree search under the bound object, rows whose
/// distinguished name contains strExcluded left out.
[[nodiscard]] bool SearchOUs(CDomainOUsList& units, const wxString& strExcluded, AdsObject* pSearchBase);

/// Appends the domain as a top-level item, its units and containers below it as the directory
/// nests them. False when the domain cannot be bound, its naming context read, or its children
/// enumerated; the items added so far stay.
[[nodiscard]] bool FillOUTreeCtrl(std::vector<OUTreeNode>& items, const DomainAccount& account);

/// Adds the units and containers under a bound container as children of parent, each with its
/// own children. The last enumeration result (S_FALSE at the normal end), or the failure to start.
HRESULT AddChildOUs(AdsObject& container, OUTreeNode& parent, const wxString& strDomainDN);

/// Appends the sAMAccountName of every user and computer account of the domain (inter-domain
/// trust accounts left out) after the names already in the array. Failures as LoadOUList's.
[[nodiscard]] bool ListAccountNames(std::vector<wxString>& names, const DomainAccount& account);
