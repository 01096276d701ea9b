#pragma once
#include <string>

#include <wx/string.h>

// The files of the system hold UTF-16 code units; wxString here holds one wchar_t per code point.
// These conversions are exact both ways: characters above U+FFFF become surrogate pairs, and a
// lone surrogate (which can come out of a damaged file) is kept as it is rather than replaced.

/// The UTF-16 code units of a text.
std::u16string ToUtf16(const wxString& text);

/// The text of UTF-16 code units; a high surrogate followed by a low one is one character.
wxString FromUtf16(const char16_t* units, size_t count);
inline wxString FromUtf16(const std::u16string& units) { return FromUtf16(units.data(), units.size()); }

/// The text as UTF-16LE bytes, two per code unit, with no byte-order mark and no terminating zero.
std::string ToUtf16LE(const wxString& text);

/// Appends the characters as ToUtf16LE converts them: for a writer that builds a large file's bytes
/// piece by piece, never holding the whole text as wide characters as well.
void AppendUtf16LE(std::string& bytes, const wchar_t* chars, size_t count);

/// Why UTF-16LE bytes cannot be whole text: an odd byte count (cut inside a code unit) or a
/// surrogate without its partner, which no writer of text makes; empty when they can.
wxString Utf16LEDamage(const char* bytes, size_t count);
inline wxString Utf16LEDamage(const std::string& bytes) { return Utf16LEDamage(bytes.data(), bytes.size()); }

/// The text of UTF-16LE bytes; an odd last byte is not a whole code unit and is dropped.
wxString FromUtf16LE(const char* bytes, size_t count);
inline wxString FromUtf16LE(const std::string& bytes) { return FromUtf16LE(bytes.data(), bytes.size()); }
