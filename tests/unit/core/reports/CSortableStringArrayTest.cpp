/*
 * Checks two ways of ordering texts: one ignores case and returns positions, the other sorts an
 * array in place and respects case. The comparison by UTF-16 code units is also tested directly,
 * since its results differ from code point order for characters outside the basic plane.
 */
#include <gtest/gtest.h>

#include "core/reports/CSortableStringArray.h"

namespace
{
// CaseBlindOrder yields indexes and leaves its input alone, so the texts are picked here: beta,
// Alpha, alpha ascending gives 1, 2, 0.
std::vector<wxString> Ordered(const std::vector<wxString>& texts, bool bAscending)
{
    std::vector<wxString> result;
    for (size_t nIndex : CaseBlindOrder(texts, bAscending))
        result.push_back(texts[nIndex]);
    return result;
}
}

TEST(CaseBlindOrder, SortsWithoutRegardToCaseAndKeepsEqualTextsInTheirOrder)
{
    const struct
    {
        const char* name;
        std::vector<wxString> input;
        bool ascending;
        std::vector<wxString> expected;
    } cases[] = {
        {"ascending", {"beta", "Alpha", "alpha"}, true, {"Alpha", "alpha", "beta"}},
        {"descending keeps equal keys in order", {"beta", "Alpha", "alpha"}, false, {"beta", "Alpha", "alpha"}},
        {"equal keys in either written order", {"alpha", "beta", "ALPHA"}, true, {"alpha", "ALPHA", "beta"}},
        // Upper-cased keys: "Z" (U+005A) is below "_" (U+005F), though "z" is above it.
        {"code units after upper case", {"_under", "zebra"}, true, {"zebra", "_under"}},
        {"shorter prefix first", {"abc", "ab", "a"}, true, {"a", "ab", "abc"}},
        {"empty list", {}, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ordered(c.input, c.ascending), c.expected) << c.name;
}

TEST(CompareUtf16, OrdersByUtf16CodeUnitsNotCodePoints)
{
    // U+1F600 is a surrogate pair (D83D DE00) in UTF-16 and so sorts before U+FF21, though its
    // code point is higher.
    const wxString strEmoji = wxString::FromUTF8("\xF0\x9F\x98\x80");
    const wxString strFullwidthA = wxString::FromUTF8("\xEF\xBC\xA1");
    EXPECT_LT(CompareUtf16(strEmoji, strFullwidthA), 0);
    EXPECT_GT(CompareUtf16(strFullwidthA, strEmoji), 0);
    // U+D7FF is the last unit below the surrogates, so the pair's first unit D83D still sorts
    // above it.
    EXPECT_GT(CompareUtf16(strEmoji, wxString::FromUTF8("\xED\x9F\xBF")), 0); // U+D7FF
    EXPECT_EQ(CompareUtf16("same", "same"), 0);
    EXPECT_LT(CompareUtf16("B", "a"), 0);
}

TEST(CSortableStringArray, SortsInPlaceByTextInEitherDirection)
{
    CSortableStringArray array{"beta", "Alpha", "alpha", "_x", "Zed"};
    // Case counts here: A is 0x41, Z 0x5A, the underscore 0x5F and a 0x61, so Zed comes before
    // alpha.
    array.Sort(true);
    EXPECT_EQ(array, (std::vector<wxString>{"Alpha", "Zed", "_x", "alpha", "beta"}));
    array.Sort(false);
    EXPECT_EQ(array, (std::vector<wxString>{"beta", "alpha", "_x", "Zed", "Alpha"}));
}
