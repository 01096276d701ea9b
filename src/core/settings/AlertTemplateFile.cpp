/*
 * Converts between ticked rows and the column line of a mail template, and handles the path and
 * the file that hold this line. ALERT_TEMPLATE_COLUMNS ties the two forms together, since one
 * index stands for a table entry and for its place in the ticks. SplitTemplateColumnTokens takes a
 * line apart, TemplateColumnTicks matches the tokens to rows, and TemplateColumnLine goes the
 * other way. An unusable name yields an empty path, which the writer turns into a failure.
 */
#include "core/settings/AlertTemplateFile.h"

#include "core/settings/ActionTemplateFile.h"
#include "platform/files/ProgramLayout.h"

// The tokens are what stored templates contain, so changing one here would stop older column lines
// from ticking that row.
const std::array<AlertTemplateColumn, kAlertTemplateColumnCount> ALERT_TEMPLATE_COLUMNS = {{
    {"SAM Account Name", "SAMAccountName"},
    {"Account Type", "AccountType"},
    {"Distinguished Name", "DistinguishedName"},
    {"E-Mail", "Mail"},
    {"Last Logon Time", "LastLogon"},
    {"Inactivity Time(In days)", "InactivityTime(days)"},
    {"Account Age(In days)", "AccountAge(days)"},
    {"Account Expires", "Accountexpires"},
}};

bool SplitTemplateColumnTokens(const wxString& strColumnLine, std::vector<wxString>& tokens)
{
    tokens.clear();
    // In "<COLUMN NAMES><Mail;LastLogon;>" the first ">" is at 13. The rest loses its outer
    // brackets and leaves "Mail;LastLogon;", which gives two tokens.
    const size_t nClose = strColumnLine.find('>');
    if (nClose == wxString::npos || strColumnLine.Left(nClose + 1).CmpNoCase(ALERT_TEMPLATE_COLUMN_MARKER) != 0)
        return false;
    wxString strRest = strColumnLine.Mid(nClose + 1);
    if (strRest.length() < 2 || !strRest.StartsWith("<") || !strRest.EndsWith(">"))
        return false;
    strRest = strRest.Mid(1, strRest.length() - 2);
    // The loop below needs a closing ";" on the last token. Without it find would return npos,
    // npos + 1 wraps to 0, and Mid would return the same text forever.
    if (!strRest.empty() && !strRest.EndsWith(";"))
        strRest += ";";
    while (!strRest.empty())
    {
        const size_t nSemicolon = strRest.find(';');
        tokens.push_back(strRest.Left(nSemicolon));
        strRest = strRest.Mid(nSemicolon + 1);
    }
    return true;
}

AlertTemplateTicks TemplateColumnTicks(const wxString& strColumnLine)
{
    AlertTemplateTicks ticks{};
    // The result of the split can be ignored: it clears the list first and adds tokens only to a
    // line of the right form, so a bad line leaves nothing to match.
    std::vector<wxString> tokens;
    (void)SplitTemplateColumnTokens(strColumnLine, tokens);
    for (const wxString& strToken : tokens)
        for (size_t nRow = 0; nRow < kAlertTemplateColumnCount; ++nRow)
            if (strToken.CmpNoCase(ALERT_TEMPLATE_COLUMNS[nRow].m_pszToken) == 0)
                ticks[nRow] = true;
    return ticks;
}

wxString TemplateColumnLine(const AlertTemplateTicks& ticks)
{
    // With no row ticked the line becomes "<COLUMN NAMES><>", which still splits successfully,
    // into no tokens.
    wxString strLine = ALERT_TEMPLATE_COLUMN_MARKER + "<";
    for (size_t nRow = 0; nRow < kAlertTemplateColumnCount; ++nRow)
        if (ticks[nRow])
            strLine += wxString(ALERT_TEMPLATE_COLUMNS[nRow].m_pszToken) + ";";
    return strLine + ">";
}

wxString AlertTemplateFolder(const wxString& strDomainFolder)
{
    return DomainFolderPath(strDomainFolder, {kTemplateSettingFolder});
}

wxString AlertTemplateFilePath(const wxString& strDomainFolder, const wxString& strTemplateName)
{
    if (strDomainFolder.empty() || !IsUsableActionTemplateName(strTemplateName))
        return wxString();
    return AlertTemplateFolder(strDomainFolder) + "/" + strTemplateName;
}

SettingsRead<AlertTemplateLines> ReadAlertTemplateFile(const wxString& strPath)
{
    const SettingsRead<CSettingsFile> file = ReadSettingsFile(strPath);
    if (!file)
        return file.NotRead<AlertTemplateLines>();
    return SettingsRead<AlertTemplateLines>::Read({file.m_value.line(0), file.m_value.line(1)});
}

std::string AlertTemplateFileBytes(const wxString& strName, const wxString& strColumnLine)
{
    return SettingsFileBytes({strName, strColumnLine}, false);
}

FileResult WriteAlertTemplateFile(const wxString& strPath, const wxString& strName, const wxString& strColumnLine)
{
    // The reader takes the column line from the second line, so a line end inside the name would
    // put other text there.
    for (const wxString* pValue : {&strName, &strColumnLine})
        if (pValue->find_first_of("\r\n") != wxString::npos)
            return FileResult::Failure("An alert template value holds a line end: " + *pValue);
    if (strPath.empty())
        return FileResult::Failure("The template name cannot name a file: " + strName);
    return ReplaceFileBytes(strPath, AlertTemplateFileBytes(strName, strColumnLine), kDataFileMode);
}
