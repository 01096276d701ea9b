/*
 * Carries a report page's filters into the schedule wizard and reports the outcome.
 * ScheduleReportFromPage puts the email settings check in front; RunScheduleWizard does the rest
 * and can be called without that check.
 */
#include "TorvikQuellbrook/settingspages/ScheduleReportFromPage.h"

#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "TorvikQuellbrook/settingspages/EmailSettingsGuard.h"
#include "core/settings/ScheduleWizardChecks.h"
#include "core/settings/AlertSettingsCheck.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/service/InstanceLock.h"
#include "platform/files/ProgramFolder.h"

bool ScheduleReportFromPage(wxWindow* pPage, const wxString& strDomainFolder, const wxString& strDomainName,
                            const ReportSchedulePreset& preset)
{
    // The wizard does not open when the user leaves the email settings without saving.
    return EnsureEmailSettings(pPage, strDomainFolder) &&
           RunScheduleWizard(pPage, strDomainFolder, strDomainName, preset);
}

bool RunScheduleWizard(wxWindow* pPage, const wxString& strDomainFolder, const wxString& strDomainName,
                       const ReportSchedulePreset& preset)
{
    CScheduledReportSheet sheet(pPage, strDomainFolder, strDomainName);
    if (preset.m_nReportIndex >= kAllActionReportIndex)
        sheet.m_schedule.m_family = ScheduleFamily::Action;
    // A list without a selection gives wxNOT_FOUND, which is -1; it becomes entry 0.
    sheet.m_nPeriodIndex = preset.m_nPeriodIndex < 0 ? 0 : preset.m_nPeriodIndex;
    sheet.m_nAccountTypeIndex = preset.m_nAccountTypeIndex < 0 ? 0 : preset.m_nAccountTypeIndex;
    sheet.PresetReport(preset.m_nReportIndex);
    sheet.m_strCustomDays = preset.m_strCustomDays;
    sheet.m_schedule.m_strOUText = preset.m_strOUText;
    // Units are copied only for a restricted choice. The loop stops at the shorter list so that
    // each unit has both name and DN: 3 names with 2 DNs add 2 units.
    if (preset.m_strOUText != SCHEDULE_ALL_UNITS_TEXT)
        for (size_t i = 0; i < preset.m_arrOUNames.size() && i < preset.m_arrOUDNs.size(); ++i)
            sheet.m_schedule.m_units.push_back({preset.m_arrOUNames[i], preset.m_arrOUDNs[i]});
    // Any result other than wxID_CANCEL is taken as a created schedule.
    if (sheet.DoModal() == wxID_CANCEL)
        return false;
    TqbMessageBox(MSG_SCHEDULE_CREATED + (IsSchedulerRunning(GetProgramFolder()) ? wxString() : MSG_NO_SCHEDULER_RUNNING),
                  wxOK, pPage);
    return true;
}
