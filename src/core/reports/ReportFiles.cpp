/*
 * Renders a report header and its table as CSV, HTML or PDF and stores the result in a file. CSV
 * and HTML are built completely in memory and then written, while the PDF writer opens the path
 * itself and is fed row by row. WriteReport saves to a path the user chose; WriteReportForMail
 * uses the same renderers but creates a new private file in the mail folder. The save dialog
 * helpers settle the format from the typed extension or the filter, and FillReportHeader prepares
 * the header that the renderers read.
 */
#include "core/reports/ReportFiles.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>

#include "core/reports/ProductInfo.h"
#include "core/reports/CPelvanePdfParser.h"
#include "core/reports/CReportTable.h"
#include "platform/files/NativePath.h"
#include "platform/files/ReportFile.h"
#include "platform/text/Utf16.h"

namespace
{
// PRODUCT_WEB_ADDRESS is an inline variable defined earlier in this translation unit, so it is
// initialised before it is used here.
const wxString kProductLinkTarget = "https://" + PRODUCT_WEB_ADDRESS + "/";

std::vector<wxString> ColumnTitles(const CReportTable& table)
{
    std::vector<wxString> titles;
    for (int nColumn = 0; nColumn < table.GetColumnCount(); ++nColumn)
        titles.push_back(table.GetColumnTitle(nColumn));
    return titles;
}

// Into cells, whose texts keep their room from one row to the next.
void RowCells(const CReportTable& table, int nRow, std::vector<wxString>& cells)
{
    const CReportRow& row = table.GetRow(nRow);
    // The column count decides the width: a shorter row is filled up with empty cells, and surplus
    // cells are ignored.
    cells.resize(static_cast<size_t>(table.GetColumnCount()));
    for (size_t nColumn = 0; nColumn < cells.size(); ++nColumn)
    {
        // The view may point into this buffer, so its text is copied out before the iteration
        // ends.
        wchar_t digits[16];
        const std::wstring_view text =
            nColumn < row.size() ? row[nColumn].GetDisplayTextView(digits) : std::wstring_view();
        cells[nColumn].assign(text.data(), text.size());
    }
}

FileResult WritePdfReport(const wxString& strPath, const ReportHeader& header, const CReportTable& table)
{
    CPelvanePdfParser pdf;
    if (!pdf.BeginDocument(strPath))
        return FileResult::Failure(wxString::Format("Cannot create \"%s\"", strPath));
    // The flags decide, not the texts: a header may carry a warning or account type that is
    // switched off, and the PDF then gets an empty string in its place.
    const wxString strAccountType = header.m_bHasAccountType ? header.m_strAccountType : wxString();
    const wxString strWarning = header.m_bHasWarning ? header.m_strWarning : wxString();
    // The action block comes first because it serves headers without units. It takes the period
    // whatever m_bHasPeriod says, and no warning.
    if (!header.m_bHasUnits)
        pdf.WriteActionTitleBlock(header.m_strReportName, header.m_strGeneratedOn, header.m_strDomainName,
                                  header.m_strPeriod, header.m_strTotal, strAccountType);
    else if (header.m_bHasPeriod)
        pdf.WriteTitleBlockWithPeriod(header.m_strReportName, header.m_strGeneratedOn, header.m_strDomainName,
                                      header.m_strSelectedUnits, header.m_strPeriod, header.m_strTotal,
                                      strAccountType, strWarning);
    else
        pdf.WriteTitleBlock(header.m_strReportName, header.m_strGeneratedOn, header.m_strDomainName,
                            header.m_strSelectedUnits, header.m_strTotal, strAccountType, strWarning);
    pdf.WriteTableHeader(ColumnTitles(table));
    std::vector<wxString> cells;
    for (int nRow = 0; nRow < table.GetRowCount(); ++nRow)
    {
        RowCells(table, nRow, cells);
        pdf.WriteTableRow(cells, true);
    }
    // Stands as a one-cell row under the column titles, only when the table has no rows.
    if (table.GetRowCount() == 0 && !header.m_strEmptyReportText.empty())
        pdf.WriteTableRow({header.m_strEmptyReportText}, true);
    // No call since BeginDocument is checked, so this result alone decides whether the report
    // counts as written.
    if (!pdf.EndDocument())
        return FileResult::Failure(wxString::Format("Cannot write \"%s\"", strPath));
    return FileResult::Success();
}

}

