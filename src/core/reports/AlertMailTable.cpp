/*
 * Turns an alert template's column line into titled columns and renders titles and rows as an HTML
 * table. A fixed token list decides which columns exist and supplies their titles. The table
 * writer works independently of it and escapes its input itself, so callers must pass plain text.
 */
#include "core/reports/AlertMailTable.h"

#include "core/reports/ReportFiles.h"
#include "core/settings/AlertTemplateFile.h"

namespace
{
struct KnownColumn
{
    const char* m_pszToken;
    const char* m_pszTitle;
};

const KnownColumn kKnownColumns[] = {
    {"SAMAccountName", "SAM Account Name"},
    {"DistinguishedName", "Distinguished Name"},
    {"Mail", "E-Mail"},
    {"AccountType", "Account Type"},
    {"LastLogon", "Last Logon Time"},
    {"InactivityTime(days)", "Inactivity Time(In days)"},
    {"AccountExpires", "Account Expires"},
    {"AccountAge(days)", "Account Age(In days)"},
};
}

bool ReadTemplateColumns(const wxString& strLine, std::vector<AlertMailColumn>& columns, wxString* pstrWhy)
{
    columns.clear();
    // Returns false so each failure can set its reason and leave in one statement; on success
    // pstrWhy stays untouched.
    const auto refuse = [pstrWhy](const char* pszWhy) {
        if (pstrWhy)
            *pstrWhy = pszWhy;
        return false;
    };
    // A file cut after its name, or empty, reads as an empty column line.
    if (strLine.empty())
        return refuse("it holds no column line");
    std::vector<wxString> tokens;
    if (!SplitTemplateColumnTokens(strLine, tokens))
        return refuse("its column line is not of the form \"<COLUMN NAMES><name;name;>\"");
    for (const wxString& strToken : tokens)
        for (const KnownColumn& known : kKnownColumns)
            if (strToken.CmpNoCase(known.m_pszToken) == 0)
            {
                // The key keeps the template's spelling: "mail" gives key "mail" with title
                // "E-Mail".
                columns.push_back(AlertMailColumn{strToken, known.m_pszTitle});
                break;
            }
    if (columns.empty())
        return refuse("its column line names no column an alert mail shows");
    return true;
}

wxString HtmlTable(const std::vector<wxString>& titles, const std::vector<std::vector<wxString>>& rows)
{
    wxString strHtml = "<TABLE BORDER=1>\n<TR>";
    for (const wxString& strTitle : titles)
        strHtml += "<TH>" + HtmlEscape(strTitle) + "</TH>";
    strHtml += "</TR>\n";
    for (const std::vector<wxString>& row : rows)
    {
        strHtml += "<TR>";
        // The titles set the width: with three titles, a row of five cells loses its last two.
        for (size_t i = 0; i < titles.size(); ++i)
        {
            const wxString strCell = i < row.size() ? row[i] : wxString();
            // The placeholder bypasses escaping, which would turn it into visible "&nbsp;" text.
            strHtml += "<TD>" + (strCell.empty() ? wxString("&nbsp;") : HtmlEscape(strCell)) + "</TD>";
        }
        strHtml += "</TR>\n";
    }
    strHtml += "</TABLE>\n";
    return strHtml;
}
