/*
 * Records a unit pick: none, or as many as were listed, reads as "All"; otherwise names are
 * joined, as in "Sales;HR".
 */
#include "TorvikQuellbrook/directory/UnitChoice.h"

void ApplyPickedUnits(UnitChoice& choice, const std::vector<wxString>& names, const std::vector<wxString>& DNs,
                      size_t nListed)
{
    if (names.empty() || names.size() == nListed)
    {
        choice.m_strText = "All";
        return;
    }
    choice.m_strText.clear();
    for (size_t i = 0; i < names.size(); ++i)
        choice.m_strText += (i ? ";" : "") + names[i];
    choice.m_names = names;
    choice.m_DNs = DNs;
}