namespace
{
/// A sign, digits and at most one decimal point: a spreadsheet reads it as a number, not a formula.
bool IsSignedNumber(const wchar_t* p, size_t n)
{
    // A sign alone is too short to be a number. "-5" and "+3.25" pass; "-1+2" fails at the second
    // sign, and "-." fails at the end for want of a digit.
    if (n < 2 || (p[0] != L'-' && p[0] != L'+'))
        return false;
    bool bDigit = false, bPoint = false;
    for (size_t i = 1; i < n; ++i)
    {
        if (p[i] >= L'0' && p[i] <= L'9')
            bDigit = true;
        else if (p[i] == L'.' && !bPoint)
            bPoint = true;
        else
            return false;
    }
    return bDigit;
}

// The CSV text goes into one of two sinks: a wxString for the callers that want the text, or
// straight into the file's UTF-16LE bytes, so that a large report is never held as wide text and
// bytes at once. Both take wide characters only: a narrow literal would be converted through the
// locale on every cell.
class CWideTextSink
{
public:
    // Both sinks keep a reference to the caller's buffer, which must outlive them. AppendCsvValue
    // and AppendCsvReport need just the two Append forms.
    explicit CWideTextSink(wxString& text) : m_text(text) {}
    void Append(const wchar_t* p, size_t n) { m_text.append(p, n); }
    void Append(wchar_t c) { m_text += c; }

private:
    wxString& m_text;
};

class CUtf16LESink
{
public:
    explicit CUtf16LESink(std::string& bytes) : m_bytes(bytes) {}
    void Append(const wchar_t* p, size_t n) { AppendUtf16LE(m_bytes, p, n); }
    void Append(wchar_t c) { AppendUtf16LE(m_bytes, &c, 1); }

private:
    std::string& m_bytes;
};

/// What some reader ends a row at: a value holding one unquoted would go on in a row of its own.
bool IsCsvLineBreak(wchar_t c)
{
    return c == L'\n' || c == L'\r' || c == L'\u2028' || c == L'\u2029';
}

// CsvQuote's encoding appended in one scan.
template <class Sink>
void AppendCsvValue(Sink& out, std::wstring_view value)
{
    const wchar_t* const p = value.data();
    const size_t n = value.size();
    // A spreadsheet may run a value with such a start as a formula, so it gets an apostrophe in
    // front: "=1+1" becomes "'=1+1". Signed numbers are let through so that they stay numbers.
    const bool bGuard =
        n > 0 && (p[0] == L'=' || p[0] == L'+' || p[0] == L'-' || p[0] == L'@' || p[0] == L'\t' || p[0] == L'\r') &&
        !IsSignedNumber(p, n);
    // The whole value is scanned before anything is appended, because the opening quote has to go
    // out first.
    bool bEnclose = false;
    bool bQuotes = false;
    for (size_t i = 0; i < n; ++i)
    {
        // Cells are separated by tabs here, but a comma or semicolon also leads to quoting, since
        // some readers split at those.
        const wchar_t c = p[i];
        if (c == L'"')
            bQuotes = bEnclose = true;
        else if (c == L';' || c == L',' || IsCsvLineBreak(c) || c == L'\t')
            bEnclose = true;
    }
    if (bEnclose)
        out.Append(L'"');
    // The apostrophe goes inside the quotes, where it is part of the value: =A1;B1 is written as
    // "'=A1;B1".
    if (bGuard)
        out.Append(L'\'');
    // Without inner quotes the value goes out in one piece; otherwise it goes out in runs between
    // the quotes.
    if (!bQuotes)
        out.Append(p, n);
    else
        for (size_t i = 0, nRun = 0; i <= n; ++i)
            if (i == n || p[i] == L'"')
            {
                // For a"b, the quote at index 1 writes a and then two quotes, and the next run
                // starts at 2. The extra turn at i == n writes the last run, b, which is empty
                // when the value ends in a quote.
                out.Append(p + nRun, i - nRun);
                if (i < n)
                    out.Append(L"\"\"", 2);
                nRun = i + 1;
            }
    if (bEnclose)
        out.Append(L'"');
}

// The lines above the rows: the header block and the column titles.
wxString CsvHeadText(const ReportHeader& header, const CReportTable& table)
{
    wxString text;
    // Label and value are parted by a tab, so they fall into the first two columns of a
    // spreadsheet.
    text << "Software Name :\tTorvik Quellbrook : " << PRODUCT_WEB_ADDRESS << "\nReport Name :\t"
         << CsvQuote(header.m_strReportName) << "\nGenerated on :\t" << CsvQuote(header.m_strGeneratedOn)
         << "\nDomain Name :\t" << CsvQuote(header.m_strDomainName);
    if (header.m_bHasUnits)
        text << "\nSelected OUs :\t" << CsvQuote(header.m_strSelectedUnits);
    if (header.m_bHasAccountType)
        text << "\nAccount Type :\t" << header.m_strAccountType;
    if (header.m_bHasPeriod)
        text << "\nPeriod :\t" << header.m_strPeriod;
    text << "\n" << header.m_strTotalLabel << " :\t" << header.m_strTotal << "\n";
    // With m_bCsvWarningPlace set, a header without a warning still gets an empty line there, so
    // the titles stay on the same line either way.
    if (header.m_bHasWarning)
        text << CsvQuote(header.m_strWarning) << "\n";
    else if (header.m_bCsvWarningPlace)
        text << "\n";

    const int nColumns = table.GetColumnCount();
    for (int nColumn = 0; nColumn < nColumns; ++nColumn)
        text << (nColumn ? "\t" : "") << table.GetColumnTitle(nColumn);
    text << "\n";
    return text;
}

template <class Sink>
void AppendCsvReport(Sink& out, const ReportHeader& header, const CReportTable& table)
{
    // Only the head is built as wide text of its own; the rows go straight into the sink.
    const wxString strHead = CsvHeadText(header, table);
    out.Append(strHead.wx_str(), strHead.length());
    const size_t nColumns = static_cast<size_t>(table.GetColumnCount());
    for (int nRow = 0; nRow < table.GetRowCount(); ++nRow)
    {
        // The cells are read in place: a copy of each would cost more than its encoding.
        const CReportRow& row = table.GetRow(nRow);
        // The tab is written even where the row has no cell left, so every line has the same
        // number of fields.
        for (size_t nColumn = 0; nColumn < nColumns; ++nColumn)
        {
            if (nColumn)
                out.Append(L'\t');
            wchar_t digits[16];
            if (nColumn < row.size())
                AppendCsvValue(out, row[nColumn].GetDisplayTextView(digits));
        }
        out.Append(L'\n');
    }
    // Appended as it stands, with no line end after it.
    if (table.GetRowCount() == 0)
        out.Append(header.m_strEmptyReportText.wx_str(), header.m_strEmptyReportText.length());
}

// The file's bytes: the byte-order mark, then the text as CsvReportText gives it.
std::string CsvReportBytes(const ReportHeader& header, const CReportTable& table)
{
    // The mark must come first, as the sink only appends. The bytes are then ready to be written
    // unchanged.
    std::string bytes(REPORT_FILE_BYTE_ORDER_MARK);
    CUtf16LESink out(bytes);
    AppendCsvReport(out, header, table);
    return bytes;
}
}

