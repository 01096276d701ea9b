#include "TorvikQuellbrook/reportpages/CReportPage.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/reportpages/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/reportpages/CEmailAddressRecipient.h"
#include "TorvikQuellbrook/reportpages/CReportSaveDialog.h"
#include "core/reports/ReportMail.h"
#include "TorvikQuellbrook/settingspages/EmailSettingsGuard.h"
#include "TorvikQuellbrook/controls/CLabel.h"
#include "TorvikQuellbrook/controls/PageKeys.h"
#include "TorvikQuellbrook/controls/PageScrolling.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/text/ShownText.h"

namespace
{
constexpr int kGridTop = 200;
constexpr int kImageButtonTop = 175;
constexpr int kImageButtonSize = 20;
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
    SetScrollRate(10, 0);
    KeepScrollBarsShown(*this);
    RefitWhenBarsComeOrGo(*this, [this] { PlaceControls(); });
    Bind(wxEVT_SIZE, &CReportPage::OnSize, this);
    PressMainButtonOnReturn(*this, [this] { return GetGenerateButton(); });
}

int CReportPage::RowCount() const { return m_pGrid->GetReportTable().GetRowCount(); }

void CReportPage::FocusPage()
{
    if (wxWindow* pFocus = GetFocusControl())
        pFocus->SetFocus();
}

void CReportPage::CreateGrid(const std::vector<ReportColumn>& columns)
{
    m_pGrid = new CBCGPReportCtrlEx1(this, wxID_ANY, wxPoint(60, 285), wxSize(715, 265));
    ResetGrid(columns);
}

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
    m_pGrid->RemoveSortColumn();
    m_pGrid->RemoveAll();
    m_pGrid->AdjustLayout();
}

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

