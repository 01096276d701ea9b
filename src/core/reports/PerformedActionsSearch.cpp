/*
 * Runs the performed-actions reports: a list index and a period go in, and rows from the action
 * logs come out with the texts that describe the run. ClampReport puts the index in range before
 * it picks columns, a folder or a name, and ActionPeriodBounds turns the period into the two times
 * that the reader, the checks and the header text share. SearchPerformedActions passes one row
 * vector and one running count through the log reads, and its progress calls let the caller empty
 * that vector on the way. ActionReportHeader then describes the finished run from the result
 * alone, apart from the domain name and row count it is given.
 */
#include "core/reports/PerformedActionsSearch.h"
#include "platform/files/ProgramLayout.h"

namespace
{
const wxString kDateFormat = "%m/%d/%Y";

// Columns shared by the layouts.
const ReportColumn kName{"SAM Account Name", 250};
const ReportColumn kType{"Account Type", 150};
const ReportColumn kDN{"Distinguished Name", 250};
const ReportColumn kMail{"E-mail", 200};
const ReportColumn kInactivity{"Inactivity Time(In Days)", 200};
const ReportColumn kAge{"Account Age(In Days)", 150};

// An index outside 0 to 4 becomes the all-actions report, so 7 and -1 both give 0. The arrays
// indexed with the result rely on this, and a sixth report would need the bound raised together
// with them.
int ClampReport(int nReport)
{
    return nReport >= 0 && nReport < 5 ? nReport : kAllActionsReport;
}
}

const std::vector<ReportColumn>& ActionReportColumns(int nReport)
{
    // Built on the first call and kept, so the returned reference stays valid. The order follows
    // the list index. The set-password entry has no account type column, which ActionReportHeader
    // matches by leaving that line out.
    static const std::vector<ReportColumn> columns[] = {
        {kName, kType, kDN, kMail, {"Action Type", 150}, {"When Performed", 150}, kInactivity, kAge},
        {kName, kDN, kMail, {"Set Password", 150}, {"When Set Password", 150}, kInactivity, kAge},
        {kName, kType, kDN, kMail, {"When Set Disabled", 150}, kInactivity, kAge},
        {kName, kType, kDN, kMail, {"Moved to OU Name", 150}, {"When Moved", 250}, kInactivity, kAge},
        {kName, kType, kDN, kMail, {"When Deleted", 150}, kInactivity, kAge},
    };
    return columns[ClampReport(nReport)];
}

wxString ActionReportFolder(int nReport)
{
    switch (ClampReport(nReport))
    {
    case 1:
        return ActionLogFolderName(ActionLogKind::SetRandomPassword);
    case 2:
        return ActionLogFolderName(ActionLogKind::Disable);
    case 3:
        return ActionLogFolderName(ActionLogKind::Move);
    case 4:
        return ActionLogFolderName(ActionLogKind::Delete);
    default:
        return wxString();
    }
}

void ActionPeriodBounds(int nPeriod, const CDateTime& now, const CDateTime& start, const CDateTime& end,
                        CDateTime& from, CDateTime& to)
{
    if (nPeriod == kCustomActionPeriod)
    {
        // The pickers' times of day are dropped: the end is widened to its last second, so actions
        // logged during the end day still count.
        from = start.DateOnly();
        to = CDateTime(end.GetYear(), end.GetMonth(), end.GetDay(), 23, 59, 59);
        return;
    }
    // An index that is no fixed period falls back to entry 1, seven days. With now at 14:30 on the
    // 10th, that gives the 3rd at 00:00:00 to the 10th at 14:30.
    from = now.DateOnly().AddDays(-FIXED_PERIODS[nPeriod >= 0 && nPeriod < kCustomActionPeriod ? nPeriod : 1].m_nDays);
    to = now;
}

wxString ActionPeriodText(const CDateTime& from, const CDateTime& to)
{
    return from.Format(kDateFormat) + " To " + to.Format(kDateFormat);
}

wxString CheckActionPeriod(const CDateTime& from, const CDateTime& to)
{
    // Times are compared, not just dates. Bounds from ActionPeriodBounds let a single day through,
    // as 00:00:00 is not after 23:59:59.
    if (from > to)
        return "Your selected Start Date: " + from.Format(kDateFormat) + " is greater than End Date: " +
               to.Format(kDateFormat) + ". Please select correct format.";
    return wxString();
}

wxString CheckActionScheduleDays(const CDateTime& from, const CDateTime& to, const CDateTime& now, wxString& strDays)
{
    // A refusal returns before strDays is written, so the caller's text is then unchanged.
    if (wxString strRefusal = CheckActionPeriod(from, to); !strRefusal.empty())
        return strRefusal;
    // A custom period ending today has its bound at 23:59:59, later than now. Comparing with now
    // itself would refuse it.
    const CDateTime endOfToday(now.GetYear(), now.GetMonth(), now.GetDay(), 23, 59, 59);
    if (to > endOfToday)
        return "Your selected End Date: " + to.Format(kDateFormat) +
               " is greater than Current Date. Please select correct format.";
    // Whole days, rounded toward zero: a single day from 00:00:00 to 23:59:59 gives 0.
    strDays = wxString::Format("%d", static_cast<int>(to.GetAutomationDate() - from.GetAutomationDate()));
    return wxString();
}

