/*
 * Covers the list of accounts kept out of processing: its comma-separated text form, the match of
 * an account against it, and the one name that may not be removed. Splitting keeps blanks and
 * empty names so that joining restores the same text; blanks are disregarded only when an account
 * is matched.
 */
#include <gtest/gtest.h>

#include "core/directory/ExclusionList.h"

namespace
{
std::vector<std::string> Utf8(const std::vector<wxString>& names)
{
    std::vector<std::string> out;
    for (const wxString& name : names)
        out.push_back(name.utf8_string());
    return out;
}
}

TEST(ExclusionList, TextSplitsAtEveryCommaKeepingBlanksAndEmptyNames)
{
    const struct
    {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {"alice", {"alice"}},
        {"alice,bob", {"alice", "bob"}},
        {" alice , bob", {" alice ", " bob"}},
        {"alice,,bob", {"alice", "", "bob"}},
        {"alice,", {"alice", ""}},
        {",", {"", ""}},
        {"a\\,b", {"a\\", "b"}}, // a backslash escapes nothing
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Utf8(SplitExclusionText(c.text)), c.names) << c.text;
        // The empty text gives no names, not one empty name; joining an empty list is checked
        // after the loop.
        if (!c.names.empty())
        {
            EXPECT_EQ(JoinExclusionText(SplitExclusionText(c.text)), c.text);
        }
    }
    EXPECT_EQ(JoinExclusionText({}), "");
}

TEST(ExclusionList, AccountIsExcludedWhateverTheLetterCaseOrBlanksAroundTheGivenName)
{
    // The entry with blanks must match after trimming, and the empty entry must match none of the
    // accounts below.
    const std::vector<wxString> excluded{" Bob.Baker ", "WS-OLD01$", "", wxString::FromUTF8("J\u00d6RG")};
    const struct
    {
        const char* account;
        bool excluded;
    } cases[] = {
        {"bob.baker", true},
        {"BOB.BAKER", true},
        {"ws-old01$", true},
        {"WS-OLD01", false},
        {"bob", false},
        {"alice.archer", false},
        {"j\u00f6rg", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsExcludedAccount(excluded, wxString::FromUTF8(c.account)), c.excluded) << c.account;
    EXPECT_FALSE(IsExcludedAccount({}, "Administrator"));
}

TEST(ExclusionList, OnlyTheAdministratorSpelledExactlyStaysExcluded)
{
    EXPECT_FALSE(CanRemoveFromExclusion("Administrator"));
    // Unlike the match above, this comparison is exact in case and blanks.
    for (const char* name : {"administrator", "ADMINISTRATOR", " Administrator", "Administrator2", ""})
        EXPECT_TRUE(CanRemoveFromExclusion(name)) << name;
}
