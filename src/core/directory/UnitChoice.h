#pragma once
#include <cstddef>
#include <vector>

#include <wx/string.h>

/// The units a report, an alert or a schedule covers, as its page keeps them: the text "All" for
/// the whole domain, or the picked units' names joined with ";" with their names and
/// distinguished names.
struct UnitChoice
{
    wxString m_strText = "All";
    std::vector<wxString> m_names;
    std::vector<wxString> m_DNs;

    bool IsAll() const { return m_strText == "All"; }
};

/// The unit picker's answer applied to a choice. Nothing picked, or every unit the picker listed,
/// covers the whole domain: the text becomes "All" and the lists stay as they were. Otherwise the
/// text is the names joined with ";" and the lists become the picked ones.
void ApplyPickedUnits(UnitChoice& choice, const std::vector<wxString>& names, const std::vector<wxString>& DNs,
                      size_t nListed);
