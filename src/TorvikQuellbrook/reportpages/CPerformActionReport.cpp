/*
 * Runs a search over the logged actions and shows the result in a grid whose columns depend on the
 * chosen report. Generate copies the choices on screen into search inputs, starts the search and
 * hands its outcome to ShowSearchOutcome. A search that ran is kept in m_lastSearch, from which
 * the header, the mail subjects and a later RefreshPage draw. Scheduling goes by the controls
 * instead, so it can differ from the report on display.
 */
#include "TorvikQuellbrook/reportpages/CPerformActionReport.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include "TorvikQuellbrook/reportpages/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/settingspages/ScheduleReportFromPage.h"
#include "core/settings/ScheduleWizardChecks.h"
#include "TorvikQuellbrook/controls/CGenericBCGPDateTimeCtrl.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

namespace
{
// Converts the picked day to midnight of that day, or to an invalid date when the picker holds
// none.
CDateTime PickedDate(const CGenericBCGPDateTimeCtrl* pPicker)
{
    const wxDateTime date = pPicker->GetDate();
    if (!date.IsValid())
        return CDateTime::Invalid();
    // wxDateTime counts months from 0 and CDateTime from 1: March is 2 there and 3 here.
    return CDateTime(date.GetYear(), date.GetMonth() + 1, date.GetDay(), 0, 0, 0);
}

void ShowDate(CGenericBCGPDateTimeCtrl* pPicker, const CDateTime& date)
{
    // The reverse of PickedDate, so the month goes down by one. An invalid or zero date leaves the
    // picker as it is.
    if (date.IsValid() && !date.IsZero())
        pPicker->SetDate(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(date.GetDay()),
                                    static_cast<wxDateTime::Month>(date.GetMonth() - 1), date.GetYear()));
}

}

CPerformActionReport::CPerformActionReport(wxWindow* pHost, const DomainOfTab& domain, const ReportPageFacts& facts)
    : CReportPage(pHost, domain), m_facts(facts)
{
    CreateControls();
    Bind(wxEVT_BUTTON, &CPerformActionReport::OnGenerate, this, IDC_ACTIONS_GENERATE);
    Bind(wxEVT_CHOICE, &CPerformActionReport::OnPeriodChanged, this, IDC_ACTIONS_PERIOD);
    Bind(wxEVT_CHOICE, &CPerformActionReport::OnReportKindChanged, this, IDC_ACTIONS_REPORT);
    BindProgress(m_facts.m_nProgressMessage);
    // No search has run yet, so this call puts the default choices into the controls just created.
    RefreshPage();
}

void CPerformActionReport::CreateControls()
{
    // Positions and sizes are in dialog units, so the layout scales with the page's font.
    const auto At = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto Size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

    auto* pHeader = new wxStaticText(this, IDC_ACTIONS_HEADER,
                                     "List of operations performed by Torvik Quellbrook during selected period.",
                                     At(40, 4), Size(392, 12));
    pHeader->SetFont(wxFont(wxFontInfo(11).Bold().FaceName("Verdana")));

    new wxStaticText(this, wxID_ANY, "Report Name :", At(32, 46), Size(60, 12));
    m_pReport = new wxChoice(this, IDC_ACTIONS_REPORT, At(120, 43), Size(120, 14));
    // The position in this list serves as the report number, in the search inputs as well as in
    // the comparison with kSetPasswordReport, so the order of the names matters.
    for (const wxString& strName : ACTION_REPORT_NAMES)
        m_pReport->Append(strName);
    m_pGenerate = new wxButton(this, IDC_ACTIONS_GENERATE, "Generate", At(245, 43), Size(53, 14));
    m_pGenerate->SetToolTip("Generate report");

    m_pTypeLabel = new wxStaticText(this, IDC_ACTIONS_TYPE_LABEL, "Account Type :", At(32, 63), Size(50, 8));
    m_pAccountType = new wxChoice(this, IDC_ACTIONS_ACCOUNT_TYPE, At(120, 60), Size(90, 14));
    for (const wxString& strType : AccountTypeItems(AccountTypeSpelling::Mixed))
        m_pAccountType->Append(strType);

    new wxStaticText(this, wxID_ANY, "Period : ", At(32, 79), Size(30, 8));
    m_pPeriod = new wxChoice(this, IDC_ACTIONS_PERIOD, At(120, 76), Size(90, 14));
    // Positions count here too: kCustomActionPeriod is compared with the selected index.
    for (const wxString& strPeriod : PeriodItems(PeriodList::ActionDates))
        m_pPeriod->Append(strPeriod);
    m_pStartLabel = new wxStaticText(this, IDC_ACTIONS_START_LABEL, "Start Date :", At(218, 79), Size(40, 8));
    m_pStart = new CGenericBCGPDateTimeCtrl(this, IDC_ACTIONS_START, wxDateTime::Today(), At(260, 76), Size(70, 14));
    m_pEndLabel = new wxStaticText(this, IDC_ACTIONS_END_LABEL, "End Date :", At(338, 79), Size(36, 8));
    m_pEnd = new CGenericBCGPDateTimeCtrl(this, IDC_ACTIONS_END, wxDateTime::Today(), At(376, 76), Size(70, 14));
    for (CGenericBCGPDateTimeCtrl* pPicker : {m_pStart, m_pEnd})
    {
        pPicker->m_nFirstFlag = 0;
        pPicker->m_nSecondFlag = 0;
        pPicker->m_nThirdFlag = 1;
        pPicker->ApplyState();
    }

    new wxStaticText(this, wxID_ANY, "Generated on :", At(3, 101), Size(50, 8));
    m_pGeneratedOn = new wxStaticText(this, IDC_ACTIONS_GENERATED_ON, "-", At(60, 101), Size(136, 8));
    new wxStaticText(this, wxID_ANY, "Total No. of Accounts :", At(3, 112), Size(75, 8));
    m_pCount = new wxStaticText(this, IDC_ACTIONS_COUNT, wxString(), At(81, 112), Size(107, 8));
    SetCountLabel(m_pCount);

    CreateReportButtons();
    CreateScheduleButton(IDC_ACTIONS_SCHEDULE);
    // The grid begins with the columns of the report that RefreshPage selects at first.
    CreateGrid(ActionReportColumns(kAllActionsReport));
}

