/*
 * Produces the numbers behind a dashboard: inactive users and computers per period, and logged
 * actions per kind and period. CountDashboard reads the connection file, tests the bind, then
 * queries users and computers one after the other, gathering the names of controllers that did not
 * answer in one list. CountActionLogs needs no connection and works from log folders alone. The
 * stop flag may be null; it is passed down to the queries and log readings, so counts returned
 * after a stop can be partial.
 */
#include "TorvikQuellbrook/reports/DashboardCounts.h"

#include <algorithm>

#include "TorvikQuellbrook/directory/AccountQuery.h"
#include "TorvikQuellbrook/directory/DomainConnection.h"
#include "TorvikQuellbrook/reports/AccountReportSearch.h"
#include "TorvikQuellbrook/reports/ActionLog.h"
#include "TorvikQuellbrook/reports/ActionLogReader.h"
#include "TorvikQuellbrook/settings/ConnectionFile.h"
#include "platform/datetime/DaysBeforeToday.h"

namespace
{
// A day file whose name holds this is skipped: it is no day's actions.
const wxString kChartCopyMark = "copy_ ";

// The position here is the first index of ActionCounts, so a new order changes which row of the
// counts an action fills.
constexpr ActionLogKind kChartActions[] = {ActionLogKind::SetRandomPassword, ActionLogKind::Disable,
                                           ActionLogKind::Move, ActionLogKind::Delete};

// Fetches the accounts of the chosen scope, then counts those of strType. The query's return value
// is dropped, so the counts cover whatever accounts it put in the context.
InactiveCounts CountKind(const DashboardCountInputs& inputs, const ConnectionSettings& connection,
                         const wxString& strType, const UnitChoice& units, const std::atomic<bool>* pStop,
                         std::vector<wxString>& unavailable)
{
    AccountQueryContext context;
    context.m_pStop = pStop;
    std::vector<wxString> notAnswered;
    // A unit list the user named "all" in any case still means the whole domain.
    if (units.m_strText.CmpNoCase(ALL_UNITS_TEXT) == 0)
    {
        context.m_bSubtree = 1;
        (void)CollectDomainAccounts(context, notAnswered, connection.m_strDomain, connection.m_account);
    }
    else
    {
        context.m_bSubtree = 0;
        (void)CollectOUAccounts(context, notAnswered, units.m_DNs, connection.m_strDomain, connection.m_account);
    }
    // The list is shared by the users and computers runs, so a name that both report is added
    // once.
    for (const wxString& strName : notAnswered)
        if (std::find(unavailable.begin(), unavailable.end(), strName) == unavailable.end())
            unavailable.push_back(strName);
    return CountInactiveAccounts(context.m_accounts, strType, inputs.m_now);
}
}

InactiveCounts CountInactiveAccounts(const CSelDomainUsersList& accounts, const wxString& strType,
                                     const CDateTime& now)
{
    InactiveCounts counts{};
    // Periods are cumulative: an account idle for 10 days adds one to every period of 10 days or
    // less.
    for (const CSelDomainUsersInfo& record : accounts)
    {
        if (record.accountType.CmpNoCase(strType) != 0)
            continue;
        const int nAge = DaysBeforeToday(record.whenCreatedTime, now);
        const bool bNever = !record.lastLogonTime.IsValid() || record.lastLogonTime.IsZero();
        // Idle time cannot exceed the account's age: created 40 days ago and last logged on 10
        // days ago gives 10, while no logon at all gives 40.
        const int nIdle = bNever ? nAge : std::min(nAge, DaysBeforeToday(record.lastLogonTime, now));
        for (size_t i = 0; i < kInactivePeriods.size(); ++i)
            if (nIdle >= kInactivePeriods[i])
                ++counts[i];
    }
    return counts;
}

