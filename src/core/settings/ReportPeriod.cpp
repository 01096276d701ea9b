/*
 * Translates between positions in a period list, periods and their texts. The positions follow
 * from the length of FIXED_PERIODS: the fixed periods first, then "All Days" where the list has
 * it, then the custom item, so a new table row shifts the later ones by itself.
 */
#include "core/settings/ReportPeriod.h"

#include <iterator>

namespace
{
constexpr int kFixedPeriods = static_cast<int>(std::size(FIXED_PERIODS));
}

int AllDaysPeriodIndex(PeriodList list)
{
    return list == PeriodList::RealLastLogon ? kFixedPeriods : -1;
}

std::vector<wxString> PeriodItems(PeriodList list)
{
    std::vector<wxString> items;
    for (const FixedPeriod& period : FIXED_PERIODS)
        items.emplace_back(period.m_szText);
    if (AllDaysPeriodIndex(list) >= 0)
        items.push_back(ALL_DAYS_PERIOD_TEXT);
    items.push_back(list == PeriodList::ActionDates ? CUSTOM_DATES_PERIOD_TEXT : CUSTOM_PERIOD_TEXT);
    return items;
}

int CustomPeriodIndex(PeriodList list)
{
    // With the four fixed periods, the custom item is at 5 in RealLastLogon, after "All Days" at
    // 4, and at 4 in the other lists.
    return AllDaysPeriodIndex(list) >= 0 ? kFixedPeriods + 1 : kFixedPeriods;
}

ReportPeriod PeriodAt(PeriodList list, int nIndex, int nCustomDays)
{
    if (nIndex >= 0 && nIndex < kFixedPeriods)
        return {ReportPeriod::Kind::Fixed, FIXED_PERIODS[nIndex].m_nDays};
    // The test for a negative index is needed: lists without "All Days" report -1, which an index
    // of -1 would otherwise match.
    if (nIndex >= 0 && nIndex == AllDaysPeriodIndex(list))
        return {ReportPeriod::Kind::AllDays, 0};
    return {ReportPeriod::Kind::Custom, nCustomDays};
}

int FixedPeriodIndex(const wxString& strText)
{
    for (int i = 0; i < kFixedPeriods; ++i)
        if (strText == FIXED_PERIODS[i].m_szText)
            return i;
    return -1;
}

wxString PeriodResultText(const ReportPeriod& period, const wxString& strCustomDays)
{
    if (period.m_kind == ReportPeriod::Kind::AllDays)
        return ALL_DAYS_PERIOD_TEXT;
    if (period.m_kind == ReportPeriod::Kind::Fixed)
        for (const FixedPeriod& fixed : FIXED_PERIODS)
            if (fixed.m_nDays == period.m_nDays)
                return fixed.m_szText;
    // Also reached by a fixed period whose days are in no table row.
    return strCustomDays;
}
