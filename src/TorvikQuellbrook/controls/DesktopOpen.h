#pragma once
#include <functional>

#include <wx/string.h>

// Files and addresses the program hands to the desktop (help, licence, web and mail links) go
// through here, so that a test can see them instead of a viewer opening.

/// The help file, in the program folder.
inline const wxString HELP_FILE_NAME = "Help- Torvik Quellbrook.chm";

/// Receives what would be opened: the target and, for the help file, its context (0: none).
using DesktopOpenHook = std::function<bool(const wxString& strTarget, int nHelpContext)>;

/// Replaces the desktop by the hook (an empty hook gives the desktop back); returns the previous one.
DesktopOpenHook SetDesktopOpenHook(DesktopOpenHook hook);

/// Opens a file with the desktop's default program for it, or an address ("https:", "mailto:")
/// with the default browser or mail program; true when the desktop took it.
bool DesktopOpen(const wxString& strTarget);

/// The viewer of the help file, looked up on the PATH: it opens a compiled help file at a context.
inline const wxString HELP_VIEWER = "xchm";

/// Opens the help file in the help viewer, at the topic of nHelpContext (0: its first topic). A
/// viewer this program opened before is closed first, so one help window shows. False when the
/// file or the viewer is missing.
bool OpenHelpFile(int nHelpContext = 0);
/// Closes the help viewer this program opened last, when it still runs.
void CloseHelpViewer();

class wxWindow;
/// Followed by the help file's path.
inline const wxString MSG_HELP_NOT_OPENED = "The help file could not be opened:\n";
/// OpenHelpFile, and a box over pParent naming the file when it could not be opened.
void ShowHelp(wxWindow* pParent, int nHelpContext = 0);
