/*
 * Keeps a grid's rows in memory and works out which of them show and in what order. Rows stay in
 * m_rows in the order they were added; m_order holds their indices in sort order, and m_shown
 * holds the indices from m_order that pass the column filters. Readers go from a position through
 * m_shown to the row, so sorting and filtering move indices, not rows. Code that reorders m_order
 * or changes a filter must call RebuildShown afterwards, and each row must stay as wide as
 * m_columns, because sorting and filtering index cells unchecked.
 */
#include "TorvikQuellbrook/reports/CReportTable.h"

#include <algorithm>
#include <numeric>

#include "TorvikQuellbrook/shell/CSortableStringArray.h"

wxString CReportCell::GetDisplayText() const
{
    return m_bInteger ? wxString::Format("%d", static_cast<int>(m_nValue)) : m_strText;
}

void CReportTable::InsertColumn(int nIndex, const wxString& strTitle, int nWidth)
{
    // An index out of range is pulled in: with three columns, 9 becomes 3 and appends, and -1
    // becomes 0. The new column has no filter, so the shown rows stay as they are.
    const int nAt = std::clamp(nIndex, 0, GetColumnCount());
    m_columns.insert(m_columns.begin() + nAt, Column{strTitle, nWidth, wxString(), wxString()});
    for (CReportRow& row : m_rows)
        row.insert(row.begin() + nAt, CReportCell());
    // The sorted column moves right when the insertion is at or before it: sorted 2, inserted at
    // 1, gives 3. The unsorted value -1 is below any nAt and stays.
    if (m_nSortColumn >= nAt)
        ++m_nSortColumn;
}

bool CReportTable::DeleteColumn(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetColumnCount())
        return false;
    // Read before the erase, since the filter goes with its column and the rows it had hidden must
    // come back.
    const bool bFiltered = !m_columns[nIndex].m_strFilter.empty();
    m_columns.erase(m_columns.begin() + nIndex);
    for (CReportRow& row : m_rows)
        row.erase(row.begin() + nIndex);
    if (m_nSortColumn == nIndex)
        m_nSortColumn = -1; // the rows keep the order that column gave them
    else if (m_nSortColumn > nIndex)
        --m_nSortColumn;
    if (bFiltered)
        RebuildShown();
    return true;
}

void CReportTable::DeleteAllColumns()
{
    m_columns.clear();
    // The rows remain, without cells, and all of them show again because the filters went with the
    // columns.
    for (CReportRow& row : m_rows)
        row.clear();
    m_nSortColumn = -1;
    RebuildShown();
}

wxString CReportTable::GetColumnTitle(int nColumn) const
{
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_columns[nColumn].m_strTitle : wxString();
}

int CReportTable::GetColumnWidth(int nColumn) const
{
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_columns[nColumn].m_nWidth : 0;
}

void CReportTable::SetColumnWidth(int nColumn, int nWidth)
{
    if (nColumn >= 0 && nColumn < GetColumnCount())
        m_columns[nColumn].m_nWidth = nWidth;
}

CReportRow CReportTable::CreateRow() const { return CReportRow(m_columns.size()); }

// Pads a short row with default cells and cuts a long one. A row added after a sort goes to the
// end, not to its sorted place.
void CReportTable::AddRow(CReportRow row)
{
    row.resize(m_columns.size());
    m_rows.push_back(std::move(row));
    const size_t nIndex = m_rows.size() - 1;
    m_order.push_back(nIndex);
    if (IsShown(m_rows.back()))
        m_shown.push_back(nIndex);
}

void CReportTable::AddRows(std::vector<CReportRow>&& rows)
{
    m_rows.reserve(m_rows.size() + rows.size());
    for (CReportRow& row : rows)
        AddRow(std::move(row));
    rows.clear();
}

void CReportTable::RemoveAll()
{
    // Columns, filters and sort settings survive, so rows added later are still filtered.
    m_rows.clear();
    m_order.clear();
    m_shown.clear();
}

