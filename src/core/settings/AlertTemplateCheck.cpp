/*
 * Runs the checks in a fixed order and returns the message of the first that fails, so later
 * problems show up on the next attempt.
 */
#include "core/settings/AlertTemplateCheck.h"

#include <algorithm>

#include "core/settings/TemplateNameCheck.h"

wxString CheckAlertTemplate(const wxString& strName, bool bNew, const AlertTemplateTicks& ticks,
                            const wxString& strTemplateFolder)
{
    if (strName.empty())
        return MSG_TEMPLATE_NAME_EMPTY;
    if (HoldsForbiddenTemplateCharacter(strName))
        return MSG_TEMPLATE_NAME_CHARACTERS;
    if (std::none_of(ticks.begin(), ticks.end(), [](bool bTicked) { return bTicked; }))
        return MSG_TEMPLATE_NO_COLUMN;
    // An existing template is skipped here, since its own file would make its name count as taken.
    if (bNew && TemplateNameTaken(strTemplateFolder, strName))
        return MSG_TEMPLATE_NAME_TAKEN;
    if (strName.length() > kTemplateNameLimit)
        return MSG_TEMPLATE_NAME_TOO_LONG;
    return wxString();
}
