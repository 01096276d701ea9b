#pragma once
#include <vector>

#include <wx/string.h>

#include "core/settings/AlertSettingsFile.h"
#include "platform/datetime/DateTime.h"
#include "TorvikQuellbrookSch/CResultTable.h"
#include "TorvikQuellbrookSch/SchedulerNotes.h"

/// One action of the template as the engine takes it. The day count stays text: the engine
/// checks it and names the text when it is no count.
struct AlertActionChoice
{
    bool m_bOn = false;
    wxString m_strDays;
    bool m_bNotify = false; ///< the template's notify line is "1"
};

/// Told of each change an action makes, around the directory's answer: the seam where a test drops
/// the connection or stops the pass. The running scheduler has none.
class IChangeObserver
{
public:
    virtual ~IChangeObserver() = default;
    /// The change is in the journal and about to be sent.
    virtual void BeforeChange(const wxString& strAccount) = 0;
    /// The directory answered (or the change failed); its line is not written yet.
    virtual void AfterAnswer(const wxString& strAccount) = 0;
};

/// What the alert pass hands the engine for one domain: the alert settings and the action
/// template's lines, with the chosen units.
struct AlertRunRequest
{
    wxString m_strDomainFolder; ///< the folder's name in "info"
    /// The day whose alert it is, at 00:00: a day that ended owes its alert to a later pass.
    /// Invalid: the day of the clock.
    CDateTime m_runDay = CDateTime::Invalid();
    /// The alert time of day the run is for, "%H%M", which the day file keeps; empty: none.
    wxString m_strRunMinute;
    wxString m_strProgramFolder; ///< with a trailing "/"
    wxString m_strInactiveDays;
    bool m_bSelectedUnits = false; ///< the units below, else the whole domain
    std::vector<AlertUnit> m_units;
    wxString m_strEmailTemplate;
    wxString m_strRecipients;
    wxString m_strAccountType; ///< "USER/COMPUTER", "USER ONLY" or "COMPUTER ONLY", as the mails show it
    AlertActionChoice m_setPassword;
    AlertActionChoice m_disable;
    AlertActionChoice m_move;
    AlertActionChoice m_delete;
    wxString m_strMoveTargetOU;
    wxString m_strExcluded;
    /// The action template named could not be used (not there, damaged, no file name): the alert
    /// mail says, by its name, that no action runs.
    bool m_bActionTemplateUnusable = false;
    wxString m_strUnusableActionTemplate;
    /// The scheduler's notes said once per start; none: the engine keeps its own.
    CSchedulerNotes* m_pNotes = nullptr;
    IChangeObserver* m_pObserver = nullptr;
};

/// The tables a run made, as its mails showed them; an action that did not run leaves its table
/// without columns.
struct AlertRunResult
{
    /// The day's alert and actions went out, or why they could not is in the domain's error file:
    /// only then is the day run. Else the day stays open: nothing was done, or the run was cut short
    /// (m_bCut), and a later pass or start finishes it.
    bool m_bDayDone = false;
    /// The run reached the domain and was cut short (a stop, a change it could not log): its day
    /// stays open for the pass or the start that finishes it.
    bool m_bCut = false;
    CResultTable m_alert{1234577};
    CResultTable m_setPassword{123480};
    CResultTable m_disable{123481};
    CResultTable m_move{123482};
    CResultTable m_delete{123483};
};
