/*
 * Searches a domain for accounts that have been idle for a number of days and turns them into
 * report rows. SearchInactiveAccounts drives it: it reads the connection file, tests the bind,
 * collects accounts, and passes them to ListInactiveAccounts, which filters by type and idleness
 * and makes the rows. Rows travel to the caller through the progress hook, which may empty the
 * vector, so the running count is kept apart from the rows. The search result then supplies the
 * texts of the report header.
 */
#include "TorvikQuellbrook/reports/InactiveAccountsSearch.h"

#include <wx/crt.h>

#include "TorvikQuellbrook/directory/AccountQuery.h"
#include "TorvikQuellbrook/directory/DomainConnection.h"
#include "TorvikQuellbrook/settings/ConnectionFile.h"
#include "platform/datetime/DaysBeforeToday.h"

namespace
{
constexpr int kProgressEvery = 50;
const wxString kDateFormat = "%m/%d/%Y,%H:%M:%S";

// Text that does not begin with a number gives 0, and anything after the leading digits is
// ignored: "12abc" gives 12.
long DaysValue(const wxString& strDaysText) { return wxAtol(strDaysText); }

wxString JoinTexts(const std::vector<wxString>& texts, const wxString& strSeparator)
{
    wxString joined;
    for (size_t i = 0; i < texts.size(); ++i)
        joined << (i ? strSeparator : wxString()) << texts[i];
    return joined;
}

bool NeverLoggedOn(const CSelDomainUsersInfo& record)
{
    return !record.lastLogonTime.IsValid() || record.lastLogonTime.IsZero();
}
}

wxString CheckCustomDays(const wxString& strDaysText)
{
    if (strDaysText.empty())
        return MSG_ENTER_DAYS;
    // 99999 is the largest number accepted.
    if (DaysValue(strDaysText) > 99999)
        return MSG_DAYS_TOO_MANY;
    return wxString();
}

int PeriodDays(const wxString& strPeriodText, const wxString& strDaysText)
{
    // Runs parallel to the first four INACTIVE_PERIODS, so both lists must change together: "Last
    // 15 Days" is item 2 and gives 15. Text that matches none of them falls through to the days
    // text.
    const int fixedDays[] = {1, 7, 15, 30};
    for (int i = 0; i < kCustomPeriodIndex; ++i)
        if (strPeriodText == INACTIVE_PERIODS[i])
            return fixedDays[i];
    return static_cast<int>(DaysValue(strDaysText));
}

bool IsInactiveAccount(const CSelDomainUsersInfo& record, int nDays, const CDateTime& now)
{
    // An invalid date becomes -1, which cannot be mistaken for today's 0 in the last test below.
    const int nLogonDays = record.lastLogonTime.IsValid() ? DaysBeforeToday(record.lastLogonTime, now) : -1;
    const int nAgeDays = record.whenCreatedTime.IsValid() ? DaysBeforeToday(record.whenCreatedTime, now) : -1;
    const bool bIdle = !record.lastLogonTime.IsValid() || nLogonDays >= nDays || record.lastLogonTime.IsZero();
    // With nDays 7, an account made 30 days ago that logged on 3 days ago is not idle, and one
    // made 5 days ago that never logged on is too young; both are left out. With nDays 0, a logon
    // today would count as idle, so the last test removes it.
    return bIdle && nAgeDays >= nDays && !(nDays == 0 && nLogonDays == 0);
}

// Works by exclusion: a record that is neither "user" nor "computer" passes both filters.
bool PassesAccountTypeFilter(const CSelDomainUsersInfo& record, int nAccountType)
{
    if (nAccountType == 1)
        return record.accountType.CmpNoCase("computer") != 0;
    if (nAccountType == 2)
        return record.accountType.CmpNoCase("user") != 0;
    return true;
}

