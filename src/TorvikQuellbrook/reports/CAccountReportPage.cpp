/*
 * Runs one account report page: the user picks OUs, an account type and sometimes a period, a
 * search fills the grid, and the result can be saved, mailed or scheduled. Labels, ids, columns
 * and the search function come from m_spec, so optional controls exist only where the spec asks
 * for them. Searching, saving and mailing run through m_worker on copied data, and their outcomes
 * come back to callbacks that update the controls. Rows reach the grid either in batches through
 * m_pProgress and OnProgress, or with the final result in ShowSearchOutcome. m_units holds the OUs
 * chosen now, while m_lastSearch keeps the filters of the last search that ran, from which
 * RefreshPage restores the page.
 */
#include "TorvikQuellbrook/reports/CAccountReportPage.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "TorvikQuellbrook/directory/CEnumOUs.h"
#include "TorvikQuellbrook/reports/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/reports/CEmailAddressRecipient.h"
#include "TorvikQuellbrook/reports/ReportMail.h"
#include "TorvikQuellbrook/settings/EmailSettingsGuard.h"
#include "TorvikQuellbrook/settings/ScheduleReportFromPage.h"
#include "TorvikQuellbrook/shell/CLabel.h"
#include "TorvikQuellbrook/shell/PrivateMessages.h"
#include "TorvikQuellbrook/shell/TqbMessageBox.h"

namespace
{
// Pixels, not dialog units: the least distance from the page's top to the grid. OnSize moves the
// grid further down when the count line needs the room.
constexpr int kGridTop = 200;
// Matters only through its distance to kGridTop: 200 - 175 puts the button row 25 pixels above the
// grid, wherever the grid ends up.
constexpr int kImageButtonTop = 175;
// A lower limit for the button widths in OnSize; a longer label makes its button wider.
constexpr int kImageButtonSize = 20;

// What the save worker hands back to the window thread. m_written tests true when the file was
// written, and otherwise carries the error text shown to the user.
struct SaveOutcome
{
    FileResult m_written;
};
}

CAccountReportPage::CAccountReportPage(wxWindow* pHost, const DomainOfTab& domain, AccountReportPageSpec spec)
    : wxPanel(pHost, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL),
      m_spec(std::move(spec)), m_domain(domain), m_worker(this)
{
    SetBackgroundColour(*wxWHITE);
    // Controls come before the bindings: OnSize uses the grid, the count line and the buttons
    // without testing them, and the Schedule binding below depends on whether CreateControls made
    // that button.
    CreateControls();
    Bind(wxEVT_SIZE, &CAccountReportPage::OnSize, this);
    Bind(wxEVT_BUTTON, &CAccountReportPage::OnGenerate, this, m_spec.m_nGenerateId);
    Bind(wxEVT_BUTTON, &CAccountReportPage::OnSelectOUs, this, IDC_REPORT_SELECT_OUS);
    Bind(wxEVT_BUTTON, &CAccountReportPage::OnSaveReport, this, m_spec.m_nSaveId);
    Bind(wxEVT_BUTTON, &CAccountReportPage::OnEmailReport, this, m_spec.m_nEmailId);
    if (m_pSchedule)
        Bind(wxEVT_BUTTON, &CAccountReportPage::OnScheduleReport, this, m_spec.m_nScheduleId);
    if (HasPeriod())
        Bind(wxEVT_CHOICE, &CAccountReportPage::OnPeriodChanged, this, IDC_REPORT_PERIOD);
    // A zero message id means the search reports no progress. OnGenerate then installs no progress
    // hook, and ShowSearchOutcome writes the count itself.
    if (m_spec.m_nProgressMessage)
        Bind(EVT_PRIVATE_MESSAGE_TYPE, &CAccountReportPage::OnProgress, this, m_spec.m_nProgressMessage);
    // Needs every control in place, as it sets the first selections and hides the days field
    // unless the default period is the custom one.
    RefreshPage();
}

