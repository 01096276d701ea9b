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
