/*
 * Runs tables of addresses and recipient lists through IsValidEmail and CheckRecipientList. The
 * first table sets accepted addresses beside ones that break a rule, with lengths just inside and
 * just beyond a limit. The second covers how a typed list is normalised into the text to be stored
 * and which of three outcomes it gets. Each row carries a name that is put into the failure trace.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/settings/EmailAddressCheck.h"

namespace
{
wxString Repeat(char c, size_t n)
{
    return wxString(c, n);
}

struct AddressCase
{
    const char* name;
    wxString address;
    bool bValid;
};

TEST(EmailAddressCheckTest, IsValidEmailAcceptsAndRefusesByEveryRule)
{
    // A domain of 63 characters whose labels all stay within 62: 59 + ".com".
    const wxString domain63 = Repeat('d', 59) + ".com";
    // 60 + 4 = 64 characters, one too many for the domain, while the label of 60 is still within
    // its own limit. The refusal therefore comes from the total length.
    const wxString domain64 = Repeat('d', 60) + ".com";
    // Blanks at the ends are trimmed, but a tab or line break there is refused, so control
    // characters must be looked for in the text as typed. Local parts of 64 and 65 characters mark
    // the limit on that side. In the C1 row the literal is split after \x85 because the "b" of
    // "brook" would otherwise be read as a further hex digit.
    const AddressCase cases[] = {
        {"plain address", "admin@quellbrook.test", true},
        {"blanks at both ends are trimmed", "  admin@quellbrook.test  ", true},
        {"digits, underscore, plus and exclamation mark", "a_1+b!c@x1.y_2.com", true},
        {"non-ASCII letters outside the last label", wxString::FromUTF8("jörg@müller.com"), true},
        {"local part of 64 characters", Repeat('l', 64) + "@quellbrook.test", true},
        {"domain of 63 characters", "a@" + domain63, true},
        {"hyphen inside a label", "a@mail-host.example.com", true},
        {"empty text", "", false},
        {"blank inside", "john smith@quellbrook.test", false},
        {"two at-signs", "a@b@quellbrook.test", false},
        {"no at-sign", "quellbrook.test", false},
        {"empty local part", "@quellbrook.test", false},
        {"empty domain", "admin@", false},
        {"local part of 65 characters", Repeat('l', 65) + "@quellbrook.test", false},
        {"domain of 64 characters", "a@" + domain64, false},
        {"local part starting with a dot", ".admin@quellbrook.test", false},
        {"local part ending with a dot", "admin.@quellbrook.test", false},
        {"two dots in the local part", "ad..min@quellbrook.test", false},
        {"semicolon in the local part", "ad;min@quellbrook.test", false},
        {"comma in the local part", "ad,min@quellbrook.test", false},
        {"domain starting with a dot", "admin@.quellbrook.test", false},
        {"domain ending with a dot", "admin@quellbrook.test.", false},
        {"two dots in the domain", "admin@quellbrook..test", false},
        {"domain without a dot", "admin@localhost", false},
        {"label of 63 characters", "a@" + Repeat('x', 63) + ".com", false},
        {"label starting with a hyphen", "a@-mail.quellbrook.test", false},
        {"label ending with a hyphen", "a@mail-.quellbrook.test", false},
        {"label with two hyphens in a row", "a@ma--il.quellbrook.test", false},
        {"comma in a label", "a@mail,x.quellbrook.test", false},
        {"semicolon in a label", "a@mail;x.quellbrook.test", false},
        {"a list of two addresses", "a@quellbrook.test;b@quellbrook.test", false},
        {"digit in the last label", "a@quellbrook.te5t", false},
        {"non-ASCII letter in the last label", wxString::FromUTF8("a@quellbrook.tëst"), false},
        {"line feed inside", "ad\nmin@quellbrook.test", false},
        {"carriage return and line feed at the end", "admin@quellbrook.test\r\n", false},
        {"tab inside the domain", "admin@quell\tbrook.test", false},
        {"tab at the end, which trimming alone would hide", "admin@quellbrook.test\t", false},
        {"DEL character", "admin@quellbrook.test\x7f", false},
        {"C1 control character", wxString::FromUTF8("admin@quell\xc2\x85""brook.test"), false},
    };
    for (const AddressCase& c : cases)
    {
        // Names the row in a failure message, since the rows share one EXPECT.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidEmail(c.address), c.bValid) << c.address;
    }
}

// One typed list with its outcome; recipients is left empty in rows where no normalised text is
// expected.
struct ListCase
{
    const char* name;
    wxString input;
    RecipientListCheck expected;
    wxString recipients; ///< the normalised field, checked when the list is valid
};

TEST(EmailAddressCheckTest, RecipientListIsTrimmedJoinedBySemicolonsAndCheckedPieceByPiece)
{
    // One separator may end the list, but an empty piece between two separators, or a separator
    // with no address at all, makes it invalid. Commas turn into semicolons, whereas blanks around
    // inner pieces stay: "a , b" is stored as "a ; b" even though each piece is checked without
    // them. A line break before a separator is not forgiven in the same way.
    const ListCase cases[] = {
        {"blanks only", "   ", RecipientListCheck::Empty, ""},
        {"one address", " admin@quellbrook.test ", RecipientListCheck::Valid, "admin@quellbrook.test"},
        {"comma becomes semicolon", "a@quellbrook.test,b@quellbrook.test", RecipientListCheck::Valid,
         "a@quellbrook.test;b@quellbrook.test"},
        {"blanks around the pieces are kept in the field", "a@quellbrook.test , b@quellbrook.test",
         RecipientListCheck::Valid, "a@quellbrook.test ; b@quellbrook.test"},
        {"a list may end with a separator", "a@quellbrook.test;", RecipientListCheck::Valid, "a@quellbrook.test;"},
        {"two separators in a row", "a@quellbrook.test;;b@quellbrook.test", RecipientListCheck::InvalidAddress, ""},
        {"comma and semicolon in a row", "a@quellbrook.test,;b@quellbrook.test",
         RecipientListCheck::InvalidAddress, ""},
        {"a separator alone", ";", RecipientListCheck::InvalidAddress, ""},
        {"second address bad", "a@quellbrook.test;b@quellbrook", RecipientListCheck::InvalidAddress, ""},
        {"line break before a separator", "a@quellbrook.test\n;b@quellbrook.test",
         RecipientListCheck::InvalidAddress, ""},
    };
    for (const ListCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A value that no row expects, so a valid row passes only if the call really writes its
        // output.
        wxString recipients = "stale";
        EXPECT_EQ(CheckRecipientList(c.input, recipients), c.expected);
        // For an empty or invalid list the output text is left unchecked; callers should go by the
        // returned outcome.
        if (c.expected == RecipientListCheck::Valid)
        {
            EXPECT_EQ(recipients, c.recipients);
        }
    }
}
}
