#pragma once
#include <string>

#include <wx/string.h>

/// A path as the system calls take it, in the file-name encoding; empty when the path is empty or
/// cannot be put in that encoding (a call with it then fails rather than touching another file).
std::string NativePath(const wxString& strPath);
