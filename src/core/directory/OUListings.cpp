#include "core/directory/OUListings.h"

#include <memory>

#include "core/directory/AccountQuery.h"
#include "platform/adsi/AdsObject.h"
#include "platform/adsi/AdsPath.h"
#include "platform/adsi/AdsSearch.h"

namespace
{
HRESULT OpenSecure(const wxString& strPath, const DomainAccount& account, std::unique_ptr<AdsObject>& object)
{
    return ADsOpenObject(strPath, account.m_strUser, account.m_strPassword, ADS_SECURE_AUTHENTICATION, object);
}

enum class DomainOpen
{
    Failed,    ///< the server's root object or the domain could not be bound
    NoContext, ///< the root object gave no default naming context
    Opened,
};

// The domain object of the server's default naming context, bound with the account.
DomainOpen OpenDomain(const DomainAccount& account, wxString& strNamingContext, std::unique_ptr<AdsObject>& domain)
{
    std::unique_ptr<AdsObject> rootDSE;
    if (FAILED(OpenSecure("LDAP://" + account.m_strServer + "/RootDSE", account, rootDSE)))
        return DomainOpen::Failed;
    AdsValues values;
    if (FAILED(rootDSE->Get("defaultNamingContext", values)) || values.empty())
        return DomainOpen::NoContext;
    strNamingContext = values.front().m_strText;
    rootDSE.reset();
    if (FAILED(OpenSecure(BuildAdsPath(account.m_strServer, strNamingContext), account, domain)))
        return DomainOpen::Failed;
    return DomainOpen::Opened;
}

// The first value of an attribute as text; empty when the object has none.
wxString FirstText(AdsObject& object, const wxString& strAttribute)
{
    AdsValues values;
    if (FAILED(object.Get(strAttribute, values)) || values.empty())
        return wxString();
    return values.front().m_strText;
}

wxString FirstText(const AdsColumn& column)
{
    return column.m_values.empty() ? wxString() : column.m_values.front().m_strText;
}

// Walks a row's columns under the names the search asked for; a column that cannot be fetched is
// passed over.
template <typename OnColumn> void ForEachColumn(AdsSearch& search, OnColumn onColumn)
{
    wxString strName;
    while (search.GetNextColumnName(strName) == S_OK)
    {
        AdsColumn column;
        if (search.GetColumn(strName, column) == S_OK)
            onColumn(strName, column);
    }
}
}

wxString SystemBranchText(const wxString& strDomainDN)
{
    return "CN=System," + strDomainDN;
}

bool LoadOUList(CDomainOUsList& units, const DomainAccount& account)
{
    wxString strNamingContext;
    std::unique_ptr<AdsObject> domain;
    const DomainOpen open = OpenDomain(account, strNamingContext, domain);
    if (open != DomainOpen::Opened)
        return open == DomainOpen::NoContext;
    units.clear();
    return SearchOUs(units, SystemBranchText(strNamingContext), domain.get());
}

bool SearchOUs(CDomainOUsList& units, const wxString& strExcluded, AdsObject* pSearchBase)
{
    if (!pSearchBase)
        return false;
    // Paged, so that a domain with more units than the server's size limit lists them all.
    if (FAILED(pSearchBase->SetSearchPreference(
            {AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, kAccountSearchPageSize),
             AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_SUBTREE)})))
        return false;
    std::unique_ptr<AdsSearch> search;
    if (FAILED(pSearchBase->ExecuteSearch(kUnitFilter, {"name", "distinguishedName"}, search)))
        return false;
    HRESULT hr = search->GetFirstRow();
    while (hr == S_OK)
    {
        CDomainOUsData unit;
        ForEachColumn(*search, [&unit](const wxString& strName, const AdsColumn& column) {
            if (strName == "name")
                unit.name = FirstText(column);
            else if (strName == "distinguishedName")
                unit.distinguishedName = FirstText(column);
        });
        if (!unit.distinguishedName.Contains(strExcluded))
            units.push_back(std::move(unit));
        hr = search->GetNextRow();
    }
    // A search that breaks off part-way has not listed the domain.
    return hr == S_ADS_NOMORE_ROWS;
}

bool FillOUTreeCtrl(std::vector<OUTreeNode>& items, const DomainAccount& account)
{
    wxString strNamingContext;
    std::unique_ptr<AdsObject> domain;
    if (OpenDomain(account, strNamingContext, domain) != DomainOpen::Opened)
        return false;
    OUTreeNode root;
    root.data.name = FirstText(*domain, "name");
    root.data.distinguishedName = FirstText(*domain, "distinguishedName");
    items.push_back(std::move(root));
    return SUCCEEDED(AddChildOUs(*domain, items.back(), items.back().data.distinguishedName));
}

HRESULT AddChildOUs(AdsObject& container, OUTreeNode& parent, const wxString& strDomainDN)
{
    container.SetFilter(OU_TREE_CLASSES);
    std::unique_ptr<AdsEnumerator> enumerator;
    HRESULT hr = container.BuildEnumerator(enumerator);
    if (FAILED(hr))
        return hr;
    const wxString strExcluded = SystemBranchText(strDomainDN);
    // The children are all read before any of them is descended into: a server may drop a paged
    // search of a connection that another search has run on meanwhile (Samba does), which would
    // cut a container with more children than a page short.
    const size_t nFirst = parent.children.size();
    std::vector<std::unique_ptr<AdsObject>> children;
    std::unique_ptr<AdsObject> child;
    while ((hr = enumerator->Next(child)) == S_OK && child)
    {
        if (child->ADsPath().Contains(strExcluded))
            continue;
        OUTreeNode item;
        item.data.name = FirstText(*child, "name");
        item.data.distinguishedName = FirstText(*child, "distinguishedName");
        parent.children.push_back(std::move(item));
        children.push_back(std::move(child));
    }
    enumerator.reset();
    for (size_t i = 0; i < children.size(); ++i)
    {
        // A branch that fails part-way keeps what it listed; its siblings are still listed.
        AddChildOUs(*children[i], parent.children[nFirst + i], strDomainDN);
        children[i].reset();
    }
    return hr;
}

bool ListAccountNames(std::vector<wxString>& names, const DomainAccount& account)
{
    wxString strNamingContext;
    std::unique_ptr<AdsObject> domain;
    const DomainOpen open = OpenDomain(account, strNamingContext, domain);
    if (open != DomainOpen::Opened)
        return open == DomainOpen::NoContext;
    if (FAILED(domain->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_PAGESIZE, kAccountSearchPageSize),
                                            AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_SUBTREE),
                                            AdsSearchPref::Boolean(ADS_SEARCHPREF_TOMBSTONE, true)})))
        return false;
    std::unique_ptr<AdsSearch> search;
    if (FAILED(domain->ExecuteSearch(kAccountFilter, {"sAMAccountName", "userAccountControl"}, search)))
        return false;
    HRESULT hr = search->GetFirstRow();
    while (hr == S_OK)
    {
        wxString strName;
        bool bTrust = false;
        ForEachColumn(*search, [&](const wxString& strColumn, const AdsColumn& column) {
            if (strColumn == "sAMAccountName")
                strName = FirstText(column);
            else if (strColumn == "userAccountControl" && !column.m_values.empty())
                bTrust = (column.m_values.front().m_nNumber & kInterdomainTrustBit) != 0;
        });
        if (!bTrust)
            names.push_back(strName);
        hr = search->GetNextRow();
    }
    return hr == S_ADS_NOMORE_ROWS;
}