ActionSearchResult SearchPerformedActions(const ActionSearchInputs& inputs, const CDateTime& now,
                                          const ActionSearchHooks& hooks)
{
    ActionSearchResult result;
    // Hands over the result's own vector by reference. Rows the caller takes are gone from the
    // result, and without a hook they all stay there.
    const auto progress = [&](const wxString& strCount) {
        if (hooks.m_onProgress)
            hooks.m_onProgress(strCount, result.m_rows);
    };
    progress(wxString());

    ActionLogReadOptions options;
    options.m_nAccountType = KnownAccountType(inputs.m_nAccountType);
    result.m_strAccountType = AccountTypeText(options.m_nAccountType);
    CDateTime from, to;
    ActionPeriodBounds(inputs.m_nPeriod, now, inputs.m_dtStart, inputs.m_dtEnd, from, to);
    // For a fixed period the result's two dates keep their defaults; m_strPeriodRange still tells
    // the range that was searched.
    if (inputs.m_nPeriod == kCustomActionPeriod)
    {
        result.m_dtStart = inputs.m_dtStart;
        result.m_dtEnd = inputs.m_dtEnd;
    }
    result.m_strPeriodRange = ActionPeriodText(from, to);
    result.m_nReport = ClampReport(inputs.m_nReport);
    result.m_nPeriod = inputs.m_nPeriod;
    result.m_strReportName = ACTION_REPORT_NAMES[result.m_nReport];
    result.m_strGeneratedOn = now.Format("%m/%d/%Y,%H:%M:%S");
    // Set before the stop is tested, so even a run stopped here has the values a report header
    // needs.
    result.m_bSearched = true;
    if (hooks.m_stop.StopRequested())
    {
        result.m_bStopped = true;
        return result;
    }

    const wxString strLogData = DomainFolderPath(inputs.m_strDomainFolder, {kLogDataFolder});
    // The reader's own vector argument is ignored because progress already passes result.m_rows,
    // the vector the reader is given to fill.
    const auto onProgress = [&](int nCount, std::vector<CReportRow>&) { progress(wxString::Format("%d", nCount)); };
    if (result.m_nReport == kAllActionsReport)
    {
        options.m_bAllActions = true;
        for (const wxString& strFolder : ActionLogFolders(strLogData))
        {
            const ActionLogReading reading = ReadActionLog(strLogData + "/" + strFolder, from, to, options,
                                                           result.m_nRows, result.m_rows, onProgress, hooks.m_stop);
            // The count so far goes into each read and comes back enlarged, so it is assigned, not
            // added: 120 rows, then 30 from the next folder, return 150. Refused lines are counted
            // per read and therefore summed.
            result.m_nRows = reading.m_nCount;
            result.m_nRefusedLines += reading.m_nRefused;
            if (reading.m_bStopped || (hooks.m_stop.StopRequested()))
            {
                result.m_bStopped = true;
                break;
            }
        }
    }
    else
    {
        options.m_bSetPassword = result.m_nReport == kSetPasswordReport;
        const ActionLogReading reading = ReadActionLog(strLogData + "/" + ActionReportFolder(result.m_nReport), from,
                                                       to, options, 0, result.m_rows, onProgress, hooks.m_stop);
        result.m_nRows = reading.m_nCount;
        result.m_nRefusedLines = reading.m_nRefused;
        result.m_bStopped = reading.m_bStopped;
    }

    // Tests the count, not m_rows, which progress calls may have emptied.
    if (result.m_nRows == 0)
        result.m_strMessage = MSG_NO_ACCOUNT_FOUND;
    // Also reached after a stop during reading, so the rows made until then are still offered.
    progress(wxString::Format("%d", result.m_nRows));
    return result;
}

ReportHeader ActionReportHeader(const ActionSearchResult& search, const wxString& strDomainName, int nRows,
                                bool bForMail)
{
    ReportHeader header;
    header.m_strReportName = search.m_strReportName;
    header.m_strGeneratedOn = search.m_strGeneratedOn;
    header.m_strDomainName = strDomainName;
    if (bForMail)
        header.m_strHtmlDomainLabel = "Domain Name: ";
    // Without units, the PDF writer picks its action title block.
    header.m_bHasUnits = false;
    header.m_bHasWarning = false;
    header.m_bHasAccountType = search.m_nReport != kSetPasswordReport;
    header.m_strAccountType = search.m_strAccountType;
    header.m_bHasPeriod = true;
    header.m_strPeriod = search.m_strPeriodRange;
    header.m_strTotal = wxString::Format("%d", nRows);
    return header;
}