wxWindow* CPerformActionReport::GetFocusControl() { return m_pGenerate; }

void CPerformActionReport::ShowCustomPeriod(bool bShow)
{
    // The list type is spelled out because the labels and the pickers are of different classes,
    // from which a plain braced list could not deduce one.
    for (wxWindow* pWindow : std::initializer_list<wxWindow*>{m_pStartLabel, m_pStart, m_pEndLabel, m_pEnd})
        pWindow->Show(bShow);
    // The dates widen the page's content: its side scrolling follows.
    SendSizeEvent();
}

void CPerformActionReport::ShowAccountType(bool bShow)
{
    // Hiding the choice keeps its selection, and OnGenerate still passes it on.
    m_pTypeLabel->Show(bShow);
    m_pAccountType->Show(bShow);
}

void CPerformActionReport::RefreshPage()
{
    // The account type's visibility, the grid and its count stay as the last run left them.
    if (!m_lastSearch.m_bSearched)
    {
        m_pReport->SetSelection(kAllActionsReport);
        m_pPeriod->SetSelection(1);
        m_pAccountType->SetSelection(0);
        // SetSelection sends no choice event, so the date fields have to be hidden by a direct
        // call.
        ShowCustomPeriod(false);
    }
    else
    {
        m_pReport->SetSelection(m_lastSearch.m_nReport);
        // The last search holds the account type as text, so it is turned back into a list index.
        m_pAccountType->SetSelection(AccountTypeIndex(m_lastSearch.m_strAccountType));
        m_pPeriod->SetSelection(m_lastSearch.m_nPeriod);
        const bool bCustom = m_lastSearch.m_nPeriod == kCustomActionPeriod;
        // The pickers are set only for a custom period; after any other they keep the dates they
        // had.
        if (bCustom)
        {
            ShowDate(m_pStart, m_lastSearch.m_dtStart);
            ShowDate(m_pEnd, m_lastSearch.m_dtEnd);
        }
        ShowCustomPeriod(bCustom);
    }
    Layout();
}

void CPerformActionReport::OnPeriodChanged(wxCommandEvent&)
{
    ShowCustomPeriod(m_pPeriod->GetSelection() == kCustomActionPeriod);
}

void CPerformActionReport::OnReportKindChanged(wxCommandEvent&)
{
    // The set-password report lists every account type.
    ShowAccountType(m_pReport->GetSelection() != kSetPasswordReport);
}

void CPerformActionReport::SetReportColumns()
{
    // With nothing selected the index is -1, which counts as the first report.
    ResetGrid(ActionReportColumns(std::max(0, m_pReport->GetSelection())));
}

