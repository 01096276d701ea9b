#pragma once
#include <vector>

#include <wx/string.h>

// The report periods, one table: each fixed period's days and the text the period lists, the report
// files and the stored action schedules show, then the lists' own last items. The report pages, the
// searches, the schedule wizard and the scheduled reports read their periods here; a search is
// given the period, never a list's text.

struct FixedPeriod
{
    int m_nDays;
    const char* m_szText;
};

inline constexpr FixedPeriod FIXED_PERIODS[] = {
    {1, "Last 1 Day"},
    {7, "Last 7 Days"},
    {15, "Last 15 Days"},
    {30, "Last 30 Days"},
};
inline const wxString ALL_DAYS_PERIOD_TEXT = "All Days";
/// The custom number of days of the account reports' and the wizard's lists.
inline const wxString CUSTOM_PERIOD_TEXT = "Custom";
/// The custom dates of the performed-actions page.
inline const wxString CUSTOM_DATES_PERIOD_TEXT = "Custom Period";
/// "All Days" as a schedule stores it.
inline const wxString ALL_DAYS_STORED_PERIOD = "All";

/// The period lists: the fixed periods, then "All Days" for the real last logon, then the custom item.
enum class PeriodList
{
    Inactive,      ///< the inactive accounts' page and the wizard's list
    RealLastLogon, ///< with "All Days"
    Action,        ///< the wizard's action reports: as Inactive
    ActionDates    ///< the performed-actions page: its custom item takes two dates
};

/// A period chosen in a list.
struct ReportPeriod
{
    enum class Kind
    {
        Fixed,
        AllDays,
        Custom
    };
    Kind m_kind = Kind::Fixed;
    int m_nDays = 0; ///< a fixed or custom period's days
};

/// A list's items, in order.
std::vector<wxString> PeriodItems(PeriodList list);

/// The index of "All Days" in a list, -1 in a list without it.
int AllDaysPeriodIndex(PeriodList list);
/// The index of a list's custom item, its last.
int CustomPeriodIndex(PeriodList list);

/// The period of a list's item, the custom item (or an index past the fixed ones that is not "All
/// Days") with nCustomDays.
ReportPeriod PeriodAt(PeriodList list, int nIndex, int nCustomDays);

/// The fixed period whose text the text is, -1 for any other (a stored action period).
int FixedPeriodIndex(const wxString& strText);

/// The period as a search's result names it: a fixed period's text, "All Days", or the custom
/// days as typed.
wxString PeriodResultText(const ReportPeriod& period, const wxString& strCustomDays);
