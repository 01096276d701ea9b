/*
 * Lays out a sideways-scrolling report page, fills its grid with rows made by a worker, and saves
 * or mails those rows. CreateGrid must run before the row, reset and report methods, which use
 * m_pGrid unchecked. During a run, the hook from HandOverProgress puts rows into a shared Progress
 * and the handler from BindProgress moves them into the grid; TakeLastRows then adds the remainder
 * and sorts. Saving and mailing give the worker copies of the header and table, and a second
 * closure shows how the run ended.
 */
#include "TorvikQuellbrook/reports/windows/CReportPage.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/stattext.h>

#include "TorvikQuellbrook/reports/windows/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/reports/windows/CEmailAddressRecipient.h"
#include "TorvikQuellbrook/reports/windows/CReportSaveDialog.h"
#include "TorvikQuellbrook/reports/ReportMail.h"
#include "TorvikQuellbrook/settings/windows/EmailSettingsGuard.h"
#include "TorvikQuellbrook/shell/windows/CLabel.h"
#include "TorvikQuellbrook/shell/windows/PrivateMessages.h"
#include "TorvikQuellbrook/shell/windows/TqbMessageBox.h"

namespace
{
// Top of the grid in unscrolled page coordinates; OnSize moves it lower when the count line
// reaches past it.
constexpr int kGridTop = 200;
// Top of the buttons while the grid is at kGridTop. OnSize keeps the 25 pixels between the two
// (200 - 175) when the grid moves down.
constexpr int kImageButtonTop = 175;
constexpr int kImageButtonSize = 20;
/// Narrower than this, a page scrolls sideways even when its filters would fit.
constexpr int kNarrowPageWidth = 650;
// Space that ContentWidth adds to the right of the rightmost control.
constexpr int kContentMargin = 10;

struct SaveOutcome
{
    FileResult m_written;
};
}

CReportPage::CReportPage(wxWindow* pHost, const DomainOfTab& domain)
    : wxScrolledWindow(pHost, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL | wxHSCROLL),
      m_domain(domain), m_worker(this)
{
    SetBackgroundColour(*wxWHITE);
    // A vertical rate of 0 turns vertical scrolling off; sideways, one scroll unit is 10 pixels,
    // which is also the unit of GetViewStart.
    SetScrollRate(10, 0);
    // Size events can arrive before the grid, count label and buttons are made, so OnSize has to
    // cope with each of them missing.
    Bind(wxEVT_SIZE, &CReportPage::OnSize, this);
}

int CReportPage::RowCount() const { return m_pGrid->GetReportTable().GetRowCount(); }

void CReportPage::FocusPage()
{
    if (wxWindow* pFocus = GetFocusControl())
        pFocus->SetFocus();
}

void CReportPage::CreateGrid(const std::vector<ReportColumn>& columns)
{
    // The position and size are provisional: the next OnSize replaces both.
    m_pGrid = new CBCGPReportCtrlEx1(this, wxID_ANY, wxPoint(60, 285), wxSize(715, 265));
    ResetGrid(columns);
}

// Replaces the columns and goes back to sorting by the first one, ascending. Column positions
// follow the order of the vector.
void CReportPage::ResetGrid(const std::vector<ReportColumn>& columns)
{
    m_pGrid->DeleteAllColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        m_pGrid->InsertColumn(static_cast<int>(i), columns[i].m_szTitle, columns[i].m_nWidth);
    m_pGrid->EnableSearchBar(true, "Search");
    m_pGrid->SortByColumn(0, true);
    m_pGrid->AdjustLayout();
}

void CReportPage::ClearGrid()
{
    m_pGrid->EnableSearchBar(true, "Search");
    // The sort is dropped while the grid is empty; TakeLastRows sets it again once the rows are
    // in.
    m_pGrid->RemoveSortColumn();
    m_pGrid->RemoveAll();
    m_pGrid->AdjustLayout();
}

// Restores a table copied earlier, together with its sort order. The rows go in first, so that the
// sort applies to them; a negative sort column means that the kept table was unsorted.
void CReportPage::PutBackRows(const CReportTable& kept)
{
    m_pGrid->GetReportTable() = kept;
    m_pGrid->EnableSearchBar(true, "Search");
    if (kept.GetSortColumn() >= 0)
        m_pGrid->SortByColumn(kept.GetSortColumn(), kept.IsSortAscending());
    else
        m_pGrid->RemoveSortColumn();
}

