#pragma once
#include <memory>
#include <vector>

#include <wx/panel.h>

#include "TorvikQuellbrook/reports/CAccountReportPage.h"
#include "TorvikQuellbrook/reports/CReportTable.h"
#include "TorvikQuellbrook/reports/ReportFiles.h"
#include "TorvikQuellbrook/settings/EmailSettingsGuard.h"
#include "TorvikQuellbrook/shell/CHostedPage.h"
#include "TorvikQuellbrook/shell/CReportWorker.h"

class CBCGPReportCtrlEx1;
class CEmailSetting_Add_Modify;
class CPrivateMessageEvent;
class wxButton;
class wxStaticText;

/// What the report pages share: the grid under the filters, the Save and E-mail buttons at its
/// top right, the worker with its busy dialog, and the hand-over of a search's rows to the grid.
/// A page adds its filters and search, and says what its files and mails carry.
class CReportPage : public wxPanel, public CHostedPage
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

    CBCGPReportCtrlEx1* GetGrid() const { return m_pGrid; }
    bool IsWorking() const { return m_worker.IsRunning(); }
    CReportWorker& GetWorker() { return m_worker; }

protected:
    /// The save dialog: the chosen path and the filter's index; false when cancelled.
    virtual bool AskSavePath(wxString& strPath, int& nFilterIndex);
    /// The recipient dialog with the subject preset: subject, recipients and format; false when cancelled.
    virtual bool AskRecipients(wxString& strSubject, wxString& strRecipients, wxString& strFormat);

    /// The e-mail settings dialog, opened when the domain has no mail settings: its modal result.
    virtual int RunMailSettingsDialog(CEmailSetting_Add_Modify& dialog);

    /// The header of the files of the grid's report, as the last search made it.
    virtual ReportHeader CurrentHeader(bool bForMail) const = 0;
    /// The subject the recipient dialog opens with.
    virtual wxString MailSubject() const = 0;
    /// The subject of a mail whose subject was cleared in the dialog.
    virtual wxString MailFallbackSubject() const { return MailSubject(); }

    /// Makes the grid with its columns, the search bar and the sort on the first column.
    void CreateGrid(const std::vector<ReportColumn>& columns);
    /// Makes the Save and E-mail buttons; further buttons (right to left after them) may be added
    /// to m_imageButtons.
    void CreateReportButtons();
    /// Gives the grid new columns, empty, with the search bar and the sort on the first column.
    void ResetGrid(const std::vector<ReportColumn>& columns);
    /// Empties the grid before a search.
    void ClearGrid();

    /// What a search worker hands over at a progress message; the handler runs while it waits.
    struct Progress
    {
        wxString m_strCount;
        std::vector<CReportRow> m_rows;
    };
    using ProgressHook = std::function<void(const wxString& strCount, std::vector<CReportRow>& rows)>;
    /// Starts a search on the worker with the busy dialog and Cancel. search(hooks) runs on the
    /// worker with the stop flag and the progress hook set in hooks (Hooks has m_pStop and
    /// m_onProgress); the hook hands the count and the rows made so far to the page with nMessage
    /// and waits until they are in the grid. On the window thread, the rows of the result not
    /// handed over yet are added, the grid is sorted on its first column, and onDone gets the outcome.
    template <typename Result, typename Hooks, typename Search, typename Done>
    void StartSearch(int nMessage, Search search, Done onDone);
    /// Answers nMessage: adds the rows handed over and shows the count in pCount.
    void BindProgress(int nMessage, wxStaticText* pCount);
    /// After a search: adds the rows not handed over yet, sorts on the first column, lays out.
    void TakeLastRows(std::vector<CReportRow>& rows);

    DomainOfTab m_domain;
    CReportWorker m_worker;
    CBCGPReportCtrlEx1* m_pGrid = nullptr;
    wxButton* m_pSave = nullptr;
    wxButton* m_pEmail = nullptr;
    /// The buttons at the grid's top right, from the right.
    std::vector<wxButton*> m_imageButtons;

private:
    static ProgressHook HandOverProgress(std::shared_ptr<Progress> pProgress, CWorkerRun& run, int nMessage);
    void OnSize(wxSizeEvent& event);
    void EmailReport(const wxString& strSubject, const wxString& strRecipients, ReportFormat format);

    std::shared_ptr<Progress> m_pProgress = std::make_shared<Progress>();
    wxStaticText* m_pProgressCount = nullptr;
};

template <typename Result, typename Hooks, typename Search, typename Done>
void CReportPage::StartSearch(int nMessage, Search search, Done onDone)
{
    m_worker.Start<Result>(
        [search = std::move(search), pProgress = m_pProgress, nMessage](CWorkerRun& run) {
            Hooks hooks;
            hooks.m_pStop = run.StopFlag();
            hooks.m_onProgress = HandOverProgress(pProgress, run, nMessage);
            return search(hooks);
        },
        [this, onDone = std::move(onDone)](WorkerOutcome<Result>& outcome) {
            TakeLastRows(outcome.m_result.m_rows);
            onDone(outcome);
        },
        true);
}
