#pragma once
#include <string>

#include <wx/string.h>

// vmime made ready for this program's mails, and texts handed to it and taken from it.

/// Sets vmime's platform handler once per process, before any message is built or sent.
void InitVmime();

/// A text as UTF-8 for vmime. wxString's own conversion gives up on a whole text for one lone
/// surrogate (which a damaged settings file can hold); here such a character becomes U+FFFD and
/// the rest stays.
std::string LenientUtf8(const wxString& text);

/// A text vmime gives (UTF-8) as a wxString.
wxString FromVmime(const std::string& text);
