#pragma once
#include <wx/string.h>

#include "platform/datetime/DateTime.h"
#include "platform/files/PrivateFiles.h"

class CReportTable;

// The report files every report of both programs writes from its grid's table: CSV and HTML as
// UTF-16LE text with a byte-order mark, and PDF. They need no window, so the scheduler's reports
// share them.
//
//     ReportHeader header;            // the values of the report's last search
//     header.m_strReportName = "Inactive Accounts Report"; ...
//     FileResult written = WriteReport(strPath, ReportFormat::Csv, header, grid.GetReportTable());

/// The CSV encoding of one value: a value that a spreadsheet would take as a formula (it begins
/// with "=", "+", "-", "@", a tab or a carriage return, and is not a signed number such as "-1")
/// gets a leading "'"; inner double quotes are doubled, and a value holding ";", ",", a tab, a
/// double quote or a line break (line feed, carriage return, U+2028, U+2029) is enclosed in double
/// quotes, so that each value stays one cell and only a value's own start can read as a formula.
wxString CsvQuote(const wxString& strValue);

/// The HTML encoding of one value: "&", "<", ">" and the double quote as entities.
wxString HtmlEscape(const wxString& strValue);

/// The header block of a report file, in the report's own words.
struct ReportHeader
{
    wxString m_strReportName;
    wxString m_strGeneratedOn;
    wxString m_strDomainName;
    /// "All" or the unit names joined with ";". Reports of performed actions have no units line
    /// and take the action title block in a PDF.
    bool m_bHasUnits = true;
    wxString m_strSelectedUnits;
    /// "USER/COMPUTER", "USER ONLY" or "COMPUTER ONLY"; one report of performed actions has none.
    bool m_bHasAccountType = true;
    wxString m_strAccountType;
    /// Reports without a period leave the period line out of every format.
    bool m_bHasPeriod = true;
    wxString m_strPeriod;
    /// The label of the count, and the number of rows as "%d".
    wxString m_strTotalLabel = "Total No. of Accounts";
    wxString m_strTotal;
    /// Reports that never warn end the header with an empty line instead of the warning's place.
    bool m_bHasWarning = true;
    /// Reports that never warn: whether the CSV keeps that empty line (the scheduler's action
    /// reports go straight on with the column titles).
    bool m_bCsvWarningPlace = true;
    /// The unavailable-controller warning; empty when there is none.
    wxString m_strWarning;
    /// Written in place of the rows when the table has none; empty: nothing is.
    wxString m_strEmptyReportText;
    /// The domain's label in the HTML header; some reports write it without the blank.
    wxString m_strHtmlDomainLabel = "Domain Name : ";
    /// The account type's label in the HTML header; some action reports call it the action type.
    wxString m_strHtmlAccountTypeLabel = "Account Type : ";
    /// The period's label in the HTML header; one action report writes it without the last blank.
    wxString m_strHtmlPeriodLabel = "Period : ";
};

/// The header values every account report fills, in the report's words; nRows is its count.
ReportHeader FillReportHeader(const wxString& strReportName, const wxString& strGeneratedOn,
                              const wxString& strDomainName, const wxString& strSelectedUnits,
                              const wxString& strAccountType, const wxString& strPeriod, int nRows,
                              const wxString& strWarning);

/// A time as the headers of reports written at the time of writing give it: "%d-%b-%Y,%I:%M %p".
wxString FormatReportTime(const CDateTime& time);

enum class ReportFormat
{
    Csv,
    Html,
    Pdf
};

/// "csv", "html" or "pdf" (a file's extension or the recipient dialog's choice), without regard
/// to case; false for any other text.
[[nodiscard]] bool ParseReportFormat(const wxString& strText, ReportFormat& format);

/// The file extension of a format, without the dot: "csv", "html", "pdf".
wxString ReportFormatExtension(ReportFormat format);

/// The whole text of a CSV report (without the byte-order mark).
wxString CsvReportText(const ReportHeader& header, const CReportTable& table);

/// The whole text of an HTML report (without the byte-order mark).
wxString HtmlReportText(const ReportHeader& header, const CReportTable& table);

/// Writes a report file with the rows the table shows, in their order. CSV and HTML are created
/// or truncated; a PDF that cannot be finished is removed. The failure names the path and why.
FileResult WriteReport(const wxString& strPath, ReportFormat format, const ReportHeader& header,
                       const CReportTable& table);

/// The save dialog's filter; its index gives the format when the typed name has no known extension.
inline const wxString REPORT_SAVE_FILTER = "CSV(*.csv)|*.csv|HTML(*.html)|*.html|PDF(*.pdf)|*.pdf";

/// The file a save writes: a path whose extension names a format keeps it; any other path gets
/// the extension of the filter chosen (0 CSV, 1 HTML, 2 PDF) added.
wxString ChooseSavePath(const wxString& strPath, int nFilterIndex, ReportFormat& format);

/// What the save dialog's name field shows once the filter nFilterIndex is chosen: a name without
/// an extension, or with a report format's, takes the filter's extension; a name with any other
/// extension, or none at all (an empty field, a folder ending in "/"), stays as typed. A folder
/// typed before the name is kept as typed.
wxString NameForSaveFilter(const wxString& strTyped, int nFilterIndex);

/// The folder, under the user's temporary folder, of the reports written for a mail.
inline const wxString MAIL_REPORT_FOLDER = "TorvikQuellbrookReports";

/// Where a report is written for a mail: the temporary folder (which must end with "/"), the
/// folder above, and the report name with the format's extension.
wxString MailReportPath(const wxString& strTempFolder, const wxString& strReportName, ReportFormat format);

/// Writes the report for a mail at MailReportPath. The folder is this account's own (made with
/// mode 0700 when missing; a folder of another account, one others may enter, or a link there is
/// refused); a file left from an earlier mail is removed first, and the file is made exclusively
/// with mode 0600. strPath receives the file written; on failure it is empty and nothing is left.
FileResult WriteReportForMail(const wxString& strTempFolder, ReportFormat format, const ReportHeader& header,
                              const CReportTable& table, wxString& strPath);

/// This account's own temporary folder for the mailed reports, with a trailing "/" (see
/// AccountTempFolder); empty with the reason in strError when none can be made.
wxString UserTempFolder(wxString& strError);
