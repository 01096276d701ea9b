#include <gtest/gtest.h>

#include "platform/text/Utf16.h"
#include "support/TempFolder.h"

namespace
{
struct EncodingCase
{
    const wchar_t* text;
    const char* hex;
};

const EncodingCase kEncodings[] = {
    {L"", ""},
    {L"Ab", "41 00 62 00"},
    {L"\u00e9\u20ac", "e9 00 ac 20"},                       // Latin-1 and beyond in one unit each
    {L"\U0001F600", "3d d8 00 de"},                          // above U+FFFF: a surrogate pair
    {L"a\U00010000z\U0010FFFF", "61 00 00 d8 00 dc 7a 00 ff db ff df"}, // first and last pair
    {L"\r\n", "0d 00 0a 00"},
};
}

TEST(Utf16, TextBecomesLittleEndianCodeUnitsAndComesBackTheSame)
{
    for (const auto& c : kEncodings)
    {
        const wxString text(c.text);
        const std::string bytes = ToUtf16LE(text);
        EXPECT_EQ(Hex(bytes), c.hex) << "text of " << text.length() << " characters";
        EXPECT_EQ(FromUtf16LE(bytes), text) << c.hex;
        EXPECT_EQ(FromUtf16(ToUtf16(text)), text) << c.hex;
    }
}

TEST(Utf16, PairIsOneCharacterAndCodeUnitsCountTwice)
{
    const wxString text(L"x\U0001F600");
    EXPECT_EQ(text.length(), 2u);
    EXPECT_EQ(ToUtf16(text).size(), 3u);
    EXPECT_EQ(FromUtf16LE(std::string("\x3d\xd8\x00\xde", 4)).length(), 1u);
}

TEST(Utf16, LoneSurrogatesFromADamagedFileAreKeptUnitForUnit)
{
    // A high surrogate at the end, a low one alone, and a high one followed by a plain character.
    const std::string damaged("\x3d\xd8\x41\x00\x00\xde\x00\xd8", 8);
    const wxString text = FromUtf16LE(damaged);
    ASSERT_EQ(text.length(), 4u);
    EXPECT_EQ(static_cast<unsigned>(text[0].GetValue()), 0xD83Du);
    EXPECT_EQ(static_cast<unsigned>(text[1].GetValue()), 0x41u);
    EXPECT_EQ(ToUtf16LE(text), damaged);
}

TEST(Utf16, OddLastByteIsNotACodeUnit)
{
    EXPECT_EQ(FromUtf16LE(std::string("A\x00" "B", 3)), "A");
}

TEST(Utf16, AppendedPiecesGiveTheBytesOfTheWholeTextAfterWhatWasThere)
{
    // Pairs at the start, middle and end of a piece, an empty piece and a character past U+10FFFF:
    // the buffer is sized from the characters of each piece before any is written.
    std::string bytes("\xFF\xFE", 2);
    const std::wstring pieces[] = {L"\U0001F600a", L"", L"b\U00010000c", std::wstring(1, wchar_t(0x110000)),
                                   L"\U0010FFFF"};
    for (const std::wstring& piece : pieces)
        AppendUtf16LE(bytes, piece.data(), piece.size());
    EXPECT_EQ(Hex(bytes), "ff fe 3d d8 00 de 61 00 62 00 00 d8 00 dc 63 00 fd ff ff db ff df");
}
