/*
 * Adds rows as wide as the current column list and bounds-checks cell reads and writes.
 */
#include "TorvikQuellbrookSch/CResultTable.h"

size_t CResultTable::AddRow()
{
    m_rows.emplace_back(m_columns.size());
    return m_rows.size() - 1;
}

void CResultTable::SetCell(size_t nRow, size_t nColumn, const wxString& strText)
{
    // A row keeps its width when SetColumns changes the titles.
    if (nRow < m_rows.size() && nColumn < m_rows[nRow].size())
        m_rows[nRow][nColumn] = strText;
}

wxString CResultTable::GetCell(size_t nRow, size_t nColumn) const
{
    if (nRow < m_rows.size() && nColumn < m_rows[nRow].size())
        return m_rows[nRow][nColumn];
    return wxString();
}
