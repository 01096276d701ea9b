/*
 * Keeps the alert settings as eight fixed lines, followed by blocks of four lines when units are
 * selected. Reading first passes the whole file through AlertFileDamage and then copies the lines
 * by position, so the copying relies on that check. Writing refuses values that would upset the
 * line positions, builds the bytes and replaces the file in one call. A change to the layout has
 * to be made in the damage check, the reader and AlertSettingsFileBytes together, or the reader
 * will reject what the writer produced.
 */
#include "core/settings/AlertSettingsFile.h"

#include "core/settings/DayCount.h"
#include "platform/files/ProgramLayout.h"

namespace
{
// The data folders belong to the administrators' group.
constexpr int kFileMode = kDataFileMode;

// Each value takes exactly one line, so a line end inside it would push all later values out of
// their positions.
bool HoldsLineEnd(const wxString& strValue)
{
    return strValue.find_first_of("\r\n") != wxString::npos;
}

// 0-based positions of the lines the checks name.
constexpr size_t kSelectionLine = 7;

bool IsNumberUpTo(const wxString& strText, unsigned long nMax)
{
    unsigned long nValue = 0;
    // The length is tested first: "007" is refused although its value would be in range, while "7"
    // and "07" both fit.
    return strText.length() <= 2 && ReadDecimalNumber(strText, nMax, nValue);
}

// Why the lines are not those of a whole file; empty when they are. A missing line or a selection
// line of another text would otherwise read as "the whole domain".
wxString AlertFileDamage(const CSettingsFile& file)
{
    const size_t nLines = file.GetLineCount();
    // The position counts from 0, so seven lines are still too few and eight are the least that
    // pass.
    if (nLines <= kSelectionLine)
        return wxString::Format("it ends after %zu of its 8 lines", nLines);
    if (!IsNumberUpTo(file.line(0), 23))
        return "its hour \"" + ShownSettingValue(file.line(0)) + "\" is not a number from 0 to 23";
    if (!IsNumberUpTo(file.line(1), 59))
        return "its minute \"" + ShownSettingValue(file.line(1)) + "\" is not a number from 0 to 59";
    unsigned long nDays = 0;
    if (!ReadDayCount(file.line(2), nDays))
        return "its day count \"" + ShownSettingValue(file.line(2)) + "\" is not a positive whole number";
    const wxString& strSelection = file.line(kSelectionLine);
    if (strSelection == ALERT_ALL_UNITS)
    {
        // Both conditions are needed: the count catches further lines, and the line feed test
        // catches a file that has eight lines but does not stop right after "All".
        if (nLines != kSelectionLine + 1 || file.EndsWithLineFeed())
            return "it goes on after \"All\", which ends a whole file";
        return wxString();
    }
    if (strSelection != ALERT_SELECTED_UNITS)
        return "its unit selection \"" + ShownSettingValue(strSelection) + "\" is neither \"All\" nor \"[SELECTED]\"";
    // A selection always ends with a line feed, even with no units, so its absence shows a file
    // that stops inside its last line.
    if (!file.EndsWithLineFeed())
        return "its last line has no line feed, so it was cut";
    for (size_t nAt = kSelectionLine + 1; nAt < nLines; nAt += 4)
        if (nAt + 3 >= nLines || file.line(nAt) != "<" || file.line(nAt + 1).empty() || file.line(nAt + 2).empty() ||
            file.line(nAt + 3) != ">")
            return wxString::Format("its unit block at line %zu is not four whole lines", nAt + 1);
    return wxString();
}
}

wxString AlertSettingsFilePath(const wxString& strDomainFolder)
{
    return DomainFolderPath(strDomainFolder, {kAlertSettingFolder, kNotificationFileName});
}

SettingsRead<AlertSettings> ReadAlertSettingsFile(const wxString& strPath)
{
    SettingsRead<CSettingsFile> file = ReadSettingsFile(strPath);
    if (!file)
        return file.NotRead<AlertSettings>();

    if (const wxString strWhy = AlertFileDamage(file.m_value); !strWhy.empty())
        return SettingsRead<AlertSettings>::Damaged(DamagedFileText(strPath, strWhy));
    AlertSettings read;
    // ReadLine hands out the lines in turn, so this list must stay in file order. Swapping two
    // entries would swap their values without any error.
    for (wxString* value : {&read.m_strHour, &read.m_strMinute, &read.m_strInactiveDays, &read.m_strRecipients,
                            &read.m_strEmailTemplate, &read.m_strExcluded, &read.m_strActionTemplate,
                            &read.m_strSelection})
        file.m_value.ReadLine(*value);
    // The brackets at the first and fourth position of a block were already checked, so just the
    // two lines between them are taken.
    for (size_t nAt = kSelectionLine + 1; nAt + 3 < file.m_value.GetLineCount(); nAt += 4)
        read.m_units.push_back({file.m_value.line(nAt + 1), file.m_value.line(nAt + 2)});
    return SettingsRead<AlertSettings>::Read(std::move(read));
}

std::string AlertSettingsFileBytes(const AlertSettings& settings)
{
    std::vector<wxString> lines = {settings.m_strHour,          settings.m_strMinute,   settings.m_strInactiveDays,
                                   settings.m_strRecipients,    settings.m_strEmailTemplate, settings.m_strExcluded,
                                   settings.m_strActionTemplate};
    // The flag given to SettingsFileBytes decides the final line feed: none after "All", one after
    // a selection. AlertFileDamage insists on both.
    if (settings.m_strSelection == ALERT_ALL_UNITS)
    {
        lines.push_back(ALERT_ALL_UNITS);
        return SettingsFileBytes(lines, false);
    }
    lines.push_back(ALERT_SELECTED_UNITS);
    for (const AlertUnit& unit : settings.m_units)
        lines.insert(lines.end(), {"<", unit.m_strName, unit.m_strDistinguishedName, ">"});
    return SettingsFileBytes(lines, true);
}

FileResult WriteAlertSettingsFile(const wxString& strPath, const AlertSettings& settings)
{
    // The selection is left out of this list because its own text is not written; the file gets
    // one of the two constants.
    for (const wxString* value : {&settings.m_strHour, &settings.m_strMinute, &settings.m_strInactiveDays,
                                  &settings.m_strRecipients, &settings.m_strEmailTemplate, &settings.m_strExcluded,
                                  &settings.m_strActionTemplate})
        if (HoldsLineEnd(*value))
            return FileResult::Failure("An alert setting holds a line end: " + *value);
    // An empty name or distinguished name is refused here because the reader would treat its block
    // as damage and reject the whole file. The units are checked even when the selection is "All"
    // and they are not written.
    for (const AlertUnit& unit : settings.m_units)
        if (unit.m_strName.empty() || unit.m_strDistinguishedName.empty() || HoldsLineEnd(unit.m_strName) ||
            HoldsLineEnd(unit.m_strDistinguishedName))
            return FileResult::Failure("An organizational unit of the alert has no usable name or distinguished name.");
    return ReplaceFileBytes(strPath, AlertSettingsFileBytes(settings), kFileMode);
}
