/*
 * Runs an account report page from its spec: the filters become plain search inputs, a worker
 * searches, and the outcome fills the grid and labels. OnGenerate keeps what the page shows in
 * m_before and clears it; ShowSearchOutcome then either puts that back after a cancel or takes the
 * result into m_lastSearch. RefreshPage sets the filters from m_lastSearch, or to the defaults
 * before the first search. m_units holds the chosen units for the picker, the search and the
 * schedule alike.
 */
#include "TorvikQuellbrook/reportpages/CAccountReportPage.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "TorvikQuellbrook/pickers/CEnumOUs.h"
#include "TorvikQuellbrook/reportpages/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/settingspages/EmailSettingsGuard.h"
#include "TorvikQuellbrook/settingspages/ScheduleReportFromPage.h"
#include "core/settings/ScheduleWizardChecks.h"
#include "TorvikQuellbrook/controls/CLabel.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "TorvikQuellbrook/controls/ReadOnlyLook.h"

CAccountReportPage::CAccountReportPage(wxWindow* pHost, const DomainOfTab& domain, AccountReportPageSpec spec)
    : CReportPage(pHost, domain), m_spec(std::move(spec))
{
    // The controls come first: RefreshPage at the end selects items in them and writes their text.
    CreateControls();
    Bind(wxEVT_BUTTON, &CAccountReportPage::OnGenerate, this, m_spec.m_nGenerateId);
    Bind(wxEVT_BUTTON, &CAccountReportPage::OnSelectOUs, this, IDC_REPORT_SELECT_OUS);
    if (HasPeriod())
        Bind(wxEVT_CHOICE, &CAccountReportPage::OnPeriodChanged, this, IDC_REPORT_PERIOD);
    if (m_spec.m_nProgressMessage)
        BindProgress(m_spec.m_nProgressMessage);
    RefreshPage();
}

// Places the controls in dialog units, so they scale with the font. The warning, the period row
// and the generation time are created only when the spec asks for them; otherwise their pointers
// stay null, and the other methods test the pointer or HasPeriod before using them.
void CAccountReportPage::CreateControls()
{
    const auto At = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto Size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

    m_pHeader = new wxStaticText(this, IDC_REPORT_HEADER, m_spec.m_strHeading, At(40, 4), Size(392, 12));
    m_pHeader->SetFont(wxFont(wxFontInfo(11).Bold().FaceName("Verdana")));
    if (m_spec.m_bWarning)
    {
        m_pWarning = new CLabel(this, IDC_REPORT_WARNING, wxString(), At(40, 15), Size(548, 9), wxST_ELLIPSIZE_END);
        m_pWarning->m_bWordWrap = false;
        m_pWarning->SetBkColor(*wxWHITE).SetTextColor(wxColour(255, 0, 0));
    }

    new wxStaticText(this, wxID_ANY, "Selected OUs :", At(32, 46), Size(51, 12));
    m_pUnits = new wxTextCtrl(this, IDC_REPORT_UNITS, ALL_UNITS_TEXT, At(120, 43), Size(221, 14), wxTE_READONLY);
    LookReadOnly(*m_pUnits);
    m_pSelectOUs = new wxButton(this, IDC_REPORT_SELECT_OUS, "Select OUs", At(343, 43), Size(53, 14));
    m_pSelectOUs->SetToolTip("Select OUs");
    m_pGenerate = new wxButton(this, m_spec.m_nGenerateId, m_spec.m_strGenerateLabel, At(399, 43), Size(63, 14));
    m_pGenerate->SetToolTip("Generate report");

    new wxStaticText(this, wxID_ANY, "Account Type :", At(32, 63), Size(50, 8));
    m_pAccountType = new wxChoice(this, IDC_REPORT_ACCOUNT_TYPE, At(120, 60), Size(90, 14));
    // The order matters: OnGenerate and OnScheduleReport pass on the selected index, not the text.
    for (const wxString& strType : AccountTypeItems(m_spec.m_accountTypes))
        m_pAccountType->Append(strType);

    if (HasPeriod())
    {
        new wxStaticText(this, wxID_ANY, "Period :", At(32, 79), Size(26, 8));
        m_pPeriod = new wxChoice(this, IDC_REPORT_PERIOD, At(120, 76), Size(90, 14));
        // The position in this list is what PeriodAt and CustomPeriodIndex work with, so the items
        // must stay in the list's own order.
        for (const wxString& strPeriod : PeriodItems(*m_spec.m_periodList))
            m_pPeriod->Append(strPeriod);
        m_pDays = new wxTextCtrl(this, IDC_REPORT_DAYS, wxString(), At(213, 76), Size(78, 14), 0,
                                 wxTextValidator(wxFILTER_DIGITS));
        // At most 9999999 can be typed, which fits the int that OnGenerate converts the text to.
        // The digit filter still lets the box be empty, so the handlers check for that themselves.
        m_pDays->SetMaxLength(7);
        m_pDaysLabel = new wxStaticText(this, IDC_REPORT_DAYS_LABEL, "Day(s)", At(296, 79), Size(22, 8));
    }

    if (m_spec.m_bGeneratedOn)
    {
        new wxStaticText(this, wxID_ANY, "Generated on :", At(3, 101), Size(50, 8));
        m_pGeneratedOn = new wxStaticText(this, IDC_REPORT_GENERATED_ON, "-", At(60, 101), Size(136, 8));
    }
    new wxStaticText(this, wxID_ANY, m_spec.m_strCountCaption, At(3, 112), Size(75, 8));
    m_pCount = new wxStaticText(this, IDC_REPORT_COUNT, wxString(), At(81, 112), Size(107, 8));
    SetCountLabel(m_pCount);

    CreateReportButtons(m_spec.m_nSaveId, m_spec.m_strSaveLabel, m_spec.m_nEmailId, m_spec.m_strEmailLabel);
    if (m_spec.m_nScheduleReportIndex >= 0)
        CreateScheduleButton(m_spec.m_nScheduleId);
    CreateGrid(m_spec.m_columns);
}

