#pragma once
#include <wx/string.h>

/// The folder of the running program with a trailing "/"; every data path is built on it.
wxString GetExeFolder();
