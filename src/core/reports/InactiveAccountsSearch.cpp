/*
 * Decides which accounts count as inactive and turns each into a report row. The test and the row
 * builder meet in one row maker, which both ListInactiveAccounts and SearchInactiveAccounts pass
 * to the shared account code, so the two entry points apply the same rule. The time passed in as
 * now serves both the test and the day counts in the row.
 */
#include "core/reports/InactiveAccountsSearch.h"

#include "platform/datetime/DaysBeforeToday.h"

namespace
{
AccountRowMaker InactiveRowMaker(int nDays)
{
    // Captures nDays by value, so the returned function stays usable after this call ends. A false
    // return leaves row untouched.
    return [nDays](const CSelDomainUsersInfo& record, const CDateTime& now, CReportRow& row) {
        if (!IsInactiveAccount(record, nDays, now))
            return false;
        row = InactiveAccountRow(record, now);
        return true;
    };
}
}

bool IsInactiveAccount(const CSelDomainUsersInfo& record, int nDays, const CDateTime& now)
{
    const int nLogonDays = record.lastLogonTime.IsValid() ? DaysBeforeToday(record.lastLogonTime, now) : -1;
    const int nAgeDays = record.whenCreatedTime.IsValid() ? DaysBeforeToday(record.whenCreatedTime, now) : -1;
    const bool bIdle = !record.lastLogonTime.IsValid() || nLogonDays >= nDays || record.lastLogonTime.IsZero();
    // With nDays 30, a logon 45 days ago and an account 20 days old, bIdle is true but 20 >= 30
    // fails, so the account is not listed.
    return bIdle && nAgeDays >= nDays && !(nDays == 0 && nLogonDays == 0);
}

CReportRow InactiveAccountRow(const CSelDomainUsersInfo& record, const CDateTime& now)
{
    CReportRow row;
    row.reserve(8);
    row.emplace_back(record.sAMAccountName);
    row.emplace_back(record.accountType);
    row.emplace_back(record.distinguishedName);
    row.emplace_back(CreatedCell(record));
    row.emplace_back(MailCell(record));
    AppendLastLogonCells(record, now, row);
    // The age cell holds a number only when there is a real creation date; otherwise it holds the
    // placeholder text.
    if (!record.whenCreatedTime.IsValid() || record.whenCreatedTime.IsZero())
        row.emplace_back(NOT_AVAILABLE_CELL);
    else
        row.emplace_back(static_cast<int32_t>(DaysBeforeToday(record.whenCreatedTime, now)));
    return row;
}

InactiveListing ListInactiveAccounts(const CSelDomainUsersList& accounts, int nDays, int nAccountType,
                                     const CDateTime& now, std::vector<CReportRow>& rows,
                                     const std::function<void(int, std::vector<CReportRow>&)>& onProgress,
                                     const StopToken& stop)
{
    return ListAccounts(accounts, nAccountType, now, InactiveRowMaker(nDays), rows, onProgress, stop);
}

InactiveSearchResult SearchInactiveAccounts(const InactiveSearchInputs& inputs, const InactiveSearchHooks& hooks)
{
    return SearchAccounts(inputs, hooks, InactiveRowMaker(inputs.m_period.m_nDays));
}

ReportHeader InactiveReportHeader(const InactiveSearchResult& search, const wxString& strDomainName, int nRows)
{
    return SearchReportHeader(INACTIVE_REPORT_NAME, search, strDomainName, nRows);
}
