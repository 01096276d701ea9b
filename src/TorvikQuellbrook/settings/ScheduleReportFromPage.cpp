/*
 * Opens the schedule wizard from a report page, with that page's choices already filled in.
 * Missing e-mail settings are asked for first, and leaving that dialog without OK ends the attempt
 * before the wizard is built. The preset is then copied into the sheet, which must happen before
 * DoModal shows it.
 */
#include "TorvikQuellbrook/settings/ScheduleReportFromPage.h"

#include "TorvikQuellbrook/settings/CEmailSetting_Add_Modify.h"
#include "TorvikQuellbrook/settings/CScheduledReportSheet.h"
#include "TorvikQuellbrook/settings/EmailSettingsFile.h"
#include "TorvikQuellbrook/settings/ScheduleWizardChecks.h"
#include "TorvikQuellbrook/shell/TqbMessageBox.h"

namespace
{
const wxString MSG_EMAIL_NOT_CONFIGURED = "Email settings are not configured. Please configure.";
}

bool ScheduleReportFromPage(wxWindow* pPage, const wxString& strDomainFolder, const wxString& strDomainName,
                            const ReportSchedulePreset& preset)
{
    if (ReadEmailSettings(strDomainFolder).m_state == EmailSettingsState::Missing)
    {
        TqbMessageBox(MSG_EMAIL_NOT_CONFIGURED, wxOK, pPage);
        CEmailSetting_Add_Modify settings(nullptr, strDomainFolder);
        if (settings.ShowModal() != wxID_OK)
            return false;
    }
    CScheduledReportSheet sheet(pPage, strDomainFolder, strDomainName);
    if (preset.m_nReportIndex >= kAllActionReportIndex)
        sheet.m_schedule.m_family = ScheduleFamily::Action;
    // A negative index means the page has no choice to pass on, so the first entry is used.
    sheet.m_nPeriodIndex = preset.m_nPeriodIndex < 0 ? 0 : preset.m_nPeriodIndex;
    sheet.m_nAccountTypeIndex = preset.m_nAccountTypeIndex < 0 ? 0 : preset.m_nAccountTypeIndex;
    sheet.PresetReport(preset.m_nReportIndex);
    sheet.m_strCustomDays = preset.m_strCustomDays;
    sheet.m_schedule.m_strOUText = preset.m_strOUText;
    // Names and DNs are paired by position and the shorter list sets the end: three names with two
    // DNs give two units.
    if (preset.m_strOUText != ALL_UNITS_TEXT)
        for (size_t i = 0; i < preset.m_arrOUNames.size() && i < preset.m_arrOUDNs.size(); ++i)
            sheet.m_schedule.m_units.push_back({preset.m_arrOUNames[i], preset.m_arrOUDNs[i]});
    if (sheet.DoModal() == wxID_CANCEL)
        return false;
    TqbMessageBox(MSG_SCHEDULE_CREATED, wxOK, pPage);
    return true;
}
