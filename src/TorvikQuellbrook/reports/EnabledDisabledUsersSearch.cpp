/*
 * Builds the enabled and disabled accounts report: SearchAccounts runs the search and calls back
 * with records to get their rows, and the header is later filled from the search result and the
 * grid's row count.
 */
#include "TorvikQuellbrook/reports/EnabledDisabledUsersSearch.h"

CReportRow EnabledDisabledRow(const CSelDomainUsersInfo& record)
{
    return {record.sAMAccountName, record.accountType,  record.distinguishedName,
            record.accountStatus,  MailCell(record), CreatedCell(record)};
}

AccountSearchResult SearchEnabledDisabledAccounts(const AccountSearchInputs& inputs, const AccountSearchHooks& hooks)
{
    // Returning true keeps the record: status is shown in a cell, not used to choose, so the date
    // goes unused.
    return SearchAccounts(inputs, hooks, [](const CSelDomainUsersInfo& record, const CDateTime&, CReportRow& row) {
        row = EnabledDisabledRow(record);
        return true;
    });
}

ReportHeader EnabledDisabledReportHeader(const AccountSearchResult& search, const wxString& strDomainName, int nRows,
                                         const CDateTime& writtenAt)
{
    ReportHeader header;
    header.m_strReportName = ENABLED_DISABLED_REPORT_NAME;
    header.m_strGeneratedOn = FormatReportTime(writtenAt);
    header.m_strDomainName = strDomainName;
    header.m_strHtmlDomainLabel = "Domain Name: ";
    header.m_strSelectedUnits = search.m_strUnitText;
    header.m_strAccountType = search.m_strAccountType;
    // No period narrows this search, so the header leaves it out.
    header.m_bHasPeriod = false;
    header.m_strTotalLabel = "Result Found";
    header.m_strTotal = wxString::Format("%d", nRows);
    header.m_bHasWarning = false;
    return header;
}
