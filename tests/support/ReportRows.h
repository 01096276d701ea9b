#pragma once
// Report rows as the texts a grid shows, for comparing with literals.
#include <set>
#include <string>
#include <vector>

#include "core/reports/CReportTable.h"

inline std::vector<std::string> RowTexts(const CReportRow& row)
{
    std::vector<std::string> texts;
    for (const CReportCell& cell : row)
        texts.push_back(cell.GetDisplayText().utf8_string());
    return texts;
}

/// The first cells (the account names) of the rows.
inline std::set<std::string> RowNames(const std::vector<CReportRow>& rows)
{
    std::set<std::string> names;
    for (const CReportRow& row : rows)
        names.insert(row.at(0).GetDisplayText().utf8_string());
    return names;
}
