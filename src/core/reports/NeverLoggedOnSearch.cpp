/*
 * Lists the accounts for which HasNoLastLogon holds, using a row maker passed to SearchAccounts,
 * and gives the report a header without a period.
 */
#include "core/reports/NeverLoggedOnSearch.h"

CReportRow NeverLoggedOnRow(const CSelDomainUsersInfo& record)
{
    // Follows NEVER_LOGGED_ON_COLUMNS, where the mail cell comes before the status, unlike the
    // enabled and disabled report's row.
    return {record.sAMAccountName, record.accountType,   record.distinguishedName,
            MailCell(record),      record.accountStatus, CreatedCell(record)};
}

AccountSearchResult SearchNeverLoggedOnAccounts(const AccountSearchInputs& inputs, const AccountSearchHooks& hooks)
{
    return SearchAccounts(inputs, hooks, [](const CSelDomainUsersInfo& record, const CDateTime&, CReportRow& row) {
        if (!HasNoLastLogon(record))
            return false;
        row = NeverLoggedOnRow(record);
        return true;
    });
}

ReportHeader NeverLoggedOnReportHeader(const AccountSearchResult& search, const wxString& strDomainName, int nRows)
{
    ReportHeader header = SearchReportHeader(NEVER_LOGGED_ON_REPORT_NAME, search, strDomainName, nRows);
    // A logon that never happened has no day count to compare, so the header shows no period.
    header.m_bHasPeriod = false;
    return header;
}
