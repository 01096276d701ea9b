#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <wx/scrolwin.h>

#include "core/reports/AccountReportSearch.h"
#include "core/reports/CReportTable.h"
#include "core/reports/ReportFiles.h"
#include "TorvikQuellbrook/controls/CHostedPage.h"
#include "TorvikQuellbrook/controls/CReportWorker.h"

class CBCGPReportCtrlEx1;
class wxButton;
class wxStaticText;

// Control ids the report pages share.
constexpr int IDC_REPORT_HEADER = 1139;
constexpr int IDC_REPORT_UNITS = 1140;
constexpr int IDC_REPORT_SELECT_OUS = 1141;
constexpr int IDC_REPORT_PERIOD = 1142;
constexpr int IDC_REPORT_DAYS = 1005;
constexpr int IDC_REPORT_DAYS_LABEL = 1221;
constexpr int IDC_REPORT_WARNING = 1226;
constexpr int IDC_REPORT_COUNT = 1232;
constexpr int IDC_REPORT_ACCOUNT_TYPE = 1280;
constexpr int IDC_REPORT_GENERATED_ON = 1385;
constexpr int IDC_REPORT_SAVE = 1408;
constexpr int IDC_REPORT_EMAIL = 1409;
constexpr int IDC_REPORT_SCHEDULE = 1174;

inline const wxString MSG_NOTHING_TO_SAVE = "There are no accounts to save.";
inline const wxString MSG_NOTHING_TO_EMAIL = "There are no accounts to email.";
inline const wxString MSG_REPORT_SAVED = "Report saved successfully.";
inline const wxString MSG_REPORT_SENT = "Report send successfully.";
inline const wxString MSG_REPORT_NOT_SAVED = "The report could not be saved:\n";
/// After MSG_REPORT_NOT_SAVED: the folder typed for the file is not there.
inline const wxString MSG_NO_SUCH_FOLDER = "The folder \"%s\" does not exist.";
inline const wxString MSG_REPLACE_FILE = "\"%s\" already exists.\nDo you want to replace it?";

/// What the report pages share: the grid under the filters, the Save and E-mail buttons (and a
/// Schedule button) at its top right, the worker with its busy dialog, the hand-over of a search's
/// rows to the grid, and Save and E-mail of the grid's report. A page adds its filters, its search
/// and its Schedule button, and says what its files and mails carry. A page narrower than its
/// filters as made draws them closer (see PlaceControls); narrower still, it scrolls sideways with
/// its own bar, shown whenever it is needed, and the grid and the buttons then span the whole
/// content width; a control that takes the focus is scrolled into view.
class CReportPage : public wxScrolledWindow, public CHostedPage
{
public:
    CReportPage(wxWindow* pHost, const DomainOfTab& domain);
    CReportPage(const CReportPage&) = delete;
    CReportPage& operator=(const CReportPage&) = delete;

    wxWindow* GetPageWindow() override { return this; }
    void PrepareToShow() override { RefreshPage(); }

    /// Puts the filters of the last search back, or the defaults before the first.
    virtual void RefreshPage() = 0;

    void OnSaveReport(wxCommandEvent& event);
    void OnEmailReport(wxCommandEvent& event);
    /// Opens the schedule wizard on the page's report with the choices on screen.
    virtual void OnScheduleReport(wxCommandEvent& event) = 0;
    /// The page's Generate: what Return in its filters presses.
    virtual wxButton* GetGenerateButton() const = 0;

    CBCGPReportCtrlEx1* GetGrid() const { return m_pGrid; }
    bool IsWorking() const { return m_worker.IsRunning(); }
    CReportWorker& GetWorker() { return m_worker; }

protected:
    /// The save dialog, opened on the file name strPath proposes: the chosen path and the filter's
    /// index; false when cancelled. The path written may still get an extension: the page asks
    /// about replacing the file it will write, not the dialog.
    virtual bool AskSavePath(wxString& strPath, int& nFilterIndex);
    /// The recipient dialog with the subject preset: subject, recipients and format; false when cancelled.
    virtual bool AskRecipients(wxString& strSubject, wxString& strRecipients, wxString& strFormat);

    /// The header of the files of the grid's report, as the last search made it; bForMail: for
    /// the mailed files, whose header may differ.
    virtual ReportHeader CurrentHeader(bool bForMail) const = 0;
    /// The subject the recipient dialog opens with.
    virtual wxString MailSubject() const = 0;
    /// The subject of a mail whose subject was cleared in the dialog.
    virtual wxString MailFallbackSubject() const { return MailSubject(); }

    const DomainOfTab& GetDomain() const { return m_domain; }
    int RowCount() const;