namespace
{
/// The filters' two columns as the pages make them, in dialog units: labels, then fields.
constexpr int kLabelColumn = 32;
constexpr int kFieldColumn = 120;
constexpr int kFieldGap = 8;
constexpr int kLeastUnitsWidth = 150;

/// What a control needs across: a label its text, anything else its box.
int NeededWidth(const wxWindow* pWindow, const wxRect& rect)
{
    const bool bLabel = dynamic_cast<const wxStaticText*>(pWindow) || dynamic_cast<const CLabel*>(pWindow);
    return bLabel ? std::min(rect.width, pWindow->GetTextExtent(pWindow->GetLabel()).x) : rect.width;
}

/// How narrow a field may become: an edit down to a few digits (the units one to a readable width),
/// a list down to its longest item.
int LeastWidth(const wxWindow* pWindow, const wxRect& rect)
{
    if (pWindow->GetId() == IDC_REPORT_UNITS)
        return std::min(rect.width, kLeastUnitsWidth);
    if (dynamic_cast<const wxTextCtrl*>(pWindow))
        return std::min(rect.width, pWindow->GetTextExtent("00000000").x + 16);
    if (const auto* pChoice = dynamic_cast<const wxChoice*>(pWindow))
    {
        // Its longest item and the drop-down arrow; the box's best size is the made one.
        int nLongest = 0;
        for (unsigned i = 0; i < pChoice->GetCount(); ++i)
            nLongest = std::max(nLongest, pChoice->GetTextExtent(pChoice->GetString(i)).x);
        return std::min(rect.width, nLongest + 60);
    }
    return rect.width;
}

struct Placed
{
    wxWindow* m_pWindow;
    wxRect m_rect;
    wxRect m_made;
};

/// The shown fields right of the label column that the page made on one line with anchor (a
/// label sits a little lower than the field beside it).
std::vector<Placed*> RowOf(std::vector<Placed>& placed, const Placed& anchor, int nFieldColumn)
{
    std::vector<Placed*> row;
    for (Placed& p : placed)
        if (p.m_pWindow->IsShown() && p.m_made.x >= nFieldColumn && p.m_made.y <= anchor.m_made.GetBottom() &&
            anchor.m_made.y <= p.m_made.GetBottom())
            row.push_back(&p);
    std::sort(row.begin(), row.end(), [](const Placed* a, const Placed* b) { return a->m_rect.x < b->m_rect.x; });
    return row;
}

int RightOf(const std::vector<Placed*>& row)
{
    int nRight = 0;
    for (const Placed* p : row)
        nRight = std::max(nRight, p->m_rect.GetRight() + 1);
    return nRight;
}

/// Narrows a row to nLimit: its fields give up width, from the first, down to their least.
void ShrinkRow(std::vector<Placed*>& row, int nLimit)
{
    for (size_t i = 0; i < row.size() && RightOf(row) > nLimit; ++i)
    {
        const int nGive = std::min(RightOf(row) - nLimit, row[i]->m_rect.width - LeastWidth(row[i]->m_pWindow, row[i]->m_made));
        if (nGive <= 0)
            continue;
        row[i]->m_rect.width -= nGive;
        for (size_t j = i + 1; j < row.size(); ++j)
            row[j]->m_rect.x -= nGive;
    }
}

/// Moves the fields left up to the widest label of the label column, and wraps the heading to the
/// width left, moving what lies below it down by the lines it gained.
void MoveFieldsUpAndWrapHeading(std::vector<Placed>& placed, int nLabelColumn, int nFieldColumn, int nLimit,
                                wxWindow* pHeading)
{
    int nLabelsRight = 0;
    for (const Placed& p : placed)
        if (p.m_made.x == nLabelColumn && dynamic_cast<wxStaticText*>(p.m_pWindow))
            nLabelsRight = std::max(nLabelsRight, p.m_made.x + NeededWidth(p.m_pWindow, p.m_made));
    const int nShift = std::max(0, nFieldColumn - (nLabelsRight + kFieldGap));
    for (Placed& p : placed)
        if (p.m_made.x >= nFieldColumn)
            p.m_rect.x -= nShift;

    for (Placed& p : placed)
    {
        if (p.m_pWindow != pHeading && p.m_pWindow->GetId() != IDC_REPORT_WARNING)
            continue;
        p.m_rect.width = std::max(0, std::min(p.m_rect.width, nLimit - p.m_rect.x));
        if (p.m_pWindow != pHeading)
            continue;
        auto* pText = dynamic_cast<wxStaticText*>(pHeading);
        if (pText && p.m_rect.width > 0)
            pText->Wrap(p.m_rect.width);
        // What was made below the heading starts under its wrapped lines: the line under it
        // (the warning, blank but painted) would otherwise cover the last line's descenders.
        int nNextTop = p.m_made.GetBottom() + 1;
        for (const Placed& below : placed)
            if (below.m_made.y > p.m_made.y && below.m_pWindow->IsShown())
                nNextTop = std::min(nNextTop, below.m_made.y);
        const int nHeight = std::max(p.m_made.height, pHeading->GetBestSize().y);
        const int nDown = std::max(0, p.m_made.y + nHeight - nNextTop);
        p.m_rect.height = nHeight;
        for (Placed& below : placed)
            if (below.m_made.y > p.m_made.y)
                below.m_rect.y += nDown;
    }
}

/// Narrows each row of fields to the limit; a row Generate ends that still does not fit puts
/// Generate under it, where the line below leaves room.
void FitRows(std::vector<Placed>& placed, int nFieldColumn, int nLimit, const wxWindow* pHeading,
             const wxWindow* pGenerate)
{
    std::vector<const Placed*> inRows;
    for (Placed& p : placed)
    {
        if (p.m_made.x < nFieldColumn || p.m_pWindow == pHeading || p.m_pWindow->GetId() == IDC_REPORT_WARNING ||
            !p.m_pWindow->IsShown() || std::find(inRows.begin(), inRows.end(), &p) != inRows.end())
            continue;
        std::vector<Placed*> row = RowOf(placed, p, nFieldColumn);
        inRows.insert(inRows.end(), row.begin(), row.end());
        ShrinkRow(row, nLimit);
        if (RightOf(row) <= nLimit || row.size() < 2 || row.back()->m_pWindow != pGenerate)
            continue;
        // Under the row, right-aligned with what now ends it, when the line below leaves room.
        Placed* pMoved = row.back();
        row.pop_back();
        for (Placed* pField : row)
        {
            const int nSpare = nLimit - RightOf(row);
            const int nGrow = std::min(nSpare, pField->m_made.width - pField->m_rect.width);
            if (nGrow <= 0)
                continue;
            pField->m_rect.width += nGrow;
            for (Placed* pAfter : row)
                if (pAfter->m_rect.x > pField->m_rect.x)
                    pAfter->m_rect.x += nGrow;
        }
        int nNextLine = -1, nNextRight = 0;
        for (const Placed& q : placed)
            if (q.m_pWindow->IsShown() && q.m_made.y > pMoved->m_made.GetBottom() && q.m_made.x >= nFieldColumn &&
                (nNextLine < 0 || q.m_made.y < nNextLine))
                nNextLine = q.m_made.y;
        for (const Placed& q : placed)
            if (q.m_pWindow->IsShown() && q.m_made.y == nNextLine)
                nNextRight = std::max(nNextRight, q.m_rect.GetRight() + 1);
        const int nX = RightOf(row) - pMoved->m_rect.width;
        if (nNextLine < 0 || nX < nNextRight + kFieldGap)
        {
            row.push_back(pMoved);
            ShrinkRow(row, nLimit);
            continue;
        }
        pMoved->m_rect.x = nX;
        pMoved->m_rect.y += nNextLine - p.m_made.y;
    }
}
}

