#pragma once
#include <vector>

#include <wx/string.h>

#include "TorvikQuellbrook/directory/DomainAccount.h"
#include "TorvikQuellbrook/settings/EmailSettingsFile.h"
#include "TorvikQuellbrookSch/ScheduledAccountReports.h"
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

/// The text of a schedule mail: the fixed sentence, the blank reports when the schedule leaves
/// them out, and the files that could not be written.
wxString ScheduleMailText(const ScheduleMail& mail);

/// What the runner hands on, so that a test can run it over a simulated year.
class IScheduleWork
{
public:
    virtual ~IScheduleWork() = default;
    virtual bool TestDomainBind(const DomainAccount& account, wxString& strError) = 0;
    virtual ScheduledReportsResult BuildAccountReports(CTorvikQuellbrookSchDlg& dlg,
                                                       const AccountReportsRequest& request) = 0;
    /// Sends the mail; whatever happens, the report folder is removed afterwards.
    virtual void SendReportMail(CTorvikQuellbrookSchDlg& dlg, const ScheduleMail& mail) = 0;
};

/// The real work: the directory, the builders and the mail manager.
class CScheduleWork : public IScheduleWork
{
public:
    bool TestDomainBind(const DomainAccount& account, wxString& strError) override;
    ScheduledReportsResult BuildAccountReports(CTorvikQuellbrookSchDlg& dlg,
                                               const AccountReportsRequest& request) override;
    void SendReportMail(CTorvikQuellbrookSchDlg& dlg, const ScheduleMail& mail) override;

    /// A PEM file trusted besides the system's roots for the mail server (tests name their CA).
    wxString m_strExtraCaFile;
};

class CScheduleRunner : public IScheduleRunner
{
public:
    explicit CScheduleRunner(IScheduleWork& work) : m_work(work) {}
    void RunSchedules(CTorvikQuellbrookSchDlg& dlg) override;

private:
    IScheduleWork& m_work;
};
