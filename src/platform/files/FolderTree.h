#pragma once
#include <wx/string.h>

/// Deletes a folder with everything below it. A symbolic link is removed as the link, never
/// followed, and a path that is itself a link is not deleted. Stops at the first file that cannot
/// be deleted and returns false; else returns whether the folder itself could be removed (it
/// cannot when a subfolder was not emptied).
bool DeleteFolderTree(const wxString& strFolder);

/// Removes a folder when it is empty, reached as DeleteFolderTree reaches it; a link or a file in
/// its place, or a folder with anything in it, stays. True when it was removed.
bool RemoveEmptyFolder(const wxString& strFolder);