wxWindow* CAccountReportPage::GetFocusControl() { return m_pGenerate; }

// Selects a period and shows the days box only for the custom one. strDays counts only then; for a
// fixed period the box is emptied, so no old number stays behind in it.
void CAccountReportPage::ShowPeriod(int nIndex, const wxString& strDays)
{
    if (!HasPeriod())
        return;
    m_pPeriod->SetSelection(nIndex);
    const bool bCustom = nIndex == CustomPeriodIndex();
    m_pDays->ChangeValue(bCustom ? strDays : wxString());
    m_pDays->Show(bCustom);
    m_pDaysLabel->Show(bCustom);
    SendSizeEvent();
}

// Filter changes made since the last search are dropped here, because the selections are taken
// from m_lastSearch and not from the controls.
void CAccountReportPage::RefreshPage()
{
    if (!m_lastSearch.m_bSearched)
    {
        m_units = UnitChoice();
        m_pAccountType->SetSelection(0);
        ShowPeriod(m_spec.m_nDefaultPeriod, wxString());
    }
    else
    {
        m_pAccountType->SetSelection(AccountTypeIndex(m_lastSearch.m_strAccountType));
        // Starts from custom and changes only if a fixed item has the same text. A last period of
        // "45" that matches no item thus selects custom and puts 45 in the days box. Without a
        // period list the index is -1, the loop does not run and the null m_pPeriod is not
        // touched.
        int nPeriod = CustomPeriodIndex();
        for (int i = 0; i < CustomPeriodIndex(); ++i)
            if (m_lastSearch.m_strPeriod == m_pPeriod->GetString(i))
                nPeriod = i;
        ShowPeriod(nPeriod, m_lastSearch.m_strPeriod);
        m_units.m_strText = m_lastSearch.m_strUnitText;
        m_units.m_names = m_lastSearch.m_unitNames;
        m_units.m_DNs = m_lastSearch.m_unitDNs;
    }
    m_pUnits->ChangeValue(m_units.m_strText);
    m_pUnits->SetToolTip(m_units.m_strText);
    Layout();
}

