/*
 * Converts a path to file-name bytes, empty when the conversion fails.
 */
#include "platform/files/NativePath.h"

std::string NativePath(const wxString& strPath)
{
    const wxScopedCharBuffer buf = strPath.fn_str();
    return buf.data() ? std::string(buf.data(), buf.length()) : std::string();
}
