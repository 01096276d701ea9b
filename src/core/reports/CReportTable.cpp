/*
 * Keeps the rows of a report in the order they were added and lays two index lists over them:
 * m_order holds every row number in sort order, m_shown the part of it that passes the column
 * filters. Sorting and filtering rewrite only these lists, so rows never move and row numbers stay
 * valid until RemoveAll. Changes to the sort order or to a filter end in RebuildShown, which
 * derives m_shown from m_order. Reads by position go through m_shown to the row. Each row must
 * hold exactly one cell per column, because sorting and filtering index cells without a bounds
 * check.
 */
#include "core/reports/CReportTable.h"

#include <algorithm>
#include <numeric>

#include "core/reports/CSortableStringArray.h"

namespace
{
/// A text in the report cells' date form "MM/DD/YYYY,HH:MM:SS" as a number that orders by time
/// (YYYYMMDDHHMMSS); -1 for any other text.
long long DateSortKey(const wxString& strText)
{
    static const char kForm[] = "00/00/0000,00:00:00";
    // The length is checked first, so the loop can index the text by the form's positions. The
    // form has 14 zeros, which is what digits[] holds.
    if (strText.length() != sizeof kForm - 1)
        return -1;
    int digits[14];
    int n = 0;
    for (size_t i = 0; i < sizeof kForm - 1; ++i)
    {
        const wxUniChar c = strText[i];
        if (kForm[i] == '0')
        {
            if (c < '0' || c > '9')
                return -1;
            digits[n++] = static_cast<int>(c.GetValue() - '0');
        }
        else if (c != kForm[i])
            return -1;
    }
    // Month, day, year, hours, minutes, seconds; digits[] holds them in that order.
    const int order[14] = {4, 5, 6, 7, 0, 1, 2, 3, 8, 9, 10, 11, 12, 13};
    // "03/05/2024,14:07:09" gives 20240305140709. Only the form is checked, not the ranges, so a
    // text of all zeros is a date with key 0; that is why failure is -1 and callers test for >= 0.
    long long key = 0;
    for (int i : order)
        key = key * 10 + digits[i];
    return key;
}
}

wxString CReportCell::GetDisplayText() const
{
    if (!m_bInteger)
        return m_strText;
    wchar_t digits[16];
    const std::wstring_view text = GetDisplayTextView(digits);
    return wxString(text.data(), text.size());
}

std::wstring_view CReportCell::GetDisplayTextView(wchar_t (&digits)[16]) const
{
    // This view points into the cell's own string, so it holds only while the cell lives
    // unchanged; digits stays unwritten.
    if (!m_bInteger)
        return std::wstring_view(m_strText.wx_str(), m_strText.length());
    // Decimal digits by hand: a formatted print per integer cell dominates a large export.
    wchar_t* p = digits + 16;
    // Widened before the sign is dropped: -2147483648 has no positive counterpart in 32 bits. With
    // its sign it takes 11 characters, which fit the 16.
    long long n = m_nValue;
    const bool bNegative = n < 0;
    if (bNegative)
        n = -n;
    // Filled from the end backwards, lowest digit first. The body runs before the test so that 0
    // still gives "0". For -42 it writes 2, 4, then the sign, and the view covers the last three
    // characters.
    do
        *--p = static_cast<wchar_t>(L'0' + n % 10);
    while ((n /= 10) != 0);
    if (bNegative)
        *--p = L'-';
    return std::wstring_view(p, static_cast<size_t>(digits + 16 - p));
}

void CReportTable::InsertColumn(int nIndex, const wxString& strTitle, int nWidth)
{
    // An index below 0 inserts at the front, one past the end appends.
    const int nAt = std::clamp(nIndex, 0, GetColumnCount());
    m_columns.insert(m_columns.begin() + nAt, Column{strTitle, nWidth, wxString(), std::wstring()});
    for (CReportRow& row : m_rows)
        row.insert(row.begin() + nAt, CReportCell());
    // The sort column follows its data: with sort column 2, an insert at 1 or 2 makes it 3, an
    // insert at 3 leaves it. No sort column (-1) is never shifted. The new column has no filter,
    // so m_shown stays right.
    if (m_nSortColumn >= nAt)
        ++m_nSortColumn;
}

bool CReportTable::DeleteColumn(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetColumnCount())
        return false;
    const bool bFiltered = !m_columns[nIndex].m_strFilter.empty();
    m_columns.erase(m_columns.begin() + nIndex);
    for (CReportRow& row : m_rows)
        row.erase(row.begin() + nIndex);
    if (m_nSortColumn == nIndex)
        m_nSortColumn = -1; // the rows keep the order that column gave them
    else if (m_nSortColumn > nIndex)
        --m_nSortColumn;
    // Rows that only this column's filter hid must come back; without a filter here the shown rows
    // can't change.
    if (bFiltered)
        RebuildShown();
    return true;
}

