/*
 * Lists accounts with their enabled or disabled status by handing SearchAccounts a row maker that
 * accepts every record it is given, then adapts the shared report header to this report.
 */
#include "core/reports/EnabledDisabledUsersSearch.h"

CReportRow EnabledDisabledRow(const CSelDomainUsersInfo& record)
{
    // The cell order must match ENABLED_DISABLED_COLUMNS, since nothing but position ties a cell
    // to its heading.
    return {record.sAMAccountName, record.accountType,  record.distinguishedName,
            record.accountStatus,  MailCell(record), CreatedCell(record)};
}

AccountSearchResult SearchEnabledDisabledAccounts(const AccountSearchInputs& inputs, const AccountSearchHooks& hooks)
{
    return SearchAccounts(inputs, hooks, [](const CSelDomainUsersInfo& record, const CDateTime&, CReportRow& row) {
        row = EnabledDisabledRow(record);
        return true;
    });
}

ReportHeader EnabledDisabledReportHeader(const AccountSearchResult& search, const wxString& strDomainName, int nRows,
                                         const CDateTime& writtenAt)
{
    ReportHeader header = SearchReportHeader(ENABLED_DISABLED_REPORT_NAME, search, strDomainName, nRows);
    header.m_strGeneratedOn = FormatReportTime(writtenAt);
    header.m_strHtmlDomainLabel = "Domain Name: ";
    header.m_bHasPeriod = false;
    header.m_strTotalLabel = "Result Found";
    // Clears the flag and the text together, overriding whatever SearchReportHeader took from the
    // search.
    header.m_bHasWarning = false;
    header.m_strWarning.clear();
    return header;
}
