/*
 * Decides whether an action template may be saved, and lists the templates a domain already has.
 * CheckActionTemplate stops at the first failed check and returns its message with the field to
 * focus; an empty message means success. The per-action checks are driven by kRules, whose order
 * also decides which message comes first. Both listing functions walk the same folder and keep
 * only files that ReadActionTemplateFile accepts.
 */
#include "core/settings/ActionTemplateCheck.h"

#include "core/settings/DayCount.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/TemplateNameCheck.h"
#include "platform/files/ProgramLayout.h"

namespace
{
// What the check needs to know of one action. The member pointers let a single loop read the
// matching fields of whichever template is passed in.
struct ActionRule
{
    wxString ActionTemplate::*m_flag;
    const wxString& m_strYes;
    wxString ActionTemplate::*m_days;
    const char* m_pszDaysEmpty;
    const char* m_pszDaysZero;
    ActionTemplateFocus m_focus;
};

// Delete must stay the last row: its days are compared with the highest count gathered from the
// rows before it, so an action placed after it would escape the comparison.
const ActionRule kRules[] = {
    {&ActionTemplate::m_strSetRandPass, SET_RAND_PASS_YES, &ActionTemplate::m_strSetRandPassDays,
     "Please enter the no. of days to Set Random Password.",
     "Please enter the no. of days greater than 0 to Set Random Password.", ActionTemplateFocus::SetRandPassDays},
    {&ActionTemplate::m_strDisAcc, DIS_ACC_YES, &ActionTemplate::m_strDisAccDays,
     "Please enter no. of days to Disable account.", "Please enter no. of days greater than 0 to Disable account.",
     ActionTemplateFocus::DisAccDays},
    {&ActionTemplate::m_strMoveOUs, MOVE_OUS_YES, &ActionTemplate::m_strMoveOUsDays,
     "Please enter the no. of days to Move account.", "Please enter the no. of days greater than 0 to Move account.",
     ActionTemplateFocus::MoveOUsDays},
    {&ActionTemplate::m_strDelAcc, DEL_ACC_YES, &ActionTemplate::m_strDelAccDays,
     "Please enter the no. of days to Delete account.",
     "Please enter the no. of days greater than 0 to Delete account.", ActionTemplateFocus::DelAccDays},
};
}

ActionTemplateCheck CheckActionTemplate(const wxString& strName, bool bNew, const ActionTemplate& actionTemplate,
                                        const wxString& strTemplateFolder)
{
    if (strName.empty())
        return {MSG_ACTION_NAME_EMPTY};
    if (HoldsForbiddenTemplateCharacter(strName))
        return {MSG_ACTION_NAME_CHARACTERS};

    bool bAnyChosen = false;
    unsigned long nHighestOther = 0;
    for (const ActionRule& rule : kRules)
    {
        if (actionTemplate.*rule.m_flag != rule.m_strYes)
            continue;
        bAnyChosen = true;
        const wxString& strDays = actionTemplate.*rule.m_days;
        if (strDays.empty())
            return {rule.m_pszDaysEmpty, rule.m_focus};
        unsigned long nDays = 0;
        // The "greater than 0" message answers whatever ReadDayCount refuses, not just a zero.
        if (!ReadDayCount(strDays, nDays))
            return {rule.m_pszDaysZero, rule.m_focus};
        if (rule.m_focus == ActionTemplateFocus::MoveOUsDays && actionTemplate.m_strMoveTargetOU.empty())
            return {MSG_ACTION_NO_TARGET_OU, ActionTemplateFocus::SelectOU};
        if (rule.m_focus == ActionTemplateFocus::DelAccDays)
        {
            // Equal counts fail too: with 50, 60 and 75 days chosen before it, delete is refused
            // at 75 and passes at 76. When delete is the one action chosen, nHighestOther is still
            // 0.
            if (nDays <= nHighestOther)
                return {MSG_ACTION_DELETE_NOT_LAST, ActionTemplateFocus::DelAccDays};
        }
        else if (nDays > nHighestOther)
            nHighestOther = nDays;
    }
    if (!bAnyChosen)
        return {MSG_ACTION_NO_ACTION};
    // Only a new template is checked against the folder, since an existing one would find its own
    // name there.
    if (bNew && TemplateNameTaken(strTemplateFolder, strName))
        return {MSG_ACTION_NAME_TAKEN};
    // Comes last, so a name that is both taken and too long is reported as taken. A name of
    // exactly kTemplateNameLimit characters passes.
    if (strName.length() > kTemplateNameLimit)
        return {MSG_ACTION_NAME_TOO_LONG};
    return {};
}

wxString ActionTemplateFolder(const wxString& strDomainFolder)
{
    return DomainFolderPath(strDomainFolder, {kActionSettingFolder});
}

std::vector<ListedActionTemplate> LoadActionTemplateFiles(const wxString& strDomainFolder)
{
    std::vector<ListedActionTemplate> listed;
    if (strDomainFolder.empty())
        return listed;
    for (const wxString& strFile : ListFolderFiles(ActionTemplateFolder(strDomainFolder)))
    {
        if (strFile.CmpNoCase(DEFAULT_ACTION_TEMPLATE) == 0)
            continue;
        // The condition holds only for a file read as whole, so a damaged one is skipped without a
        // message and m_value is moved only from a good read.
        if (SettingsRead<ActionTemplate> read = ReadActionTemplateFile(ActionTemplateFilePath(strDomainFolder, strFile)))
            listed.push_back({strFile, std::move(read.m_value)});
    }
    return listed;
}

std::vector<wxString> ListActionTemplateNames(const wxString& strDomainFolder)
{
    std::vector<wxString> names;
    if (strDomainFolder.empty())
        return names;
    for (const wxString& strFile : ListFolderFiles(ActionTemplateFolder(strDomainFolder)))
    {
        if (ReadActionTemplateFile(ActionTemplateFilePath(strDomainFolder, strFile)))
            names.push_back(strFile);
    }
    return names;
}
