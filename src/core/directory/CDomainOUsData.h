#pragma once
#include <list>
#include <vector>

#include <wx/string.h>

/// One organizational unit or container as the single unit picker lists it.
struct CDomainOUsData
{
    wxString name; ///< the relative name, without its "OU=" or "CN=" prefix
    wxString distinguishedName;
};

/// The units in the order the directory returned them.
using CDomainOUsList = std::list<CDomainOUsData>;

/// What every item of a unit tree stands for.
struct OUTreeItemData
{
    wxString distinguishedName;
    wxString name;
};

/// One item of a unit tree with the items below it, in the order the directory enumerates them:
/// what the unit tree picker shows in its tree control.
struct OUTreeNode
{
    OUTreeItemData data;
    std::vector<OUTreeNode> children;
};
