#pragma once
#include <wx/string.h>

/// A text from outside (a server's reply, a folder, template or account name) as the error files,
/// the service log and the mails show it: every control character is written out, so that what a
/// terminal, a log viewer or a mail reader meets is shown and never obeyed. C0 controls but tab
/// and DEL become "\x1b"; C1 controls, the line and paragraph separators and the bidirectional
/// controls become "<U+2028>". Everything else, the backslash too, stays as it is.
[[nodiscard]] wxString ShownText(const wxString& strText);

