#pragma once
#include <wx/wizard.h>

#include "core/settings/ScheduleFile.h"
#include "TorvikQuellbrook/controls/DialogFit.h"

class CSchedule_ReportType;
class CScheduleAdd_Modify;
class CScheduledEmailSettings;

/// Help context of the schedule wizard.
constexpr int SCHEDULE_WIZARD_HELP_CONTEXT = 101;

/// "Schedule Report": the three-page wizard that makes or changes one scheduled report of a
/// domain. Its pages read and write the schedule it holds; Finish on the last page writes the
/// schedule file. A report page presets its report (PresetReport), the schedule list's Modify
/// sets m_bModify and the whole schedule, Add sets nothing; then DoModal.
class CScheduledReportSheet : public FittedDialog<wxWizard>
{
public:
    /// strDomainFolder: the folder of the domain the schedule belongs to; strDomainName its name.
    CScheduledReportSheet(wxWindow* pParent, const wxString& strDomainFolder, const wxString& strDomainName);
    CScheduledReportSheet(const CScheduledReportSheet&) = delete;
    CScheduledReportSheet& operator=(const CScheduledReportSheet&) = delete;

    /// Marks the sheet as opened from a report page and titles the pages after that report
    /// (ScheduledReportIndex). Set m_nPeriodIndex and m_nAccountTypeIndex first.
    void PresetReport(int nIndex);

    /// Runs the wizard from its first page: wxID_OK when Finish wrote the schedule file, wxID_CANCEL
    /// when it was cancelled (nothing written).
    int DoModal();

    const wxString& GetDomainFolder() const { return m_strDomainFolder; }
    const wxString& GetDomainName() const { return m_strDomainName; }

    /// The header title of every page.
    wxString m_strTitle;
    bool m_bFromReport = false;
    int m_nReportIndex = -1;
    /// Set by report pages: the index of their period and account-type choices.
    int m_nPeriodIndex = 0;
    int m_nAccountTypeIndex = 0;
    /// Set by report pages: their custom day count.
    wxString m_strCustomDays;
    /// An existing schedule is edited: its name cannot change and may be taken.
    bool m_bModify = false;
    /// The schedule as the pages fill it; after a finished run, as written.
    ScheduleSettings m_schedule;

    CSchedule_ReportType* m_pPageReportType = nullptr;
    CScheduleAdd_Modify* m_pPageSchedule = nullptr;
    CScheduledEmailSettings* m_pPageEmail = nullptr;

private:
    void OnPageChanged(wxWizardEvent& event);
    void OnHelp(wxWizardEvent& event);

    wxString m_strDomainFolder;
    wxString m_strDomainName;
};
