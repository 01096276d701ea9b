/*
 * Runs an account report from the saved connection to finished rows, and words the cells, warnings
 * and header that go with it. SearchAccounts binds first, then collects accounts from the domain
 * or the picked units, and passes them to ListAccounts, which filters them and lets the caller's
 * row maker build each row. The result object is filled along the way, so an early return still
 * carries what was known by then. SearchReportHeader later builds the header from that result.
 */
#include "core/reports/AccountReportSearch.h"

#include <wx/crt.h>

#include "core/directory/AccountQuery.h"
#include "core/directory/DomainConnection.h"
#include "platform/text/ShownText.h"
#include "core/settings/ConnectionFile.h"
#include "platform/datetime/DaysBeforeToday.h"

namespace
{
constexpr int kProgressEvery = 50;
}

// An empty return means the entry is accepted; 99999 still passes and 100000 gives strTooMany.
wxString CheckCustomDays(const wxString& strDaysText, const wxString& strTooMany)
{
    if (strDaysText.empty())
        return MSG_ENTER_DAYS;
    if (wxAtol(strDaysText) > 99999)
        return strTooMany;
    return wxString();
}

// A custom period of "30" reads "Last 30 Day(s)"; the other kinds show their text unchanged.
wxString PeriodHeaderText(const ReportPeriod& period, const wxString& strPeriod)
{
    return period.m_kind == ReportPeriod::Kind::Custom ? "Last " + strPeriod + " Day(s)" : strPeriod;
}

// Each filter shuts out the opposite type instead of demanding its own, so a record whose type is
// empty or something else passes both.
bool PassesAccountTypeFilter(const CSelDomainUsersInfo& record, int nAccountType)
{
    if (nAccountType == kUserAccounts)
        return record.accountType.CmpNoCase("computer") != 0;
    if (nAccountType == kComputerAccounts)
        return record.accountType.CmpNoCase("user") != 0;
    return true;
}

bool HasNoLastLogon(const CSelDomainUsersInfo& record)
{
    return !record.lastLogonTime.IsValid() || record.lastLogonTime.IsZero();
}

wxString MailCell(const CSelDomainUsersInfo& record)
{
    return record.mail.empty() ? NOT_AVAILABLE_CELL : record.mail;
}

wxString CreatedCell(const CSelDomainUsersInfo& record)
{
    if (!record.whenCreatedTime.IsValid() || record.whenCreatedTime.IsZero())
        return NO_DATE_CELL;
    return record.whenCreatedTime.Format(REPORT_DATE_FORMAT);
}

// Adds two cells in either case, the date and the days since, so that the columns after them stay
// in line.
void AppendLastLogonCells(const CSelDomainUsersInfo& record, const CDateTime& now, CReportRow& row)
{
    if (HasNoLastLogon(record))
    {
        row.emplace_back(NEVER_LOGON_CELL);
        row.emplace_back(NEVER_LOGON_CELL);
    }
    else
    {
        row.emplace_back(record.lastLogonTime.Format(REPORT_DATE_FORMAT));
        row.emplace_back(static_cast<int32_t>(DaysBeforeToday(record.lastLogonTime, now)));
    }
}

AccountListing ListAccounts(const CSelDomainUsersList& accounts, int nAccountType, const CDateTime& now,
                            const AccountRowMaker& makeRow, std::vector<CReportRow>& rows,
                            const std::function<void(int, std::vector<CReportRow>&)>& onProgress,
                            const StopToken& stop)
{
    AccountListing listing;
    for (const CSelDomainUsersInfo& record : accounts)
    {
        // Asked before each record, so a stop keeps the rows already made.
        if (stop.StopRequested())
        {
            listing.m_bStopped = true;
            break;
        }
        if (!PassesAccountTypeFilter(record, nAccountType))
            continue;
        CReportRow row;
        // A record the row maker declines is neither listed nor counted.
        if (!makeRow(record, now, row))
            continue;
        rows.push_back(std::move(row));
        const int nBefore = listing.m_nRows++;
        // nBefore excludes the row just added: the first call comes with row 101 and says 100, the
        // next with row 151 and says 150. The count is kept apart from rows.size(), so it stays
        // right even if the callback empties the vector.
        if (nBefore % kProgressEvery == 0 && nBefore > kProgressEvery && onProgress)
            onProgress(nBefore, rows);
    }
    return listing;
}

wxString UnavailableDCsLabel(const std::vector<wxString>& dcs)
{
    return "* " + UNAVAILABLE_DCS_TEXT + JoinShownTexts(dcs, ",");
}

wxString UnavailableDCsMessage(const std::vector<wxString>& dcs)
{
    return UNAVAILABLE_DCS_TEXT + "\r\n" + JoinShownTexts(dcs, ",\r\n");
}

wxString UnavailableDCsWarning(const std::vector<wxString>& dcs, int nRows)
{
    // With no rows there is no warning, even when controllers were unavailable.
    if (dcs.empty() || nRows <= 0)
        return wxString();
    return "* " + UNAVAILABLE_DCS_TEXT + " " + JoinShownTexts(dcs, ",");
}

wxString MissingUnitsText(const std::vector<wxString>& unitDNs)
{
    return unitDNs.empty() ? wxString() : MISSING_UNITS_TEXT + JoinShownTexts(unitDNs, "; ");
}

