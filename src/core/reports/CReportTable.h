#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

/// One cell of a report row: a text, or a 32-bit integer shown in decimal.
class CReportCell
{
public:
    CReportCell() = default;
    CReportCell(const wxString& strText) : m_strText(strText) {}
    CReportCell(const char* pszText) : m_strText(pszText) {}
    CReportCell(const wchar_t* pszText) : m_strText(pszText) {}
    CReportCell(int32_t nValue) : m_nValue(nValue), m_bInteger(true) {}

    bool IsInteger() const { return m_bInteger; }
    int32_t GetInteger() const { return m_nValue; }
    /// What the grid shows and the report files hold.
    wxString GetDisplayText() const;
    /// The same text without a copy, for writers that read every cell of a large report: a text
    /// cell's own text, or an integer's digits written into digits, which the view then points into.
    std::wstring_view GetDisplayTextView(wchar_t (&digits)[16]) const;

private:
    wxString m_strText;
    int32_t m_nValue = 0;
    bool m_bInteger = false;
};

/// One row: one cell per column, in column order.
using CReportRow = std::vector<CReportCell>;

/// The rows of a report grid as plain data: report workers fill it and the report writers read it
/// without a window; the grid window only shows it. Positions count the rows as shown, that is in
/// the current sort order and without the rows the search boxes filter out. Not thread-safe: one
/// thread uses it at a time.
class CReportTable
{
public:
    // Columns. Every row keeps one cell per column: inserting a column gives each row an empty cell
    // there, deleting one removes it.
    void InsertColumn(int nIndex, const wxString& strTitle, int nWidth);
    bool DeleteColumn(int nIndex);
    void DeleteAllColumns();
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    wxString GetColumnTitle(int nColumn) const;
    int GetColumnWidth(int nColumn) const;
    void SetColumnWidth(int nColumn, int nWidth);

    /// A row of empty text cells, one per column.
    CReportRow CreateRow() const;
    /// Adds a row after the others: missing cells read as empty texts, cells beyond the last
    /// column are dropped. It is shown at once when it passes the search boxes; it takes its
    /// place in the sort order with the next sort.
    void AddRow(CReportRow row);
    void AddRows(std::vector<CReportRow>&& rows);
    /// Removes every row; the columns, the search texts and the sort column stay.
    void RemoveAll();
    /// Every row, shown or not.
    int GetTotalRowCount() const { return static_cast<int>(m_rows.size()); }

    /// Stable sort by one column: integers by value, then texts in the cells' date form
    /// "MM/DD/YYYY,HH:MM:SS" by time, then the other texts case-blind by UTF-16 code units;
    /// equal cells keep their order in either direction.
    void SortByColumn(int nColumn, bool bAscending);
    /// Back to the order the rows were added in, with no sort column.
    void RemoveSortColumn();
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortAscending() const { return m_bSortAscending; }

    /// The search box of a column: a row is shown when, in every column with a search text, its
    /// cell's text contains that text without regard to case. An empty text filters nothing.
    void SetFilter(int nColumn, const wxString& strText);
    wxString GetFilter(int nColumn) const;
    void ClearFilters();

    /// Shown rows.
    int GetRowCount() const { return static_cast<int>(m_shown.size()); }
    /// The row at a shown position.
    const CReportRow& GetRow(int nPosition) const;
    /// The display text of a cell at a shown position; empty outside the table.
    wxString GetCellText(int nPosition, int nColumn) const;
    /// Appends the HTML table row of the row at a shown position: " <TR>", then per cell
    /// "  <TD>" + text + "</TD>", then " </TR>", each line ended by CR LF; an empty cell is
    /// "&nbsp;" and "&", "<", ">" and the double quote are written as entities. A row without cells appends nothing.
    void ExportRowToHtml(int nPosition, wxString& strHtml) const;

private:
    struct Column
    {
        wxString m_strTitle;
        int m_nWidth = 0;
        wxString m_strFilter;
        std::wstring m_strFilterKey; // the filter in upper case
    };

    bool IsShown(const CReportRow& row) const;
    void RebuildShown();

    std::vector<Column> m_columns;
    std::vector<CReportRow> m_rows;  // in the order they were added
    std::vector<size_t> m_order;     // every row, in sort order
    std::vector<size_t> m_shown;     // the rows of m_order that pass the filters
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
};