void CPerformActionReport::OnGenerate(wxCommandEvent&)
{
    // Columns, count and rows are reset before the dates are checked, so a refused period leaves
    // the grid empty.
    SetReportColumns();
    m_pCount->SetLabel(wxString());
    ClearGrid();

    ActionSearchInputs inputs;
    inputs.m_strDomainFolder = m_domain.m_strFolder;
    inputs.m_nReport = std::max(0, m_pReport->GetSelection());
    inputs.m_nAccountType = std::max(0, m_pAccountType->GetSelection());
    inputs.m_nPeriod = std::max(0, m_pPeriod->GetSelection());
    if (inputs.m_nPeriod == kCustomActionPeriod)
    {
        // The picked days go into the inputs as they are; the bounds worked out below serve only
        // the check.
        inputs.m_dtStart = PickedDate(m_pStart);
        inputs.m_dtEnd = PickedDate(m_pEnd);
        CDateTime from, to;
        ActionPeriodBounds(inputs.m_nPeriod, CDateTime::Now(), inputs.m_dtStart, inputs.m_dtEnd, from, to);
        const wxString strRefusal = CheckActionPeriod(from, to);
        // An empty text means that the period is accepted; any other is the message to show, and
        // no search starts.
        if (!strRefusal.empty())
        {
            TqbMessageBox(strRefusal, wxOK, this);
            return;
        }
    }

    // Stays disabled until ShowSearchOutcome, so the button cannot start a second search
    // meanwhile.
    m_pGenerate->Disable();
    StartSearch<ActionSearchResult, ActionSearchHooks>(
        m_facts.m_nProgressMessage,
        [inputs](const ActionSearchHooks& hooks) { return SearchPerformedActions(inputs, CDateTime::Now(), hooks); },
        [this](WorkerOutcome<ActionSearchResult>& outcome) { ShowSearchOutcome(outcome); });
}

void CPerformActionReport::OnScheduleReport(wxCommandEvent&)
{
    ReportSchedulePreset preset;
    const int nReport = std::max(0, m_pReport->GetSelection());
    // The action reports follow one another in the schedule's numbering: with a first index of 10,
    // the report at position 2 becomes 12.
    preset.m_nReportIndex = m_facts.m_nScheduleReport + nReport;
    preset.m_nPeriodIndex = m_pPeriod->GetSelection();
    preset.m_nAccountTypeIndex = m_pAccountType->GetSelection();
    // The choices on screen, not those of the last run.
    if (preset.m_nPeriodIndex == kCustomActionPeriod)
    {
        CDateTime from, to;
        ActionPeriodBounds(kCustomActionPeriod, CDateTime::Now(), PickedDate(m_pStart), PickedDate(m_pEnd), from, to);
        // A schedule has its own check of the custom period, apart from the one in OnGenerate; a
        // refusal ends here, before the scheduling dialog or its preset is used.
        const wxString strRefusal = CheckActionScheduleDays(from, to, CDateTime::Now(), preset.m_strCustomDays);
        if (!strRefusal.empty())
        {
            TqbMessageBox(strRefusal, wxOK, this);
            return;
        }
    }
    ScheduleReportFromPage(this, m_domain.m_strFolder, m_domain.m_strName, preset);
    Refresh();
    m_pGenerate->SetFocus();
}

void CPerformActionReport::ShowSearchOutcome(WorkerOutcome<ActionSearchResult>& outcome)
{
    // Enabled first, and whatever the outcome, since a disabled button cannot take the focus given
    // to it at the end.
    m_pGenerate->Enable();
    const ActionSearchResult& result = outcome.m_result;
    // When no search took place, the previous one and its time stay, and headers and subjects
    // continue to describe it.
    if (result.m_bSearched)
    {
        m_lastSearch = result;
        m_pGeneratedOn->SetLabel(result.m_strGeneratedOn);
    }
    // A message can come with a search that ran as well as with one that did not; both show a
    // count of 0.
    if (outcome.m_bCompleted && !result.m_strMessage.empty())
    {
        m_pCount->SetLabel("0");
        TqbMessageBox(result.m_strMessage, wxOK, this);
    }
    m_pGenerate->SetFocus();
}

ReportHeader CPerformActionReport::CurrentHeader(bool bForMail) const
{
    // Takes the period and report from the last search rather than from the controls, which may
    // have changed since.
    return ActionReportHeader(m_lastSearch, m_domain.m_strName, RowCount(), bForMail);
}

wxString CPerformActionReport::MailSubject() const
{
    // The range is that of the last search, so the subject matches the rows shown even after
    // another period is picked.
    return "Software Activity From " + m_lastSearch.m_strPeriodRange;
}

wxString CPerformActionReport::MailFallbackSubject() const
{
    // Differs from MailSubject only in the word "Report".
    return "Software Activity Report From " + m_lastSearch.m_strPeriodRange;
}