// Builds the controls from m_spec. The warning, period, "Generated on" and Schedule controls are
// optional, so code that touches them first tests the pointer or HasPeriod(); a new use has to do
// the same.
void CAccountReportPage::CreateControls()
{
    // Positions given through these two helpers are in dialog units and scale with the font,
    // unlike the pixel constants OnSize works with.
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
    m_pSelectOUs = new wxButton(this, IDC_REPORT_SELECT_OUS, "Select OUs", At(343, 43), Size(53, 14));
    m_pSelectOUs->SetToolTip("Select OUs");
    m_pGenerate = new wxButton(this, m_spec.m_nGenerateId, m_spec.m_strGenerateLabel, At(399, 43), Size(63, 14));
    m_pGenerate->SetToolTip("Generate report");
    m_pGenerate->SetDefault();

    new wxStaticText(this, wxID_ANY, "Account Type :", At(32, 63), Size(50, 8));
    m_pAccountType = new wxChoice(this, IDC_REPORT_ACCOUNT_TYPE, At(120, 60), Size(90, 14));
    for (const wxString& strType : m_spec.m_accountTypeItems)
        m_pAccountType->Append(strType);

    if (HasPeriod())
    {
        new wxStaticText(this, wxID_ANY, "Period :", At(32, 79), Size(26, 8));
        m_pPeriod = new wxChoice(this, IDC_REPORT_PERIOD, At(120, 76), Size(90, 14));
        for (const wxString& strPeriod : m_spec.m_periods)
            m_pPeriod->Append(strPeriod);
        // The validator keeps typed characters to digits and the length limit stops at 7, so the
        // largest number that can be typed is 9999999. Whether the number is acceptable is decided
        // later by CheckCustomDays.
        m_pDays = new wxTextCtrl(this, IDC_REPORT_DAYS, wxString(), At(213, 76), Size(78, 14), 0,
                                 wxTextValidator(wxFILTER_DIGITS));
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

    // The Save, Email and Schedule buttons get no position here: OnSize lines them up from the
    // right edge once their label widths are known.
    m_pSave = new wxButton(this, m_spec.m_nSaveId, m_spec.m_strSaveLabel, wxDefaultPosition, wxDefaultSize,
                           wxBU_EXACTFIT);
    m_pSave->SetToolTip("Save report");
    m_pEmail = new wxButton(this, m_spec.m_nEmailId, m_spec.m_strEmailLabel, wxDefaultPosition, wxDefaultSize,
                            wxBU_EXACTFIT);
    m_pEmail->SetToolTip("Send report");
    if (m_spec.m_nScheduleReportIndex >= 0)
    {
        m_pSchedule = new wxButton(this, m_spec.m_nScheduleId, "Schedule", wxDefaultPosition, wxDefaultSize,
                                   wxBU_EXACTFIT);
        m_pSchedule->SetToolTip("Schedule report");
    }

    // A provisional place and size; the first OnSize replaces both.
    m_pGrid = new CBCGPReportCtrlEx1(this, wxID_ANY, wxPoint(60, 285), wxSize(715, 265));
    int nColumn = 0;
    for (const ReportColumn& column : m_spec.m_columns)
        m_pGrid->InsertColumn(nColumn++, column.m_szTitle, column.m_nWidth);
    m_pGrid->EnableSearchBar(true, "Search");
    m_pGrid->SortByColumn(0, true);
}

wxWindow* CAccountReportPage::GetFocusControl() { return m_pGenerate; }

int CAccountReportPage::RowCount() const { return m_pGrid->GetReportTable().GetRowCount(); }

void CAccountReportPage::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    // Dialog units grow with GTK's larger default font: the grid starts below the count line
    // when that line would otherwise reach under it.
    const int nGridTop = std::max(kGridTop, m_pCount->GetRect().GetBottom() + 6);
    // Keeps the buttons' distance to the grid. With the count line ending at 210, the grid starts
    // at max(200, 216) = 216 and the buttons at 216 - 25 = 191.
    const int nButtonTop = nGridTop - (kGridTop - kImageButtonTop);
    // A page shorter than the grid's top would give a negative height, hence the floor of 0.
    m_pGrid->SetSize(0, nGridTop, client.x, std::max(0, client.y - nGridTop));
    // Buttons with words rather than the original 20-pixel pictures: as wide as their labels.
    const int nEmailWidth = std::max(kImageButtonSize, m_pEmail->GetBestSize().x);
    const int nSaveWidth = std::max(kImageButtonSize, m_pSave->GetBestSize().x);
    // Placed from right to left with 5 pixels between them. In a page 800 wide with widths of 60
    // for Email, 50 for Save and 70 for Schedule, they start at 735, 680 and 605.
    m_pEmail->SetSize(client.x - 5 - nEmailWidth, nButtonTop, nEmailWidth, -1);
    m_pSave->SetSize(client.x - 10 - nEmailWidth - nSaveWidth, nButtonTop, nSaveWidth, -1);
    if (m_pSchedule)
    {
        const int nScheduleWidth = std::max(kImageButtonSize, m_pSchedule->GetBestSize().x);
        m_pSchedule->SetSize(client.x - 15 - nEmailWidth - nSaveWidth - nScheduleWidth, nButtonTop, nScheduleWidth,
                             -1);
    }
    // Lets the default size handling run as well.
    event.Skip();
}

