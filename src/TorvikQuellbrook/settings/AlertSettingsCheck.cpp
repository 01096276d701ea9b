/*
 * Checks what was entered for an alert and turns it into settings to store, or into a message and
 * the control to focus. Other functions convert exclusions and unit selections between shown and
 * stored text, tell whether the stored alert names a template, and list the alert templates that
 * can be read.
 */
#include "TorvikQuellbrook/settings/AlertSettingsCheck.h"

#include "TorvikQuellbrook/reports/EmailAddressCheck.h"
#include "TorvikQuellbrook/settings/AlertTemplateFile.h"
#include "TorvikQuellbrook/settings/DayCount.h"
#include "TorvikQuellbrook/settings/DomainFolder.h"

// Stops at the first failed check, in the order days, exclusion, addresses. On success the message
// stays as it was initialised and m_settings is filled.
AlertSettingsCheck CheckAlertEntries(const AlertEntries& entries)
{
    AlertSettingsCheck check;
    if (entries.m_strInactiveDays.empty())
        return {MSG_ALERT_DAYS_EMPTY, AlertFocus::DaysField};
    unsigned long nDays = 0;
    if (!ReadDayCount(entries.m_strInactiveDays, nDays))
        return {MSG_ALERT_DAYS_ZERO, AlertFocus::DaysField};
    // The exclusion is mandatory; its stored form is tested here and kept for the settings below.
    const wxString strExcluded = ExclusionStoredText(entries.m_strExcludedShown);
    if (strExcluded.empty())
        return {MSG_ALERT_NO_EXCLUSION, AlertFocus::ExcludeButton};
    // The check also fills check.m_strAdminEmail, and that text, not the raw entry, becomes the
    // recipients.
    switch (CheckRecipientList(entries.m_strAdminEmail, check.m_strAdminEmail))
    {
    case RecipientListCheck::Empty:
        check.m_strMessage = MSG_ALERT_NO_ADDRESS;
        check.m_focus = AlertFocus::AddressField;
        return check;
    case RecipientListCheck::InvalidAddress:
        check.m_strMessage = MSG_ALERT_INVALID_ADDRESS;
        check.m_focus = AlertFocus::AddressField;
        return check;
    case RecipientListCheck::Valid:
        break;
    }

    AlertSettings& settings = check.m_settings;
    settings.m_strHour = entries.m_strHour;
    settings.m_strMinute = entries.m_strMinute;
    settings.m_strInactiveDays = entries.m_strInactiveDays;
    settings.m_strRecipients = check.m_strAdminEmail;
    settings.m_strEmailTemplate = entries.m_strEmailTemplate;
    settings.m_strExcluded = strExcluded;
    settings.m_strActionTemplate = entries.m_strActionTemplate;
    // The joined unit names on screen are not stored. The settings get one of two markers, and the
    // units themselves only when particular ones were selected.
    if (entries.m_strSelectedOUs == ALERT_ALL_UNITS)
        settings.m_strSelection = ALERT_ALL_UNITS;
    else
    {
        settings.m_strSelection = ALERT_SELECTED_UNITS;
        settings.m_units = entries.m_units;
    }
    return check;
}

// Puts each comma-separated part on its own line: "a,b" is shown as "a" above "b".
wxString ExclusionShownText(const wxString& strStored)
{
    wxString strShown = strStored;
    strShown.Replace(",", "\n");
    return strShown;
}

wxString ExclusionStoredText(const wxString& strShown)
{
    wxString strStored = strShown;
    // The pair has to go first: replaced one by one, "a\r\nb" would become "a,,b" instead of
    // "a,b".
    strStored.Replace("\r\n", ",");
    strStored.Replace("\r", ",");
    strStored.Replace("\n", ",");
    return strStored;
}

// Choosing none or all of the listed units both mean the whole domain, returned with false. Two
// names A and B out of 3 listed give "A;B" and true.
UnitChoice ChooseUnits(const std::vector<wxString>& names, size_t nListed)
{
    if (names.empty() || names.size() == nListed)
        return {ALERT_ALL_UNITS, false};
    wxString strJoined;
    for (const wxString& strName : names)
        strJoined += (strJoined.empty() ? "" : ";") + strName;
    return {strJoined, true};
}

// Builds the text for stored settings with the same ";" separator as ChooseUnits; any selection
// other than the "selected units" marker is returned as it stands.
wxString SelectionTextOf(const AlertSettings& settings)
{
    if (settings.m_strSelection != ALERT_SELECTED_UNITS)
        return settings.m_strSelection;
    wxString strJoined;
    for (size_t i = 0; i < settings.m_units.size(); ++i)
        strJoined += (i ? ";" : "") + settings.m_units[i].m_strName;
    return strJoined;
}

// Without a settings file no alert can name the template, so it is free. A damaged file cannot
// answer the question, and the caller gets Unknown instead.
TemplateUse AlertTemplateUse(const wxString& strDomainFolder, const wxString& strTemplate, bool bActionTemplate)
{
    AlertSettings settings;
    switch (ReadAlertSettingsFile(AlertSettingsFilePath(strDomainFolder), settings))
    {
    case SettingsFileState::Missing:
        return TemplateUse::Free;
    case SettingsFileState::Damaged:
        return TemplateUse::Unknown;
    case SettingsFileState::Ok:
        break;
    }
    const wxString& strNamed = bActionTemplate ? settings.m_strActionTemplate : settings.m_strEmailTemplate;
    // Letter case is ignored, so "Monthly" and "monthly" count as the same template.
    return strNamed.CmpNoCase(strTemplate) == 0 ? TemplateUse::InUse : TemplateUse::Free;
}

std::vector<wxString> ListAlertTemplateNames(const wxString& strDomainFolder)
{
    std::vector<wxString> names;
    if (strDomainFolder.empty())
        return names;
    for (const wxString& strFile : ListFolderFiles(AlertTemplateFolder(strDomainFolder)))
    {
        wxString strName, strColumns;
        // Reading serves only as a test that the file is a template; the list gets the file's
        // name, not the name stored inside.
        if (ReadAlertTemplateFile(AlertTemplateFilePath(strDomainFolder, strFile), strName, strColumns) ==
            SettingsFileState::Ok)
            names.push_back(strFile);
    }
    return names;
}
