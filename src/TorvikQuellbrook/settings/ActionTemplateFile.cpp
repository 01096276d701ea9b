/*
 * Stores an action template as plain lines: the account type, then the four actions in the order
 * of kActions. An action that is on takes its "yes" text, days, a target if it has one, and the
 * notify value; one that is off takes a single line. FileLines and ReadActionTemplateFile both
 * walk kActions, which keeps writing and reading in step.
 */
#include "TorvikQuellbrook/settings/ActionTemplateFile.h"

#include <vector>

namespace
{
// The data folders belong to the administrators' group.
constexpr int kFileMode = kDataFileMode;

// One action's place in the template, in file order.
struct ActionLines
{
    // Pointers to members let one table serve any ActionTemplate, for reading as well as for
    // writing.
    wxString ActionTemplate::*m_flag;
    const wxString& m_strYes;
    const wxString& m_strNo;
    wxString ActionTemplate::*m_days;
    wxString ActionTemplate::*m_target; ///< only the move has one
    wxString ActionTemplate::*m_notify;
};

// The order of the entries is the file format: changing it would make existing files read wrongly.
const ActionLines kActions[] = {
    {&ActionTemplate::m_strSetRandPass, SET_RAND_PASS_YES, SET_RAND_PASS_NO, &ActionTemplate::m_strSetRandPassDays,
     nullptr, &ActionTemplate::m_strSetRandPassNotify},
    {&ActionTemplate::m_strDisAcc, DIS_ACC_YES, DIS_ACC_NO, &ActionTemplate::m_strDisAccDays, nullptr,
     &ActionTemplate::m_strDisAccNotify},
    {&ActionTemplate::m_strMoveOUs, MOVE_OUS_YES, MOVE_OUS_NO, &ActionTemplate::m_strMoveOUsDays,
     &ActionTemplate::m_strMoveTargetOU, &ActionTemplate::m_strMoveOUsNotify},
    {&ActionTemplate::m_strDelAcc, DEL_ACC_YES, DEL_ACC_NO, &ActionTemplate::m_strDelAccDays, nullptr,
     &ActionTemplate::m_strDelAccNotify},
};

std::vector<wxString> FileLines(const ActionTemplate& actionTemplate)
{
    std::vector<wxString> lines = {actionTemplate.m_strAccountType};
    for (const ActionLines& action : kActions)
    {
        // Any flag other than the "yes" text counts as off, and the action's other values are not
        // written. With only the move on, the file has 8 lines: the type, two "no" lines, four for
        // the move and a last "no".
        if (actionTemplate.*action.m_flag != action.m_strYes)
        {
            lines.push_back(action.m_strNo);
            continue;
        }
        lines.push_back(action.m_strYes);
        lines.push_back(actionTemplate.*action.m_days);
        if (action.m_target)
            lines.push_back(actionTemplate.*action.m_target);
        lines.push_back(actionTemplate.*action.m_notify);
    }
    return lines;
}
}

// The name is used directly as a file name, so a slash or a dot name would lead out of the
// template folder.
bool IsUsableActionTemplateName(const wxString& strName)
{
    return !strName.empty() && strName != "." && strName != ".." && strName.find('/') == wxString::npos;
}

// An empty result means there is no usable path. Without the folder test, an empty domain folder
// would give a path at the file system's root.
wxString ActionTemplateFilePath(const wxString& strDomainFolder, const wxString& strTemplateName)
{
    if (strDomainFolder.empty() || !IsUsableActionTemplateName(strTemplateName))
        return wxString();
    return strDomainFolder + "/ActionSetting/" + strTemplateName;
}

SettingsFileState ReadActionTemplateFile(const wxString& strPath, ActionTemplate& actionTemplate)
{
    CSettingsFile file;
    const SettingsFileState state = ReadSettingsFileState(strPath, file);
    if (state != SettingsFileState::Ok)
        return state;

    // Read into a local copy, so the caller's template stays unchanged unless the file could be
    // read.
    ActionTemplate read;
    file.ReadLine(read.m_strAccountType);
    for (const ActionLines& action : kActions)
    {
        file.ReadLine(read.*action.m_flag);
        // An action that is off has no further lines; the next line is already the next action's
        // flag.
        if (read.*action.m_flag != action.m_strYes)
            continue;
        file.ReadLine(read.*action.m_days);
        if (action.m_target)
            file.ReadLine(read.*action.m_target);
        // A file that ends before the action's last line was cut short, perhaps inside the count
        // ("3" left of "30"), which would take accounts the template never meant.
        if (!file.ReadLine(read.*action.m_notify))
            (read.*action.m_days).clear();
    }
    actionTemplate = read;
    return SettingsFileState::Ok;
}

std::string ActionTemplateFileBytes(const ActionTemplate& actionTemplate)
{
    return SettingsFileBytes(FileLines(actionTemplate), true);
}

// Refuses values with line ends before anything is written, because they would shift every later
// line: a target of "a\nb" would be read back with "b" as the notify value.
FileResult WriteActionTemplateFile(const wxString& strPath, const ActionTemplate& actionTemplate)
{
    for (const wxString& strLine : FileLines(actionTemplate))
        if (strLine.find_first_of("\r\n") != wxString::npos)
            return FileResult::Failure("An action template value holds a line end: " + strLine);
    return ReplaceFileBytes(strPath, ActionTemplateFileBytes(actionTemplate), kFileMode);
}
