#pragma once
#include <wx/string.h>

/// Deletes a folder with everything below it. A symbolic link is removed as the link, never
/// followed, and a path that is itself a link is not deleted. Stops at the first file that cannot
/// be deleted and returns false; else returns whether the folder itself could be removed (it
/// cannot when a subfolder was not emptied).
bool DeleteFolderTree(const wxString& strFolder);