// Uses the same encoder as the cells, so header values and rows follow one set of rules.
wxString CsvQuote(const wxString& strValue)
{
    wxString text;
    CWideTextSink out(text);
    AppendCsvValue(out, std::wstring_view(strValue.wx_str(), strValue.length()));
    return text;
}

// Reads the source once and appends to a separate string, so the ampersand of an entity it has
// just written is not escaped again: "<&" gives "&lt;&amp;".
wxString HtmlEscape(const wxString& strText)
{
    wxString strEscaped;
    strEscaped.reserve(strText.length());
    for (const wxUniChar c : strText)
    {
        switch (c.GetValue())
        {
        case '&':
            strEscaped += "&amp;";
            break;
        case '<':
            strEscaped += "&lt;";
            break;
        case '>':
            strEscaped += "&gt;";
            break;
        case '"':
            strEscaped += "&quot;";
            break;
        default:
            strEscaped += c;
        }
    }
    return strEscaped;
}

// Expects the extension without its dot and ignores case, so "PDF" matches. On false, format keeps
// its earlier value. A new format has to be added to this list as well as to
// ReportFormatExtension, WriteReport and FormatOfFilter.
bool ParseReportFormat(const wxString& strText, ReportFormat& format)
{
    for (ReportFormat candidate : {ReportFormat::Csv, ReportFormat::Html, ReportFormat::Pdf})
        if (strText.CmpNoCase(ReportFormatExtension(candidate)) == 0)
        {
            format = candidate;
            return true;
        }
    return false;
}

