#pragma once
#include <functional>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "core/directory/DomainAccount.h"
#include "core/settings/EmailSettingsFile.h"
#include "TorvikQuellbrookSch/ScheduledAccountReports.h"
#include "TorvikQuellbrookSch/ScheduledActionReports.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"
#include "TorvikQuellbrookSch/SendReportMail.h"
#include "platform/datetime/DateTime.h"

// The schedule worker's body: every domain that has mail settings, every schedule file of it,
// every recurrence entry due now and not yet run today: the domain bound, the entry's reports
// built, mailed and the run recorded. The domains with an entry due are bound side by side first,
// so that a server that never answers holds up no other domain's reports; its entries wait for a
// later pass. Each bound domain's reports are then built and mailed on a thread of its own (see
// CDomainRuns), so that a controller that stalls after the bind holds up only its own domain; the
// pass waits for them a small bound and ends, and a domain folder whose reports are still being
// built is not run again until they are done. Each domain folder has a report folder of its own,
// so folders that name one domain run side by side and a stalled one holds up none of the others.
//
// Threads: RunSchedules is called on the schedule worker, one pass at a time. A domain's thread
// uses the context's clock, run list and notes (safe for every thread), its own copy of the
// domain's settings, and writes the run log under the runner's lock.

/// When a recurrence entry "TYPE;DAYS;HH:MM;MM/DD/YYYY;MONTHS" is due at now, leaving aside whether
/// it already ran today: the time of day reached (to the minute), the start date reached, and
/// "Daily", a listed week day ("Sun" to "Sat", letter case ignored) for "Weekly", or a listed day
/// of the month in a listed month (or "every" month) for "Monthly". Numbers that are no numbers
/// count as 0.
bool IsScheduleEntryDue(const wxString& strEntry, const CDateTime& now);

/// What the runner hands on, so that a test can run it over a simulated year.
class IScheduleWork
{
public:
    virtual ~IScheduleWork() = default;
    /// Asks stop while it waits for the server; called on a thread of its own for each domain.
    virtual bool TestDomainBind(const DomainAccount& account, const StopToken& stop, wxString& strError) = 0;
    virtual ScheduledReportsResult BuildAccountReports(const AccountReportsRequest& request) = 0;
    virtual ScheduledReportsResult BuildActionReports(const ActionReportsRequest& request) = 0;
    /// Sends the mail and keeps its copy; whatever happens, the report folder is removed afterwards.
    /// bActionReports: the mail of an action-report schedule. Whether the mail went.
    virtual bool SendReportMail(const SchedulerMail& mail, bool bActionReports) = 0;
};

/// The real work: the directory, the builders and the mail manager.
class CScheduleWork : public IScheduleWork
{
public:
    bool TestDomainBind(const DomainAccount& account, const StopToken& stop, wxString& strError) override;
    ScheduledReportsResult BuildAccountReports(const AccountReportsRequest& request) override;
    ScheduledReportsResult BuildActionReports(const ActionReportsRequest& request) override;
    /// Through SendReportMail, or SendActionReportMail for the action reports.
    bool SendReportMail(const SchedulerMail& mail, bool bActionReports) override;
};

class CScheduleRunner : public IScheduleRunner
{
public:
    explicit CScheduleRunner(IScheduleWork& work) : m_work(work) {}
    void RunSchedules(const ScheduleRunContext& context) override;
    bool TestDomainBind(const DomainAccount& account, const StopToken& stop, wxString& strError) override
    {
        return m_work.TestDomainBind(account, stop, strError);
    }

private:
    IScheduleWork& m_work;
    /// Held by a domain's thread while it records a run, so that the log's lines are whole.
    std::mutex m_runLogLock;
};
