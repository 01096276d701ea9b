#include <gtest/gtest.h>

#include "platform/text/ShownText.h"

namespace
{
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

TEST(ShownText, WhatIsShownAlreadyIsShownTheSame)
{
    const wxString strShown = ShownText(FromUtf8("\x1b[2J\xe2\x80\xae \\x1b <U+202E>\r\n"));
    EXPECT_EQ(ShownText(strShown), strShown);
}

TEST(ShownLine, ALongTextIsCutAfterTwoThousandShownCharactersWithHowManyWereLeftOut)
{
    const std::string a1996(1996, 'a');
    const std::string a1998(1998, 'a');
    struct Case
    {
        const char* name;
        std::string text; ///< UTF-8
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"at the bound", std::string(2000, 'a'), std::string(2000, 'a')},
        {"one past it", std::string(2001, 'a'), std::string(2000, 'a') + " ... (1 character cut)"},
        {"many past it", std::string(2500, 'a'), std::string(2000, 'a') + " ... (500 characters cut)"},
        // A control written out as four characters is shown whole or not at all.
        {"a control that fits", a1996 + "\x1b", a1996 + "\\x1b"},
        {"a control that does not fit", a1998 + "b\x1b", a1998 + "b ... (1 character cut)"},
        {"a wide control that does not fit", a1998 + "\xe2\x80\xae" "b", a1998 + " ... (2 characters cut)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownLine(FromUtf8(c.text)).utf8_string(), c.shown);
    }
}

TEST(ShownLine, AServersReplyOfThreeHundredThousandCharactersBecomesOneBoundedLine)
{
    std::string reply = "550 \x1b[31m\xe2\x80\xae" "evil\r\n";
    reply += std::string(300000, 'x');
    const wxString strShown = ShownLine(FromUtf8(reply));
    // "550 " "\x1b" "[31m" "<U+202E>" "evil" "\x0d" "\x0a": 32 characters for 16 of the reply's.
    EXPECT_EQ(strShown.utf8_string(), "550 \\x1b[31m<U+202E>evil\\x0d\\x0a" + std::string(1968, 'x') +
                                          " ... (298032 characters cut)");
}
