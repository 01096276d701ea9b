#pragma once
#include <wx/string.h>

/// The folder of the running program with a trailing "/".
wxString GetExeFolder();

/// The folder every data path is built on, with a trailing "/": GetExeFolder() unless one was set.
wxString GetProgramFolder();

/// Sets the program folder (a trailing "/" is added); empty gives GetExeFolder() back. Tests use it
/// to work in a folder of their own; set it before any thread reads it.
void SetProgramFolder(const wxString& strFolder);
