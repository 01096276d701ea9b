#pragma once
#include <vector>

#include <wx/string.h>

/// An in-memory table of text cells that the scheduler's report and alert writers clear, fill and
/// walk: an id, column titles and rows.
class CResultTable
{
public:
    CResultTable(int nId, std::vector<wxString> columns = {}) : m_nId(nId), m_columns(std::move(columns)) {}

    int GetId() const { return m_nId; }
    void SetColumns(std::vector<wxString> columns) { m_columns = std::move(columns); }
    size_t GetColumnCount() const { return m_columns.size(); }
    const std::vector<wxString>& GetColumns() const { return m_columns; }

    void RemoveAll() { m_rows.clear(); }
    /// Adds a row of empty cells, one per column; returns its index.
    size_t AddRow();
    /// Sets a cell; a cell outside the table is ignored.
    void SetCell(size_t nRow, size_t nColumn, const wxString& strText);
    size_t GetRowCount() const { return m_rows.size(); }
    /// A cell's text; empty outside the table.
    wxString GetCell(size_t nRow, size_t nColumn) const;

private:
    int m_nId;
    std::vector<wxString> m_columns;
    std::vector<std::vector<wxString>> m_rows;
};