void CAccountReportPage::OnPeriodChanged(wxCommandEvent&)
{
    // Only the visibility changes here: a number typed before switching to a fixed period is still
    // there when custom is chosen again.
    const bool bCustom = m_pPeriod->GetSelection() == CustomPeriodIndex();
    m_pDays->Show(bCustom);
    m_pDaysLabel->Show(bCustom);
    // The days widen the period's row: a narrow page places its filters again.
    SendSizeEvent();
}

int CAccountReportPage::RunUnitPicker(CEnumOUs& picker) { return picker.ShowModal(); }

void CAccountReportPage::OnSelectOUs(wxCommandEvent&)
{
    CEnumOUs picker(this);
    picker.SetDomain(m_domain.m_strFolder, m_domain.m_strName);
    picker.SeedFrom(m_units);
    // Any other result leaves m_units as it was, and the lines below then show the same text
    // again.
    if (RunUnitPicker(picker) == wxID_OK)
    {
        picker.ApplyTo(m_units);
        m_pGenerate->Enable();
    }
    m_pUnits->ChangeValue(m_units.m_strText);
    m_pUnits->SetToolTip(m_units.m_strText);
    Refresh();
    m_pGenerate->SetFocus();
}

// Checks the custom days first and changes the page only after that, so a refused number leaves
// the previous report in place.
void CAccountReportPage::OnGenerate(wxCommandEvent&)
{
    // Filled by value on the window thread; the worker gets this copy and has no need to read a
    // control.
    AccountSearchInputs inputs;
    inputs.m_strDomainName = m_domain.m_strName;
    inputs.m_strDomainFolder = m_domain.m_strFolder;
    inputs.m_strUnitText = m_units.m_strText;
    inputs.m_unitNames = m_units.m_names;
    inputs.m_unitDNs = m_units.m_DNs;
    // With nothing selected GetSelection gives -1, which becomes the first account type.
    inputs.m_nAccountType = std::max(0, m_pAccountType->GetSelection());
    if (HasPeriod())
    {
        inputs.m_strDaysText = m_pDays->GetValue();
        // An empty days box converts to 0; for the custom period CheckCustomDays then judges the
        // text itself, not this number.
        inputs.m_period = PeriodAt(*m_spec.m_periodList, m_pPeriod->GetSelection(),
                                   static_cast<int>(wxAtol(inputs.m_strDaysText)));
        if (inputs.m_period.m_kind == ReportPeriod::Kind::Custom)
        {
            const wxString strRefusal = CheckCustomDays(inputs.m_strDaysText, m_spec.m_strDaysTooMany);
            if (!strRefusal.empty())
            {
                TqbMessageBox(strRefusal, wxOK, this);
                m_pDays->SetFocus();
                return;
            }
        }
    }

    // Everything shown is copied before the clearing below; taken later, a cancelled search would
    // have only an empty page to go back to.
    m_before.m_rows = m_pGrid->GetReportTable();
    m_before.m_strGeneratedOn = m_pGeneratedOn ? m_pGeneratedOn->GetLabel() : wxString();
    m_before.m_strCount = m_pCount->GetLabel();
    m_before.m_strWarning = m_pWarning ? m_pWarning->GetLabel() : wxString();
    // The grid is the window thread's: it is emptied here and filled from the rows the worker hands over.
    ClearGrid();
    if (m_pWarning)
        m_pWarning->SetLabel(wxString());
    m_pCount->SetLabel(wxString());
    // Stays disabled while the search runs, since a second start would overwrite m_before with the
    // emptied page. ShowSearchOutcome enables it on every path.
    m_pGenerate->Disable();

    // The function pointer is copied out so that the worker's lambda captures no page pointer.
    const auto search = m_spec.m_search;
    StartSearch<AccountSearchResult, AccountSearchHooks>(
        m_spec.m_nProgressMessage, [inputs, search](const AccountSearchHooks& hooks) { return search(inputs, hooks); },
        [this](WorkerOutcome<AccountSearchResult>& outcome) { ShowSearchOutcome(outcome); });
}

