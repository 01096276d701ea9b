#pragma once
#include <string>

#include <wx/string.h>

#include "platform/adsi/AdsTypes.h"

/// The value type of an attribute, from the fixed table of the attributes the system reads (name
/// compared without regard to case); any other attribute is a case-ignore string.
AdsType AdsAttributeType(const wxString& strAttribute);
/// The same for a name in UTF-8.
AdsType AdsAttributeTypeUtf8(const std::string& strAttribute);

/// One value as the directory sent it, typed. A text that does not fit its type (a number that
/// is not one, a time that is not a UTC time) is E_ADS_CANT_CONVERT_DATATYPE.
HRESULT ConvertAdsValue(AdsType type, const std::string& raw, AdsValue& value);

/// The directory's form of a value to be written: the text for the text and number types (a
/// number as decimal), the bytes for an octet string.
std::string AdsValueToDirectory(const AdsValue& value);
