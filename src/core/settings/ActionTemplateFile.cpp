/*
 * Reads and writes action templates as plain lines: an account type, then a block for each action.
 * The writer and the reader both walk kActions, so the table's order is the file's order. Reading
 * goes through ReadTemplateLines, which returns a reason text when anything deviates, and that
 * reason turns the result into Damaged. Writing builds the lines with FileLines, refuses values
 * that would break the line structure, and replaces the file's bytes.
 */
#include "core/settings/ActionTemplateFile.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/settings/AccountType.h"
#include "core/settings/DayCount.h"
#include "platform/files/ProgramLayout.h"

namespace
{
// The data folders belong to the administrators' group.
constexpr int kFileMode = kDataFileMode;

// One action's place in the template, in file order.
struct ActionLines
{
    wxString ActionTemplate::*m_flag;
    const wxString& m_strYes;
    const wxString& m_strNo;
    wxString ActionTemplate::*m_days;
    wxString ActionTemplate::*m_target; ///< only the move has one
    wxString ActionTemplate::*m_notify;
};

// Reordering the rows changes the file format: files written in the old order would then be read
// as damaged. The null target marks an action without a target line, which both the reader and the
// writer test before using the pointer.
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

// The number of lines depends on the choices: 5 with no action chosen, 14 with all four (1 for the
// account type, 4 for the move, 3 for each other action). A flag that is not exactly the "Yes"
// form, an empty one included, is written as "No", and that action's days, target and notify
// values are dropped.
std::vector<wxString> FileLines(const ActionTemplate& actionTemplate)
{
    std::vector<wxString> lines = {actionTemplate.m_strAccountType};
    for (const ActionLines& action : kActions)
    {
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

// Takes the lines in order; why they are not those of a whole template, empty when they are. Only
// the built-in empty template has no lines.
wxString ReadTemplateLines(CSettingsFile& file, ActionTemplate& read)
{
    if (file.GetLineCount() == 0)
        return wxString();
    // Every line of a whole template ends with a line feed: without one the last may be cut.
    if (!file.EndsWithLineFeed())
        return "its last line has no line feed, so it was cut";
    file.ReadLine(read.m_strAccountType);
    // Letter case counts here: "USER ONLY" is accepted, "User Only" makes the file damaged.
    if (FindAccountType(read.m_strAccountType, false) < 0)
        return "its account type \"" + ShownSettingValue(read.m_strAccountType) + "\" is not one the template offers";
    for (const ActionLines& action : kActions)
    {
        wxString& strFlag = read.*action.m_flag;
        // BeforeFirst cuts the flag text at its blank, so a file ending early is reported as
        // lacking, for example, its "DisAcc" line.
        if (!file.ReadLine(strFlag))
            return "it ends before its \"" + action.m_strNo.BeforeFirst(' ') + "\" line";
        // A "No" line has no lines after it, so the next line read must be the next action's flag;
        // the skipped fields keep their empty strings.
        if (strFlag == action.m_strNo)
            continue;
        if (strFlag != action.m_strYes)
            return "its line \"" + ShownSettingValue(strFlag) + "\" is neither \"" + action.m_strYes + "\" nor \"" +
                   action.m_strNo + "\"";
        wxString& strDays = read.*action.m_days;
        unsigned long nDays = 0;
        // The || order matters: the day count is parsed only when a line was there to read. A
        // missing line and an unusable count share one message.
        if (!file.ReadLine(strDays) || !ReadDayCount(strDays, nDays))
            return "the day count \"" + ShownSettingValue(strDays) + "\" of \"" + action.m_strYes +
                   "\" is not a positive whole number";
        if (action.m_target && (!file.ReadLine(read.*action.m_target) || (read.*action.m_target).empty()))
            return "its move has no target unit";
        if (!file.ReadLine(read.*action.m_notify))
            return "it ends before the notify line of \"" + action.m_strYes + "\"";
    }
    // Any further line, even a blank one, means the file does not have the expected layout.
    wxString strMore;
    if (file.ReadLine(strMore))
        return "it goes on after its \"" + DEL_ACC_YES.BeforeFirst(' ') + "\" part";
    return wxString();
}
}

// The name becomes the last part of a path, so a "/" or ".." could lead out of the template
// folder. This is looser than the dialog's check, which also refuses other characters.
bool IsUsableActionTemplateName(const wxString& strName)
{
    return !strName.empty() && strName != "." && strName != ".." && strName.find('/') == wxString::npos;
}

wxString ActionTemplateFilePath(const wxString& strDomainFolder, const wxString& strTemplateName)
{
    if (strDomainFolder.empty() || !IsUsableActionTemplateName(strTemplateName))
        return wxString();
    return DomainFolderPath(strDomainFolder, {kActionSettingFolder, strTemplateName});
}

SettingsRead<ActionTemplate> ReadActionTemplateFile(const wxString& strPath)
{
    SettingsRead<CSettingsFile> file = ReadSettingsFile(strPath);
    if (!file)
        return file.NotRead<ActionTemplate>();

    ActionTemplate read;
    // The reason is tested rather than the template, because read may already be partly filled
    // when a later line fails; that partial template is discarded.
    if (const wxString strWhy = ReadTemplateLines(file.m_value, read); !strWhy.empty())
        return SettingsRead<ActionTemplate>::Damaged(DamagedFileText(strPath, strWhy));
    return SettingsRead<ActionTemplate>::Read(std::move(read));
}

std::string ActionTemplateFileBytes(const ActionTemplate& actionTemplate)
{
    return SettingsFileBytes(FileLines(actionTemplate), true);
}

FileResult WriteActionTemplateFile(const wxString& strPath, const ActionTemplate& actionTemplate)
{
    // A line end inside a value would add a line and shift those after it: a target unit holding a
    // line feed would have its second half read as the notify flag. The check runs over the lines
    // really written, so a value of an action not chosen cannot cause a refusal.
    for (const wxString& strLine : FileLines(actionTemplate))
        if (strLine.find_first_of("\r\n") != wxString::npos)
            return FileResult::Failure("An action template value holds a line end: " + strLine);
    return ReplaceFileBytes(strPath, ActionTemplateFileBytes(actionTemplate), kFileMode);
}
