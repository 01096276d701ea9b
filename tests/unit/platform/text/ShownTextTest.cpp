/*
 * Checks how text from outside is made visible before display. ShownText rewrites control,
 * line-breaking and bidirectional characters as printable ASCII, and ShownLine gives the same
 * forms but also holds the result to 2000 characters. Tables pair UTF-8 input with the exact
 * expected output, and further checks feed a result back in to prove that a second pass changes
 * nothing.
 */
#include <gtest/gtest.h>

#include "platform/text/ShownText.h"

namespace
{
// The size is passed along so that a NUL inside the text doesn't end it, which the "CR LF and NUL"
// case depends on.
wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}
}

TEST(ShownText, EveryControlCharacterIsWrittenOutAndEverythingElseKept)
{
    struct Case
    {
        const char* name;
        std::string text; ///< UTF-8
        std::string shown;
    };
    // ASCII controls become \x and two lowercase hex digits; those from U+0080 up become <U+XXXX>.
    // Some literals are split because a hex escape takes in every hex digit after it: "\x85b"
    // would be read as one escape.
    const std::vector<Case> cases = {
        {"plain text", "Domain QUELLBROOK\\admin: 550 no", "Domain QUELLBROOK\\admin: 550 no"},
        {"tab is kept", "a\tb", "a\tb"},
        {"ESC colour sequence", "550 \x1b[31mred\x1b[0m", "550 \\x1b[31mred\\x1b[0m"},
        {"OSC title with BEL", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"BS, VT, FF", "a\bb\vc\fd", "a\\x08b\\x0bc\\x0cd"},
        {"CR LF and NUL", std::string("x\r\ny\0z", 6), "x\\x0d\\x0ay\\x00z"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"C1 NEL and CSI", "a\xc2\x85" "b\xc2\x9b" "31m", "a<U+0085>b<U+009B>31m"},
        {"line and paragraph separators", "a\xe2\x80\xa8" "b\xe2\x80\xa9", "a<U+2028>b<U+2029>"},
        {"bidirectional controls", "\xe2\x80\xae" "txt.exe\xe2\x81\xa6\xe2\x80\x8f\xd8\x9c",
         "<U+202E>txt.exe<U+2066><U+200F><U+061C>"},
        {"other letters are kept", "Grüße \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0", "Grüße \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText(FromUtf8(c.text)).utf8_string(), c.shown);
    }
}

// This holds because a backslash already in the text is not escaped itself; doubling it would make
// the text grow with each pass.
TEST(ShownText, WhatIsShownAlreadyIsShownTheSame)
{
    const wxString strShown = ShownText(FromUtf8("\x1b[2J\xe2\x80\xae \\x1b <U+202E>\r\n"));
    EXPECT_EQ(ShownText(strShown), strShown);
}

TEST(ShownLine, ALongTextIsCutToTwoThousandCharactersWithHowManyWereLeftOut)
{
    // This tail pushes the control cases past 2000, since 1970 characters and a four-character
    // escape alone would fit uncut.
    const std::string a(100, 'a');
    struct Case
    {
        const char* name;
        std::string text; ///< UTF-8
        std::string shown;
    };
    // Past the bound, 26 characters are kept for the note of a text of four-digit length.
    const std::vector<Case> cases = {
        {"at the bound", std::string(2000, 'a'), std::string(2000, 'a')},
        {"one past it", std::string(2001, 'a'), std::string(1974, 'a') + " ... (27 characters cut)"},
        {"many past it", std::string(2500, 'a'), std::string(1974, 'a') + " ... (526 characters cut)"},
        // A control written out as four characters is shown whole or not at all.
        {"a control that fits", std::string(1970, 'a') + "\x1b" + a,
         std::string(1970, 'a') + "\\x1b ... (100 characters cut)"},
        {"a control that does not fit", std::string(1972, 'a') + "\x1b" + a,
         std::string(1972, 'a') + " ... (101 characters cut)"},
        {"a wide control that does not fit", std::string(1968, 'a') + "\xe2\x80\xae" + a,
         std::string(1968, 'a') + " ... (101 characters cut)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString strShown = ShownLine(FromUtf8(c.text));
        EXPECT_EQ(strShown.utf8_string(), c.shown);
        // Passed on by another program, it is not cut again.
        EXPECT_EQ(ShownLine(strShown), strShown);
    }
}

TEST(ShownLine, AServersReplyOfThreeHundredThousandCharactersBecomesOneBoundedLine)
{
    std::string reply = "550 \x1b[31m\xe2\x80\xae" "evil\r\n";
    reply += std::string(300000, 'x');
    const wxString strShown = ShownLine(FromUtf8(reply));
    // "550 " "\x1b" "[31m" "<U+202E>" "evil" "\x0d" "\x0a": 32 characters for 16 of the reply's,
    // and 28 kept for the note of a text of six-digit length.
    EXPECT_EQ(strShown.utf8_string(), "550 \\x1b[31m<U+202E>evil\\x0d\\x0a" + std::string(1940, 'x') +
                                          " ... (298060 characters cut)");
    // The bound is met exactly, 1972 + 28, because the number cut has six digits like the text's
    // length.
    EXPECT_EQ(strShown.length(), 2000u);
}
