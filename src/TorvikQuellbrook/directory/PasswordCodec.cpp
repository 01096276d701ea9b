/*
 * Turns passwords into the text kept in settings files and back. ScrambleText seals the UTF-16
 * bytes through the data protection layer and writes them as Base64 behind a marker.
 * UnscrambleText tells that form from the XOR-scrambled one by the first unit, and what it cannot
 * read is logged and becomes empty.
 */
#include "TorvikQuellbrook/directory/PasswordCodec.h"

#include <algorithm>
#include <string>

#include <wx/base64.h>
#include <wx/log.h>

#include "platform/protect/DataProtection.h"
#include "platform/text/Utf16.h"

namespace
{
// Low 8 bits XOR the key, widened back to 16 bits by sign extension; the high 8 bits are dropped.
char16_t ScrambleUnit(char16_t unit)
{
    const unsigned nLow = (static_cast<unsigned>(unit) & 0xFFu) ^ kScrambleKey;
    // A low byte of 0x41 stays 0x0041, while 0x85 becomes 0xFF85. Results therefore lie in 0x0000
    // to 0x007F or 0xFF80 to 0xFFFF, which IsProtectedStart relies on.
    return static_cast<char16_t>((nLow & 0x80u) ? (0xFF00u | nLow) : nLow);
}

std::u16string MapAndReverse(std::u16string units)
{
    // XOR and reversal both undo themselves, so a second pass restores units up to 0x7F; one
    // routine serves both directions.
    std::transform(units.begin(), units.end(), units.begin(), ScrambleUnit);
    std::reverse(units.begin(), units.end());
    return units;
}

bool IsProtectedStart(char16_t unit)
{
    // ScrambleUnit cannot produce a value in this range, so the marker must begin with one, or
    // sealed text would be unscrambled instead.
    return unit >= 0x0080 && unit <= 0xFF7F;
}

wxString Unreadable(const wxString& strReason)
{
    wxLogWarning("A stored password cannot be read on this machine and is taken as empty: %s", strReason);
    return wxString();
}
}

wxString ScrambleText(const wxString& strPassword)
{
    std::string sealed;
    wxString strError;
    std::string plain = ToUtf16LE(strPassword);
    const bool bOk = ProtectData(plain, sealed, strError);
    // The clear bytes are overwritten before the result is tested, so the failure path wipes them
    // too.
    std::fill(plain.begin(), plain.end(), '\0');
    if (!bOk)
    {
        wxLogError("A password cannot be stored: %s", strError);
        return wxString();
    }
    return wxString(kProtectedMarker) + wxBase64Encode(sealed.data(), sealed.size());
}

wxString UnscrambleText(const wxString& strStored)
{
    const std::u16string units = ToUtf16(strStored);
    if (units.empty())
        return wxString();
    if (!IsProtectedStart(units.front()))
        return FromUtf16(MapAndReverse(units));

    const wxString strMarker(kProtectedMarker);
    if (!strStored.StartsWith(strMarker))
        return Unreadable("it is not in a form this system writes.");
    const wxString strBase64 = strStored.Mid(strMarker.length());
    size_t nErrorAt = 0;
    const wxMemoryBuffer sealed = wxBase64Decode(strBase64, wxBase64DecodeMode_Strict, &nErrorAt);
    if (sealed.GetDataLen() == 0)
        return Unreadable("its Base64 text is damaged.");
    std::string plain;
    wxString strError;
    if (!UnprotectData(std::string(static_cast<const char*>(sealed.GetData()), sealed.GetDataLen()), plain, strError))
        return Unreadable(strError);
    if (plain.size() % 2 != 0)
        return Unreadable("it does not hold UTF-16 text.");
    const wxString strPassword = FromUtf16LE(plain);
    std::fill(plain.begin(), plain.end(), '\0');
    return strPassword;
}

wxString ScrambledForm(const wxString& strPassword)
{
    return FromUtf16(MapAndReverse(ToUtf16(strPassword)));
}
