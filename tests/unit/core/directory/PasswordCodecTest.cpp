/*
 * Takes passwords through their two stored forms and back. ScrambleText writes the protected form,
 * a marker followed by base64 that depends on the machine key; ScrambledForm gives the other, an
 * exclusive-or with a fixed key followed by reversal. UnscrambleText reads both and tells them
 * apart by the first character. The fixture points the machine key at a file in its own temporary
 * folder, and tests switch to another key with a nested ScopedMachineKey.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/log.h>

#include "core/directory/PasswordCodec.h"
#include "platform/text/Utf16.h"
#include "support/ScopedMachineKey.h"
#include "support/TempFolder.h"

namespace
{
/// The printable characters U+0020 to U+007E.
wxString Printable()
{
    wxString text;
    for (wchar_t c = 0x20; c <= 0x7E; ++c)
        text += c;
    return text;
}

wxString Reversed(const wxString& text)
{
    std::wstring w = text.ToStdWstring();
    std::reverse(w.begin(), w.end());
    return wxString(w);
}

class PasswordCodec : public ::testing::Test
{
protected:
    TempFolder m_folder;
    // Must stay below m_folder, whose path its initializer uses.
    ScopedMachineKey m_key{m_folder.Path("machine.key")};
    wxLogNull m_noLog; // unreadable values are logged; the tests look at the result
};
}

TEST_F(PasswordCodec, ProtectedFormReadsBackEveryPassword)
{
    for (const wchar_t* password : {L"Quell-Test-2026!", L"", L"P\u00e4ssw\u00f6rd\u20ac", L"x\U0001F600y", L"a\nb\r"})
    {
        const wxString stored = ScrambleText(password);
        ASSERT_TRUE(stored.StartsWith(kProtectedMarker)) << stored;
        // The stored form must not contain the password in clear. An empty text is found in every
        // string, so for the empty password a control character that base64 cannot contain is
        // searched for instead.
        EXPECT_EQ(stored.find(wxString(password).empty() ? wxString("\x01") : wxString(password)), wxString::npos);
        EXPECT_EQ(UnscrambleText(stored), wxString(password));
    }
}

TEST_F(PasswordCodec, ProtectedFormIsMarkerAndStandardBase64)
{
    const wxString stored = ScrambleText("secret");
    const wxString base64 = stored.Mid(wxString(kProtectedMarker).length());
    ASSERT_FALSE(base64.empty());
    EXPECT_EQ(base64.length() % 4, 0u);
    EXPECT_EQ(base64.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              wxString::npos);
}

TEST_F(PasswordCodec, ScrambledFormOfAKnownTextIsReadBack)
{
    // 'a' ^ 0x17 = 'v', 'b' -> 'u', 'c' -> 't', then reversed.
    EXPECT_EQ(ScrambledForm("abc"), "tuv");
    EXPECT_EQ(UnscrambleText("tuv"), "abc");
    EXPECT_EQ(UnscrambleText(""), "");
}

TEST_F(PasswordCodec, PrintableTextSurvivesTheScrambledForm)
{
    const wxString text = Printable();
    const wxString scrambled = ScrambledForm(text);
    EXPECT_EQ(scrambled.length(), text.length());
    EXPECT_EQ(UnscrambleText(scrambled), text);
    // Each character is changed without regard to its place, so reversing the input only reverses
    // the output.
    EXPECT_EQ(ScrambledForm(Reversed(text)), Reversed(scrambled));
}

TEST_F(PasswordCodec, ScrambledFormKeepsOnlySevenBitCharacters)
{
    // U+00E9 comes back sign-extended, U+20AC as its low 8 bits sign-extended, and a character
    // whose low 8 bits are the key becomes U+0000 in the scrambled form.
    EXPECT_EQ(UnscrambleText(ScrambledForm(L"\u00e9")), wxString(L"\uffe9"));
    EXPECT_EQ(UnscrambleText(ScrambledForm(L"\u20ac")), wxString(L"\uffac"));
    // U+0141 has the low 8 bits 0x41, the same as 'A', so the two different characters come back
    // as one.
    EXPECT_EQ(UnscrambleText(ScrambledForm(L"\u0041\u0141")), wxString(L"AA"));
    const wxString keyed = ScrambledForm(wxString(wchar_t(kScrambleKey)));
    ASSERT_EQ(keyed.length(), 1u);
    EXPECT_EQ(keyed[0].GetValue(), 0u);
}

TEST_F(PasswordCodec, FormsAreToldApartByTheirFirstCharacter)
{
    wxString everything;
    // Surrogates are skipped because they are no characters on their own; all other 16-bit values
    // except zero take part.
    for (unsigned u = 1; u <= 0xFFFF; ++u)
        if (u < 0xD800 || u > 0xDFFF)
            everything += wchar_t(u);
    // An 8-bit result that is sign-extended can only land in 0x00 to 0x7F or 0xFF80 to 0xFFFF. The
    // protected form starts in the gap between, so no scrambled value can be mistaken for it.
    for (const char16_t unit : ToUtf16(ScrambledForm(everything)))
        ASSERT_TRUE(unit <= 0x7F || unit >= 0xFF80) << std::hex << unsigned(unit);
    const char16_t first = ToUtf16(ScrambleText("secret"))[0];
    EXPECT_TRUE(first >= 0x80 && first <= 0xFF7F);
}

TEST_F(PasswordCodec, ValueFromAnotherMachineReadsAsEmpty)
{
    // Makes the fixture's key before the other one is used, so that the later read meets a wrong
    // key and not an absent one.
    ASSERT_FALSE(ScrambleText("this machine's key exists").empty());
    wxString stored;
    {
        ScopedMachineKey other(m_folder.Path("other-machine.key"));
        stored = ScrambleText("secret");
    }
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(UnscrambleText(stored), "");
    // And on the machine that made it, it reads again.
    ScopedMachineKey back(m_folder.Path("other-machine.key"));
    EXPECT_EQ(UnscrambleText(stored), "secret");
}

TEST_F(PasswordCodec, DamagedProtectedValuesReadAsEmpty)
{
    const wxString good = ScrambleText("secret");
    const wxString marker(kProtectedMarker);
    const wxString base64 = good.Mid(marker.length());
    // In order: no data, characters outside base64, a cut end, a changed start, two values with a
    // foreign first character, and an extra character at the end. The foreign ones start in the
    // range that the scrambled form cannot produce, so they must not be unscrambled as such.
    for (const wxString& stored :
         {marker, marker + "!!!!", marker + base64.Left(base64.length() - 4), marker + "AAAA" + base64.Mid(4),
          wxString(L"\u00a7") + base64, wxString(L"\u00e9\u00e9"), good + "x"})
        EXPECT_EQ(UnscrambleText(stored), "") << stored;
}

TEST_F(PasswordCodec, NoStoredPasswordWhenTheKeyCannotBeMade)
{
    // No folder can be made under /proc, so the key file cannot be created. The result is empty
    // and does not fall back to the scrambled form.
    ScopedMachineKey unusable("/proc/no-such-folder/machine.key");
    EXPECT_EQ(ScrambleText("secret"), "");
}

namespace
{
// Counts every record that reaches it, whatever its level.
class CountingLog : public wxLog
{
public:
    int m_nRecords = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++m_nRecords; }
};
}

// Does not use the fixture, whose wxLogNull switches logging off and would make a count of zero
// prove nothing.
TEST(PasswordCodecReports, UnreadableAndUnstorablePasswordsGoToStandardErrorNeverToTheLog)
{
    TempFolder folder;
    wxString stored;
    {
        ScopedMachineKey other(folder.Path("other-machine.key"));
        stored = ScrambleText("secret");
    }
    ASSERT_FALSE(stored.empty());
    ScopedMachineKey key(folder.Path("machine.key"));
    ASSERT_FALSE(ScrambleText("makes this machine's key").empty());

    CountingLog log;
    wxLog* pOld = wxLog::SetActiveTarget(&log);
    // Logging must be on, or the count would stay at zero even if the codec did log.
    const bool bWasEnabled = wxLog::EnableLogging(true);
    ::testing::internal::CaptureStderr();
    const wxString read = UnscrambleText(stored);
    wxString storedWithoutKey;
    {
        ScopedMachineKey unusable("/proc/no-such-folder/machine.key");
        storedWithoutKey = ScrambleText("secret");
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    wxLog::EnableLogging(bWasEnabled);
    // The log is a local object, so the former target has to be back before the test ends and
    // destroys it.
    wxLog::SetActiveTarget(pOld);

    EXPECT_EQ(read, "");
    EXPECT_EQ(storedWithoutKey, "");
    EXPECT_EQ(log.m_nRecords, 0);
    EXPECT_NE(err.find("A stored password cannot be read on this machine and is taken as empty: The protected value "
                       "was made on another machine or is damaged.\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("A password cannot be stored: "), std::string::npos) << err;
    // The message may give the cause but not the password itself.
    EXPECT_EQ(err.find("secret"), std::string::npos) << err;
}
