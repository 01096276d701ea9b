#include "platform/adsi/AdsSearch.h"

#include "platform/adsi/AdsAttributeTypes.h"
#include "platform/adsi/LdapConnection.h"

AdsSearch::AdsSearch(std::unique_ptr<LdapSearch> search, std::vector<wxString> attributes)
    : m_search(std::move(search)), m_attributes(std::move(attributes))
{
}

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
    column = AdsColumn();
    if (!m_row)
        return E_ADS_COLUMN_NOT_SET;
    const LdapAttribute* attribute = m_row->Find(strName.utf8_string());
    if (!attribute || attribute->m_values.empty())
        return E_ADS_COLUMN_NOT_SET;
    column.m_strName = RequestedName(attribute->m_strName);
    column.m_type = AdsAttributeType(strName);
    for (const std::string& raw : attribute->m_values)
    {
        AdsValue value;
        const HRESULT hr = ConvertAdsValue(column.m_type, raw, value);
        if (FAILED(hr))
        {
            column = AdsColumn();
            return hr;
        }
        column.m_values.push_back(std::move(value));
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