// Ends a search on the page, in one of two ways: a stopped search restores m_before and leaves
// m_lastSearch alone, any other outcome drops m_before and shows what the result holds.
void CAccountReportPage::ShowSearchOutcome(WorkerOutcome<AccountSearchResult>& outcome)
{
    m_pGenerate->Enable();
    const AccountSearchResult& result = outcome.m_result;
    // Either the worker or the search itself may report the stop; one of the two is enough.
    if (outcome.m_bStopped || result.m_bStopped)
    {
        // The rows of a cancelled search are only part of the answer, and a controller the search
        // stopped asking is no unavailable one: the page goes back to what it showed.
        PutBackRows(m_before.m_rows);
        if (m_pGeneratedOn)
            m_pGeneratedOn->SetLabel(m_before.m_strGeneratedOn);
        m_pCount->SetLabel(m_before.m_strCount);
        if (m_pWarning)
            m_pWarning->SetLabel(m_before.m_strWarning);
        // Frees the kept rows, which would otherwise stay in memory beside the grid's until the
        // next search.
        m_before.m_rows = CReportTable();
        if (outcome.m_bCompleted)
            TqbMessageBox(MSG_SEARCH_CANCELLED, wxOK, this);
        m_pGenerate->SetFocus();
        return;
    }
    m_before.m_rows = CReportTable();
    // A search that did not run leaves m_lastSearch unchanged, so RefreshPage still goes back to
    // the filters of the last one that did.
    if (result.m_bSearched)
    {
        m_lastSearch = result;
        if (m_pGeneratedOn)
            m_pGeneratedOn->SetLabel(result.m_strGeneratedOn);
        // Without progress messages the count is shown once, at the end of a walk that ran.
        if (!m_spec.m_nProgressMessage)
            m_pCount->SetLabel(wxString::Format("%d", m_pGrid->GetReportTable().GetTotalRowCount()));
    }
    if (outcome.m_bCompleted && result.m_message != AccountSearchResult::Message::None)
        TqbMessageBox(result.m_strMessage, wxOK, this);

    if (m_pWarning)
    {
        // Without a search the list stays empty, so no box about controllers appears and the
        // warning label is cleared.
        const std::vector<wxString> unavailable =
            result.m_bSearched ? result.m_unavailableDCs : std::vector<wxString>();
        if (!unavailable.empty())
            TqbMessageBox(UnavailableDCsMessage(unavailable), wxOK, this);
        m_pWarning->SetLabel(result.m_bSearched ? SearchWarningLabel(unavailable, result.m_missingUnits) : wxString());
    }
    m_pGenerate->SetFocus();
}

// Hands the filters to the schedule wizard. The e-mail settings are checked first, and an empty
// custom number of days also ends it before the wizard opens.
void CAccountReportPage::OnScheduleReport(wxCommandEvent&)
{
    if (!EnsureEmailSettings(this, m_domain.m_strFolder))
    {
        m_pGenerate->SetFocus();
        return;
    }
    ReportSchedulePreset preset;
    preset.m_nReportIndex = m_spec.m_nScheduleReportIndex;
    preset.m_nAccountTypeIndex = m_pAccountType->GetSelection();
    if (HasPeriod())
    {
        preset.m_nPeriodIndex = m_pPeriod->GetSelection();
        // For a fixed period m_strCustomDays is left unset; the index alone tells the wizard the
        // period.
        if (preset.m_nPeriodIndex == CustomPeriodIndex())
        {
            preset.m_strCustomDays = m_pDays->GetValue();
            if (preset.m_strCustomDays.empty())
            {
                TqbMessageBox(MSG_ENTER_SCHEDULE_DAYS, wxOK, this);
                m_pDays->SetFocus();
                return;
            }
        }
    }
    // The filters on screen, not those of the last search.
    preset.m_strOUText = m_pUnits->GetValue();
    // These match the text above because OnSelectOUs and RefreshPage write the box from m_units.
    preset.m_arrOUNames = m_units.m_names;
    preset.m_arrOUDNs = m_units.m_DNs;
    RunScheduleWizard(this, m_domain.m_strFolder, m_domain.m_strName, preset);
    Refresh();
    m_pGenerate->SetFocus();
}
