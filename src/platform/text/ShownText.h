#pragma once
#include <vector>

#include <wx/string.h>

/// A text from outside (a server's reply, a folder, template or account name) as the error files,
/// the service log and the mails show it: every control character is written out, so that what a
/// terminal, a log viewer or a mail reader meets is shown and never obeyed. C0 controls but tab
/// and DEL become "\x1b"; C1 controls, the line and paragraph separators and the bidirectional
/// controls become "<U+2028>". Everything else, the backslash too, stays as it is.
[[nodiscard]] wxString ShownText(const wxString& strText);


/// The most characters of a line the programs write from outside text to an error file, the service
/// log, standard error or a window: a server's reply can be of any length.
constexpr size_t kShownLineLimit = 2000;

/// ShownText of a text for one such line of at most kShownLineLimit characters: a longer one is
/// cut (never inside a written-out control) and ends in " ... (N characters cut)", N the text's
/// characters left out. A line so made is its own ShownLine.
[[nodiscard]] wxString ShownLine(const wxString& strText);

/// Names from outside (the controllers the directory names, say) as a window or a report shows
/// them in one text: each through ShownText, strSeparator between each two.
[[nodiscard]] wxString JoinShownTexts(const std::vector<wxString>& texts, const wxString& strSeparator);
