#pragma once
#include <wx/string.h>

#include "TorvikQuellbrookSch/AlertDayFile.h"
#include "TorvikQuellbrookSch/SchedulerSeams.h"

// The alert and action engine: for one domain, the inactive-account alert mail, then the
// template's actions in the order set random password, disable, move, delete, each with its
// status table, its notification mail and a log line per changed account. Today is the
// scheduler's clock; the directory is changed only through the directory write operations.

/// The engine the running scheduler uses.
class CAlertActionEngine : public IAlertEngine
{
public:
    explicit CAlertActionEngine(const ISchedulerClock& clock) : m_clock(clock) {}
    AlertRunResult RunAlertAndActions(const AlertRunRequest& request, const StopToken& stop) override;
    /// The real bind, BindDomainOfPass.
    bool TestDomainBind(const DomainAccount& account, const StopToken& stop, wxString& strError) override;

private:
    const ISchedulerClock& m_clock;
    /// The notes of runs whose request brings none.
    CSchedulerNotes m_notes;
    /// What each domain's runs did of their day, from one run to the next.
    CAlertDays m_days;
};