wxString ReportFormatExtension(ReportFormat format)
{
    switch (format)
    {
    case ReportFormat::Csv:
        return "csv";
    case ReportFormat::Html:
        return "html";
    case ReportFormat::Pdf:
        return "pdf";
    }
    return wxString();
}

// Gives the text without a byte-order mark; CsvReportBytes adds that for files.
wxString CsvReportText(const ReportHeader& header, const CReportTable& table)
{
    wxString text;
    CWideTextSink out(text);
    AppendCsvReport(out, header, table);
    return text;
}

wxString HtmlReportText(const ReportHeader& header, const CReportTable& table)
{
    wxString text;
    // The markup declares utf-16, so whoever stores this text must write it in that encoding.
    text << "<head><meta http-equiv=\"content-type\" content=\"text-html; charset=utf-16\"></head>"
         << "<b>Torvik Quellbrook : <a href =\"" << kProductLinkTarget << "\">" << PRODUCT_WEB_ADDRESS
         << "</a><br>Report Name : </b>" << HtmlEscape(header.m_strReportName) << "<br><b>Generated on : </b>"
         << HtmlEscape(header.m_strGeneratedOn) << "<br><b>" << header.m_strHtmlDomainLabel << "</b>"
         << HtmlEscape(header.m_strDomainName);
    if (header.m_bHasUnits)
        text << "<br><b>Selected OUs : </b>" << HtmlEscape(header.m_strSelectedUnits);
    if (header.m_bHasAccountType)
        text << "<br><b>" << header.m_strHtmlAccountTypeLabel << "</b>" << HtmlEscape(header.m_strAccountType);
    if (header.m_bHasPeriod)
        text << "<br><b>" << header.m_strHtmlPeriodLabel << "</b>" << HtmlEscape(header.m_strPeriod);
    text << "<br><b>" << header.m_strTotalLabel << " : </b>" << HtmlEscape(header.m_strTotal);
    if (header.m_bHasWarning)
        text << "<br><b><font color=red>" << HtmlEscape(header.m_strWarning) << "</font></b><br>";
    else
        text << "<br><br>";

    text << "<TABLE BORDER=1><TR>";
    for (int nColumn = 0; nColumn < table.GetColumnCount(); ++nColumn)
        text << "<TH>" << table.GetColumnTitle(nColumn) << "</TH>";
    text << "</TR>";
    for (int nRow = 0; nRow < table.GetRowCount(); ++nRow)
        table.ExportRowToHtml(nRow, text);
    text << "</TABLE>";
    // Follows the closed table, so an empty report shows its titles and then this text.
    if (table.GetRowCount() == 0)
        text << HtmlEscape(header.m_strEmptyReportText);
    return text;
}

FileResult WriteReport(const wxString& strPath, ReportFormat format, const ReportHeader& header,
                       const CReportTable& table)
{
    // Each case returns, so the failure at the end is reached only by a value outside the
    // enumeration.
    switch (format)
    {
    case ReportFormat::Csv:
        return WriteFileBytes(strPath, CsvReportBytes(header, table), FileCreation::CreateOrTruncate);
    case ReportFormat::Html:
        return WriteReportFile(strPath, HtmlReportText(header, table));
    case ReportFormat::Pdf:
        return WritePdfReport(strPath, header, table);
    }
    return FileResult::Failure("Unknown report format");
}

namespace
{
// The array order must match the filter order of the save dialog. Any other index, such as -1,
// gives CSV.
ReportFormat FormatOfFilter(int nFilterIndex)
{
    const ReportFormat byFilter[] = {ReportFormat::Csv, ReportFormat::Html, ReportFormat::Pdf};
    return byFilter[nFilterIndex >= 0 && nFilterIndex < 3 ? nFilterIndex : 0];
}
}

wxString ChooseSavePath(const wxString& strPath, int nFilterIndex, ReportFormat& format)
{
    // A known extension outranks the filter: "list.PDF" is saved as PDF, under that very name,
    // even with the CSV filter chosen.
    if (ParseReportFormat(wxFileName(strPath).GetExt(), format))
        return strPath;
    format = FormatOfFilter(nFilterIndex);
    // The extension is added, never swapped, so a dot within the name survives: "report.v2" with
    // filter 1 becomes "report.v2.html".
    return strPath + "." + ReportFormatExtension(format);
}

