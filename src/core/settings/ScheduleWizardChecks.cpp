/*
 * Turns what the wizard's pages hold into a stored schedule, and gives each refusal as a message,
 * where an empty text means accepted. CheckReportSelection has to pass before
 * StoreReportSelection, which copies the choices without checking them again. FinishSchedule comes
 * last and expects the schedule name to be in the settings already. PeriodValue and PeriodIndex
 * are the two directions of one mapping between list index and stored text, so a change to one
 * needs the same change in the other. Nothing is kept here between calls.
 */
#include "core/settings/ScheduleWizardChecks.h"

#include <iterator>

#include "core/settings/EmailAddressCheck.h"

namespace
{
// The trailing blank is part of the stored form: PeriodIndex cuts the day count off at it.
const wxString CUSTOM_PREFIX = "Custom ";
constexpr long kMostDays = 99999;

const wxString SELECT_REPORTS_SUBTITLE = "Please select the report(s) you want to schedule.";

// True for an empty text as well, so CheckScheduleDays tests for that first.
bool IsDigits(const wxString& strText)
{
    for (const wxUniChar c : strText)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The action reports keep a fixed period by its text, the account reports by its days.
wxString StoredFixedPeriod(PeriodList list, int nIndex)
{
    // The index is not checked here; both callers keep it within FIXED_PERIODS.
    const FixedPeriod& period = FIXED_PERIODS[nIndex];
    return list == PeriodList::Action ? wxString(period.m_szText) : wxString::Format("%d", period.m_nDays);
}

ScheduledReport Chosen(bool bChosen, const wxString& strPeriod, const wxString& strAccountType)
{
    ScheduledReport report;
    report.m_bChosen = bChosen;
    // A report that is not chosen keeps the default period and account type, so values left in its
    // disabled or unused controls do not reach the schedule.
    if (bChosen)
    {
        report.m_strPeriod = strPeriod;
        report.m_strAccountType = strAccountType;
    }
    return report;
}
}

wxString PeriodValue(PeriodList list, int nIndex, const wxString& strCustomDays)
{
    // The custom entry's place depends on the list, so it is asked for rather than compared with a
    // fixed number. With "12" typed, the result is "Custom 12".
    if (nIndex == CustomPeriodIndex(list))
        return CUSTOM_PREFIX + strCustomDays;
    if (nIndex >= 0 && nIndex == AllDaysPeriodIndex(list))
        return ALL_DAYS_STORED_PERIOD;
    // Covers a list without a selection (-1) too; the empty text then stands for no period.
    if (nIndex < 0 || nIndex >= static_cast<int>(std::size(FIXED_PERIODS)))
        return wxString();
    return StoredFixedPeriod(list, nIndex);
}

// strCustomDays is written for a custom value and left alone otherwise, so the caller sets its
// starting value.
int PeriodIndex(PeriodList list, const wxString& strValue, wxString& strCustomDays)
{
    // Stored custom periods are "Custom " and the count; the count is whatever follows the blank.
    if (list == PeriodList::Action ? strValue.Contains(CUSTOM_PREFIX) : strValue.Contains(" "))
    {
        // "Custom 12" gives "12". The action list is matched on the whole prefix because its fixed
        // periods are texts, while the account lists store day numbers, where a blank alone tells
        // a custom value.
        strCustomDays = strValue.AfterFirst(' ');
        return CustomPeriodIndex(list);
    }
    if (list == PeriodList::RealLastLogon && strValue == ALL_DAYS_STORED_PERIOD)
        return AllDaysPeriodIndex(list);
    // Compares with the same text PeriodValue would store, so both directions agree for every
    // fixed period.
    for (int i = 0; i < static_cast<int>(std::size(FIXED_PERIODS)); ++i)
        if (strValue == StoredFixedPeriod(list, i))
            return i;
    return -1;
}

wxString CheckScheduleDays(const wxString& strDays)
{
    if (strDays.empty())
        return MSG_ENTER_NO_OF_DAYS;
    // The field takes digits only; anything else cannot be a count either.
    if (!IsDigits(strDays))
        return MSG_ENTER_NO_OF_DAYS;
    // Leading zeros go first so that they do not count towards the length: "0000007" becomes "7".
    // A text of zeros alone becomes empty and leaves nDays at 0.
    const wxString strSignificant = wxString(strDays).erase(0, strDays.find_first_not_of('0'));
    long nDays = 0;
    // The length is tested before the conversion, so a very long number is refused without being
    // converted. "100000" has six digits, gets through to ToLong and fails against kMostDays;
    // "1234567" is refused by its length.
    if (strSignificant.length() > 6 || (!strSignificant.empty() && !strSignificant.ToLong(&nDays)) || nDays > kMostDays)
        return MSG_SCHEDULE_DAYS_TOO_MANY;
    return wxString();
}

wxString CheckReportSelection(const ReportSelection& s)
{
    // A day count is checked just for a report that is both chosen and set to the custom period. A
    // bad count is reported ahead of a missing report choice.
    if (s.m_nFamily == 0)
    {
        if (s.m_bRealLastLogon && s.m_nRealLastLogonPeriod == CustomPeriodIndex(PeriodList::RealLastLogon))
            if (wxString strMessage = CheckScheduleDays(s.m_strRealLastLogonDays); !strMessage.empty())
                return strMessage;
        if (s.m_bInactive && s.m_nInactivePeriod == CustomPeriodIndex(PeriodList::Inactive))
            if (wxString strMessage = CheckScheduleDays(s.m_strInactiveDays); !strMessage.empty())
                return strMessage;
        if (!s.m_bNeverLoggedOn && !s.m_bRealLastLogon && !s.m_bInactive)
            return MSG_SELECT_REPORT;
        return wxString();
    }
    // One period serves all the action reports, so its day count is checked whichever of them are
    // chosen, even when none is.
    if (s.m_nActionPeriod == CustomPeriodIndex(PeriodList::Action))
        if (wxString strMessage = CheckScheduleDays(s.m_strActionDays); !strMessage.empty())
            return strMessage;
    if (!s.m_bAllAction && !s.m_bSetPassword && !s.m_bDisabled && !s.m_bMoved && !s.m_bDeleted)
        return MSG_SELECT_REPORT;
    return wxString();
}

void StoreReportSelection(const ReportSelection& s, ScheduleSettings& schedule)
{
    if (s.m_nFamily == 0)
    {
        schedule.m_family = ScheduleFamily::Account;
        schedule.m_inactive = Chosen(s.m_bInactive, PeriodValue(PeriodList::Inactive, s.m_nInactivePeriod, s.m_strInactiveDays),
                                     s.m_strInactiveAccountType);
        // This report has no period, hence the empty text.
        schedule.m_neverLoggedOn = Chosen(s.m_bNeverLoggedOn, wxString(), s.m_strNeverLoggedOnAccountType);
        schedule.m_realLastLogon =
            Chosen(s.m_bRealLastLogon,
                   PeriodValue(PeriodList::RealLastLogon, s.m_nRealLastLogonPeriod, s.m_strRealLastLogonDays),
                   s.m_strRealLastLogonAccountType);
        schedule.m_strOUText = s.m_strOUText;
    }
    else
    {
        schedule.m_family = ScheduleFamily::Action;
        // The action period belongs to the schedule as a whole; the action reports below are
        // stored with an empty period of their own.
        schedule.m_strActionPeriod = PeriodValue(PeriodList::Action, s.m_nActionPeriod, s.m_strActionDays);
        schedule.m_allAction = Chosen(s.m_bAllAction, wxString(), s.m_strAllActionAccountType);
        // The set-password report has no account type, which its row in ScheduledReportTable also
        // says.
        schedule.m_setPassword = Chosen(s.m_bSetPassword, wxString(), wxString());
        schedule.m_disabled = Chosen(s.m_bDisabled, wxString(), s.m_strDisabledAccountType);
        schedule.m_moved = Chosen(s.m_bMoved, wxString(), s.m_strMovedAccountType);
        schedule.m_deleted = Chosen(s.m_bDeleted, wxString(), s.m_strDeletedAccountType);
    }
    schedule.m_bDontSendBlank = s.m_bDontSendBlank;
}

wxString CheckScheduleDetails(wxString& strName, wxString& strDescription, size_t nRecurrences, bool bCSV, bool bPDF,
                              bool bHTML)
{
    // Trimming changes the caller's own texts, and they stay trimmed when a later check fails. It
    // runs first so that a name of blanks alone counts as empty below.
    strName.Trim(true).Trim(false);
    strDescription.Trim(true).Trim(false);
    // The grave accent too: the scheduler's run log splits its keys at it.
    if (strName.find_first_of("\\/*|:.?<>\"`") != wxString::npos)
        return MSG_NAME_CHARACTERS;
    if (strName.empty())
        return MSG_ENTER_SCHEDULE_NAME;
    // Filled in before the remaining checks, so the caller sees "-" even when one of those refuses
    // the page.
    if (strDescription.empty())
        strDescription = "-";
    if (nRecurrences == 0)
        return MSG_ADD_ONE_SCHEDULE;
    if (!bCSV && !bPDF && !bHTML)
        return MSG_SELECT_ONE_FORMAT;
    return wxString();
}

wxString FinishSchedule(const wxString& strDomainFolder, bool bModify, const wxString& strSubject,
                        const wxString& strRecipients, ScheduleSettings& schedule)
{
    // Receives the recipient list in its cleaned form; that form is stored, not the text as typed.
    wxString strList;
    switch (CheckRecipientList(strRecipients, strList))
    {
    case RecipientListCheck::Empty:
        return MSG_ENTER_RECEIVER;
    case RecipientListCheck::InvalidAddress:
        return MSG_ENTER_VALID_EMAIL;
    case RecipientListCheck::Valid:
        break;
    }
    // A schedule being modified would find its own name here, so the test is for new ones.
    if (!bModify && ScheduleNameTaken(strDomainFolder, schedule.m_strScheduleName))
        return MSG_SCHEDULE_EXISTS;
    if (schedule.m_strScheduleName.length() > kScheduleNameLimit)
        return MSG_SCHEDULE_NAME_TOO_LONG;
    // Work goes on in a copy, so a failed write leaves the caller's schedule as it was.
    ScheduleSettings finished = schedule;
    finished.m_strSubject = strSubject;
    finished.m_strRecipients = strList;
    if (const FileResult written = WriteScheduleFile(strDomainFolder, finished); !written)
        return written.m_strError;
    // Reached after a successful write, so the caller's settings and the file agree.
    schedule = std::move(finished);
    return wxString();
}

wxString PresetPageTitle(int nReportIndex, int nPage)
{
    const ScheduledReportRow* pRow = ScheduledReportOf(nReportIndex);
    if (!pRow)
        return SCHEDULE_WIZARD_TITLE;
    // Page 1 is the recurrence page. For report index 1 it gives "Schedule Report - Never Logged
    // On Users Accounts Report"; rows with an empty recurrence title use the ordinary title on
    // this page too.
    if (nPage == 1 && !pRow->m_strRecurrenceTitle.empty())
        return SCHEDULE_WIZARD_TITLE + " - " + pRow->m_strRecurrenceTitle;
    return SCHEDULE_WIZARD_TITLE + " - " + pRow->m_strTitle;
}

wxString ReportSelectionSubtitle(int nFamily, int nReportIndex)
{
    const ScheduledReportRow* pRow = ScheduledReportOf(nReportIndex);
    // The comparison holds as long as ScheduleFamily's numbers match the wizard's family numbers,
    // 0 for account and 1 for action. If the user switches to the other family, the preset no
    // longer applies and the plain request is shown.
    if (pRow && static_cast<int>(pRow->m_family) == nFamily)
        return "Report for " + pRow->m_strPresetName + " is selected. Click Next to proceed.";
    return SELECT_REPORTS_SUBTITLE;
}
