/*
 * Replaces a report table's columns and reads their titles back in order.
 */
#include "TorvikQuellbrookSch/CReportResultTable.h"

void CReportResultTable::SetColumns(const std::vector<wxString>& titles, int nWidth)
{
    RemoveAll();
    DeleteAllColumns();
    // The count grows with each insert, so every title lands last.
    for (const wxString& strTitle : titles)
        InsertColumn(GetColumnCount(), strTitle, nWidth);
}

std::vector<wxString> CReportResultTable::GetColumns() const
{
    std::vector<wxString> titles;
    for (int nColumn = 0; nColumn < GetColumnCount(); ++nColumn)
        titles.push_back(GetColumnTitle(nColumn));
    return titles;
}
