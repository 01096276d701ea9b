/*
 * Lists accounts by their last logon, by giving the shared account search a filter that also
 * builds the row. SearchRealLastLogon tests a record with LoggedOnWithin and formats only those
 * that pass with RealLastLogonRow.
 */
#include "core/reports/RealLastLogonSearch.h"

#include "platform/datetime/DaysBeforeToday.h"

bool LoggedOnWithin(const CSelDomainUsersInfo& record, bool bAllDays, int nDays, const CDateTime& now)
{
    if (bAllDays)
        return true;
    // The missing logon is tested first, so such an account is listed only under all days. With
    // nDays at 7, a logon 7 days back passes and one 8 days back does not.
    return !HasNoLastLogon(record) && DaysBeforeToday(record.lastLogonTime, now) <= nDays;
}

CReportRow RealLastLogonRow(const CSelDomainUsersInfo& record, const CDateTime& now)
{
    // The cells must follow the order of REAL_LAST_LOGON_COLUMNS; AppendLastLogonCells supplies
    // the logon time and inactivity between these three and the last two.
    CReportRow row = {record.sAMAccountName, record.accountType, record.distinguishedName};
    AppendLastLogonCells(record, now, row);
    row.emplace_back(CreatedCell(record));
    row.emplace_back(MailCell(record));
    return row;
}

AccountSearchResult SearchRealLastLogon(const AccountSearchInputs& inputs, const AccountSearchHooks& hooks)
{
    const bool bAllDays = inputs.m_period.m_kind == ReportPeriod::Kind::AllDays;
    const int nDays = inputs.m_period.m_nDays;
    return SearchAccounts(inputs, hooks,
                          [bAllDays, nDays](const CSelDomainUsersInfo& record, const CDateTime& now, CReportRow& row) {
                              if (!LoggedOnWithin(record, bAllDays, nDays, now))
                                  return false;
                              row = RealLastLogonRow(record, now);
                              return true;
                          });
}

ReportHeader RealLastLogonReportHeader(const AccountSearchResult& search, const wxString& strDomainName, int nRows)
{
    ReportHeader header = SearchReportHeader(REAL_LAST_LOGON_REPORT_NAME, search, strDomainName, nRows);
    header.m_strHtmlDomainLabel = "Domain Name: ";
    return header;
}
