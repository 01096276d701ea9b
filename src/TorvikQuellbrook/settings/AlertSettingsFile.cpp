/*
 * Reads and writes an alert's settings as plain lines: seven values, then a selection marker. When
 * particular units are selected, a block of four lines follows for each: "<", name, distinguished
 * name and ">". The reader and AlertSettingsFileBytes each spell out this order, so a change to
 * one needs the same change in the other.
 */
#include "TorvikQuellbrook/settings/AlertSettingsFile.h"

namespace
{
// The data folders belong to the administrators' group.
constexpr int kFileMode = kDataFileMode;

bool HoldsLineEnd(const wxString& strValue)
{
    return strValue.find_first_of("\r\n") != wxString::npos;
}
}

wxString AlertSettingsFilePath(const wxString& strDomainFolder)
{
    return strDomainFolder + "/AlertSetting/" + kNotificationFileName;
}

SettingsFileState ReadAlertSettingsFile(const wxString& strPath, AlertSettings& settings)
{
    CSettingsFile file;
    const SettingsFileState state = ReadSettingsFileState(strPath, file);
    if (state != SettingsFileState::Ok)
        return state;

    // Filled separately and copied out at the end, so a file that cannot be read leaves the
    // caller's settings alone.
    AlertSettings read;
    for (wxString* value : {&read.m_strHour, &read.m_strMinute, &read.m_strInactiveDays, &read.m_strRecipients,
                            &read.m_strEmailTemplate, &read.m_strExcluded, &read.m_strActionTemplate,
                            &read.m_strSelection})
        file.ReadLine(*value);
    if (read.m_strSelection == ALERT_SELECTED_UNITS)
    {
        wxString strLine;
        file.ReadLine(strLine);
        // The list ends at the first empty line. A line other than "<" between blocks is passed
        // over.
        while (!strLine.empty())
        {
            if (strLine == "<")
            {
                AlertUnit unit;
                file.ReadLine(unit.m_strName);
                file.ReadLine(unit.m_strDistinguishedName);
                wxString strClosing;
                // Takes the block's last line whatever it holds, so that the loop goes on with the
                // next block.
                file.ReadLine(strClosing);
                read.m_units.push_back(unit);
            }
            file.ReadLine(strLine);
        }
    }
    settings = read;
    return SettingsFileState::Ok;
}

std::string AlertSettingsFileBytes(const AlertSettings& settings)
{
    std::vector<wxString> lines = {settings.m_strHour,          settings.m_strMinute,   settings.m_strInactiveDays,
                                   settings.m_strRecipients,    settings.m_strEmailTemplate, settings.m_strExcluded,
                                   settings.m_strActionTemplate};
    // For all units the marker is the last line, and entries in m_units are not written.
    if (settings.m_strSelection == ALERT_ALL_UNITS)
    {
        lines.push_back(ALERT_ALL_UNITS);
        return SettingsFileBytes(lines, false);
    }
    // Every other selection text is written as the "selected units" marker. With two units the
    // file has 16 lines: 8 fixed ones and two blocks of 4.
    lines.push_back(ALERT_SELECTED_UNITS);
    for (const AlertUnit& unit : settings.m_units)
        lines.insert(lines.end(), {"<", unit.m_strName, unit.m_strDistinguishedName, ">"});
    return SettingsFileBytes(lines, true);
}

// Checks every value before the file is replaced, so a refusal leaves the old file in place. A
// line end inside a value would move all later values down by a line. The selection text needs no
// check, because AlertSettingsFileBytes writes one of its two constants instead.
FileResult WriteAlertSettingsFile(const wxString& strPath, const AlertSettings& settings)
{
    for (const wxString* value : {&settings.m_strHour, &settings.m_strMinute, &settings.m_strInactiveDays,
                                  &settings.m_strRecipients, &settings.m_strEmailTemplate, &settings.m_strExcluded,
                                  &settings.m_strActionTemplate})
        if (HoldsLineEnd(*value))
            return FileResult::Failure("An alert setting holds a line end: " + *value);
    for (const AlertUnit& unit : settings.m_units)
        if (unit.m_strName.empty() || unit.m_strDistinguishedName.empty() || HoldsLineEnd(unit.m_strName) ||
            HoldsLineEnd(unit.m_strDistinguishedName))
            return FileResult::Failure("An organizational unit of the alert has no usable name or distinguished name.");
    return ReplaceFileBytes(strPath, AlertSettingsFileBytes(settings), kFileMode);
}
