#include "core/reports/DashboardCounts.h"

#include <algorithm>

#include "core/directory/AccountQuery.h"
#include "core/directory/DomainConnection.h"
#include "platform/text/ShownText.h"
#include "core/reports/AccountReportSearch.h"
#include "core/reports/ActionLog.h"
#include "core/reports/ActionLogReader.h"
#include "core/settings/ConnectionFile.h"
#include "platform/datetime/DaysBeforeToday.h"
#include "platform/files/ProgramLayout.h"
#include "platform/text/SecretText.h"

namespace
{
// A day file whose name holds this is skipped: it is no day's actions.
const wxString kChartCopyMark = "copy_ ";

constexpr ActionLogKind kChartActions[] = {ActionLogKind::SetRandomPassword, ActionLogKind::Disable,
                                           ActionLogKind::Move, ActionLogKind::Delete};

// A unit list the user named "all" in any case still means the whole domain.
bool CoversDomain(const UnitChoice& units)
{
    return units.m_strText.CmpNoCase(ALL_UNITS_TEXT) == 0;
}

// Whether both choices ask the directory the same: then one query serves both counts.
bool SameQuery(const UnitChoice& a, const UnitChoice& b)
{
    return CoversDomain(a) ? CoversDomain(b) : !CoversDomain(b) && a.m_DNs == b.m_DNs;
}

// Adds the names to the list, each once.
void AddOnce(const std::vector<wxString>& names, std::vector<wxString>& list)
{
    for (const wxString& strName : names)
        if (std::find(list.begin(), list.end(), strName) == list.end())
            list.push_back(strName);
}

// The accounts the choice covers; every controller that did not answer and every unit that is not
// there is added to the result once.
void QueryAccounts(const ConnectionSettings& connection, const UnitChoice& units, const StopToken& stop,
                   AccountQueryContext& context, DashboardCountResult& result)
{
    context.m_stop = stop;
    std::vector<wxString> notAnswered;
    bool bQueried;
    if (CoversDomain(units))
    {
        context.m_bSubtree = 1;
        bQueried = CollectDomainAccounts(context, notAnswered, connection.m_strDomain, connection.m_account);
    }
    else
    {
        context.m_bSubtree = 0;
        bQueried = CollectOUAccounts(context, notAnswered, units.m_DNs, connection.m_strDomain, connection.m_account);
    }
    // The rows a failed query read before it failed are not the domain's accounts: nothing is
    // counted from them, and the warning says why.
    if (!bQueried)
    {
        context.m_accounts.clear();
        notAnswered.push_back(MSG_SEARCH_FAILED + " " + context.m_strError);
    }
    AddOnce(notAnswered, result.m_unavailableDCs);
    AddOnce(context.m_missingUnits, result.m_missingUnits);
}
}

InactiveCounts CountInactiveAccounts(const CSelDomainUsersList& accounts, const wxString& strType,
                                     const CDateTime& now)
{
    InactiveCounts counts{};
    for (const CSelDomainUsersInfo& record : accounts)
    {
        if (record.accountType.CmpNoCase(strType) != 0)
            continue;
        const int nAge = DaysBeforeToday(record.whenCreatedTime, now);
        const bool bNever = !record.lastLogonTime.IsValid() || record.lastLogonTime.IsZero();
        const int nIdle = bNever ? nAge : std::min(nAge, DaysBeforeToday(record.lastLogonTime, now));
        for (size_t i = 0; i < kInactivePeriods.size(); ++i)
            if (nIdle >= kInactivePeriods[i])
                ++counts[i];
    }
    return counts;
}

