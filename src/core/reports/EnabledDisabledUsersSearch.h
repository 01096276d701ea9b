#pragma once
#include "core/reports/AccountReportSearch.h"
#include "core/reports/ReportFiles.h"

// What the enabled and disabled users report decides: every account of the chosen kind with its
// status, and the header of its files, which stand for the time they are written. No window: the
// page (CEnabledDisabledUsersReport) shows what these return.

inline const wxString ENABLED_DISABLED_REPORT_NAME = "Enabled Or Disabled Users Report";

inline const ReportColumn ENABLED_DISABLED_COLUMNS[] = {
    {"SAM Account Name", 120}, {"Account Type", 120}, {"Distinguished Name", 300},
    {"Account Status", 150},   {"E-Mail", 250},       {"When Created", 150},
};

/// The six cells of an account's row.
CReportRow EnabledDisabledRow(const CSelDomainUsersInfo& record);

/// The search listing every account of the inputs' account type.
AccountSearchResult SearchEnabledDisabledAccounts(const AccountSearchInputs& inputs, const AccountSearchHooks& hooks);

/// The header block of the report files: "Result Found", no period and never a warning, generated
/// at writtenAt.
ReportHeader EnabledDisabledReportHeader(const AccountSearchResult& search, const wxString& strDomainName, int nRows,
                                         const CDateTime& writtenAt);
