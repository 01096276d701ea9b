/*
 * Shows the accounts of a domain that have not logged on for a chosen period, and saves, mails or
 * schedules that list as a report. Generate copies the filters into plain inputs and searches on
 * the worker, which hands rows over in batches through a shared Progress struct; the window thread
 * moves them into the grid. When the search ends, its values without the rows become m_lastSearch,
 * which refills the filters and feeds the header of saved and mailed files. Save and E-mail
 * therefore describe the last search, while Schedule takes the filters on screen. Both work on
 * copies of the grid's table, so the worker does not touch the window's controls.
 */
#include "TorvikQuellbrook/reports/CInactiveUserReport.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "TorvikQuellbrook/directory/CEnumOUs.h"
#include "TorvikQuellbrook/reports/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/reports/CEmailAddressRecipient.h"
#include "TorvikQuellbrook/reports/ReportMail.h"
#include "TorvikQuellbrook/settings/EmailSettingsGuard.h"
#include "TorvikQuellbrook/settings/ScheduleReportFromPage.h"
#include "TorvikQuellbrook/settings/ScheduleWizardChecks.h"
#include "TorvikQuellbrook/shell/CLabel.h"
#include "TorvikQuellbrook/shell/PrivateMessages.h"
#include "TorvikQuellbrook/shell/TqbMessageBox.h"

namespace
{
// Pixels, unlike the dialog units used for most controls. OnSize uses the difference to
// kImageButtonTop, 25, to keep the buttons at the same height above the grid when the grid moves
// down.
constexpr int kGridTop = 200;
constexpr int kImageButtonTop = 175;
constexpr int kImageButtonSize = 20;

// Result type for the save worker. The FileResult inside tests true when the file was written and
// otherwise carries the error text.
struct SaveOutcome
{
    FileResult m_written;
};
}

// The order in the body matters: the controls are made before the size handler is bound, because
// OnSize uses the count line, the grid and the buttons without checking for null. RefreshPage
// comes last since it writes to the filter controls.
CInactiveUserReport::CInactiveUserReport(wxWindow* pHost, const DomainOfTab& domain)
    : wxPanel(pHost, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL),
      m_domain(domain), m_worker(this)
{
    SetBackgroundColour(*wxWHITE);
    CreateControls();
    Bind(wxEVT_SIZE, &CInactiveUserReport::OnSize, this);
    Bind(wxEVT_BUTTON, &CInactiveUserReport::OnSelectOUs, this, IDC_INACTIVE_SELECT_OUS);
    Bind(wxEVT_BUTTON, &CInactiveUserReport::OnGenerate, this, IDC_INACTIVE_GENERATE);
    Bind(wxEVT_BUTTON, &CInactiveUserReport::OnSaveReport, this, IDC_INACTIVE_SAVE);
    Bind(wxEVT_BUTTON, &CInactiveUserReport::OnEmailReport, this, IDC_INACTIVE_EMAIL);
    Bind(wxEVT_BUTTON, &CInactiveUserReport::OnScheduleReport, this, IDC_INACTIVE_SCHEDULE);
    Bind(wxEVT_CHOICE, &CInactiveUserReport::OnPeriodChanged, this, IDC_INACTIVE_PERIOD);
    Bind(EVT_PRIVATE_MESSAGE_TYPE, &CInactiveUserReport::OnInactiveProgress, this, WM_INACTIVE_PROGRESS);
    RefreshPage();
}