wxString NameForSaveFilter(const wxString& strTyped, int nFilterIndex)
{
    // The folder part is split off by hand and put back untouched, so wxFileName cannot rewrite
    // what the user typed there.
    const int nSlash = strTyped.Find('/', true);
    const wxString strFolder = nSlash == wxNOT_FOUND ? wxString() : strTyped.Left(nSlash + 1);
    const wxString strName = strTyped.Mid(strFolder.length());
    if (strName.empty())
        return strTyped;
    wxFileName name;
    name.SetFullName(strName);
    ReportFormat named = ReportFormat::Csv;
    // An unknown extension is taken as part of the name and left alone: "plan.v2" comes back
    // unchanged, and ChooseSavePath later appends to it.
    if (name.HasExt() && !ParseReportFormat(name.GetExt(), named))
        return strTyped;
    // With filter 2, both "logs/list.csv" and "logs/list" become "logs/list.pdf".
    name.SetExt(ReportFormatExtension(FormatOfFilter(nFilterIndex)));
    return strFolder + name.GetFullName();
}

// No separator is put between the temp folder and MAIL_REPORT_FOLDER, so one of the two has to
// bring it.
wxString MailReportPath(const wxString& strTempFolder, const wxString& strReportName, ReportFormat format)
{
    return strTempFolder + MAIL_REPORT_FOLDER + "/" + strReportName + "." + ReportFormatExtension(format);
}

FileResult WriteReportForMail(const wxString& strTempFolder, ReportFormat format, const ReportHeader& header,
                              const CReportTable& table, wxString& strPath)
{
    // Cleared first and set only at the end, so a path in strPath means the file was written in
    // full.
    strPath.clear();
    if (FileResult folder = MakePrivateFolder(strTempFolder, MAIL_REPORT_FOLDER); !folder)
        return folder;
    const wxString strFile = MailReportPath(strTempFolder, header.m_strReportName, format);
    // The name depends on the report and format alone, so an earlier mailing may have left the
    // same file. It goes first because the new one is made with NewPrivate.
    if (FileResult removed = RemoveFile(strFile); !removed)
        return removed;

    FileResult written;
    if (format == ReportFormat::Pdf)
    {
        // Made empty and private first; the PDF writer then fills the file it finds.
        written = WriteFileBytes(strFile, std::string(), FileCreation::NewPrivate);
        if (written)
            written = WritePdfReport(strFile, header, table);
    }
    else if (format == ReportFormat::Csv)
        written = WriteFileBytes(strFile, CsvReportBytes(header, table), FileCreation::NewPrivate);
    else
        written = WriteReportFile(strFile, HtmlReportText(header, table), FileCreation::NewPrivate);
    // Removes what a failed write may have left. The outcome of the removal is dropped so that the
    // caller sees the write's own error.
    if (!written)
    {
        (void)RemoveFile(strFile);
        return written;
    }
    strPath = strFile;
    return written;
}

ReportHeader FillReportHeader(const wxString& strReportName, const wxString& strGeneratedOn,
                              const wxString& strDomainName, const wxString& strSelectedUnits,
                              const wxString& strAccountType, const wxString& strPeriod, int nRows,
                              const wxString& strWarning)
{
    // Fills the texts and the total only. The flags and labels keep their defaults, and a caller
    // that wants other lines in the report changes them afterwards.
    ReportHeader header;
    header.m_strReportName = strReportName;
    header.m_strGeneratedOn = strGeneratedOn;
    header.m_strDomainName = strDomainName;
    header.m_strSelectedUnits = strSelectedUnits;
    header.m_strAccountType = strAccountType;
    header.m_strPeriod = strPeriod;
    header.m_strTotal = wxString::Format("%d", nRows);
    header.m_strWarning = strWarning;
    return header;
}

wxString FormatReportTime(const CDateTime& time)
{
    // Uses the 12-hour clock, so 15:05 reads "03:05 PM" and the AM or PM mark is needed to tell
    // the two halves of the day apart.
    return time.Format("%d-%b-%Y,%I:%M %p");
}

wxString UserTempFolder(wxString& strError)
{
    wxString strFolder;
    const FileResult made = AccountTempFolder(strFolder);
    // Success clears an older error text, so callers can tell the outcome from strError.
    strError = made ? wxString() : made.m_strError;
    return strFolder;
}