namespace
{
DashboardConnection Connect(const wxString& strDomainFolder, ConnectionSettings& settings)
{
    DashboardConnection connection;
    SettingsRead<ConnectionSettings> read = ReadConnectionFile(strDomainFolder);
    settings = read.m_value;
    WipeSecret(read.m_value.m_account.m_strPassword);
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

DashboardCountResult CountDashboard(const DashboardCountInputs& inputs, const StopToken& stop)
{
    DashboardCountResult result;
    // Read anew for every count: a count never binds with what an earlier one read.
    ConnectionSettings settings;
    result.m_connection = Connect(inputs.m_strDomainFolder, settings);
    if (!result.m_connection.m_bConnected)
        return result;
    const bool bUsers = inputs.m_kind != DashboardKind::Computers;
    const bool bComputers = inputs.m_kind != DashboardKind::Users;
    if (bUsers && bComputers && SameQuery(inputs.m_userUnits, inputs.m_computerUnits))
    {
        if (stop.StopRequested())
            return result;
        AccountQueryContext context;
        QueryAccounts(settings, inputs.m_userUnits, stop, context, result);
        result.m_users = CountInactiveAccounts(context.m_accounts, "user", inputs.m_now);
        // A stop during the query ends the count with the users' counts only, as it would have.
        if (!stop.StopRequested())
            result.m_computers = CountInactiveAccounts(context.m_accounts, "computer", inputs.m_now);
        return result;
    }
    if (bUsers && !stop.StopRequested())
    {
        AccountQueryContext context;
        QueryAccounts(settings, inputs.m_userUnits, stop, context, result);
        result.m_users = CountInactiveAccounts(context.m_accounts, "user", inputs.m_now);
    }
    if (bComputers && !stop.StopRequested())
    {
        AccountQueryContext context;
        QueryAccounts(settings, inputs.m_computerUnits, stop, context, result);
        result.m_computers = CountInactiveAccounts(context.m_accounts, "computer", inputs.m_now);
    }
    return result;
}

wxString DashboardWarningText(const std::vector<wxString>& unavailableDCs, const std::vector<wxString>& missingUnits)
{
    std::vector<wxString> parts;
    if (!unavailableDCs.empty())
        parts.push_back(DASHBOARD_UNAVAILABLE_DCS_TEXT + JoinShownTexts(unavailableDCs, ","));
    if (!missingUnits.empty())
        parts.push_back(MissingUnitsText(missingUnits));
    return JoinTexts(parts, "  ");
}

ActionCounts CountActionLogs(const wxString& strDomainFolder, const CDateTime& now, const StopToken& stop)
{
    ActionCounts counts{};
    const CDateTime today(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
    ActionLogReadOptions options;
    options.m_bAllActions = true;
    options.m_strSkipNameMark = kChartCopyMark;
    for (size_t nAction = 0; nAction < std::size(kChartActions); ++nAction)
    {
        const wxString strFolder =
            DomainFolderPath(strDomainFolder, {kLogDataFolder, ActionLogFolderName(kChartActions[nAction])});
        // Each period is read only for the days the shorter one before it left out, and adds
        // that one's count, so that every day file is read once.
        CDateTime to = now;
        int nCount = 0;
        for (size_t nPeriod = 0; nPeriod < kActionPeriods.size(); ++nPeriod)
        {
            const CDateTime from = today.AddDays(-kActionPeriods[nPeriod]);
            // Only the count matters: the rows are dropped as they come.
            std::vector<CReportRow> rows;
            const ActionLogReading reading = ReadActionLog(strFolder, from, to, options, nCount, rows,
                                                           [](int, std::vector<CReportRow>& made) { made.clear(); },
                                                           stop);
            nCount = reading.m_nCount;
            counts[nAction][nPeriod] = nCount;
            // Day files are named by their date alone: the day before this period's first.
            const CDateTime dayBefore = from.AddDays(-1);
            to = CDateTime(dayBefore.GetYear(), dayBefore.GetMonth(), dayBefore.GetDay(), 23, 59, 59);
        }
    }
    return counts;
}

bool AllZero(const InactiveCounts& counts)
{
    return std::all_of(counts.begin(), counts.end(), [](int n) { return n <= 0; });
}

bool AllZero(const ActionCounts& counts)
{
    return std::all_of(counts.begin(), counts.end(), [](const auto& action) {
        return std::all_of(action.begin(), action.end(), [](int n) { return n <= 0; });
    });
}