// Selects a period from code. Setting a wxChoice this way sends no event, so OnPeriodChanged does
// not run and the days field is shown or hidden here. strDays is used only for the custom period;
// for the others the field is emptied.
void CAccountReportPage::ShowPeriod(int nIndex, const wxString& strDays)
{
    if (!HasPeriod())
        return;
    m_pPeriod->SetSelection(nIndex);
    const bool bCustom = nIndex == CustomPeriodIndex();
    m_pDays->ChangeValue(bCustom ? strDays : wxString());
    m_pDays->Show(bCustom);
    m_pDaysLabel->Show(bCustom);
}

// Puts the filters back to a known state: the defaults until a search has run, afterwards those of
// the last search. Filters changed since then but not searched with are dropped, OUs included.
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
        // The position found in ACCOUNT_TYPE_TEXTS is used directly as the selection, so the
        // spec's account type items must keep that order. A text that matches none selects the
        // first item.
        int nType = 0;
        for (int i = 0; i < 3; ++i)
            if (m_lastSearch.m_strAccountType == ACCOUNT_TYPE_TEXTS[i])
                nType = i;
        m_pAccountType->SetSelection(nType);
        // Starts from the custom period and changes only on a match with a listed one. A stored
        // period of "45" that equals no list entry therefore selects the custom period and puts 45
        // in the days field.
        int nPeriod = CustomPeriodIndex();
        for (int i = 0; i < CustomPeriodIndex(); ++i)
            if (m_lastSearch.m_strPeriod == m_spec.m_periods[i])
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

// Only shows or hides the days field and leaves its text alone, so a number typed earlier is still
// there when the user comes back to the custom period.
void CAccountReportPage::OnPeriodChanged(wxCommandEvent&)
{
    const bool bCustom = m_pPeriod->GetSelection() == CustomPeriodIndex();
    m_pDays->Show(bCustom);
    m_pDaysLabel->Show(bCustom);
}

int CAccountReportPage::RunUnitPicker(CEnumOUs& picker) { return picker.ShowModal(); }

