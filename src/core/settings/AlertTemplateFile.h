#pragma once
#include <vector>
#include <array>

#include <wx/string.h>

#include "platform/files/SettingsFile.h"

// A domain's alert mail templates, "info/<domain>/TemplateSetting/<template name>": the one reader
// and the one writer of them. Two lines: the name, a line feed, and the column line
// "<COLUMN NAMES><" + the chosen tokens, each ended by ";", + ">", with no line feed after it.

inline const wxString ALERT_TEMPLATE_COLUMN_MARKER = "<COLUMN NAMES>";

/// One column an alert mail can show: its row in the template dialog and its token in the file.
struct AlertTemplateColumn
{
    const char* m_pszRowText;
    const char* m_pszToken; ///< without its ";"
};

constexpr size_t kAlertTemplateColumnCount = 8;
/// The columns in row order, which is also the order of the tokens in a written file.
extern const std::array<AlertTemplateColumn, kAlertTemplateColumnCount> ALERT_TEMPLATE_COLUMNS;

/// Which rows are ticked, in row order.
using AlertTemplateTicks = std::array<bool, kAlertTemplateColumnCount>;

/// The column tokens of a template's column line "<Column Names><a;b;c>" (marker in any case), in
/// their order and spelling; false when the line is not of that form.
bool SplitTemplateColumnTokens(const wxString& strColumnLine, std::vector<wxString>& tokens);

/// The rows a column line ticks. The marker up to the first ">" must be "<Column Names>" and the
/// rest "<" ... ">", letter case aside; each ";"-ended token that names a column (letter case
/// aside) ticks its row. Anything else ticks nothing.
AlertTemplateTicks TemplateColumnTicks(const wxString& strColumnLine);

/// The column line for the ticked rows, tokens in row order.
wxString TemplateColumnLine(const AlertTemplateTicks& ticks);

/// The template folder of a domain folder (a path ResolveDomainFolder gave).
wxString AlertTemplateFolder(const wxString& strDomainFolder);

/// A template's file in a domain folder; empty when the name could name something outside the
/// template folder.
wxString AlertTemplateFilePath(const wxString& strDomainFolder, const wxString& strTemplateName);

/// What a template file holds: its name line and its column line.
struct AlertTemplateLines
{
    wxString m_strName;
    wxString m_strColumnLine;
};

/// Reads the name line and the column line; a missing line reads as empty.
SettingsRead<AlertTemplateLines> ReadAlertTemplateFile(const wxString& strPath);

/// The bytes of a template file.
std::string AlertTemplateFileBytes(const wxString& strName, const wxString& strColumnLine);

/// Writes the file whole. Refused, with nothing written, when a value holds a line end.
FileResult WriteAlertTemplateFile(const wxString& strPath, const wxString& strName, const wxString& strColumnLine);
