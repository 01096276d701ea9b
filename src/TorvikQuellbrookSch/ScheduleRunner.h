#pragma once
#include <vector>

#include <wx/string.h>

#include "TorvikQuellbrook/directory/DomainAccount.h"
#include "TorvikQuellbrook/settings/EmailSettingsFile.h"
#include "TorvikQuellbrookSch/ScheduledAccountReports.h"
#include "TorvikQuellbrookSch/ScheduledActionReports.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"
#include "platform/datetime/DateTime.h"

// The schedule worker's body: every domain that binds and has mail settings, every schedule file
// of it, every recurrence entry due now and not yet run today: its reports built, mailed and the
// run recorded.

/// When a recurrence entry "TYPE;DAYS;HH:MM;MM/DD/YYYY;MONTHS" is due at now, leaving aside whether
/// it already ran today: the time of day reached (to the minute), the start date reached, and
/// "Daily", a listed week day ("Sun" to "Sat", letter case ignored) for "Weekly", or a listed day
/// of the month in a listed month (or "every" month) for "Monthly". Numbers that are no numbers
/// count as 0.
bool IsScheduleEntryDue(const wxString& strEntry, const CDateTime& now);

/// One mail of a due schedule.
struct ScheduleMail
{
    /// The action reports' five lists of files rather than the account reports' three.
    bool m_bActionReports = false;
    /// The reports' files, report after report.
    std::vector<std::vector<wxString>> m_attachments;
    wxString m_strSubject;
    wxString m_strRecipients;
    EmailSettings m_server;
    wxString m_strCopyName;   ///< the schedule's name
    wxString m_strCopyFolder; ///< "ScheduleLogData/<domain folder>" in the program folder
    bool m_bDontSendBlank = false;
    wxString m_strBlankReports;          ///< names each followed by ","
    std::vector<wxString> m_notWritten;  ///< files that could not be written
};

/// What the runner hands on, so that a test can run it over a simulated year.
class IScheduleWork
{
public:
    virtual ~IScheduleWork() = default;
    virtual bool TestDomainBind(const DomainAccount& account, wxString& strError) = 0;
    virtual ScheduledReportsResult BuildAccountReports(CTorvikQuellbrookSchDlg& dlg,
                                                       const AccountReportsRequest& request) = 0;
    virtual ScheduledReportsResult BuildActionReports(CTorvikQuellbrookSchDlg& dlg,
                                                      const ActionReportsRequest& request) = 0;
    /// Sends the mail and keeps its copy; whatever happens, the report folder is removed afterwards.
    virtual void SendReportMail(CTorvikQuellbrookSchDlg& dlg, const ScheduleMail& mail) = 0;
};

/// The real work: the directory, the builders and the mail manager.
class CScheduleWork : public IScheduleWork
{
public:
    bool TestDomainBind(const DomainAccount& account, wxString& strError) override;
    ScheduledReportsResult BuildAccountReports(CTorvikQuellbrookSchDlg& dlg,
                                               const AccountReportsRequest& request) override;
    ScheduledReportsResult BuildActionReports(CTorvikQuellbrookSchDlg& dlg,
                                              const ActionReportsRequest& request) override;
    /// Through SendReportMail, or SendActionReportMail for the action reports.
    void SendReportMail(CTorvikQuellbrookSchDlg& dlg, const ScheduleMail& mail) override;
};

class CScheduleRunner : public IScheduleRunner
{
public:
    explicit CScheduleRunner(IScheduleWork& work) : m_work(work) {}
    void RunSchedules(CTorvikQuellbrookSchDlg& dlg) override;

private:
    IScheduleWork& m_work;
};