// The cells must follow the order of INACTIVE_COLUMNS. Day counts go in as integers so that the
// table sorts them by value, 9 before 10; ascending, the text "Never logon" comes after the
// numbers.
CReportRow InactiveAccountRow(const CSelDomainUsersInfo& record, const CDateTime& now)
{
    CReportRow row;
    row.reserve(8);
    row.emplace_back(record.sAMAccountName);
    row.emplace_back(record.accountType);
    row.emplace_back(record.distinguishedName);
    row.emplace_back(record.whenCreatedTime.Format(kDateFormat));
    row.emplace_back(record.mail.empty() ? NOT_AVAILABLE_CELL : record.mail);
    // Both logon columns get the text, since without a logon there is neither a time nor a number
    // of days to show.
    if (NeverLoggedOn(record))
    {
        row.emplace_back(NEVER_LOGON_CELL);
        row.emplace_back(NEVER_LOGON_CELL);
    }
    else
    {
        row.emplace_back(record.lastLogonTime.Format(kDateFormat));
        row.emplace_back(static_cast<int32_t>(DaysBeforeToday(record.lastLogonTime, now)));
    }
    if (!record.whenCreatedTime.IsValid() || record.whenCreatedTime.IsZero())
        row.emplace_back(NOT_AVAILABLE_CELL);
    else
        row.emplace_back(static_cast<int32_t>(DaysBeforeToday(record.whenCreatedTime, now)));
    return row;
}

InactiveListing ListInactiveAccounts(const CSelDomainUsersList& accounts, int nDays, int nAccountType,
                                     const CDateTime& now, std::vector<CReportRow>& rows,
                                     const std::function<void(int, std::vector<CReportRow>&)>& onProgress,
                                     const std::atomic<bool>* pStop)
{
    InactiveListing listing;
    for (const CSelDomainUsersInfo& record : accounts)
    {
        if (pStop && pStop->load())
        {
            listing.m_bStopped = true;
            break;
        }
        if (!PassesAccountTypeFilter(record, nAccountType) || !IsInactiveAccount(record, nDays, now))
            continue;
        rows.push_back(InactiveAccountRow(record, now));
        // Counts here and not with rows.size(), because onProgress may have emptied rows. The
        // first call comes with the 101st row, when nBefore is 100; at 50 the second test still
        // fails.
        const int nBefore = listing.m_nRows++;
        if (nBefore % kProgressEvery == 0 && nBefore > kProgressEvery && onProgress)
            onProgress(nBefore, rows);
    }
    return listing;
}

wxString UnavailableDCsLabel(const std::vector<wxString>& dcs)
{
    return "* " + UNAVAILABLE_DCS_TEXT + JoinTexts(dcs, ",");
}

wxString UnavailableDCsMessage(const std::vector<wxString>& dcs)
{
    return UNAVAILABLE_DCS_TEXT + "\r\n" + JoinTexts(dcs, ",\r\n");
}

