/*
 * Settles between whole domain and picked units by count alone: with three listed, three names
 * give "All", two a joined text.
 */
#include "core/directory/UnitChoice.h"

#include "platform/text/JoinTexts.h"

void ApplyPickedUnits(UnitChoice& choice, const std::vector<wxString>& names, const std::vector<wxString>& DNs,
                      size_t nListed)
{
    if (names.empty() || names.size() == nListed)
    {
        choice.m_strText = "All";
        return;
    }
    choice.m_strText = JoinTexts(names, ";");
    choice.m_names = names;
    choice.m_DNs = DNs;
}