void CReportTable::DeleteAllColumns()
{
    m_columns.clear();
    for (CReportRow& row : m_rows)
        row.clear();
    m_nSortColumn = -1;
    // The filters went with their columns, so every row is shown again, now without cells.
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

void CReportTable::AddRow(CReportRow row)
{
    // Done before IsShown, which reads a cell for each filtered column.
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
    // The index lists hold positions in m_rows, so all three are emptied together.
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

    // Keys made once per row, not once per comparison, and sorted together with their row so
    // that a comparison does not chase the rows.
    // Integers first, then dates by time, then the other texts ("Never logon", "None") together.
    enum Kind
    {
        Integer,
        Date,
        Text
    };
    struct Entry
    {
        Kind m_kind;
        long long m_nValue;
        std::wstring_view m_key;
        size_t m_nRow;
    };
    // Sized once and never grown: the entries hold views into these strings, and a reallocation
    // would leave them dangling.
    std::vector<std::wstring> keys(m_rows.size());
    std::vector<Entry> entries;
    entries.reserve(m_rows.size());
    // From the order of addition: equal cells keep that order whatever sorts came before.
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        const CReportCell& cell = m_rows[i][nColumn];
        if (cell.IsInteger())
        {
            entries.push_back(Entry{Integer, cell.GetInteger(), std::wstring_view(), i});
            continue;
        }
        const wxString strText = cell.GetDisplayText();
        const long long nDate = DateSortKey(strText);
        if (nDate >= 0)
        {
            entries.push_back(Entry{Date, nDate, std::wstring_view(), i});
            continue;
        }
        keys[i] = CaseBlindKey(strText);
        entries.push_back(Entry{Text, 0, keys[i], i});
    }
    auto less = [](const Entry& a, const Entry& b) {
        if (a.m_kind != b.m_kind)
            return a.m_kind < b.m_kind;
        // Both entries are of one kind here; integers and dates share m_nValue.
        if (a.m_kind != Text)
            return a.m_nValue < b.m_nValue;
        return CompareUtf16(a.m_key, b.m_key) < 0;
    };
    // Descending swaps the arguments instead of negating the result: a negated comparison would
    // call equal entries less than each other, which std::stable_sort doesn't allow. The swap also
    // reverses the kinds, so texts come first and integers last.
    if (bAscending)
        std::stable_sort(entries.begin(), entries.end(), less);
    else
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return less(b, a); });
    // There is one entry per row and m_order has one element per row, so this overwrites it
    // completely.
    for (size_t i = 0; i < entries.size(); ++i)
        m_order[i] = entries[i].m_nRow;
    RebuildShown();
}

void CReportTable::RemoveSortColumn()
{
    m_nSortColumn = -1;
    m_bSortAscending = true;
    // m_order becomes 0, 1, 2 and so on, which is the order of m_rows itself.
    std::iota(m_order.begin(), m_order.end(), size_t(0));
    RebuildShown();
}

void CReportTable::SetFilter(int nColumn, const wxString& strText)
{
    if (nColumn < 0 || nColumn >= GetColumnCount() || m_columns[nColumn].m_strFilter == strText)
        return;
    // The text is kept as given for GetFilter, the key for matching; both change together because
    // RebuildShown tests the text and IsShown the key.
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
    // Static, so the returned reference stays valid for a position outside the shown rows; callers
    // see a row without cells.
    static const CReportRow empty;
    return nPosition >= 0 && nPosition < GetRowCount() ? m_rows[m_shown[nPosition]] : empty;
}

wxString CReportTable::GetCellText(int nPosition, int nColumn) const
{
    const CReportRow& row = GetRow(nPosition);
    return nColumn >= 0 && static_cast<size_t>(nColumn) < row.size() ? row[nColumn].GetDisplayText() : wxString();
}

void CReportTable::ExportRowToHtml(int nPosition, wxString& strHtml) const
{
    const CReportRow& row = GetRow(nPosition);
    if (row.empty())
        return;
    // Wide literals: a narrow one would be converted through the locale on every append.
    strHtml += L" <TR>\r\n";
    for (const CReportCell& cell : row)
    {
        strHtml += L"  <TD>";
        wchar_t digits[16];
        const std::wstring_view text = cell.GetDisplayTextView(digits);
        if (text.empty())
            strHtml += L"&nbsp;";
        else
        {
            // Unescaped, a cell holding "&lt;" would show as "<", and one holding "&nbsp;" as empty; the
            // quote is escaped as everywhere else in the report files.
            const wchar_t* p = text.data();
            const wchar_t* const pEnd = p + text.size();
            while (p < pEnd)
            {
                // Text between special characters is appended as one run. "a<b" appends "a", then
                // the entity, then "b"; the run is empty when two special characters adjoin.
                const wchar_t* pRun = p;
                while (p < pEnd && *p != L'&' && *p != L'<' && *p != L'>' && *p != L'"')
                    ++p;
                strHtml.append(pRun, p - pRun);
                if (p == pEnd)
                    break;
                strHtml += *p == L'&' ? L"&amp;" : *p == L'<' ? L"&lt;" : *p == L'>' ? L"&gt;" : L"&quot;";
                ++p;
            }
        }
        strHtml += L"</TD>\r\n";
    }
    strHtml += L" </TR>\r\n";
}

bool CReportTable::IsShown(const CReportRow& row) const
{
    for (size_t c = 0; c < m_columns.size(); ++c)
    {
        const std::wstring& strKey = m_columns[c].m_strFilterKey;
        // Columns without a search text are passed over before a key is made. The key is built
        // from the display text, so "42" also finds the integer 1425.
        if (!strKey.empty() && CaseBlindKey(row[c].GetDisplayText()).find(strKey) == std::wstring::npos)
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
        // Without filters the whole order is copied, sparing a test per row.
        m_shown = m_order;
        return;
    }
    for (size_t nIndex : m_order)
        if (IsShown(m_rows[nIndex]))
            m_shown.push_back(nIndex);
}
