/*
 * Joins three pages into one wizard and holds the schedule they share through their pointer to
 * this sheet. The constructor builds and chains the pages, the caller may then preset a report or
 * fill in a schedule, and DoModal runs the wizard from the first page. At each page change the
 * caption is taken from that page's m_strPageTitle, so a title has to be set before its page is
 * shown.
 */
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"

#include <wx/sizer.h>

#include "TorvikQuellbrook/settingspages/CSchedule_ReportType.h"
#include "TorvikQuellbrook/settingspages/CScheduleAdd_Modify.h"
#include "TorvikQuellbrook/settingspages/CScheduledEmailSettings.h"
#include "core/settings/ScheduleWizardChecks.h"
#include "TorvikQuellbrook/controls/DesktopOpen.h"

CScheduledReportSheet::CScheduledReportSheet(wxWindow* pParent, const wxString& strDomainFolder,
                                             const wxString& strDomainName)
    : m_strTitle(SCHEDULE_WIZARD_TITLE), m_strDomainFolder(strDomainFolder), m_strDomainName(strDomainName)
{
    // The Help button is made during Create, so the style has to be set before it.
    SetExtraStyle(wxWIZARD_EX_HELPBUTTON);
    Create(pParent, wxID_ANY, SCHEDULE_WIZARD_TITLE);
    m_pPageReportType = new CSchedule_ReportType(this);
    m_pPageSchedule = new CScheduleAdd_Modify(this);
    m_pPageEmail = new CScheduledEmailSettings(this);
    wxWizardPageSimple::Chain(m_pPageReportType, m_pPageSchedule);
    // The mail page gets no successor, which makes its forward button Finish.
    wxWizardPageSimple::Chain(m_pPageSchedule, m_pPageEmail);
    for (CPropertyPageExGen* pPage : {static_cast<CPropertyPageExGen*>(m_pPageReportType),
                                      static_cast<CPropertyPageExGen*>(m_pPageSchedule),
                                      static_cast<CPropertyPageExGen*>(m_pPageEmail)})
    {
        pPage->m_strPageTitle = m_strTitle;
        // Pages in this sizer count towards the wizard's size, so the largest one fits.
        GetPageAreaSizer()->Add(pPage);
    }
    Bind(wxEVT_WIZARD_PAGE_CHANGED, &CScheduledReportSheet::OnPageChanged, this);
    Bind(wxEVT_WIZARD_HELP, &CScheduledReportSheet::OnHelp, this);
    // F1 on any page is the Help button's.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Other keys are skipped so that Escape, Enter and typing still work.
        if (event.GetKeyCode() == WXK_F1 && event.GetModifiers() == wxMOD_NONE)
            ShowHelp(this, SCHEDULE_WIZARD_HELP_CONTEXT);
        else
            event.Skip();
    });
}

void CScheduledReportSheet::PresetReport(int nIndex)
{
    m_nReportIndex = nIndex;
    m_bFromReport = true;
    // Replaces the common title the constructor gave each page; the second argument is the page's
    // place, 0 to 2.
    m_pPageReportType->m_strPageTitle = PresetPageTitle(nIndex, 0);
    m_pPageSchedule->m_strPageTitle = PresetPageTitle(nIndex, 1);
    m_pPageEmail->m_strPageTitle = PresetPageTitle(nIndex, 2);
}

int CScheduledReportSheet::DoModal()
{
    return RunWizard(m_pPageReportType) ? wxID_OK : wxID_CANCEL;
}

void CScheduledReportSheet::OnPageChanged(wxWizardEvent& event)
{
    // The caption is the shown page's title.
    if (auto* pPage = dynamic_cast<CPropertyPageExGen*>(event.GetPage()))
        SetTitle(pPage->m_strPageTitle);
    event.Skip();
}

void CScheduledReportSheet::OnHelp(wxWizardEvent&)
{
    ShowHelp(this, SCHEDULE_WIZARD_HELP_CONTEXT);
}
