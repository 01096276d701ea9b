/*
 * Turns the page's alert entries into settings ready for the file, and stored settings back into
 * what the page shows. CheckAlertEntries stops at the first failed check and fills m_settings
 * after the last one, so a refusal carries no half-built settings. The exclusion functions mirror
 * each other, with line breaks on the page and commas in the file, and ReadUnitChoice rebuilds the
 * names and lists that CheckAlertEntries paired into units. The two template functions work from
 * the domain's files instead of the page.
 */
#include "core/settings/AlertSettingsCheck.h"

#include "core/settings/EmailAddressCheck.h"
#include "core/settings/AlertTemplateFile.h"
#include "core/settings/DayCount.h"
#include "core/settings/DomainFolder.h"

namespace
{
AlertSettingsCheck Refused(const wxString& strMessage, AlertFocus focus)
{
    AlertSettingsCheck check;
    check.m_strMessage = strMessage;
    check.m_focus = focus;
    return check;
}
}

AlertSettingsCheck CheckAlertEntries(const AlertEntries& entries)
{
    AlertSettingsCheck check;
    // The empty field is caught before ReadDayCount so that it gets its own message instead of the
    // one about zero.
    if (entries.m_strInactiveDays.empty())
        return Refused(MSG_ALERT_DAYS_EMPTY, AlertFocus::DaysField);
    unsigned long nDays = 0;
    if (!ReadDayCount(entries.m_strInactiveDays, nDays))
        return Refused(MSG_ALERT_DAYS_ZERO, AlertFocus::DaysField);
    const wxString strExcluded = ExclusionStoredText(entries.m_strExcludedShown);
    if (strExcluded.empty())
        return Refused(MSG_ALERT_NO_EXCLUSION, AlertFocus::ExcludeButton);
    // The cleaned addresses are written straight into check, so the refusals below return check
    // itself. Refused would start a new result and lose them.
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
    // The comparison is exact, so any other text in the field, even an empty one, is stored as a
    // selection of units.
    if (entries.m_units.m_strText == ALERT_ALL_UNITS)
        settings.m_strSelection = ALERT_ALL_UNITS;
    else
    {
        settings.m_strSelection = ALERT_SELECTED_UNITS;
        const UnitChoice& units = entries.m_units;
        // Names and distinguished names belong together by index. The loop ends with the shorter
        // list: three names and two distinguished names give two units.
        for (size_t i = 0; i < units.m_names.size() && i < units.m_DNs.size(); ++i)
            settings.m_units.push_back({units.m_names[i], units.m_DNs[i]});
    }
    return check;
}

wxString ExclusionShownText(const wxString& strStored)
{
    wxString strShown = strStored;
    strShown.Replace(",", "\n");
    return strShown;
}

wxString ExclusionStoredText(const wxString& strShown)
{
    wxString strStored = strShown;
    // The pair must be replaced before the single characters, or "a\r\nb" would become "a,,b"
    // instead of "a,b".
    strStored.Replace("\r\n", ",");
    strStored.Replace("\r", ",");
    strStored.Replace("\n", ",");
    return strStored;
}

void ReadUnitChoice(const AlertSettings& settings, UnitChoice& units)
{
    if (settings.m_strSelection != ALERT_SELECTED_UNITS)
    {
        units.m_strText = settings.m_strSelection;
        return;
    }
    units.m_strText.clear();
    units.m_names.clear();
    units.m_DNs.clear();
    for (const AlertUnit& unit : settings.m_units)
    {
        // The name list doubles as the test for the first unit, so the text must grow before the
        // name is added. "Sales" and "IT" give "Sales;IT".
        units.m_strText += (units.m_names.empty() ? "" : ";") + unit.m_strName;
        units.m_names.push_back(unit.m_strName);
        units.m_DNs.push_back(unit.m_strDistinguishedName);
    }
}

TemplateUse AlertTemplateUse(const wxString& strDomainFolder, const wxString& strTemplate, bool bActionTemplate)
{
    const SettingsRead<AlertSettings> read = ReadAlertSettingsFile(AlertSettingsFilePath(strDomainFolder));
    switch (read.m_state)
    {
    case SettingsFileState::Missing:
        return TemplateUse::Free;
    // A damaged file may still name the template, so the answer is neither free nor in use.
    case SettingsFileState::Damaged:
        return TemplateUse::Unknown;
    case SettingsFileState::Ok:
        break;
    }
    const wxString& strNamed = bActionTemplate ? read.m_value.m_strActionTemplate : read.m_value.m_strEmailTemplate;
    return strNamed.CmpNoCase(strTemplate) == 0 ? TemplateUse::InUse : TemplateUse::Free;
}

std::vector<wxString> ListAlertTemplateNames(const wxString& strDomainFolder)
{
    std::vector<wxString> names;
    if (strDomainFolder.empty())
        return names;
    for (const wxString& strFile : ListFolderFiles(AlertTemplateFolder(strDomainFolder)))
    {
        // A file is listed when it can be read; its column line is not examined, so a template
        // whose line ticks nothing still appears.
        if (ReadAlertTemplateFile(AlertTemplateFilePath(strDomainFolder, strFile)))
            names.push_back(strFile);
    }
    return names;
}
