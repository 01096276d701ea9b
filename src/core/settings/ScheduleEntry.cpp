/*
 * Turns a recurrence between its stored line, the sentences shown for it, and the tick arrays and
 * date parts of the recurrence dialogs. A stored line is split into fields and built into a
 * sentence; a list row comes back through RowToEntry or RowToRecurrence, which find the time and
 * days by character position and the date behind the last blank. The wording of the row sentences
 * and the position constants therefore have to change together. The functions keep no state
 * between calls, and the checks answer with a message text.
 */
#include "core/settings/ScheduleEntry.h"
#include <vector>

namespace
{
const wxString WEEK_DAY_TOKENS[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// June keeps four letters, as stored schedules have it.
const wxString MONTH_TOKENS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "June", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr bool kMonthHas31[12] = {true, false, true, false, true, false, true, true, false, true, false, true};
constexpr int kFebruary = 1;

// Characters before DAYS in a sentence without its "At ": TIME and " Hrs every " or " Hrs on day ".
constexpr size_t kWeeklyDaysStart = 16;
// In "18:00 Hrs on day 1,15 of" the time takes 5 characters and " Hrs on day " takes 12, which
// makes 17; the weekly words " Hrs every " take 11, which makes 16.
constexpr size_t kMonthlyDaysStart = 17;
constexpr size_t kSentenceTimeStart = 3;

// The comma added at the end closes the last token, so "Mon,Wed" gives two. An empty text gives
// one empty token, which matches no day or month.
std::vector<wxString> Tokens(const wxString& strText)
{
    std::vector<wxString> tokens;
    wxString strRest = strText + ",";
    for (size_t comma = strRest.find(','); comma != wxString::npos; comma = strRest.find(','))
    {
        tokens.push_back(strRest.Left(comma));
        strRest = strRest.Mid(comma + 1);
    }
    return tokens;
}

// The tokens must hold at least N texts, since the index of a tick picks its text.
template <size_t N> wxString JoinTicked(const std::array<bool, N>& ticks, const wxString* tokens)
{
    wxString strText;
    for (size_t i = 0; i < N; ++i)
        if (ticks[i])
            strText += tokens[i] + ",";
    if (!strText.empty())
        strText.RemoveLast();
    return strText;
}

// The days and months of a sentence without its "At " and its date.
void ReadDaysAndMonths(const wxString& strType, const wxString& strBody, wxString& strDays, wxString& strMonths)
{
    // An output the type does not use keeps what the caller put in it: both for a daily row, the
    // months for a weekly one.
    if (strType == WEEKLY_TYPE)
        strDays = strBody.Mid(kWeeklyDaysStart).BeforeFirst(' ');
    else if (strType == MONTHLY_TYPE)
    {
        const wxString strAfterDay = strBody.Mid(kMonthlyDaysStart);
        strDays = strAfterDay.BeforeFirst(' ');
        // The 4 skips " of " behind the days. In "1,15 of Jan,Mar, starting" the months begin at 8
        // and the word read is "Jan,Mar,", whose last comma belongs to the sentence; "every
        // month," gives just "every".
        strMonths = strAfterDay.Mid(strDays.length() + 4).BeforeFirst(' ');
        if (strMonths.EndsWith(","))
            strMonths.RemoveLast();
    }
}
}

ScheduleEntryFields SplitScheduleEntry(const wxString& strEntry)
{
    // The added ";" closes the last field. "Daily;-;18:00" fills three fields and then stops the
    // loop, leaving date and months empty; text behind a fifth ";" is dropped.
    wxString strRest = strEntry + ";";
    wxString* fields[5];
    ScheduleEntryFields entry;
    fields[0] = &entry.m_strType;
    fields[1] = &entry.m_strDays;
    fields[2] = &entry.m_strTime;
    fields[3] = &entry.m_strDate;
    fields[4] = &entry.m_strMonths;
    for (wxString* field : fields)
    {
        const size_t semicolon = strRest.find(';');
        if (semicolon == wxString::npos)
            break;
        *field = strRest.Left(semicolon);
        strRest = strRest.Mid(semicolon + 1);
    }
    return entry;
}

// The fields must hold no ";" themselves, as nothing is escaped and SplitScheduleEntry would shift
// the fields behind it.
wxString JoinScheduleEntry(const ScheduleEntryFields& fields)
{
    return fields.m_strType + ";" + fields.m_strDays + ";" + fields.m_strTime + ";" + fields.m_strDate + ";" +
           fields.m_strMonths;
}

namespace
{
// The sentence of a stored entry, the weekly one with its own words before the days.
wxString EntrySentence(const ScheduleEntryFields& f, const wxString& strWeeklyHrs)
{
    if (f.m_strType == DAILY_TYPE)
        return "At " + f.m_strTime + " hrs every Day, starting " + f.m_strDate;
    if (f.m_strType == WEEKLY_TYPE)
        return "At " + f.m_strTime + strWeeklyHrs + f.m_strDays + " of every Week, starting " + f.m_strDate;
    if (f.m_strType == MONTHLY_TYPE && f.m_strMonths == EVERY_MONTH_TEXT)
        return "At " + f.m_strTime + " hrs on day " + f.m_strDays + " of every Month, starting " + f.m_strDate;
    if (f.m_strType == MONTHLY_TYPE)
        return "At " + f.m_strTime + " hrs on day " + f.m_strDays + " of " + f.m_strMonths + ", starting " +
               f.m_strDate;
    return wxString();
}
}

wxString ScheduleDateText(int nMonth, int nDay, int nYear)
{
    return wxString::Format("%02d/%02d/%04d", nMonth, nDay, nYear);
}

wxString ScheduleDescription(const wxString& strEntry)
{
    if (strEntry.empty())
        return wxString();
    // The description's weekly sentence has two blanks before "hrs".
    return EntrySentence(SplitScheduleEntry(strEntry), "  hrs every ");
}

// The words may differ from those of StoredRowSentence, but the character counts before the days
// may not, and the date has to stay the last word; RowToEntry reads both forms.
wxString AddedRowSentence(const ScheduleEntryFields& f)
{
    if (f.m_strType == DAILY_TYPE)
        return "At " + f.m_strTime + " Hrs every day ,starting " + f.m_strDate;
    if (f.m_strType == WEEKLY_TYPE)
        return "At " + f.m_strTime + " Hrs every " + f.m_strDays + " of every week, starting " + f.m_strDate;
    if (f.m_strType == MONTHLY_TYPE)
    {
        const wxString strMonths =
            f.m_strMonths.empty() || f.m_strMonths == EVERY_MONTH_TEXT ? wxString("every month") : f.m_strMonths;
        return "At " + f.m_strTime + " Hrs on day " + f.m_strDays + " of " + strMonths + ", starting " + f.m_strDate;
    }
    return wxString();
}

wxString StoredRowSentence(const ScheduleEntryFields& f)
{
    // One blank before "hrs" keeps the days at position 16; the two blanks of ScheduleDescription
    // would move them to 17.
    return EntrySentence(f, " hrs every ");
}

// For Weekly, "At 18:00 Hrs every Mon,Wed of every week, starting 01/15/2024" becomes
// "Weekly;Mon,Wed;18:00;01/15/2024;-".
wxString RowToEntry(const wxString& strType, const wxString& strSentence)
{
    ScheduleEntryFields f;
    f.m_strType = strType;
    wxString strBody = strSentence.Mid(kSentenceTimeStart);
    f.m_strTime = strBody.Left(5);
    const size_t lastBlank = strBody.find_last_of(' ');
    if (lastBlank != wxString::npos)
    {
        f.m_strDate = strBody.Mid(lastBlank + 1);
        strBody = strBody.Left(lastBlank);
    }
    else
    {
        f.m_strDate = strBody;
        strBody.clear();
    }
    // The dash marks a field the type does not use; ReadDaysAndMonths overwrites the ones it does.
    f.m_strDays = "-";
    f.m_strMonths = "-";
    ReadDaysAndMonths(strType, strBody, f.m_strDays, f.m_strMonths);
    return JoinScheduleEntry(f);
}

// An unknown type leaves recurrence untouched. Days and months the type does not use stay empty
// here, where RowToEntry gives "-".
bool RowToRecurrence(const wxString& strType, const wxString& strSentence, RowRecurrence& recurrence)
{
    if (strType != DAILY_TYPE && strType != WEEKLY_TYPE && strType != MONTHLY_TYPE)
        return false;
    RowRecurrence r;
    const wxString strTime = strSentence.Mid(kSentenceTimeStart, 5);
    r.m_strHour = strTime.Left(2);
    r.m_strMinute = strTime.Right(2);
    r.m_strDate = strSentence.AfterLast(' ');
    ReadDaysAndMonths(strType, strSentence.Mid(kSentenceTimeStart), r.m_strDays, r.m_strMonths);
    recurrence = r;
    return true;
}

wxString WeekDaysText(const WeekDayTicks& ticks)
{
    return JoinTicked(ticks, WEEK_DAY_TOKENS);
}

// The names compare with case, unlike in MonthsFromText; a repeated day just sets its tick again.
WeekDayTicks WeekDaysFromText(const wxString& strDays)
{
    WeekDayTicks ticks{};
    for (const wxString& strToken : Tokens(strDays))
        for (size_t i = 0; i < ticks.size(); ++i)
            if (strToken == WEEK_DAY_TOKENS[i])
                ticks[i] = true;
    return ticks;
}

wxString MonthDaysText(const MonthDayTicks& ticks)
{
    wxString strText;
    for (size_t i = 0; i < ticks.size(); ++i)
        if (ticks[i])
            strText += wxString::Format("%zu,", i + 1);
    if (!strText.empty())
        strText.RemoveLast();
    return strText;
}

// A token has to be written as MonthDaysText writes it: "1" ticks index 0, while "01" and "32"
// tick nothing.
MonthDayTicks MonthDaysFromText(const wxString& strDays)
{
    MonthDayTicks ticks{};
    for (const wxString& strToken : Tokens(strDays))
        for (size_t i = 0; i < ticks.size(); ++i)
            if (strToken == wxString::Format("%zu", i + 1))
                ticks[i] = true;
    return ticks;
}

wxString MonthsText(const MonthTicks& ticks)
{
    bool bAll = true;
    for (const bool bTicked : ticks)
        bAll = bAll && bTicked;
    return bAll ? EVERY_MONTH_TEXT : JoinTicked(ticks, MONTH_TOKENS);
}

// "every" matches no token, so the text MonthsText gives for twelve ticks comes back as no ticks;
// a caller has to look for that word itself.
MonthTicks MonthsFromText(const wxString& strMonths)
{
    MonthTicks ticks{};
    for (const wxString& strToken : Tokens(strMonths))
        for (size_t i = 0; i < ticks.size(); ++i)
            if (strToken.CmpNoCase(MONTH_TOKENS[i]) == 0)
                ticks[i] = true;
    return ticks;
}

MonthLengths LengthsOfMonths(const MonthTicks& ticks)
{
    MonthLengths lengths;
    for (size_t i = 0; i < ticks.size(); ++i)
    {
        if (!ticks[i])
            continue;
        // February is tested first because the table holds false for it, as for the months of 30
        // days.
        if (static_cast<int>(i) == kFebruary)
            lengths.m_bFebruary = true;
        else if (kMonthHas31[i])
            lengths.m_b31 = true;
        else
            lengths.m_b30 = true;
    }
    return lengths;
}

MonthLengths LengthsOfMonthText(const wxString& strMonths)
{
    // A substring search with the case as written, so "every" names no month.
    MonthTicks named{};
    // "Jan,June" sets indexes 0 and 5, which gives m_b31 and m_b30.
    for (size_t i = 0; i < named.size(); ++i)
        named[i] = strMonths.find(MONTH_TOKENS[i]) != wxString::npos;
    return LengthsOfMonths(named);
}

wxString CheckWeekDays(const WeekDayTicks& ticks)
{
    return WeekDaysText(ticks).empty() ? SELECT_WEEK_DAY_TEXT : wxString();
}

wxString CheckMonthDays(const MonthDayTicks& ticks, const wxString& strMonths, const MonthLengths& lengths)
{
    if (MonthDaysText(ticks).empty())
        return SELECT_DATE_TEXT;
    // This has to come before the length tests: LengthsOfMonthText finds no month in "every", so
    // day 31 would be refused.
    if (strMonths == EVERY_MONTH_TEXT)
        return wxString();
    // Index 30 is day 31. One month of 31 days is enough: "Jan,Apr" passes, "Apr" alone is
    // refused.
    if (ticks[30] && !lengths.m_b31)
        return DAY_31_INVALID_TEXT;
    // Index 29 is day 30, refused only when February is the sole length chosen.
    if (ticks[29] && !lengths.m_b30 && !lengths.m_b31 && lengths.m_bFebruary)
        return DAY_30_INVALID_TEXT;
    return wxString();
}

bool ParseScheduleDate(const wxString& strDate, int& nMonth, int& nDay, int& nYear)
{
    long nM = 0, nD = 0, nY = 0;
    const wxString strAfterMonth = strDate.AfterFirst('/');
    // A two-digit year fails here: the last four characters of "01/15/24" are "5/24", which is not
    // a number.
    if (strDate.length() < 4 || !strDate.Contains("/") || !strDate.BeforeFirst('/').ToLong(&nM) ||
        !strAfterMonth.BeforeFirst('/').ToLong(&nD) || !strDate.Right(4).ToLong(&nY))
        return false;
    // The month's range has to be settled before it indexes kDays.
    if (nY < 1900 || nY > 9999 || nM < 1 || nM > 12 || nD < 1)
        return false;
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The table grants February 29 days and this test takes the last one back in common years:
    // 2000 is a leap year, 1900 is not.
    const bool bLeap = (nY % 4 == 0 && nY % 100 != 0) || nY % 400 == 0;
    if (nD > kDays[nM - 1] || (nM == 2 && nD == 29 && !bLeap))
        return false;
    // The outputs are written only after the date has passed all checks.
    nMonth = static_cast<int>(nM);
    nDay = static_cast<int>(nD);
    nYear = static_cast<int>(nY);
    return true;
}