// Each part brings its own "* ", and joining just the parts that exist leaves no stray gap when
// one is absent.
wxString SearchWarningLabel(const std::vector<wxString>& dcs, const std::vector<wxString>& missingUnits)
{
    std::vector<wxString> parts;
    if (!dcs.empty())
        parts.push_back(UnavailableDCsLabel(dcs));
    if (!missingUnits.empty())
        parts.push_back("* " + MissingUnitsText(missingUnits));
    return JoinTexts(parts, "  ");
}

AccountSearchResult SearchAccounts(const AccountSearchInputs& inputs, const AccountSearchHooks& hooks,
                                   const AccountRowMaker& makeRow)
{
    AccountSearchResult result;
    // Holds result by reference, so each call hands over the rows as they stand at that moment; a
    // caller without a progress hook is allowed.
    const auto progress = [&](const wxString& strCount) {
        if (hooks.m_onProgress)
            hooks.m_onProgress(strCount, result.m_rows);
    };
    progress(wxString());

    // Not read, the settings are empty and the bind says why.
    const SettingsRead<ConnectionSettings> read = ReadConnectionFile(inputs.m_strDomainFolder);
    const ConnectionSettings& connection = read.m_value;
    wxString strBindError;
    // A refused or unreachable server ends the search here, before m_bSearched is set, so the
    // message is the answer.
    if (!TestDomainBind(connection.m_account, strBindError))
    {
        result.m_message = AccountSearchResult::Message::BindFailed;
        result.m_strMessage = "\"" + ShownText(connection.m_strDomain) + "\"" + strBindError;
        return result;
    }

    AccountQueryContext context;
    context.m_stop = hooks.m_stop;
    std::vector<wxString> unavailable;
    bool bQueried;
    // The whole domain is searched as a subtree; picked units are queried with m_bSubtree 0, and
    // just then are their names and distinguished names copied to the result.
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

    // Taken once after the query, so the generated-on text and the day counts of all rows rest on
    // the same moment.
    const CDateTime now = CDateTime::Now();
    result.m_bSearched = true;
    result.m_unavailableDCs = unavailable;
    if (bQueried)
        result.m_missingUnits = context.m_missingUnits;
    result.m_strUnitText = inputs.m_strUnitText;
    result.m_period = inputs.m_period;
    result.m_strPeriod = PeriodResultText(inputs.m_period, inputs.m_strDaysText);
    result.m_strGeneratedOn = now.Format(REPORT_DATE_FORMAT);
    // The same normalized type drives both the filter and the header text, so the two cannot
    // disagree.
    const int nAccountType = KnownAccountType(inputs.m_nAccountType);
    result.m_strAccountType = AccountTypeText(nAccountType);

    // A stop during the query returns with the header details filled but no rows and no closing
    // progress call.
    if (hooks.m_stop.StopRequested())
    {
        result.m_bStopped = true;
        return result;
    }
    if (bQueried)
    {
        const AccountListing listing = ListAccounts(
            context.m_accounts, nAccountType, now, makeRow, result.m_rows,
            [&](int nCount, std::vector<CReportRow>&) { progress(wxString::Format("%d", nCount)); }, hooks.m_stop);
        result.m_nRows = listing.m_nRows;
        // Unlike a stop during the query, this one reports the final count, since rows may already
        // have been listed.
        if (listing.m_bStopped)
        {
            result.m_bStopped = true;
            progress(wxString::Format("%d", result.m_nRows));
            return result;
        }
    }
    progress(wxString::Format("%d", result.m_nRows));
    // A unit that is gone is said with the answer: an empty one would read as a unit without accounts.
    const wxString strMissing = MissingUnitsText(result.m_missingUnits);
    // Judged by the running count, not by the size of m_rows, which the progress hook is given and
    // may change.
    if (result.m_nRows == 0)
    {
        // A query that failed found nothing to judge: saying that no account matched would be wrong.
        result.m_message = bQueried ? AccountSearchResult::Message::NoAccount : AccountSearchResult::Message::SearchFailed;
        result.m_strMessage = bQueried ? MSG_NO_ACCOUNT_FOUND
                                       : context.m_strError.empty() ? MSG_SEARCH_FAILED
                                                                    : MSG_SEARCH_FAILED + "\n" + ShownLine(context.m_strError);
        if (!strMissing.empty())
            result.m_strMessage += "\n" + strMissing;
    }
    else if (!strMissing.empty())
    {
        // Rows were found, so the missing units are the whole message; in the empty case above
        // they are appended to it.
        result.m_message = AccountSearchResult::Message::UnitsMissing;
        result.m_strMessage = strMissing;
    }
    return result;
}

// nRows comes from the caller, not from the search; passing 0 also drops the warning about
// unavailable controllers.
ReportHeader SearchReportHeader(const wxString& strReportName, const AccountSearchResult& search,
                                const wxString& strDomainName, int nRows)
{
    return FillReportHeader(strReportName, search.m_strGeneratedOn, strDomainName, search.m_strUnitText,
                            search.m_strAccountType, PeriodHeaderText(search.m_period, search.m_strPeriod), nRows,
                            UnavailableDCsWarning(search.m_unavailableDCs, nRows));
}
