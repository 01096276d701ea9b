/*
 * Turns passwords into their stored text and back. Writing goes through ProtectPassword alone;
 * reading starts in UnscrambleText, which looks at the first UTF-16 unit and sends the text either
 * to UnprotectPassword or through the scramble mapping. ScrambleText and UnscrambleText swallow a
 * failure into an empty result and a line on standard error, while the two functions beneath them
 * hand the reason to the caller.
 */
#include "core/directory/PasswordCodec.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <wx/base64.h>

#include "platform/protect/DataProtection.h"
#include "platform/text/Utf16.h"

namespace
{
// Low 8 bits XOR the key, widened back to 16 bits by sign extension; the high 8 bits are dropped.
char16_t ScrambleUnit(char16_t unit)
{
    const unsigned nLow = (static_cast<unsigned>(unit) & 0xFFu) ^ kScrambleKey;
    // 'A' (0x41) becomes 0x56, and 0x56 becomes 0x41 again; 0xE9 becomes 0xFE, which is widened to
    // 0xFFFE.
    return static_cast<char16_t>((nLow & 0x80u) ? (0xFF00u | nLow) : nLow);
}

// Serves both directions for units below 0x80: "AB" maps to "VU" and is reversed to "UV", and "UV"
// gives "AB" again.
std::u16string MapAndReverse(std::u16string units)
{
    std::transform(units.begin(), units.end(), units.begin(), ScrambleUnit);
    std::reverse(units.begin(), units.end());
    return units;
}

bool IsProtectedStart(char16_t unit)
{
    // ScrambleUnit yields 0x0000 to 0x007F or 0xFF80 to 0xFFFF, so these bounds are exactly the
    // gap between its two ranges.
    return unit >= 0x0080 && unit <= 0xFF7F;
}

// Standard error, not wx's log: in the window program the log opens boxes of its own, outside the
// message-box function, on every read. What the user must see the callers show once.
void Report(const wxString& strText)
{
    std::fprintf(stderr, "%s\n", static_cast<const char*>(strText.utf8_str()));
}
}

bool ProtectPassword(const wxString& strPassword, wxString& strStored, wxString& strError)
{
    strStored.clear();
    std::string sealed;
    std::string plain = ToUtf16LE(strPassword);
    const bool bOk = ProtectData(plain, sealed, strError);
    // Overwritten before the result is looked at, so a failed call passes through here too.
    std::fill(plain.begin(), plain.end(), '\0');
    if (bOk)
        strStored = wxString(kProtectedMarker) + wxBase64Encode(sealed.data(), sealed.size());
    return bOk;
}

bool UnprotectPassword(const wxString& strStored, wxString& strPassword, wxString& strError)
{
    strPassword.clear();
    const wxString strMarker(kProtectedMarker);
    if (!strStored.StartsWith(strMarker))
    {
        strError = "it is not in a form this system writes.";
        return false;
    }
    const wxString strBase64 = strStored.Mid(strMarker.length());
    size_t nErrorAt = 0;
    const wxMemoryBuffer sealed = wxBase64Decode(strBase64, wxBase64DecodeMode_Strict, &nErrorAt);
    // An empty buffer stands for both a decoding error and a marker with nothing after it.
    if (sealed.GetDataLen() == 0)
    {
        strError = "its Base64 text is damaged.";
        return false;
    }
    std::string plain;
    if (!UnprotectData(std::string(static_cast<const char*>(sealed.GetData()), sealed.GetDataLen()), plain, strError))
        return false;
    // Each UTF-16 unit takes two bytes, so an odd count such as 7 cannot be whole text; zero bytes
    // pass and give an empty password.
    if (plain.size() % 2 != 0)
    {
        strError = "it does not hold UTF-16 text.";
        return false;
    }
    strPassword = FromUtf16LE(plain);
    std::fill(plain.begin(), plain.end(), '\0');
    return true;
}

wxString ScrambleText(const wxString& strPassword)
{
    wxString strStored, strError;
    if (!ProtectPassword(strPassword, strStored, strError))
        Report("A password cannot be stored: " + strError);
    return strStored;
}

wxString UnscrambleText(const wxString& strStored)
{
    const std::u16string units = ToUtf16(strStored);
    // An empty text means no password and is not reported; front() below also needs at least one
    // unit.
    if (units.empty())
        return wxString();
    if (!IsProtectedStart(units.front()))
        return FromUtf16(MapAndReverse(units));
    wxString strPassword, strError;
    if (!UnprotectPassword(strStored, strPassword, strError))
        Report("A stored password cannot be read on this machine and is taken as empty: " + strError);
    return strPassword;
}

wxString ScrambledForm(const wxString& strPassword)
{
    return FromUtf16(MapAndReverse(ToUtf16(strPassword)));
}