    /// Makes the grid with its columns, the search bar and the sort on the first column.
    void CreateGrid(const std::vector<ReportColumn>& columns);
    /// Makes the Save and E-mail buttons at the grid's top right, the E-mail one rightmost.
    void CreateReportButtons(int nSaveId = IDC_REPORT_SAVE, const wxString& strSaveLabel = "Save",
                             int nEmailId = IDC_REPORT_EMAIL, const wxString& strEmailLabel = "E-mail");
    /// Makes the Schedule button left of Save, answered by OnScheduleReport.
    void CreateScheduleButton(int nId = IDC_REPORT_SCHEDULE);
    /// The count line above the grid: the grid starts below it.
    void SetCountLabel(wxStaticText* pCount) { m_pCountLabel = pCount; }
    /// Gives the grid new columns, empty, with the search bar and the sort on the first column.
    void ResetGrid(const std::vector<ReportColumn>& columns);
    /// Empties the grid before a search.
    void ClearGrid();
    /// Gives the grid back rows kept from it, with their sort; the search boxes start empty.
    void PutBackRows(const CReportTable& kept);

    using ProgressHook = std::function<void(const wxString& strCount, std::vector<CReportRow>& rows)>;
    /// Starts a search on the worker with the busy dialog and Cancel. search(hooks) runs on the
    /// worker with the stop flag and, when nMessage is not 0, the progress hook set in hooks (Hooks
    /// has m_pStop and m_onProgress); the hook hands the count and the rows made so far to the page
    /// with nMessage and waits until they are in the grid. On the window thread, the rows of the
    /// result not handed over yet are added, the grid is sorted on its first column, and onDone
    /// gets the outcome.
    template <typename Result, typename Hooks, typename Search, typename Done>
    void StartSearch(int nMessage, Search search, Done onDone);
    /// Answers nMessage: adds the rows handed over and shows the count in the count label.
    void BindProgress(int nMessage);

    DomainOfTab m_domain;
    CReportWorker m_worker;
    CBCGPReportCtrlEx1* m_pGrid = nullptr;

private:
    /// What a search worker hands over at a progress message; the handler runs while it waits.
    struct Progress
    {
        wxString m_strCount;
        std::vector<CReportRow> m_rows;
    };
    static ProgressHook HandOverProgress(std::shared_ptr<Progress> pProgress, CWorkerRun& run, int nMessage);
    /// After a search: adds the rows not handed over yet, sorts on the first column, lays out.
    void TakeLastRows(std::vector<CReportRow>& rows);
    void FocusPage();
    void OnSize(wxSizeEvent& event);
    /// Sideways scrolling places the controls anew rather than moving GTK's children, which
    /// would also move the hidden ones and have GTK complain of each.
    void ScrollWindow(int dx, int dy, const wxRect* pRect = nullptr) override;
    /// Places the filters for the page's width, then the grid and its buttons below them.
    void PlaceControls();
    /// The grid below the count line across nWidth, the content's width, down to the page's foot;
    /// the buttons above its right end, as wide as their labels.
    void PlaceGridAndButtons(const wxSize& client, int nWidth);
    /// Takes the places the page made its filters at: what a wide page shows.
    void RecordMadePlaces();
    /// The width the filters need as placed: the right edge of the rightmost one (of a label, its text's).
    int ContentWidth() const;
    void EmailReport(const wxString& strSubject, const wxString& strRecipients, ReportFormat format);

    /// A filter control and where the page made it, before any scrolling.
    struct MadePlace
    {
        wxWindow* m_pWindow;
        wxRect m_rect;
    };
    std::vector<MadePlace> m_madePlaces;
    /// The heading as made, wrapped anew for each width.
    wxString m_strHeading;

    std::shared_ptr<Progress> m_pProgress = std::make_shared<Progress>();
    wxStaticText* m_pCountLabel = nullptr;
    /// The buttons at the grid's top right, from the right.
    std::vector<wxButton*> m_imageButtons;
};

template <typename Result, typename Hooks, typename Search, typename Done>
void CReportPage::StartSearch(int nMessage, Search search, Done onDone)
{
    m_worker.Start<Result>(
        [search = std::move(search), pProgress = m_pProgress, nMessage](CWorkerRun& run) {
            Hooks hooks;
            hooks.m_stop = run.Stop();
            if (nMessage)
                hooks.m_onProgress = HandOverProgress(pProgress, run, nMessage);
            return search(hooks);
        },
        [this, onDone = std::move(onDone)](WorkerOutcome<Result>& outcome) {
            TakeLastRows(outcome.m_result.m_rows);
            onDone(outcome);
        },
        true);
}
