#pragma once
#include <wx/string.h>

#include "TorvikQuellbrookSch/SchedulerSeams.h"

// The alert and action engine: for one domain, the inactive-account alert mail, then the
// template's actions in the order set random password, disable, move, delete, each with its
// status table, its notification mail and a log line per changed account. Today is the
// scheduler's clock; the directory is changed only through the directory write operations.

inline const char* const ALERT_MAIL_TITLE = "Alert : Inactive Account Report";
inline const char* const ALERT_MAIL_SUBJECT = " Inactive Account Notification";
inline const char* const NO_ACCOUNT_FOUND_TEXT = "No Account found in given criteria.";
inline const char* const ALERT_QUERY_FAILED_TEXT = "The account query failed, so no action was performed: ";
inline const char* const DC_WARNING_TEXT = "* Report may be Inaccurate because some following DCs were unavailable : ";

/// The engine the running scheduler uses.
class CAlertActionEngine : public IAlertEngine
{
public:
    void RunAlertAndActions(CTorvikQuellbrookSchDlg& dlg, const AlertRunRequest& request) override;
};

/// The text the alert mail and the error file give for an action left out because its day count
/// is not a positive whole number.
wxString BadDayCountText(const wxString& strAction, const wxString& strDays);
