/*
 * Walks the rows of one LDAP search and turns the current row's attributes into typed columns. The
 * constructor fixes the asked names and their types, GetNextRow loads m_row, and the column calls
 * read only that row. A fetch replaces the row and restarts the column names, so columns must be
 * read before moving on.
 */
#include "platform/adsi/AdsSearch.h"

#include <strings.h>

#include "platform/adsi/AdsAttributeTypes.h"
#include "platform/adsi/LdapSearch.h"

AdsSearch::AdsSearch(std::unique_ptr<LdapSearch> search, std::vector<wxString> attributes)
    : m_search(std::move(search)), m_attributes(std::move(attributes))
{
    // m_attributes, m_names and m_types run in parallel: GetColumn uses one index for all three,
    // so each asked name adds exactly one entry to both lists.
    for (const wxString& strAsked : m_attributes)
    {
        m_names.push_back(strAsked.utf8_string());
        m_types.push_back(AdsAttributeTypeUtf8(m_names.back()));
    }
}

// Defined here because the unique_ptr members can delete LdapSearch and LdapEntry only where both
// types are complete.
AdsSearch::~AdsSearch() = default;

HRESULT AdsSearch::GetFirstRow()
{
    if (m_bStarted)
        return E_FAIL;
    return GetNextRow();
}

HRESULT AdsSearch::GetNextRow()
{
    m_bStarted = true;
    m_nNextColumn = 0;
    if (!m_row)
        m_row.reset(new LdapEntry);
    const HRESULT hr = m_search->Next(*m_row);
    // S_ADS_NOMORE_ROWS is a success code, so the test is against S_OK, not FAILED. With no row,
    // the column calls find no columns.
    if (hr != S_OK)
        m_row.reset();
    return hr;
}

HRESULT AdsSearch::GetNextColumnName(wxString& strName)
{
    strName.clear();
    if (!m_row || m_nNextColumn >= m_row->m_attributes.size())
        return S_ADS_NOMORE_COLUMNS;
    strName = RequestedName(m_row->m_attributes[m_nNextColumn++].m_strName);
    return S_OK;
}

HRESULT AdsSearch::GetColumn(const wxString& strName, AdsColumn& column)
{
    const std::string strUtf8 = strName.utf8_string();
    for (size_t i = 0; i < m_names.size(); ++i)
        if (strcasecmp(m_names[i].c_str(), strUtf8.c_str()) == 0)
            return GetColumn(i, column);
    // Not among the asked names: the type is looked up on every call, and the empty strAsked
    // leaves the directory's spelling.
    return FillColumn(strUtf8, wxString(), AdsAttributeTypeUtf8(strUtf8), column);
}

HRESULT AdsSearch::GetColumn(size_t nAsked, AdsColumn& column)
{
    if (nAsked >= m_names.size())
    {
        column = AdsColumn();
        return E_ADS_COLUMN_NOT_SET;
    }
    return FillColumn(m_names[nAsked], m_attributes[nAsked], m_types[nAsked], column);
}

// strAsked: the name the search asked for, or empty when it asked for none of that name.
HRESULT AdsSearch::FillColumn(const std::string& strName, const wxString& strAsked, AdsType type,
                              AdsColumn& column) const
{
    column.m_values.clear();
    const LdapAttribute* attribute = m_row ? m_row->Find(strName) : nullptr;
    if (!attribute || attribute->m_values.empty())
    {
        column = AdsColumn();
        return E_ADS_COLUMN_NOT_SET;
    }
    column.m_strName = strAsked.empty() ? wxString::FromUTF8(attribute->m_strName.c_str()) : strAsked;
    column.m_type = type;
    column.m_values.resize(attribute->m_values.size());
    for (size_t i = 0; i < attribute->m_values.size(); ++i)
    {
        const HRESULT hr = ConvertAdsValue(type, attribute->m_values[i], column.m_values[i]);
        if (FAILED(hr))
        {
            // One value that does not convert empties the whole column, so the caller is not left
            // with part of the values.
            column = AdsColumn();
            return hr;
        }
    }
    return S_OK;
}

int AdsSearch::PagesReceived() const
{
    return m_search->PagesReceived();
}

wxString AdsSearch::RequestedName(const std::string& strName) const
{
    const wxString strReturned = wxString::FromUTF8(strName.c_str());
    for (const wxString& strAsked : m_attributes)
        if (strAsked.CmpNoCase(strReturned) == 0)
            return strAsked;
    return strReturned;
}