// The picker starts from the current choice, and m_units changes only on OK. After a cancel the
// text field is simply rewritten with the same value.
void CAccountReportPage::OnSelectOUs(wxCommandEvent&)
{
    CEnumOUs picker(this);
    picker.SetDomain(m_domain.m_strFolder, m_domain.m_strName);
    picker.SeedFrom(m_units);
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

// Reads the filters into a copy of their own, empties the grid and starts the search. Changing the
// controls while it runs does not alter what is being searched.
void CAccountReportPage::OnGenerate(wxCommandEvent&)
{
    AccountSearchInputs inputs;
    inputs.m_strDomainName = m_domain.m_strName;
    inputs.m_strDomainFolder = m_domain.m_strFolder;
    inputs.m_strUnitText = m_units.m_strText;
    inputs.m_unitNames = m_units.m_names;
    inputs.m_unitDNs = m_units.m_DNs;
    // GetSelection gives -1 when nothing is selected; that is taken as the first account type.
    inputs.m_nAccountType = std::max(0, m_pAccountType->GetSelection());
    if (HasPeriod())
    {
        inputs.m_strPeriodText = m_pPeriod->GetStringSelection();
        inputs.m_strDaysText = m_pDays->GetValue();
        if (inputs.m_strPeriodText == CUSTOM_PERIOD_TEXT)
        {
            // Checked before anything is cleared, so a refused number of days leaves the previous
            // report in the grid.
            const wxString strRefusal = CheckCustomDays(inputs.m_strDaysText, m_spec.m_strDaysTooMany);
            if (!strRefusal.empty())
            {
                TqbMessageBox(strRefusal, wxOK, this);
                m_pDays->SetFocus();
                return;
            }
        }
    }

    // The grid is the window thread's: it is emptied here and filled from the rows the worker hands over.
    m_pGrid->EnableSearchBar(true, "Search");
    // Rows may arrive in several batches, so the sort is taken off here and applied once in
    // ShowSearchOutcome, when the last rows are in.
    m_pGrid->RemoveSortColumn();
    m_pGrid->RemoveAll();
    m_pGrid->AdjustLayout();
    if (m_pWarning)
        m_pWarning->SetLabel(wxString());
    m_pCount->SetLabel(wxString());
    m_pGenerate->Disable();

    // Copied to locals so that the worker's function does not reach into the page. The shared
    // pointer also keeps the progress buffer alive for as long as that function holds it.
    const auto search = m_spec.m_search;
    std::shared_ptr<Progress> pProgress = m_pProgress;
    const int nProgressMessage = m_spec.m_nProgressMessage;
    m_worker.Start<AccountSearchResult>(
        [inputs, pProgress, search, nProgressMessage](CWorkerRun& run) {
            AccountSearchHooks hooks;
            hooks.m_pStop = run.StopFlag();
            if (nProgressMessage)
                hooks.m_onProgress = [&run, pProgress, nProgressMessage](const wxString& strCount,
                                                                         std::vector<CReportRow>& rows) {
                    // The buffer has no lock: it is filled before the message is sent and emptied
                    // after SendProgress returns, so the handover depends on OnProgress having
                    // taken the rows by then. Clearing the search's own vector lets it collect the
                    // next batch from empty.
                    pProgress->m_strCount = strCount;
                    pProgress->m_rows = std::move(rows);
                    rows.clear();
                    run.SendProgress(nProgressMessage);
                    pProgress->m_rows.clear();
                };
            return search(inputs, hooks);
        },
        [this](WorkerOutcome<AccountSearchResult>& outcome) { ShowSearchOutcome(outcome); }, true);
}

// Takes one batch from the shared buffer into the grid. The count text comes from the search and
// is not computed from the grid.
void CAccountReportPage::OnProgress(CPrivateMessageEvent& event)
{
    m_pGrid->GetReportTable().AddRows(std::move(m_pProgress->m_rows));
    m_pProgress->m_rows.clear();
    m_pGrid->AdjustLayout();
    m_pCount->SetLabel(m_pProgress->m_strCount);
    event.SetResult(1);
}

// Ends a search, whether it finished, was stopped or never ran. Generate is enabled first, so no
// later branch can leave it disabled.
void CAccountReportPage::ShowSearchOutcome(WorkerOutcome<AccountSearchResult>& outcome)
{
    m_pGenerate->Enable();
    AccountSearchResult& result = outcome.m_result;
    // Rows not already delivered through OnProgress are added to those in the grid; they do not
    // replace them.
    if (!result.m_rows.empty())
        m_pGrid->GetReportTable().AddRows(std::move(result.m_rows));
    // Emptied before the result is copied into m_lastSearch, which then keeps the filters and
    // details but no second set of rows.
    result.m_rows.clear();
    if (result.m_bSearched)
    {
        // A search that did not run leaves m_lastSearch alone, so RefreshPage still restores the
        // earlier one.
        m_lastSearch = result;
        if (m_pGeneratedOn)
            m_pGeneratedOn->SetLabel(result.m_strGeneratedOn);
        // Without progress messages the count is shown once, at the end of a walk that ran.
        if (!m_spec.m_nProgressMessage && (result.m_nRows > 0 || !result.m_bStopped))
            m_pCount->SetLabel(wxString::Format("%d", m_pGrid->GetReportTable().GetTotalRowCount()));
    }
    if (outcome.m_bCompleted && result.m_message != AccountSearchResult::Message::None)
        TqbMessageBox(result.m_strMessage, wxOK, this);
    m_pGrid->SortByColumn(0, true);
    m_pGrid->AdjustLayout();

    if (m_pWarning)
    {
        // A search cancelled with no rows gives no warning about unavailable controllers, and the
        // label stays blank as OnGenerate left it. With rows in the grid the warning appears even
        // after a cancel, since the list may be incomplete.
        const bool bRows = m_pGrid->GetReportTable().GetTotalRowCount() > 0;
        const bool bCancelled = outcome.m_bStopped || result.m_bStopped;
        const std::vector<wxString> unavailable =
            result.m_bSearched ? result.m_unavailableDCs : std::vector<wxString>();
        if (unavailable.empty())
            m_pWarning->SetLabel(wxString());
        else if (!bCancelled || bRows)
        {
            TqbMessageBox(UnavailableDCsMessage(unavailable), wxOK, this);
            m_pWarning->SetLabel(UnavailableDCsLabel(unavailable));
        }
    }
    m_pGenerate->SetFocus();
}

// Both results are written only after OK; on a cancel the caller's values stay as they were.
bool CAccountReportPage::AskSavePath(wxString& strPath, int& nFilterIndex)
{
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxString(), wxString(), REPORT_SAVE_FILTER,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    strPath = dialog.GetPath();
    nFilterIndex = dialog.GetFilterIndex();
    return true;
}

void CAccountReportPage::OnSaveReport(wxCommandEvent&)
{
    if (RowCount() == 0)
    {
        TqbMessageBox(MSG_NOTHING_TO_SAVE, wxOK, this);
        m_pGenerate->SetFocus();
        return;
    }
    wxString strChosen;
    int nFilterIndex = 0;
    if (AskSavePath(strChosen, nFilterIndex))
    {
        // Only a starting value: ChooseSavePath receives it by reference along with the chosen
        // filter, and has to run before the worker's function copies path and format.
        ReportFormat format = ReportFormat::Csv;
        const wxString strPath = ChooseSavePath(strChosen, nFilterIndex, format);
        // The worker writes a copy: the grid stays the window thread's.
        m_worker.Start<SaveOutcome>(
            [strPath, format, header = CurrentHeader(), table = m_pGrid->GetReportTable()](CWorkerRun&) {
                return SaveOutcome{WriteReport(strPath, format, header, table)};
            },
            [this](WorkerOutcome<SaveOutcome>& outcome) {
                // A run that did not complete has no result to report, so neither message is
                // shown.
                if (!outcome.m_bCompleted)
                    return;
                if (outcome.m_result.m_written)
                    TqbMessageBox(MSG_REPORT_SAVED, wxOK, this);
                else
                    TqbMessageBox(MSG_REPORT_NOT_SAVED + outcome.m_result.m_written.m_strError, wxOK | wxICON_ERROR,
                                  this);
            },
            false);
    }
    m_pGenerate->SetFocus();
}

// strSubject goes both ways: it fills the dialog's field and comes back as edited. The other two
// are results only, and a cancel changes none of the three.
bool CAccountReportPage::AskRecipients(wxString& strSubject, wxString& strRecipients, wxString& strFormat)
{
    CEmailAddressRecipient dialog(this);
    dialog.m_strSubject = strSubject;
    if (dialog.ShowModal() != wxID_OK)
        return false;
    strSubject = dialog.m_strSubject;
    strRecipients = dialog.m_strRecipients;
    strFormat = dialog.m_strReportFormat;
    return true;
}

void CAccountReportPage::OnEmailReport(wxCommandEvent&)
{
    if (RowCount() == 0)
    {
        TqbMessageBox(MSG_NOTHING_TO_EMAIL, wxOK, this);
        m_pGenerate->SetFocus();
        return;
    }
    wxString strSubject = m_spec.m_strReportName, strRecipients, strFormat;
    ReportFormat format = ReportFormat::Csv;
    // Mail is sent only if the dialog was confirmed and its format text is one ParseReportFormat
    // accepts.
    if (AskRecipients(strSubject, strRecipients, strFormat) && ParseReportFormat(strFormat, format))
        EmailReport(strSubject, strRecipients, format);
    m_pGenerate->SetFocus();
}

// Works in two steps: EnsureEmailSettings must first agree, then the settings are read into mail.
// The message below covers only a failed read; a refusal in the first step returns without one
// from here.
bool CAccountReportPage::LoadMailSettings(CDovivMailManager& mail)
{
    if (!EnsureEmailSettings(this, m_domain.m_strFolder))
        return false;
    if (LoadMailServerSettings(m_domain.m_strFolder, mail))
        return true;
    // A file that is there but cannot be read is no settings either.
    TqbMessageBox(MSG_EMAIL_NOT_CONFIGURED, wxOK, this);
    return false;
}

// Opens the schedule wizard already filled with the page's filters. No search has to have run, and
// the grid may be empty.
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
        if (preset.m_nPeriodIndex == CustomPeriodIndex())
        {
            // The days matter only for the custom period. An empty field is refused before the
            // wizard opens, and the focus goes to that field instead of Generate.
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
    // Names and DNs come from m_units, the text from the field. They agree because RefreshPage and
    // OnSelectOUs rewrite the field whenever they change m_units; a new place that changes it must
    // do so too.
    preset.m_arrOUNames = m_units.m_names;
    preset.m_arrOUDNs = m_units.m_DNs;
    RunScheduleWizard(this, m_domain.m_strFolder, m_domain.m_strName, preset);
    Refresh();
    m_pGenerate->SetFocus();
}

// Settings are loaded before the worker starts, because that step may show a message. The worker
// then gets copies of the settings, header and table, so later changes to the grid do not reach
// the mail.
void CAccountReportPage::EmailReport(const wxString& strSubject, const wxString& strRecipients, ReportFormat format)
{
    CDovivMailManager mail;
    if (!LoadMailSettings(mail))
        return;
    // A subject the user cleared falls back to the report's name.
    mail.m_strSubject = strSubject.empty() ? m_spec.m_strReportName : strSubject;
    mail.m_strRecipients = strRecipients;
    m_worker.Start<ReportMailResult>(
        [mail, format, header = CurrentHeader(), table = m_pGrid->GetReportTable()](CWorkerRun&) {
            return MailReport(mail, format, header, table, UserTempFolder());
        },
        [this](WorkerOutcome<ReportMailResult>& outcome) {
            if (outcome.m_bCompleted)
                TqbMessageBox(outcome.m_result.m_bSent ? MSG_REPORT_SENT : outcome.m_result.m_strError, wxOK, this);
        },
        false);
}
