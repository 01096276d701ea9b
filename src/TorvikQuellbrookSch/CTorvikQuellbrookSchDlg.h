#pragma once
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include <wx/string.h>

#include "TorvikQuellbrookSch/CReportResultTable.h"
#include "TorvikQuellbrookSch/CResultTable.h"
#include "TorvikQuellbrookSch/RunLists.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"
#include "platform/datetime/DateTime.h"

/// Timer 1 runs the alert pass, timer 2 starts the schedule worker; each arms the other when done.
constexpr int kAlertTimerId = 1;
constexpr int kScheduleTimerId = 2;
constexpr int kFirstPassDelayMs = 10000;
constexpr int kTimerGapMs = 30000;

/// What the alert pass hands the engine for one domain, in the engine's order. The chosen units
/// travel in the dialog's m_arrAlertOUNames and m_arrAlertOUDNs.
struct AlertRunRequest
{
    wxString m_strDomainFolder;
    wxString m_strInactiveDays;
    wxString m_strUnitSelection; ///< "[SELECTED]" or "All"
    wxString m_strEmailTemplate;
    wxString m_strRecipients;
    wxString m_strAccountType;
    wxString m_strSetRandPass;
    wxString m_strSetRandPassDays;
    wxString m_strSetRandPassNotify;
    wxString m_strDisAcc;
    wxString m_strDisAccDays;
    wxString m_strDisAccNotify;
    wxString m_strMoveOUs;
    wxString m_strMoveOUsDays;
    wxString m_strMoveTargetOU;
    wxString m_strMoveOUsNotify;
    wxString m_strDelAcc;
    wxString m_strDelAccDays;
    wxString m_strDelAccNotify;
    wxString m_strExcluded;
};

/// Appends a line and CR LF to a domain folder's "error.txt", which only the administrator reads.
void AppendDomainErrorLine(const wxString& strDomainFolder, const wxString& strError);

/// Notes in the domain's error file that a settings, template or schedule file could not be used
/// and what that turns off, once per start of the scheduler for each file and reason. An empty
/// strReason is found by reading the file again.
void NoteUnusableFile(CTorvikQuellbrookSchDlg& dlg, const wxString& strDomainFolder, const wxString& strPath, const wxString& strReason,
                      const wxString& strTurnedOff);

/// The domain folders a pass runs, each once by the name it resolves to; a twin folder is named in
/// its domain's error file the first time it is seen.
std::vector<wxString> DomainFoldersOfPass(CTorvikQuellbrookSchDlg& dlg);

/// The scheduler's whole state and its two timer passes. It has no window: the timers and the
/// worker come through the seams, and every time it reads comes from the clock.
class CTorvikQuellbrookSchDlg
{
public:
    explicit CTorvikQuellbrookSchDlg(const SchedulerSeams& seams);
    ~CTorvikQuellbrookSchDlg();
    CTorvikQuellbrookSchDlg(const CTorvikQuellbrookSchDlg&) = delete;
    CTorvikQuellbrookSchDlg& operator=(const CTorvikQuellbrookSchDlg&) = delete;

    /// Start-up: the tables, the run-log folder and both logs (loaded, or made with today's date),
    /// the reset times, and timer 1 armed for the first pass.
    void OnInitDialog();

    /// A timer fired: id 1 the alert pass, id 2 the schedule start; any other id does nothing.
    void OnTimer(int nTimerId);

    const ISchedulerClock& Clock() const { return m_seams.m_clock; }
    bool IsScheduleRunning() const { return m_bScheduleRunning; }

    wxString m_strInfoFolder;    ///< program folder + "info/"
    std::vector<wxString> m_arrAlertOUNames;
    std::vector<wxString> m_arrAlertOUDNs;
    wxString m_strProgramFolder; ///< with a trailing "/"
    CResultTable m_gridAlert{1234577};
    CReportResultTable m_gridNeverLoggedOn{12345};
    CReportResultTable m_gridRealLastLogon{123456};
    CReportResultTable m_gridInactive{1234567};
    CResultTable m_gridSetPassword{123480};
    CResultTable m_gridDisable{123481};
    CResultTable m_gridMove{123482};
    CResultTable m_gridDelete{123483};
    CReportResultTable m_gridActionLog{145567};
    CDateTime m_timeScheduleListReset;
    CDateTime m_timeAlertListReset;
    wxString m_strModuleFolder; ///< the program folder again, for the report writers and mailers
    std::vector<wxString> m_arrScheduleOUNames;
    std::vector<wxString> m_arrScheduleOUDNs;
    CScheduleRunList m_listScheduleRuns;
    CAlertRunList m_listAlertRuns;
    wxString m_strAlertRunLogPath;
    wxString m_strScheduleRunLogPath;

    /// True the first time a text is given: what this scheduler said once already it does not
    /// repeat every pass. Both the dialog thread and the schedule worker ask.
    bool IsFirstNote(const wxString& strNote);

private:
    void RunAlertPass();
    void RunAlertForDomain(const wxString& strFolderName);
    void StartScheduleWorker();
    void ScheduleThreadProc();

    SchedulerSeams m_seams;
    /// Set by timer 2 before the worker starts and cleared by the worker at its end, so timer 2
    /// never starts a second worker.
    std::atomic<bool> m_bScheduleRunning{false};
    std::mutex m_notesLock;
    std::set<wxString> m_notes;
};
