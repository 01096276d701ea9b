// The period and account type tables: every list's items as the pages and the wizard show them,
// what a chosen item means for a search, and the texts the files and stored settings hold.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/AccountType.h"
#include "core/settings/ReportPeriod.h"

namespace
{
// Each item is closed by a bar, the last one too, so a missing, extra or empty item changes the
// text: two empty items give "||", while an empty list gives "".
std::string Joined(const std::vector<wxString>& items)
{
    std::string text;
    for (const wxString& item : items)
        text += item.utf8_string() + "|";
    return text;
}
}

// The items are compared together with the positions the index functions report. "All Days" stands
// at 4 in the RealLastLogon list and pushes "Custom" to 5; in the other lists "Custom" follows the
// four fixed periods at 4.
TEST(ReportPeriod, EachListShowsTheFixedPeriodsThenItsOwnLastItems)
{
    const struct
    {
        PeriodList list;
        const char* items;
        int nCustom;
        // -1 where the list has no "All Days" item.
        int nAllDays;
    } cases[] = {
        {PeriodList::Inactive, "Last 1 Day|Last 7 Days|Last 15 Days|Last 30 Days|Custom|", 4, -1},
        {PeriodList::RealLastLogon, "Last 1 Day|Last 7 Days|Last 15 Days|Last 30 Days|All Days|Custom|", 5, 4},
        {PeriodList::Action, "Last 1 Day|Last 7 Days|Last 15 Days|Last 30 Days|Custom|", 4, -1},
        {PeriodList::ActionDates, "Last 1 Day|Last 7 Days|Last 15 Days|Last 30 Days|Custom Period|", 4, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.items);
        EXPECT_EQ(Joined(PeriodItems(c.list)), c.items);
        EXPECT_EQ(CustomPeriodIndex(c.list), c.nCustom);
        EXPECT_EQ(AllDaysPeriodIndex(c.list), c.nAllDays);
    }
}

// An index means nothing without its list: 4 is the custom item for Inactive, but every day for
// RealLastLogon.
TEST(ReportPeriod, AChosenItemIsAFixedPeriodEveryDayOrTheTypedDays)
{
    const struct
    {
        PeriodList list;
        int nIndex;
        ReportPeriod::Kind kind;
        int nDays;
        const char* result; ///< as the search's result names it, "012" typed for a custom one
    } cases[] = {
        {PeriodList::Inactive, 0, ReportPeriod::Kind::Fixed, 1, "Last 1 Day"},
        {PeriodList::Inactive, 1, ReportPeriod::Kind::Fixed, 7, "Last 7 Days"},
        {PeriodList::Inactive, 2, ReportPeriod::Kind::Fixed, 15, "Last 15 Days"},
        {PeriodList::Inactive, 3, ReportPeriod::Kind::Fixed, 30, "Last 30 Days"},
        {PeriodList::Inactive, 4, ReportPeriod::Kind::Custom, 12, "012"},
        {PeriodList::RealLastLogon, 4, ReportPeriod::Kind::AllDays, 0, "All Days"},
        {PeriodList::RealLastLogon, 5, ReportPeriod::Kind::Custom, 12, "012"},
        // No selection at all searches as the custom item did.
        {PeriodList::Inactive, -1, ReportPeriod::Kind::Custom, 12, "012"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nIndex);
        // The typed 12 is passed for each row, so the fixed rows also show that it is ignored
        // there: index 1 still gives 7 days, and "All Days" gives 0.
        const ReportPeriod period = PeriodAt(c.list, c.nIndex, 12);
        EXPECT_EQ(period.m_kind, c.kind);
        EXPECT_EQ(period.m_nDays, c.nDays);
        // A custom period is named by the typed text, not by its number, so "012" keeps its zero
        // although m_nDays is 12.
        EXPECT_EQ(PeriodResultText(period, "012"), c.result);
    }
}

TEST(ReportPeriod, AStoredActionPeriodIsFoundByItsTextOnly)
{
    EXPECT_EQ(FixedPeriodIndex("Last 1 Day"), 0);
    EXPECT_EQ(FixedPeriodIndex("Last 30 Days"), 3);
    // The search respects letter case and covers just the four fixed periods. Custom texts give
    // -1, and so does "All Days", although one list shows it.
    EXPECT_EQ(FixedPeriodIndex("last 30 days"), -1);
    EXPECT_EQ(FixedPeriodIndex("Custom 12"), -1);
    EXPECT_EQ(FixedPeriodIndex("All Days"), -1);
}

TEST(AccountType, TheListsTheFilesAndTheStoredSettingsReadOneTable)
{
    EXPECT_EQ(Joined(AccountTypeItems(AccountTypeSpelling::Upper)), "USER/COMPUTER|USER ONLY|COMPUTER ONLY|");
    EXPECT_EQ(Joined(AccountTypeItems(AccountTypeSpelling::Mixed)), "User/Computer|User Only|Computer Only|");
    const struct
    {
        const char* text;
        int exact;
        int anyCase;
    } cases[] = {
        {"USER/COMPUTER", 0, 0}, {"USER ONLY", 1, 1},  {"COMPUTER ONLY", 2, 2},
        {"user only", -1, 1},    {"User Only", -1, 1}, {"EVERYONE", -1, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FindAccountType(c.text, false), c.exact) << c.text;
        EXPECT_EQ(FindAccountType(c.text, true), c.anyCase) << c.text;
        // A text without an exact match falls back to index 0. "user only" therefore gives 0 here,
        // although the search that ignores case finds it at 1.
        EXPECT_EQ(AccountTypeIndex(c.text), c.exact < 0 ? 0 : c.exact) << c.text;
    }
    EXPECT_EQ(AccountTypeText(2), "COMPUTER ONLY");
    // An index past either end of the table gives the first type, so no caller gets an empty text.
    EXPECT_EQ(AccountTypeText(3), "USER/COMPUTER");
    EXPECT_EQ(AccountTypeText(-1), "USER/COMPUTER");
    EXPECT_EQ(KnownAccountType(1), 1);
    EXPECT_EQ(KnownAccountType(7), 0);
}