void CReportTable::SortByColumn(int nColumn, bool bAscending)
{
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return;
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending;

    // Keys made once per row, not once per comparison.
    std::vector<wxString> keys(m_rows.size());
    // Integer cells get no key, since the comparison below reads their numbers directly.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i][nColumn].IsInteger())
            keys[i] = CaseBlindKey(m_rows[i][nColumn].GetDisplayText());
    // Integers come before text, which gives a mixed column one consistent order: 5, "x", 2 sorts
    // to 2, 5, "x".
    auto less = [&](size_t a, size_t b) {
        const CReportCell& ca = m_rows[a][nColumn];
        const CReportCell& cb = m_rows[b][nColumn];
        if (ca.IsInteger() != cb.IsInteger())
            return ca.IsInteger();
        if (ca.IsInteger())
            return ca.GetInteger() < cb.GetInteger();
        return CompareUtf16(keys[a], keys[b]) < 0;
    };
    // Sorting from the order of addition keeps "equal cells in their order" independent of
    // earlier sorts.
    std::iota(m_order.begin(), m_order.end(), size_t(0));
    // Descending swaps the arguments instead of reversing the result, so equal cells keep their
    // order of addition both ways.
    if (bAscending)
        std::stable_sort(m_order.begin(), m_order.end(), less);
    else
        std::stable_sort(m_order.begin(), m_order.end(), [&](size_t a, size_t b) { return less(b, a); });
    RebuildShown();
}

void CReportTable::RemoveSortColumn()
{
    m_nSortColumn = -1;
    m_bSortAscending = true;
    std::iota(m_order.begin(), m_order.end(), size_t(0));
    RebuildShown();
}

void CReportTable::SetFilter(int nColumn, const wxString& strText)
{
    if (nColumn < 0 || nColumn >= GetColumnCount() || m_columns[nColumn].m_strFilter == strText)
        return;
    m_columns[nColumn].m_strFilter = strText;
    m_columns[nColumn].m_strFilterKey = CaseBlindKey(strText);
    RebuildShown();
}

wxString CReportTable::GetFilter(int nColumn) const
{
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_columns[nColumn].m_strFilter : wxString();
}

void CReportTable::ClearFilters()
{
    for (Column& column : m_columns)
        column.m_strFilter.clear(), column.m_strFilterKey.clear();
    RebuildShown();
}

const CReportRow& CReportTable::GetRow(int nPosition) const
{
    // Static, so that a bad position can still return a reference that outlives the call.
    static const CReportRow empty;
    return nPosition >= 0 && nPosition < GetRowCount() ? m_rows[m_shown[nPosition]] : empty;
}

wxString CReportTable::GetCellText(int nPosition, int nColumn) const
{
    // A bad position yields the empty row, which then fails the column test for any column.
    const CReportRow& row = GetRow(nPosition);
    return nColumn >= 0 && static_cast<size_t>(nColumn) < row.size() ? row[nColumn].GetDisplayText() : wxString();
}

void CReportTable::ExportRowToHtml(int nPosition, wxString& strHtml) const
{
    const CReportRow& row = GetRow(nPosition);
    if (row.empty())
        return;
    strHtml += " <TR>\r\n";
    for (const CReportCell& cell : row)
    {
        wxString strText = cell.GetDisplayText();
        // The entity for an empty cell must not go through the escaping, which would turn its "&"
        // into "&amp;" and show it as text.
        if (strText.empty())
            strText = "&nbsp;";
        else
        {
            // "&" first, or it would be doubled in the entities below; unescaped, a cell holding
            // "&lt;" would show as "<".
            strText.Replace("&", "&amp;");
            strText.Replace("<", "&lt;");
            strText.Replace(">", "&gt;");
        }
        strHtml << "  <TD>" << strText << "</TD>\r\n";
    }
    strHtml += " </TR>\r\n";
}

// Every filtered column must match, and the match may lie anywhere in the text the cell displays.
bool CReportTable::IsShown(const CReportRow& row) const
{
    for (size_t c = 0; c < m_columns.size(); ++c)
    {
        const wxString& strKey = m_columns[c].m_strFilterKey;
        if (!strKey.empty() && CaseBlindKey(row[c].GetDisplayText()).find(strKey) == wxString::npos)
            return false;
    }
    return true;
}

void CReportTable::RebuildShown()
{
    m_shown.clear();
    const bool bFiltered =
        std::any_of(m_columns.begin(), m_columns.end(), [](const Column& c) { return !c.m_strFilter.empty(); });
    if (!bFiltered)
    {
        m_shown = m_order;
        return;
    }
    // Walking m_order keeps the sort: with m_order 2, 0, 1 and row 0 filtered out, m_shown becomes
    // 2, 1.
    for (size_t nIndex : m_order)
        if (IsShown(m_rows[nIndex]))
            m_shown.push_back(nIndex);
}
