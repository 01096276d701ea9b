#pragma once
#include <wx/string.h>

#include "platform/adsi/AdsTypes.h"

/// The symbolic name of a directory-service error code (E_ADS_...), or empty when the table does
/// not list the code.
wxString AdsErrorName(HRESULT hr);

/// The text of a directory call's result, for the scheduler's error texts and action mails:
/// "Success"; the E_ADS name for a failure with any of the bits 0x5000 set; the system text of a
/// Windows error (or "Error %ld"); otherwise the code in hexadecimal. The first two failure cases
/// are followed by the calling thread's extended error when the directory gave one.
wxString AdsErrorText(HRESULT hr);

/// AdsErrorText of a failure as the action mail's status shows it: "Error" where it gives no text.
wxString AdsFailureText(HRESULT hr);

/// A failure's code and its AdsErrorText, as an error file keeps why a server did not answer:
/// "error 0x80072023: " and the text.
wxString AdsFailureWithCode(HRESULT hr);