void CReportPage::RecordMadePlaces()
{
    for (wxWindow* pChild : GetChildren())
        if (pChild != m_pGrid && std::find(m_imageButtons.begin(), m_imageButtons.end(), pChild) == m_imageButtons.end())
            m_madePlaces.push_back(MadePlace{pChild, pChild->GetRect()});
    if (wxWindow* pHeading = FindWindow(IDC_REPORT_HEADER))
        m_strHeading = pHeading->GetLabel();
}

int CReportPage::ContentWidth() const
{
    int nRight = 0;
    for (const MadePlace& place : m_madePlaces)
    {
        if (!place.m_pWindow->IsShown())
            continue;
        // A label's box may be far wider than its text (the warning line is); its text is what counts.
        const wxRect rect(CalcUnscrolledPosition(place.m_pWindow->GetPosition()), place.m_pWindow->GetSize());
        nRight = std::max(nRight, rect.x + NeededWidth(place.m_pWindow, rect));
    }
    return nRight + kContentMargin;
}

void CReportPage::PlaceControls()
{
    if (m_madePlaces.empty())
        RecordMadePlaces();
    const wxSize client = GetClientSize();
    const int nLimit = client.x - kContentMargin;
    std::vector<Placed> placed;
    int nMadeRight = 0;
    for (const MadePlace& place : m_madePlaces)
    {
        placed.push_back(Placed{place.m_pWindow, place.m_rect, place.m_rect});
        if (place.m_pWindow->IsShown())
            nMadeRight = std::max(nMadeRight, place.m_rect.x + NeededWidth(place.m_pWindow, place.m_rect));
    }
    wxWindow* pHeading = FindWindow(IDC_REPORT_HEADER);
    if (pHeading && pHeading->GetLabel() != m_strHeading)
        pHeading->SetLabel(m_strHeading);

    // Narrower than the filters as made: the fields move up to the labels, the heading wraps, the
    // rows give up their fields' spare width, and Generate goes under the row it ends.
    if (client.x > 0 && nMadeRight > nLimit)
    {
        const int nLabelColumn = ConvertDialogToPixels(wxPoint(kLabelColumn, 0)).x;
        const int nFieldColumn = ConvertDialogToPixels(wxPoint(kFieldColumn, 0)).x;
        MoveFieldsUpAndWrapHeading(placed, nLabelColumn, nFieldColumn, nLimit, pHeading);
        FitRows(placed, nFieldColumn, nLimit, pHeading, GetFocusControl());
    }
    for (const Placed& p : placed)
        p.m_pWindow->SetSize(wxRect(CalcScrolledPosition(p.m_rect.GetTopLeft()), p.m_rect.GetSize()));

    const int nWidth = std::max(client.x, ContentWidth());
    // Wide enough again: the content goes back in place before the bar goes, which would
    // otherwise leave it shifted.
    if (nWidth <= client.x && GetViewStart().x != 0)
        Scroll(0, -1);
    SetVirtualSize(nWidth, client.y);
    PlaceGridAndButtons(client, nWidth);
}

