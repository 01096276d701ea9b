#pragma once
#include <vector>

#include <wx/string.h>

class wxWindow;

/// What a report page hands to the schedule wizard when its Schedule button is pressed: its
/// report and its filters as they stand on screen.
struct ReportSchedulePreset
{
    /// ScheduledReportIndex: 0 inactive, 1 never logged on, 2 real last logon, 3 to 7 the actions.
    int m_nReportIndex = 0;
    /// The selection of the page's period list (negative: none, taken as 0).
    int m_nPeriodIndex = 0;
    /// The selection of the page's account-type list (negative: none, taken as 0).
    int m_nAccountTypeIndex = 0;
    /// The day count when the period is the list's "Custom".
    wxString m_strCustomDays;
    /// Account reports: "All", or the chosen units' names joined with ";" and the units below.
    wxString m_strOUText = "All";
    std::vector<wxString> m_arrOUNames;
    std::vector<wxString> m_arrOUDNs;
};

/// Runs the schedule wizard preset to the page's report and, when it wrote a schedule, shows
/// "Schedule created successfully.". True when a schedule was written.
bool RunScheduleWizard(wxWindow* pPage, const wxString& strDomainFolder, const wxString& strDomainName,
                       const ReportSchedulePreset& preset);

/// A report page's Schedule button once the page's own checks have passed: EnsureEmailSettings
/// (EmailSettingsGuard.h), then RunScheduleWizard.
bool ScheduleReportFromPage(wxWindow* pPage, const wxString& strDomainFolder, const wxString& strDomainName,
                            const ReportSchedulePreset& preset);
