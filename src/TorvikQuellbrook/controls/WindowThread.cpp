/*
 * Compares the caller with wxWidgets' main thread; false is returned even where wx checks are
 * disabled.
 */
#include "TorvikQuellbrook/controls/WindowThread.h"

#include <wx/debug.h>
#include <wx/string.h>
#include <wx/thread.h>

bool CheckWindowThread(const char* szWhere)
{
    if (wxThread::IsMain())
        return true;
    wxFAIL_MSG(wxString(szWhere) + " called off the window thread");
    return false;
}