// Builds the controls once; wxWidgets deletes them with the panel, so the member pointers do not
// own them. Filters and labels get fixed places here, while the grid and the three buttons above
// it are placed by OnSize.
void CInactiveUserReport::CreateControls()
{
    // Dialog units scale with the panel's font, so these positions follow the font in use, whereas
    // the grid's are plain pixels.
    const auto At = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto Size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

    m_pHeader = new wxStaticText(this, IDC_INACTIVE_HEADER,
                                 "List of Accounts who have not logged in during selected period.", At(40, 4),
                                 Size(392, 12));
    m_pHeader->SetFont(wxFont(wxFontInfo(11).Bold().FaceName("Verdana")));
    // One line without wrapping: a text too long for the label is cut with an ellipsis instead of
    // running into the filters below.
    m_pWarning = new CLabel(this, IDC_INACTIVE_WARNING, wxString(), At(40, 15), Size(548, 9), wxST_ELLIPSIZE_END);
    m_pWarning->m_bWordWrap = false;
    m_pWarning->SetBkColor(*wxWHITE).SetTextColor(wxColour(255, 0, 0));

    new wxStaticText(this, wxID_ANY, "Selected OUs :", At(32, 46), Size(51, 12));
    // Read-only because the text mirrors m_units, which also holds the names and DNs used by the
    // search. Text typed here would not match them.
    m_pUnits = new wxTextCtrl(this, IDC_INACTIVE_UNITS, ALL_UNITS_TEXT, At(120, 43), Size(221, 14), wxTE_READONLY);
    m_pSelectOUs = new wxButton(this, IDC_INACTIVE_SELECT_OUS, "Select OUs", At(343, 43), Size(53, 14));
    m_pSelectOUs->SetToolTip("Select OUs");
    m_pGenerate = new wxButton(this, IDC_INACTIVE_GENERATE, "Generate", At(399, 43), Size(53, 14));
    m_pGenerate->SetToolTip("Generate report");
    m_pGenerate->SetDefault();

    new wxStaticText(this, wxID_ANY, "Account Type :", At(32, 63), Size(50, 8));
    // The item order has to stay that of ACCOUNT_TYPE_TEXTS: the selected index goes to the search
    // and the schedule wizard, and RefreshPage turns the stored text back into an index.
    m_pAccountType = new wxChoice(this, IDC_INACTIVE_ACCOUNT_TYPE, At(120, 60), Size(90, 14));
    for (const wxString& strType : ACCOUNT_TYPE_TEXTS)
        m_pAccountType->Append(strType);

    new wxStaticText(this, wxID_ANY, "Period :", At(32, 79), Size(26, 8));
    // Filled in the order of INACTIVE_PERIODS, so that a selection can be compared with
    // kCustomPeriodIndex.
    m_pPeriod = new wxChoice(this, IDC_INACTIVE_PERIOD, At(120, 76), Size(90, 14));
    for (const wxString& strPeriod : INACTIVE_PERIODS)
        m_pPeriod->Append(strPeriod);
    // The validator keeps non-digits from being typed, but an empty field is still possible;
    // OnGenerate has CheckCustomDays judge the value.
    m_pDays = new wxTextCtrl(this, IDC_INACTIVE_DAYS, wxString(), At(213, 76), Size(78, 14), 0,
                             wxTextValidator(wxFILTER_DIGITS));
    m_pDays->SetMaxLength(7);
    m_pDaysLabel = new wxStaticText(this, IDC_INACTIVE_DAYS_LABEL, "Day(s)", At(296, 79), Size(22, 8));

    new wxStaticText(this, wxID_ANY, "Generated on :", At(3, 101), Size(50, 8));
    m_pGeneratedOn = new wxStaticText(this, IDC_INACTIVE_GENERATED_ON, "-", At(60, 101), Size(136, 8));
    new wxStaticText(this, wxID_ANY, "Total No. of Accounts :", At(3, 112), Size(75, 8));
    m_pCount = new wxStaticText(this, IDC_INACTIVE_COUNT, wxString(), At(81, 112), Size(107, 8));

    m_pSave = new wxButton(this, IDC_INACTIVE_SAVE, "Save", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_pSave->SetToolTip("Save report");
    m_pEmail = new wxButton(this, IDC_INACTIVE_EMAIL, "E-mail", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_pEmail->SetToolTip("Send report");
    m_pSchedule = new wxButton(this, IDC_INACTIVE_SCHEDULE, "Schedule", wxDefaultPosition, wxDefaultSize,
                               wxBU_EXACTFIT);
    m_pSchedule->SetToolTip("Schedule report");

    m_pGrid = new CBCGPReportCtrlEx1(this, wxID_ANY, wxPoint(60, 285), wxSize(715, 265));
    int nColumn = 0;
    for (const ReportColumn& column : INACTIVE_COLUMNS)
        m_pGrid->InsertColumn(nColumn++, column.m_szTitle, column.m_nWidth);
    m_pGrid->EnableSearchBar(true, "Search");
    m_pGrid->SortByColumn(0, true);
}

wxWindow* CInactiveUserReport::GetFocusControl() { return m_pGenerate; }

void CInactiveUserReport::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    // Dialog units grow with GTK's larger default font: the grid starts below the count line
    // when that line would otherwise reach under it.
    const int nGridTop = std::max(kGridTop, m_pCount->GetRect().GetBottom() + 6);
    // With the count line ending at 180 the grid starts at 200 and the buttons at 175. With it
    // ending at 230 the grid moves to 236 and the buttons to 211.
    const int nButtonTop = nGridTop - (kGridTop - kImageButtonTop);
    // The height is held at zero or more, for a window shorter than the grid's top.
    m_pGrid->SetSize(0, nGridTop, client.x, std::max(0, client.y - nGridTop));
    // Buttons with words rather than the original 20-pixel pictures: as wide as their labels.
    const int nEmailWidth = std::max(kImageButtonSize, m_pEmail->GetBestSize().x);
    const int nSaveWidth = std::max(kImageButtonSize, m_pSave->GetBestSize().x);
    // The buttons are laid out from the right edge with 5 pixels between them. For a client width
    // of 800 and widths of 60, 50 and 70, E-mail starts at 735, Save at 680 and Schedule at 605.
    m_pEmail->SetSize(client.x - 5 - nEmailWidth, nButtonTop, nEmailWidth, -1);
    m_pSave->SetSize(client.x - 10 - nEmailWidth - nSaveWidth, nButtonTop, nSaveWidth, -1);
    const int nScheduleWidth = std::max(kImageButtonSize, m_pSchedule->GetBestSize().x);
    m_pSchedule->SetSize(client.x - 15 - nEmailWidth - nSaveWidth - nScheduleWidth, nButtonTop, nScheduleWidth, -1);
    // Lets the panel's own size handling run as well.
    event.Skip();
}

// Setting the selection from code sends no choice event, so OnPeriodChanged does not run and the
// days field has to be shown or hidden here. For a listed period the field is also blanked,
// whatever strDays holds.
void CInactiveUserReport::ShowPeriod(int nIndex, const wxString& strDays)
{
    m_pPeriod->SetSelection(nIndex);
    const bool bCustom = nIndex == kCustomPeriodIndex;
    m_pDays->ChangeValue(bCustom ? strDays : wxString());
    m_pDays->Show(bCustom);
    m_pDaysLabel->Show(bCustom);
}

// Runs at construction and whenever the page is about to be shown, so filters changed since the
// last search but not used in one are replaced by that search's.
void CInactiveUserReport::RefreshPage()
{
    if (!m_lastSearch.m_bSearched)
    {
        m_units = UnitChoice();
        m_pAccountType->SetSelection(0);
        ShowPeriod(1, wxString());
    }
    else
    {
        // A stored text that matches none of the three types falls back to the first item.
        int nType = 0;
        for (int i = 0; i < 3; ++i)
            if (m_lastSearch.m_strAccountType == ACCOUNT_TYPE_TEXTS[i])
                nType = i;
        m_pAccountType->SetSelection(nType);
        // Starts from Custom and moves to a listed period only on an exact match. A stored "45"
        // that equals no listed period leaves Custom selected, and ShowPeriod puts 45 in the days
        // field.
        int nPeriod = kCustomPeriodIndex;
        for (int i = 0; i < kCustomPeriodIndex; ++i)
            if (m_lastSearch.m_strPeriod == INACTIVE_PERIODS[i])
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

// Only changes visibility: days typed earlier stay in the hidden field and reappear when Custom is
// chosen again.
void CInactiveUserReport::OnPeriodChanged(wxCommandEvent&)
{
    const bool bCustom = m_pPeriod->GetSelection() == kCustomPeriodIndex;
    m_pDays->Show(bCustom);
    m_pDaysLabel->Show(bCustom);
}

// Kept apart from OnSelectOUs so that a derived class can supply the result without opening the
// dialog.
int CInactiveUserReport::RunUnitPicker(CEnumOUs& picker) { return picker.ShowModal(); }

// The picker starts from the current choice and m_units changes only on OK, so after a cancel the
// field is rewritten with the same text.
void CInactiveUserReport::OnSelectOUs(wxCommandEvent&)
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

// Reads the controls into a plain struct on the window thread, checks custom days, empties the
// grid and starts the worker. ShowSearchOutcome finishes the job.
void CInactiveUserReport::OnGenerate(wxCommandEvent&)
{
    InactiveSearchInputs inputs;
    inputs.m_strDomainName = m_domain.m_strName;
    inputs.m_strDomainFolder = m_domain.m_strFolder;
    inputs.m_strUnitText = m_units.m_strText;
    inputs.m_unitNames = m_units.m_names;
    inputs.m_unitDNs = m_units.m_DNs;
    inputs.m_strPeriodText = m_pPeriod->GetStringSelection();
    inputs.m_strDaysText = m_pDays->GetValue();
    // GetSelection gives -1 when nothing is selected; that becomes 0, the first account type.
    inputs.m_nAccountType = std::max(0, m_pAccountType->GetSelection());
    if (inputs.m_strPeriodText == INACTIVE_PERIODS[kCustomPeriodIndex])
    {
        // Checked before anything is cleared, so a refused number of days leaves the previous
        // report in the grid.
        const wxString strRefusal = CheckCustomDays(inputs.m_strDaysText);
        if (!strRefusal.empty())
        {
            TqbMessageBox(strRefusal, wxOK, this);
            m_pDays->SetFocus();
            return;
        }
    }

    // The grid is the window thread's: it is emptied here and filled from the rows the worker hands over.
    m_pGrid->EnableSearchBar(true, "Search");
    // No sort column is set while batches arrive; ShowSearchOutcome sorts on the first column
    // again once the last rows are in.
    m_pGrid->RemoveSortColumn();
    m_pGrid->RemoveAll();
    m_pGrid->AdjustLayout();
    m_pWarning->SetLabel(wxString());
    m_pCount->SetLabel(wxString());
    // Stays disabled until ShowSearchOutcome, so the button cannot start a second search
    // meanwhile.
    m_pGenerate->Disable();

    // The worker's lambda holds its own reference, so the struct lives as long as the lambda and
    // is not reached through the page.
    std::shared_ptr<Progress> pProgress = m_pProgress;
    m_worker.Start<InactiveSearchResult>(
        [inputs, pProgress](CWorkerRun& run) {
            InactiveSearchHooks hooks;
            hooks.m_pStop = run.StopFlag();
            hooks.m_onProgress = [&run, pProgress](const wxString& strCount, std::vector<CReportRow>& rows) {
                pProgress->m_strCount = strCount;
                pProgress->m_rows = std::move(rows);
                // Rows handed over must leave the search's vector, or they would come back in the
                // result and be added to the grid twice. A moved-from vector is not guaranteed to
                // be empty, hence the explicit clear.
                rows.clear();
                // Waits for OnInactiveProgress on the window thread, which is why the two threads
                // can share the struct without a lock.
                run.SendProgress(WM_INACTIVE_PROGRESS);
                pProgress->m_rows.clear();
            };
            return SearchInactiveAccounts(inputs, hooks);
        },
        [this](WorkerOutcome<InactiveSearchResult>& outcome) { ShowSearchOutcome(outcome); }, true);
}

// Runs while the worker waits in SendProgress, so it may move the rows out of the shared struct.
void CInactiveUserReport::OnInactiveProgress(CPrivateMessageEvent& event)
{
    m_pGrid->GetReportTable().AddRows(std::move(m_pProgress->m_rows));
    m_pProgress->m_rows.clear();
    m_pGrid->AdjustLayout();
    m_pCount->SetLabel(m_pProgress->m_strCount);
    event.SetResult(1);
}

// Ends a search on the window thread: adds the rows not yet handed over, remembers the search,
// shows its message, restores the sort and reports domain controllers that did not answer.
void CInactiveUserReport::ShowSearchOutcome(WorkerOutcome<InactiveSearchResult>& outcome)
{
    m_pGenerate->Enable();
    InactiveSearchResult& result = outcome.m_result;
    if (!result.m_rows.empty())
        m_pGrid->GetReportTable().AddRows(std::move(result.m_rows));
    // Emptied before the copy below, so that m_lastSearch does not carry rows the grid already
    // holds.
    result.m_rows.clear();
    // A run that never got as far as searching leaves the remembered filters and the time shown as
    // they were.
    if (result.m_bSearched)
    {
        m_lastSearch = result;
        m_pGeneratedOn->SetLabel(result.m_strGeneratedOn);
    }
    if (outcome.m_bCompleted && result.m_message != InactiveSearchResult::Message::None)
        TqbMessageBox(result.m_strMessage, wxOK, this);
    m_pGrid->SortByColumn(0, true);
    m_pGrid->AdjustLayout();

    const bool bRows = m_pGrid->GetReportTable().GetTotalRowCount() > 0;
    // A stop can be noted by the worker or by the search itself; either counts as cancelled.
    const bool bCancelled = outcome.m_bStopped || result.m_bStopped;
    // With one unanswered controller, a search cancelled with no rows shows neither box nor label,
    // while one cancelled after 12 rows shows both, since those rows may be incomplete.
    const std::vector<wxString> unavailable = result.m_bSearched ? result.m_unavailableDCs : std::vector<wxString>();
    if (unavailable.empty())
        m_pWarning->SetLabel(wxString());
    else if (!bCancelled || bRows)
    {
        TqbMessageBox(UnavailableDCsMessage(unavailable), wxOK, this);
        m_pWarning->SetLabel(UnavailableDCsLabel(unavailable));
    }
    m_pGenerate->SetFocus();
}

// Pairs the last search's values with the grid's present row count. Filters changed on screen
// since then do not reach the header.
ReportHeader CInactiveUserReport::CurrentHeader() const
{
    return InactiveReportHeader(m_lastSearch, m_domain.m_strName, m_pGrid->GetReportTable().GetRowCount());
}

// Writes its two output arguments only when the dialog is accepted.
bool CInactiveUserReport::AskSavePath(wxString& strPath, int& nFilterIndex)
{
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxString(), wxString(), REPORT_SAVE_FILTER,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    strPath = dialog.GetPath();
    nFilterIndex = dialog.GetFilterIndex();
    return true;
}

void CInactiveUserReport::OnSaveReport(wxCommandEvent&)
{
    if (m_pGrid->GetReportTable().GetRowCount() == 0)
    {
        TqbMessageBox(MSG_NOTHING_TO_SAVE, wxOK, this);
        m_pGenerate->SetFocus();
        return;
    }
    wxString strChosen;
    int nFilterIndex = 0;
    if (AskSavePath(strChosen, nFilterIndex))
    {
        ReportFormat format = ReportFormat::Csv;
        // ChooseSavePath takes format by reference and may change it from the initial CSV. The
        // path it returns is the one written, not the path as chosen.
        const wxString strPath = ChooseSavePath(strChosen, nFilterIndex, format);
        // The worker writes a copy: the grid stays the window thread's.
        m_worker.Start<SaveOutcome>(
            [strPath, format, header = CurrentHeader(), table = m_pGrid->GetReportTable()](CWorkerRun&) {
                return SaveOutcome{WriteReport(strPath, format, header, table)};
            },
            [this](WorkerOutcome<SaveOutcome>& outcome) {
                // A run that did not complete has no result to report, so neither box is shown.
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

// strSubject goes in as the preset and comes out as edited. On cancel the arguments keep their
// values.
bool CInactiveUserReport::AskRecipients(wxString& strSubject, wxString& strRecipients, wxString& strFormat)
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

void CInactiveUserReport::OnEmailReport(wxCommandEvent&)
{
    if (m_pGrid->GetReportTable().GetRowCount() == 0)
    {
        TqbMessageBox(MSG_NOTHING_TO_EMAIL, wxOK, this);
        m_pGenerate->SetFocus();
        return;
    }
    wxString strSubject = INACTIVE_REPORT_NAME, strRecipients, strFormat;
    ReportFormat format = ReportFormat::Csv;
    // The format text is parsed only after the dialog was accepted, and mail is sent only if it
    // parses.
    if (AskRecipients(strSubject, strRecipients, strFormat) && ParseReportFormat(strFormat, format))
        EmailReport(strSubject, strRecipients, format);
    m_pGenerate->SetFocus();
}

void CInactiveUserReport::OnScheduleReport(wxCommandEvent&)
{
    // Comes first, so the wizard does not open for a domain without e-mail settings.
    if (!EnsureEmailSettings(this, m_domain.m_strFolder))
    {
        m_pGenerate->SetFocus();
        return;
    }
    ReportSchedulePreset preset;
    preset.m_nReportIndex = kInactiveReportIndex;
    // The indices are passed on unchanged, so the wizard has to read them in the order of this
    // page's lists.
    preset.m_nPeriodIndex = m_pPeriod->GetSelection();
    preset.m_nAccountTypeIndex = m_pAccountType->GetSelection();
    if (preset.m_nPeriodIndex == kCustomPeriodIndex)
    {
        preset.m_strCustomDays = m_pDays->GetValue();
        if (preset.m_strCustomDays.empty())
        {
            TqbMessageBox(MSG_ENTER_SCHEDULE_DAYS, wxOK, this);
            m_pDays->SetFocus();
            return;
        }
    }
    // The filters on screen, not those of the last search.
    preset.m_strOUText = m_pUnits->GetValue();
    // Names and DNs come from m_units, whose text the read-only field shows, so the three describe
    // the same choice.
    preset.m_arrOUNames = m_units.m_names;
    preset.m_arrOUDNs = m_units.m_DNs;
    RunScheduleWizard(this, m_domain.m_strFolder, m_domain.m_strName, preset);
    Refresh();
    m_pGenerate->SetFocus();
}

void CInactiveUserReport::EmailReport(const wxString& strSubject, const wxString& strRecipients, ReportFormat format)
{
    CDovivMailManager mail;
    if (!LoadMailServerSettings(m_domain.m_strFolder, mail))
    {
        // The e-mail settings dialog is opened from the e-mail configuration page.
        TqbMessageBox(MSG_EMAIL_NOT_CONFIGURED, wxOK, this);
        return;
    }
    // Set after the server settings are loaded into the same object. A subject cleared in the
    // dialog falls back to the report name.
    mail.m_strSubject = strSubject.empty() ? INACTIVE_REPORT_NAME : strSubject;
    mail.m_strRecipients = strRecipients;
    m_worker.Start<ReportMailResult>(
        [mail, format, header = CurrentHeader(), table = m_pGrid->GetReportTable()](CWorkerRun&) {
            // Works on the captured copies of the settings, header and table; the user's temp
            // folder is passed along for the report.
            return MailReport(mail, format, header, table, UserTempFolder());
        },
        [this](WorkerOutcome<ReportMailResult>& outcome) {
            // One box serves both cases: the success text if the mail was sent, otherwise the
            // error text of the result.
            if (outcome.m_bCompleted)
                TqbMessageBox(outcome.m_result.m_bSent ? MSG_REPORT_SENT : outcome.m_result.m_strError, wxOK, this);
        },
        false);
}