void CReportPage::PlaceGridAndButtons(const wxSize& client, int nWidth)
{
    // Dialog units grow with GTK's larger default font: the grid starts below the count line
    // when that line would otherwise reach under it.
    const int nGridTop =
        m_pCountLabel
            ? std::max(kGridTop, CalcUnscrolledPosition(m_pCountLabel->GetRect().GetBottomLeft()).y + 6)
            : kGridTop;
    const int nButtonTop = nGridTop - (kGridTop - kImageButtonTop);
    if (m_pGrid)
    {
        const wxPoint at = CalcScrolledPosition(wxPoint(0, nGridTop));
        m_pGrid->SetSize(at.x, at.y, nWidth, std::max(0, client.y - nGridTop));
    }
    // Buttons with words rather than the original 20-pixel pictures: as wide as their labels.
    int nRight = nWidth;
    for (wxButton* pButton : m_imageButtons)
    {
        const int nButtonWidth = std::max(kImageButtonSize, pButton->GetBestSize().x);
        nRight -= 5 + nButtonWidth;
        const wxPoint at = CalcScrolledPosition(wxPoint(nRight, nButtonTop));
        pButton->SetSize(at.x, at.y, nButtonWidth, -1);
    }
}

void CReportPage::OnSize(wxSizeEvent& event)
{
    PlaceControls();
    event.Skip();
}

void CReportPage::ScrollWindow(int, int, const wxRect*)
{
    // GTK's scroll helper takes the new position only once this returns.
    CallAfter([this] {
        PlaceControls();
        Refresh();
    });
}

CReportPage::ProgressHook CReportPage::HandOverProgress(std::shared_ptr<Progress> pProgress, CWorkerRun& run,
                                                       int nMessage)
{
    return [&run, pProgress, nMessage](const wxString& strCount, std::vector<CReportRow>& rows) {
        pProgress->m_strCount = strCount;
        pProgress->m_rows = std::move(rows);
        rows.clear();
        run.SendProgress(nMessage);
        pProgress->m_rows.clear();
    };
}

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

void CReportPage::TakeLastRows(std::vector<CReportRow>& rows)
{
    if (!rows.empty())
        m_pGrid->GetReportTable().AddRows(std::move(rows));
    rows.clear();
    m_pGrid->SortByColumn(0, true);
    m_pGrid->AdjustLayout();
}

bool CReportPage::AskSavePath(wxString& strPath, int& nFilterIndex)
{
    CReportSaveDialog dialog(this, strPath);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    strPath = dialog.GetPath();
    nFilterIndex = dialog.GetFilterIndex();
    return true;
}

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
    // A folder typed that is not there is named as such, not as a file that cannot be made.
    if (const wxString strFolder = wxFileName(strPath).GetPath(); !strPath.empty() && !strFolder.empty() && !wxDirExists(strFolder))
    {
        TqbMessageBox(MSG_REPORT_NOT_SAVED + wxString::Format(MSG_NO_SUCH_FOLDER, strFolder), wxOK | wxICON_ERROR,
                      this);
        strPath.clear();
    }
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
                if (!outcome.m_bCompleted)
                    return;
                if (outcome.m_result.m_written)
                    TqbMessageBox(MSG_REPORT_SAVED, wxOK, this);
                else
                    TqbMessageBox(MSG_REPORT_NOT_SAVED + ShownLine(outcome.m_result.m_written.m_strError), wxOK | wxICON_ERROR,
                                  this);
            },
            false);
    }
    FocusPage();
}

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
    else if (EnsureEmailSettings(this, m_domain.m_strFolder))
    {
        // The settings come before the recipients, so that nobody fills in a dialog for a mail
        // that cannot go; the mail goes on with the settings just saved, and only then.
        wxString strSubject = MailSubject(), strRecipients, strFormat;
        ReportFormat format = ReportFormat::Csv;
        if (AskRecipients(strSubject, strRecipients, strFormat) && ParseReportFormat(strFormat, format))
            EmailReport(strSubject, strRecipients, format);
    }
    FocusPage();
}

void CReportPage::EmailReport(const wxString& strSubject, const wxString& strRecipients, ReportFormat format)
{
    CDovivMailManager mail;
    if (!LoadMailServerSettings(m_domain.m_strFolder, mail))
    {
        // A file that is there but cannot be read is no settings either.
        TqbMessageBox(MSG_EMAIL_NOT_CONFIGURED, wxOK, this);
        return;
    }
    mail.m_strSubject = strSubject.empty() ? MailFallbackSubject() : strSubject;
    mail.m_strRecipients = strRecipients;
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
                TqbMessageBox(outcome.m_result.m_bSent ? MSG_REPORT_SENT : ShownLine(outcome.m_result.m_strError), wxOK,
                              this);
        },
        false);
}
