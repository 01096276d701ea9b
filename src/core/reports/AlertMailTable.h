#pragma once
#include <vector>

#include <wx/string.h>

// The columns an alert template chooses for the alert mail, and the HTML table of the alert and
// action mails.

/// One chosen column: the token as the template wrote it and the column's title.
struct AlertMailColumn
{
    wxString m_strKey;
    wxString m_strTitle;
};

/// The columns of a template's line 2: "<Column Names>" (letter case ignored), then "<", the
/// tokens each followed by ";", then ">". Known tokens (letter case ignored) give a column each, in
/// file order, a token listed twice twice; unknown and empty tokens are passed over. False, with
/// no columns, when the line is not of that form or names no known token; then why into pstrWhy
/// when given, as the words after a file's name ("it holds no column line").
bool ReadTemplateColumns(const wxString& strLine, std::vector<AlertMailColumn>& columns,
                         wxString* pstrWhy = nullptr);

/// An HTML table: "<TABLE BORDER=1>", a header row of <TH> cells, one <TR> of <TD> cells per row,
/// "</TABLE>". An empty cell is "&nbsp;"; every title and cell has &, <, > and " escaped. A row
/// shorter than the titles gets empty cells.
wxString HtmlTable(const std::vector<wxString>& titles, const std::vector<std::vector<wxString>>& rows);
