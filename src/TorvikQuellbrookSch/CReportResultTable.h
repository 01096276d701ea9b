#pragma once
#include <vector>

#include <wx/string.h>

#include "core/reports/CReportTable.h"

/// A result table that a scheduled report fills and the shared report writers read: the rows of a
/// report grid, with the table's id.
class CReportResultTable : public CReportTable
{
public:
    explicit CReportResultTable(int nId) : m_nId(nId) {}

    int GetId() const { return m_nId; }
    /// Replaces every column (and so every cell) by these, each nWidth wide.
    void SetColumns(const std::vector<wxString>& titles, int nWidth = 100);
    std::vector<wxString> GetColumns() const;

private:
    int m_nId;
};