void CReportPage::CreateReportButtons(int nSaveId, const wxString& strSaveLabel, int nEmailId,
                                      const wxString& strEmailLabel)
{
    auto* pSave = new wxButton(this, nSaveId, strSaveLabel, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    pSave->SetToolTip("Save report");
    auto* pEmail = new wxButton(this, nEmailId, strEmailLabel, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    pEmail->SetToolTip("Send report");
    // The order counts: OnSize places buttons from the right edge leftwards, so the mail button is
    // outermost and the save button is next to it. The assignment replaces the whole list, so
    // CreateScheduleButton must be called after this method.
    m_imageButtons = {pEmail, pSave};
    Bind(wxEVT_BUTTON, &CReportPage::OnSaveReport, this, nSaveId);
    Bind(wxEVT_BUTTON, &CReportPage::OnEmailReport, this, nEmailId);
}

void CReportPage::CreateScheduleButton(int nId)
{
    auto* pSchedule = new wxButton(this, nId, "Schedule", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    pSchedule->SetToolTip("Schedule report");
    m_imageButtons.push_back(pSchedule);
    Bind(wxEVT_BUTTON, &CReportPage::OnScheduleReport, this, nId);
}

// Width the page needs to show its controls. A rightmost control ending at 700 gives 710; one
// ending at 500 gives 510, which is raised to 650.
int CReportPage::ContentWidth() const
{
    int nRight = 0;
    for (const wxWindow* pChild : GetChildren())
    {
        // The grid and the report buttons take their place from the page width, so counting them
        // would feed the last width back in and keep the page from getting narrower again. Hidden
        // controls need no room.
        if (pChild == m_pGrid || !pChild->IsShown() ||
            std::find(m_imageButtons.begin(), m_imageButtons.end(), pChild) != m_imageButtons.end())
            continue;
        // A label's box may be far wider than its text (the warning line is); its text is what counts.
        const wxRect rect = pChild->GetRect();
        const bool bLabel = wxDynamicCast(pChild, wxStaticText) || dynamic_cast<const CLabel*>(pChild);
        const int nWidth = bLabel ? std::min(rect.width, pChild->GetTextExtent(pChild->GetLabel()).x) : rect.width;
        // Child positions shift as the page scrolls; converting them back gives the same width at
        // every scroll position.
        nRight = std::max(nRight, CalcUnscrolledPosition(rect.GetTopLeft()).x + nWidth);
    }
    return std::max(kNarrowPageWidth, nRight + kContentMargin);
}

void CReportPage::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    // With content of 710, a client width of 800 gives 800 and no scrolling, while 500 gives 710
    // and a scroll bar.
    const int nWidth = std::max(client.x, ContentWidth());
    // Wide enough again: the content goes back in place before the bar goes, which would
    // otherwise leave it shifted.
    if (nWidth <= client.x && GetViewStart().x != 0)
        Scroll(0, -1);
    // The virtual height equals the client height, so nothing overflows downwards.
    SetVirtualSize(nWidth, client.y);
    // Dialog units grow with GTK's larger default font: the grid starts below the count line
    // when that line would otherwise reach under it.
    const int nGridTop =
        m_pCountLabel
            ? std::max(kGridTop, CalcUnscrolledPosition(m_pCountLabel->GetRect().GetBottomLeft()).y + 6)
            : kGridTop;
    // A count line whose bottom is at 230 puts the grid at 236 and the buttons at 211.
    const int nButtonTop = nGridTop - (kGridTop - kImageButtonTop);
    if (m_pGrid)
    {
        // Controls are placed in client coordinates, so the page position has to be shifted by the
        // current scroll offset, here and for the buttons below.
        const wxPoint at = CalcScrolledPosition(wxPoint(0, nGridTop));
        // The grid takes all the height that is left. In a window shorter than nGridTop the
        // difference is negative, and it is held at 0.
        m_pGrid->SetSize(at.x, at.y, nWidth, std::max(0, client.y - nGridTop));
    }
    // Buttons with words rather than the original 20-pixel pictures: as wide as their labels.
    int nRight = nWidth;
    for (wxButton* pButton : m_imageButtons)
    {
        const int nButtonWidth = std::max(kImageButtonSize, pButton->GetBestSize().x);
        // Steps left by a gap of 5 and the button's width: from 800, buttons 60 and 50 wide start
        // at 735 and 680.
        nRight -= 5 + nButtonWidth;
        const wxPoint at = CalcScrolledPosition(wxPoint(nRight, nButtonTop));
        pButton->SetSize(at.x, at.y, nButtonWidth, -1);
    }
    // Lets the scrolled window's own size handling run as well.
    event.Skip();
}

// Makes the hook that passes a batch of rows and the count text to the page. The hook keeps a
// reference to run, so it must not outlive it. pProgress has to be the object that m_pProgress
// holds, because the handler in BindProgress reads that one.
CReportPage::ProgressHook CReportPage::HandOverProgress(std::shared_ptr<Progress> pProgress, CWorkerRun& run,
                                                       int nMessage)
{
    return [&run, pProgress, nMessage](const wxString& strCount, std::vector<CReportRow>& rows) {
        pProgress->m_strCount = strCount;
        pProgress->m_rows = std::move(rows);
        // A moved-from vector has no guaranteed content; clearing it gives the caller an empty one
        // to fill again.
        rows.clear();
        // Progress is filled before this call and emptied after it, so the handler must have taken
        // the rows by the time the call returns.
        run.SendProgress(nMessage);
        pProgress->m_rows.clear();
    };
}

// Installs the receiving end of HandOverProgress for nMessage. The grid and m_pProgress must exist
// when the first message arrives; the count label is optional.
void CReportPage::BindProgress(int nMessage)
{
    Bind(
        EVT_PRIVATE_MESSAGE_TYPE,
        [this](CPrivateMessageEvent& event) {
            // The grid is the window thread's: the rows made so far arrive here.
            m_pGrid->GetReportTable().AddRows(std::move(m_pProgress->m_rows));
            m_pProgress->m_rows.clear();
            m_pGrid->AdjustLayout();
            if (m_pCountLabel)
                m_pCountLabel->SetLabel(m_pProgress->m_strCount);
            event.SetResult(1);
        },
        nMessage);
}

// Adds the rows made since the last progress message and leaves rows empty. It sorts even when
// there are none, because earlier batches may already be in the grid.
void CReportPage::TakeLastRows(std::vector<CReportRow>& rows)
{
    if (!rows.empty())
        m_pGrid->GetReportTable().AddRows(std::move(rows));
    rows.clear();
    m_pGrid->SortByColumn(0, true);
    m_pGrid->AdjustLayout();
}

// strPath carries the suggested name in and the chosen path out. On cancel it returns false and
// leaves both arguments as they were.
bool CReportPage::AskSavePath(wxString& strPath, int& nFilterIndex)
{
    CReportSaveDialog dialog(this, strPath);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    strPath = dialog.GetPath();
    nFilterIndex = dialog.GetFilterIndex();
    return true;
}

// Asks for a path and has the worker write the report there. An empty strPath means stop:
// cancelling the dialog or refusing to replace a file ends that way. The existence test does not
// follow links, so a link whose target is gone also brings up the question.
void CReportPage::OnSaveReport(wxCommandEvent&)
{
    if (RowCount() == 0)
    {
        TqbMessageBox(MSG_NOTHING_TO_SAVE, wxOK, this);
        FocusPage();
        return;
    }
    const ReportHeader header = CurrentHeader(false);
    wxString strChosen = header.m_strReportName;
    int nFilterIndex = 0;
    ReportFormat format = ReportFormat::Csv;
    wxString strPath;
    if (AskSavePath(strChosen, nFilterIndex))
        strPath = ChooseSavePath(strChosen, nFilterIndex, format);
    // The question is about the file that will be written, extension included.
    if (!strPath.empty() && wxFileName::Exists(strPath, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW) &&
        TqbMessageBox(wxString::Format(MSG_REPLACE_FILE, strPath), wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
        strPath.clear();
    if (!strPath.empty())
    {
        // The worker writes a copy: the grid stays the window thread's.
        m_worker.Start<SaveOutcome>(
            [strPath, format, header, table = m_pGrid->GetReportTable()](CWorkerRun&) {
                return SaveOutcome{WriteReport(strPath, format, header, table)};
            },
            [this](WorkerOutcome<SaveOutcome>& outcome) {
                // A run that did not complete has no result to report, so no message is shown.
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
    FocusPage();
}

// strSubject is the proposal on entry and the user's text on return; on cancel none of the three
// strings is changed.
bool CReportPage::AskRecipients(wxString& strSubject, wxString& strRecipients, wxString& strFormat)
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

void CReportPage::OnEmailReport(wxCommandEvent&)
{
    if (RowCount() == 0)
    {
        TqbMessageBox(MSG_NOTHING_TO_EMAIL, wxOK, this);
    }
    else
    {
        wxString strSubject = MailSubject(), strRecipients, strFormat;
        ReportFormat format = ReportFormat::Csv;
        // Mailing needs both a confirmed dialog and a format text that ParseReportFormat
        // recognises.
        if (AskRecipients(strSubject, strRecipients, strFormat) && ParseReportFormat(strFormat, format))
            EmailReport(strSubject, strRecipients, format);
    }
    FocusPage();
}

void CReportPage::EmailReport(const wxString& strSubject, const wxString& strRecipients, ReportFormat format)
{
    // The mail goes on with the settings just saved, and only then.
    if (!EnsureEmailSettings(this, m_domain.m_strFolder))
        return;
    CDovivMailManager mail;
    if (!LoadMailServerSettings(m_domain.m_strFolder, mail))
    {
        // A file that is there but cannot be read is no settings either.
        TqbMessageBox(MSG_EMAIL_NOT_CONFIGURED, wxOK, this);
        return;
    }
    // A subject the user left empty is replaced by the page's fallback text.
    mail.m_strSubject = strSubject.empty() ? MailFallbackSubject() : strSubject;
    mail.m_strRecipients = strRecipients;
    // The header and table are copied here, before the worker starts, so its closure does not
    // touch the grid. The temporary folder is looked up inside the run, and a failure there comes
    // back as the result's error text.
    m_worker.Start<ReportMailResult>(
        [mail, format, header = CurrentHeader(true), table = m_pGrid->GetReportTable()](CWorkerRun&) {
            wxString strError;
            const wxString strFolder = UserTempFolder(strError);
            if (strFolder.empty())
                return ReportMailResult{false, strError};
            return MailReport(mail, format, header, table, strFolder);
        },
        [this](WorkerOutcome<ReportMailResult>& outcome) {
            if (outcome.m_bCompleted)
                TqbMessageBox(outcome.m_result.m_bSent ? MSG_REPORT_SENT : outcome.m_result.m_strError, wxOK, this);
        },
        false);
}
