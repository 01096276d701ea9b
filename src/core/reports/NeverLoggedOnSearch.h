#pragma once
#include "core/reports/AccountReportSearch.h"
#include "core/reports/ReportFiles.h"

// What the never-logged-on report decides: the accounts no controller reports a logon for, their
// six cells, and the header of its files. No window: the page (CNeverLoggedOnUsersReport) shows
// what these return.

inline const wxString NEVER_LOGGED_ON_REPORT_NAME = "Never Logged On Accounts Report";

inline const ReportColumn NEVER_LOGGED_ON_COLUMNS[] = {
    {"SAM Account Name", 200}, {"Account Type", 200},   {"Distinguished Name", 350},
    {"E-Mail", 200},           {"Account Status", 240}, {"When Created", 220},
};

/// The six cells of an account's row.
CReportRow NeverLoggedOnRow(const CSelDomainUsersInfo& record);

/// The search listing the accounts of the inputs' type that never logged on.
AccountSearchResult SearchNeverLoggedOnAccounts(const AccountSearchInputs& inputs, const AccountSearchHooks& hooks);

/// The header block of the report files for the grid after a search; nRows is the grid's count.
ReportHeader NeverLoggedOnReportHeader(const AccountSearchResult& search, const wxString& strDomainName, int nRows);
