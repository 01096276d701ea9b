#pragma once
#include <functional>
#include <vector>

#include <wx/string.h>

#include "core/reports/AccountReportSearch.h"
#include "core/reports/ReportFiles.h"
#include "platform/process/StopToken.h"

// What the inactive accounts report decides: which accounts it lists for a period and an account
// type, and the eight cells of a row. The search itself is the account reports' (SearchAccounts).
// No window: the page (CInactiveUserReport) shows what these return.

inline const wxString INACTIVE_REPORT_NAME = "Inactive Accounts Report";


inline const ReportColumn INACTIVE_COLUMNS[] = {
    {"SAM Account Name", 200},  {"Account Type", 200},    {"Distinguished Name", 250},
    {"When Created", 150},      {"E-Mail", 220},          {"Last Logon Time", 150},
    {"Inactivity Time(In days)", 240}, {"Account Age(In days)", 240},
};

/// Whether an account is listed for a period of nDays, today being now's date: it has not logged
/// on for nDays days or more (or never did), it is at least nDays old (so an account without a
/// creation date never is), and with a period of 0 it did not log on today.
bool IsInactiveAccount(const CSelDomainUsersInfo& record, int nDays, const CDateTime& now);

/// The eight cells of an account's row.
CReportRow InactiveAccountRow(const CSelDomainUsersInfo& record, const CDateTime& now);

using InactiveListing = AccountListing;

/// ListAccounts with the inactive accounts of a period of nDays.
InactiveListing ListInactiveAccounts(const CSelDomainUsersList& accounts, int nDays, int nAccountType,
                                     const CDateTime& now, std::vector<CReportRow>& rows,
                                     const std::function<void(int, std::vector<CReportRow>&)>& onProgress,
                                     const StopToken& stop);

using InactiveSearchInputs = AccountSearchInputs;
using InactiveSearchResult = AccountSearchResult;
using InactiveSearchHooks = AccountSearchHooks;

/// The search with the inactive accounts of the inputs' period.
InactiveSearchResult SearchInactiveAccounts(const InactiveSearchInputs& inputs, const InactiveSearchHooks& hooks);

/// The header block of the report files for the grid after a search; nRows is the grid's count.
ReportHeader InactiveReportHeader(const InactiveSearchResult& search, const wxString& strDomainName, int nRows);
