#pragma once
#include <wx/string.h>

#include "core/settings/ConnectionFile.h"

/// What a domain folder's stored account gave when it was test-bound.
struct DomainFolderBind
{
    /// The connection file as read; empty values when it could not be read.
    ConnectionSettings m_settings;
    bool m_bBound = false;
    /// The bind's error text (it begins with a blank) when it failed.
    wxString m_strError;
};

/// Reads the folder's connection file and test-binds its account; an unreadable file leaves the
/// values empty, and the bind then fails. Read anew each time, so that corrected credentials bind
/// on the next try. Waits on the directory: never on the window thread.
[[nodiscard]] DomainFolderBind BindDomainFolder(const wxString& strDomainFolder);
