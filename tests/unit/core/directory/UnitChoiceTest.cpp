// What a page keeps of the unit picker's answer.
#include <gtest/gtest.h>

#include "core/directory/UnitChoice.h"

TEST(UnitChoice, NoneOrEveryListedUnitCoversTheDomainOtherwiseTheNamesAreJoined)
{
    const UnitChoice earlier{"Sales", {"Sales"}, {"OU=Sales,DC=q,DC=test"}};
    struct Case
    {
        std::vector<wxString> m_names;
        size_t m_nListed;
        const char* m_szText;
        std::vector<wxString> m_expectedNames;
    } cases[] = {
        {{}, 5, "All", {"Sales"}},
        {{"A", "A/B", "C"}, 3, "All", {"Sales"}},
        {{"A"}, 3, "A", {"A"}},
        {{"A", "A/B"}, 3, "A;A/B", {"A", "A/B"}},
        // The picker listed nothing (its fill failed part-way): what was ticked is still a choice.
        {{"A"}, 0, "A", {"A"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_szText);
        UnitChoice choice = earlier;
        std::vector<wxString> DNs;
        for (const wxString& name : c.m_names)
            DNs.push_back("OU=" + name + ",DC=q,DC=test");
        ApplyPickedUnits(choice, c.m_names, DNs, c.m_nListed);
        EXPECT_EQ(choice.m_strText, c.m_szText);
        EXPECT_EQ(choice.IsAll(), std::string(c.m_szText) == "All");
        EXPECT_EQ(choice.m_names, c.m_expectedNames);
        EXPECT_EQ(choice.m_DNs.size(), c.m_expectedNames.size());
    }
}
