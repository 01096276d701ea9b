#pragma once
#include "core/reports/AccountReportSearch.h"
#include "core/reports/ReportFiles.h"

// What the real-last-logon report decides: the accounts whose latest logon over every controller
// lies within a period (or every account), their seven cells, and the header of its files. No
// window: the page (CRealLastLogonReport) shows what these return.

inline const wxString REAL_LAST_LOGON_REPORT_NAME = "Real Last Logon Details Report";

inline const wxString MSG_REAL_DAYS_TOO_MANY = "Please enter day less than 100000 .";

inline const ReportColumn REAL_LAST_LOGON_COLUMNS[] = {
    {"SAM Account Name", 200},         {"Account Type", 150}, {"Distinguished Name", 300},
    {"Last Logon Time", 240},          {"Inactivity Time(In days)", 240},
    {"When Created", 220},             {"E-Mail", 220},
};

/// Whether an account is listed for a period: every account for "All Days"; otherwise one whose
/// last logon was at most nDays calendar days before now's date (a logon dated ahead counts).
bool LoggedOnWithin(const CSelDomainUsersInfo& record, bool bAllDays, int nDays, const CDateTime& now);

/// The seven cells of an account's row.
CReportRow RealLastLogonRow(const CSelDomainUsersInfo& record, const CDateTime& now);

/// The search listing the accounts of the inputs' type and period.
AccountSearchResult SearchRealLastLogon(const AccountSearchInputs& inputs, const AccountSearchHooks& hooks);

/// The header block of the report files for the grid after a search; nRows is the grid's count.
ReportHeader RealLastLogonReportHeader(const AccountSearchResult& search, const wxString& strDomainName, int nRows);
