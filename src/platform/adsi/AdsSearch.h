#pragma once
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/adsi/AdsTypes.h"

class LdapSearch;
struct LdapEntry;

/// One running search, as IDirectorySearch's search handle: rows one after another, and the
/// columns of the current row. Destroying it closes the search.
class AdsSearch
{
public:
    ~AdsSearch();
    AdsSearch(const AdsSearch&) = delete;
    AdsSearch& operator=(const AdsSearch&) = delete;

    /// The first row; only before any row was fetched (rows are not kept to go back to).
    HRESULT GetFirstRow();
    /// The next row: S_OK, S_ADS_NOMORE_ROWS after the last, or the search's failure.
    HRESULT GetNextRow();
    /// The next column of the current row, under the name the search asked for: S_OK, or
    /// S_ADS_NOMORE_COLUMNS after the last.
    HRESULT GetNextColumnName(wxString& strName);
    /// The column of that name (any letter case) in the current row, every value typed;
    /// E_ADS_COLUMN_NOT_SET when the row does not have it.
    HRESULT GetColumn(const wxString& strName, AdsColumn& column);
    /// GetColumn for the attribute at that place of the ones the search asked for, its type told
    /// once for the whole search; E_ADS_COLUMN_NOT_SET past the last.
    HRESULT GetColumn(size_t nAsked, AdsColumn& column);

    /// How many pages the server has sent so far.
    int PagesReceived() const;

private:
    friend class AdsObject;
    AdsSearch(std::unique_ptr<LdapSearch> search, std::vector<wxString> attributes);

    /// The name the search asked for, or the directory's when it asked for none of that name.
    wxString RequestedName(const std::string& strName) const;

    std::unique_ptr<LdapSearch> m_search;
    HRESULT FillColumn(const std::string& strName, const wxString& strAsked, AdsType type, AdsColumn& column) const;

    std::vector<wxString> m_attributes;
    std::vector<std::string> m_names; ///< m_attributes in UTF-8
    std::vector<AdsType> m_types;     ///< the type of each of m_attributes
    std::unique_ptr<LdapEntry> m_row;
    bool m_bStarted = false;
    size_t m_nNextColumn = 0;
};