InactiveSearchResult SearchInactiveAccounts(const InactiveSearchInputs& inputs, const InactiveSearchHooks& hooks)
{
    InactiveSearchResult result;
    const auto progress = [&](const wxString& strCount) {
        if (hooks.m_onProgress)
            hooks.m_onProgress(strCount, result.m_rows);
    };
    // Lets the caller show that the search has begun before the bind and the query, which can take
    // time.
    progress(wxString());

    ConnectionSettings connection;
    if (!ReadConnectionFile(inputs.m_strDomainFolder, connection))
        connection = ConnectionSettings();
    wxString strBindError;
    // This return leaves m_bSearched false, so the result's search fields are not to be read.
    if (!TestDomainBind(connection.m_account, strBindError))
    {
        result.m_message = InactiveSearchResult::Message::BindFailed;
        result.m_strMessage = "\"" + connection.m_strDomain + "\"" + strBindError;
        return result;
    }

    AccountQueryContext context;
    context.m_pStop = hooks.m_pStop;
    std::vector<wxString> unavailable;
    bool bQueried;
    // For the whole domain the unit names and DNs in the result stay empty.
    if (inputs.m_strUnitText == ALL_UNITS_TEXT)
    {
        context.m_bSubtree = 1;
        bQueried = CollectDomainAccounts(context, unavailable, connection.m_strDomain, connection.m_account);
    }
    else
    {
        context.m_bSubtree = 0;
        bQueried = CollectOUAccounts(context, unavailable, inputs.m_unitDNs, connection.m_strDomain,
                                     connection.m_account);
        result.m_unitNames = inputs.m_unitNames;
        result.m_unitDNs = inputs.m_unitDNs;
    }

    // Taken once, after the query, so that every row is judged against the same moment that the
    // report gives as its time.
    const CDateTime now = CDateTime::Now();
    result.m_bSearched = true;
    result.m_unavailableDCs = unavailable;
    result.m_strUnitText = inputs.m_strUnitText;
    // A custom period is kept as the bare days text, which InactiveReportHeader later words.
    result.m_strPeriod = inputs.m_strPeriodText == INACTIVE_PERIODS[kCustomPeriodIndex] ? inputs.m_strDaysText
                                                                                       : inputs.m_strPeriodText;
    result.m_strGeneratedOn = now.Format(kDateFormat);
    // A type out of range becomes 0, both kinds, which also keeps the index into
    // ACCOUNT_TYPE_TEXTS within its three items.
    const int nAccountType = inputs.m_nAccountType >= 1 && inputs.m_nAccountType <= 2 ? inputs.m_nAccountType : 0;
    result.m_strAccountType = ACCOUNT_TYPE_TEXTS[nAccountType];

    // A stop during the query ends here, before any account is judged and without a message, so it
    // is not reported as an empty search.
    if (hooks.m_pStop && hooks.m_pStop->load())
    {
        result.m_bStopped = true;
        return result;
    }
    if (bQueried)
    {
        // The callback ignores its rows argument because it is result.m_rows, which progress
        // already passes on.
        const InactiveListing listing = ListInactiveAccounts(
            context.m_accounts, PeriodDays(inputs.m_strPeriodText, inputs.m_strDaysText), nAccountType, now,
            result.m_rows, [&](int nCount, std::vector<CReportRow>&) { progress(wxString::Format("%d", nCount)); },
            hooks.m_pStop);
        result.m_nRows = listing.m_nRows;
        if (listing.m_bStopped)
        {
            result.m_bStopped = true;
            progress(wxString::Format("%d", result.m_nRows));
            return result;
        }
    }
    // Hands over the rows made since the last progress call, even when there are too few for one.
    progress(wxString::Format("%d", result.m_nRows));
    // Tests the count, as m_rows can be empty after the hook has taken its rows.
    if (result.m_nRows == 0)
    {
        // A query that failed found nothing to judge: saying that no account is inactive would be wrong.
        result.m_message = bQueried ? InactiveSearchResult::Message::NoAccount
                                    : InactiveSearchResult::Message::SearchFailed;
        result.m_strMessage = bQueried ? MSG_NO_ACCOUNT_FOUND
                                       : context.m_strError.empty() ? MSG_SEARCH_FAILED
                                                                    : MSG_SEARCH_FAILED + "\n" + context.m_strError;
    }
    return result;
}

ReportHeader InactiveReportHeader(const InactiveSearchResult& search, const wxString& strDomainName, int nRows)
{
    ReportHeader header;
    header.m_strReportName = INACTIVE_REPORT_NAME;
    header.m_strGeneratedOn = search.m_strGeneratedOn;
    header.m_strDomainName = strDomainName;
    header.m_strSelectedUnits = search.m_strUnitText;
    header.m_strAccountType = search.m_strAccountType;
    // A fixed period already holds "Day" and is used as it is; a custom "45" becomes "Last 45
    // Day(s)".
    header.m_strPeriod =
        search.m_strPeriod.Contains("Day") ? search.m_strPeriod : "Last " + search.m_strPeriod + " Day(s)";
    header.m_strTotal = wxString::Format("%d", nRows);
    // The warning is about listed results, so an empty grid gets none.
    if (!search.m_unavailableDCs.empty() && nRows > 0)
        header.m_strWarning = "* " + UNAVAILABLE_DCS_TEXT + " " + JoinTexts(search.m_unavailableDCs, ",");
    return header;
}
