#pragma once
#include <array>
#include <vector>

#include <wx/string.h>

#include "core/directory/CSelDomainUsersInfo.h"
#include "core/directory/UnitChoice.h"
#include "platform/datetime/DateTime.h"
#include "platform/process/StopToken.h"
#include "platform/text/ShownText.h"

// What the dashboard decides: how many user and computer accounts have been inactive for 30, 60
// and 90 days, and how many accounts the scheduler acted on in the last 7, 15 and 30 days per
// action. No window: the dashboard's panels show what these return.

/// The inactive-accounts periods, in chart order.
constexpr std::array<int, 3> kInactivePeriods = {30, 60, 90};
/// The actions chart's periods, in chart order.
constexpr std::array<int, 3> kActionPeriods = {7, 15, 30};

inline const wxString DASHBOARD_UNAVAILABLE_DCS_TEXT =
    "Dashboard may be Inaccurate because some following DCs are Unavailable :";

/// The counts of one account kind for 30, 60 and 90 days.
using InactiveCounts = std::array<int, 3>;

/// Which accounts a count covers.
enum class DashboardKind
{
    Both = -1,
    Users = 1,
    Computers = 3,
};

/// How many accounts of the type ("user" or "computer", letter case ignored) count for each
/// period: an account counts for a period only when it is at least that many days old and has
/// not logged on for that long (never logged on counts as idle for any period).
InactiveCounts CountInactiveAccounts(const CSelDomainUsersList& accounts, const wxString& strType,
                                     const CDateTime& now);

/// What a count reads from the dashboard, taken on the window thread before it starts.
struct DashboardCountInputs
{
    DashboardKind m_kind = DashboardKind::Both;
    wxString m_strDomainFolder; ///< the folder whose connection file is bound with
    UnitChoice m_userUnits;
    UnitChoice m_computerUnits;
    CDateTime m_now;
};

/// Reading the connection file and test-binding, as the dashboard does before it counts.
struct DashboardConnection
{
    bool m_bConnected = false;
    wxString m_strDomainName; ///< line 1 of the file as read now; empty when it could not be read
    wxString m_strBindError;  ///< why the bind failed; empty when it did not
    /// The message the user gets when it failed: the domain name in double quotes, then the error.
    wxString FailureText() const { return "\"" + ShownText(m_strDomainName) + "\"" + m_strBindError; }
};

/// Reads the domain folder's connection file anew and test-binds with it. An unreadable file
/// reads as empty values, which fail before anything is sent.
DashboardConnection ConnectDashboardDomain(const wxString& strDomainFolder);

/// What one count found.
struct DashboardCountResult
{
    DashboardConnection m_connection;
    InactiveCounts m_users{};
    InactiveCounts m_computers{};
    /// The controllers that did not answer any query of this count, each named once; for a query
    /// that failed (its kind then counts nothing), "The account search failed." and the reason.
    std::vector<wxString> m_unavailableDCs;
    /// The chosen units the directory does not hold, which the count passed over, each named once.
    std::vector<wxString> m_missingUnits;
};

/// The count: connects, then counts users, computers or both, each over the whole domain or
/// directly under its panel's chosen units. Whatever a query collected is counted, also when it
/// failed part way. A stop asked ends the count with the counts made so far.
DashboardCountResult CountDashboard(const DashboardCountInputs& inputs, const StopToken& stop);

/// The warning line: the prefix followed directly by the names joined with ",", then the units that
/// could not be found; empty when every controller answered and every unit was there.
wxString DashboardWarningText(const std::vector<wxString>& unavailableDCs, const std::vector<wxString>& missingUnits);

/// The actions chart's counts: for each action (set password, disable, move, delete, in that
/// order) the accounts acted on in the last 7, 15 and 30 days.
using ActionCounts = std::array<std::array<int, 3>, 4>;

/// Counts the action-log day files of a domain folder: a day file counts for a period when the
/// date its name tells lies from today 00:00 less the period's days up to now. Each readable
/// record line counts once, read as the performed-actions report reads it, so both agree; names
/// that hold "copy_ " are not counted. Missing folders count nothing.
ActionCounts CountActionLogs(const wxString& strDomainFolder, const CDateTime& now, const StopToken& stop);

/// Whether every count is 0 (the panel then shows that it has no data).
bool AllZero(const InactiveCounts& counts);
bool AllZero(const ActionCounts& counts);