namespace
{
// Hands the settings back through the parameter because the caller needs them for the queries that
// follow; the return value says whether the bind worked.
DashboardConnection Connect(const wxString& strDomainFolder, ConnectionSettings& settings)
{
    DashboardConnection connection;
    // A failed read resets the settings, so values it may have partly filled are not used.
    if (!ReadConnectionFile(strDomainFolder, settings))
        settings = ConnectionSettings();
    connection.m_strDomainName = settings.m_strDomain;
    // An incomplete file is not tried; its message still says why.
    if (settings.m_strDomain.empty() || settings.m_account.m_strUser.empty() ||
        settings.m_account.m_strPassword.empty())
        connection.m_strBindError = kDomainNotContactedText;
    else
        connection.m_bConnected = TestDomainBind(settings.m_account, connection.m_strBindError);
    return connection;
}
}

DashboardConnection ConnectDashboardDomain(const wxString& strDomainFolder)
{
    ConnectionSettings settings;
    return Connect(strDomainFolder, settings);
}

DashboardCountResult CountDashboard(const DashboardCountInputs& inputs, const std::atomic<bool>* pStop)
{
    DashboardCountResult result;
    // Read anew for every count: a count never binds with what an earlier one read.
    ConnectionSettings settings;
    result.m_connection = Connect(inputs.m_strDomainFolder, settings);
    if (!result.m_connection.m_bConnected)
        return result;
    // Tested before each kind, so a stop during the users count leaves the computers count
    // unstarted.
    const auto Stopped = [pStop] { return pStop && pStop->load(); };
    // The two kind tests exclude rather than select: a kind that is neither Computers nor Users
    // passes both and gets both counts.
    if (inputs.m_kind != DashboardKind::Computers && !Stopped())
        result.m_users = CountKind(inputs, settings, "user", inputs.m_userUnits, pStop, result.m_unavailableDCs);
    if (inputs.m_kind != DashboardKind::Users && !Stopped())
        result.m_computers =
            CountKind(inputs, settings, "computer", inputs.m_computerUnits, pStop, result.m_unavailableDCs);
    return result;
}

wxString DashboardWarningText(const std::vector<wxString>& unavailableDCs)
{
    if (unavailableDCs.empty())
        return wxString();
    return DASHBOARD_UNAVAILABLE_DCS_TEXT + JoinTexts(unavailableDCs, ",");
}

ActionCounts CountActionLogs(const wxString& strDomainFolder, const CDateTime& now, const std::atomic<bool>* pStop)
{
    ActionCounts counts{};
    // Periods start at midnight: for 7 days at 14:30 on the 15th, the reading runs from 00:00 on
    // the 8th to 14:30 on the 15th.
    const CDateTime today(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
    ActionLogReadOptions options;
    options.m_bAllActions = true;
    options.m_strSkipNameMark = kChartCopyMark;
    for (size_t nAction = 0; nAction < std::size(kChartActions); ++nAction)
    {
        const wxString strFolder = strDomainFolder + "/LogData/" + ActionLogFolderName(kChartActions[nAction]);
        // Each period ends now, so an action in a short period is counted again in the longer
        // ones.
        for (size_t nPeriod = 0; nPeriod < kActionPeriods.size(); ++nPeriod)
        {
            // Only the count matters: the rows are dropped as they come.
            std::vector<CReportRow> rows;
            const ActionLogReading reading =
                ReadActionLog(strFolder, today.AddDays(-kActionPeriods[nPeriod]), now, options, 0, rows,
                              [](int, std::vector<CReportRow>& made) { made.clear(); }, pStop);
            counts[nAction][nPeriod] = reading.m_nCount;
        }
    }
    return counts;
}

bool AllZero(const InactiveCounts& counts)
{
    // A negative count is taken as nothing, like zero.
    return std::all_of(counts.begin(), counts.end(), [](int n) { return n <= 0; });
}

bool AllZero(const ActionCounts& counts)
{
    return std::all_of(counts.begin(), counts.end(), [](const auto& action) {
        return std::all_of(action.begin(), action.end(), [](int n) { return n <= 0; });
    });
}
