// The report layout of CPelvanePdfParser: title blocks, table header and rows, measuring and
// wrapping, page breaks and the text every page carries.
#include "core/reports/CPelvanePdfParser.h"

#include "core/reports/ProductInfo.h"
#include "core/reports/HelveticaMetrics.h"
#include "core/reports/PdfFontFace.h"

#include <algorithm>

namespace
{
// Turns report values into positioned text, rules and boxes on US-Letter pages. A title block sets
// the margin and opens the first page; the header and rows then work down from m_nPosition, the
// baseline shared by every method here. Header titles and row cells are encoded and wrapped by
// WrapCells, then drawn one line at a time through LineOfCells. Whatever draws a line first
// compares the position with the margin and calls BreakPage when it is below. The title block must
// therefore come before the table, because column widths and page breaks depend on the margin it
// sets.
const int kPageWidth = 612;
const int kPageHeight = 792;
const int kTitleMargin = 80;
const int kLabelX = 80;
const int kValueX = 190;
// In half points of 8-point text: 640 is 320 points, so a value starting at x = 190 ends by 510,
// left of the right margin at 532.
const int kValueWrapWidth = 640;
// With 4 cells each gets 190 units, or 95 points, inside a column of (612 - 160) / 4 = 113 points.
const int kCellWrapTotal = 760; // shared by the n cells of a row: 760 / n each

// Widths are measured in units of an 8-point measuring font at two units per point, the scale
// at which the wrap widths above keep a cell inside its column and a value inside the margins.
const long kMeasureUnitsPerEm = 16;

const char* const kRegularFace = "Helvetica";
const char* const kBoldFace = "Helvetica-Bold";
} // namespace

// Must run before a text is encoded or wrapped: the flag picks the base-font widths and also the
// embedded face that EncodeTextInto tries. Any name other than the bold one means regular.
void CPelvanePdfParser::SetMeasureFont(const char* pFace)
{
    // Made a std::string so that == compares characters; two char pointers would compare
    // addresses.
    m_bMeasureBold = std::string(pFace) == kBoldFace;
}

// A text is measured in the font it is written in: a base font's widths, or the embedded face's.
int CPelvanePdfParser::CharAdvance(const PdfText& text, size_t i) const
{
    // The cast keeps codes above 127 from becoming negative where char is signed.
    if (text.nFace < 0)
        return HelveticaAdvance(static_cast<unsigned char>(text.units[i]), m_bMeasureBold);
    // Here i must be the even offset of a pair: bytes 0x01 0x2C give glyph 300.
    const unsigned nGlyph = (static_cast<unsigned char>(text.units[i]) << 8) | static_cast<unsigned char>(text.units[i + 1]);
    // Get is not tested for null because EncodeTextInto sets a face number only after Get has
    // returned that face.
    return PdfFontFace::Get(text.nFace == 1)->Advance(nGlyph);
}

// Character by character, no word kept together; every line takes at least one character,
// so a text always comes to an end whatever the limit. One pass: a text within the limit never
// breaks, so it needs no measuring of its own first.
void CPelvanePdfParser::WrapText(const PdfText& text, int nLimit, std::vector<PdfTextPiece>& lines) const
{
    // The pieces are views into text.units, so they hold only while the text is neither changed
    // nor destroyed.
    lines.clear();
    const std::string_view units(text.units);
    const size_t nStep = text.nFace < 0 ? 1 : 2;
    // Both sides of the comparison are scaled by 1000 to stay in whole numbers. A limit of 640
    // allows 640000 / 16 = 40000 thousandths, which is 71 characters of width 556.
    const long limit = static_cast<long>(nLimit) * 1000;
    size_t start = 0;
    long advance = 0;
    for (size_t i = 0; i < units.size(); i += nStep)
    {
        const long ch = CharAdvance(text, i);
        // The test i > start is what lets a character wider than the limit have a line to itself
        // instead of producing empty lines.
        if (i > start && (advance + ch) * kMeasureUnitsPerEm > limit)
        {
            lines.push_back({units.substr(start, i - start), text.nFace});
            start = i;
            advance = 0;
        }
        advance += ch;
    }
    // The remainder is added even when it is empty, so an empty text gives one empty line and
    // callers can count on at least one.
    lines.push_back({units.substr(start), text.nFace});
}

size_t CPelvanePdfParser::WrapCells(const std::vector<wxString>& cells, int nLimit)
{
    // Both vectors only grow, and do so before any wrapping: growth can move a short text's bytes,
    // which would leave pieces already made pointing at the old place. Entries past cells.size()
    // are leftovers of a wider row.
    if (m_rowTexts.size() < cells.size())
        m_rowTexts.resize(cells.size());
    if (m_rowLines.size() < cells.size())
        m_rowLines.resize(cells.size());
    size_t nLines = 1;
    for (size_t j = 0; j < cells.size(); ++j)
    {
        EncodeTextInto(cells[j], m_bMeasureBold, m_rowTexts[j]);
        WrapText(m_rowTexts[j], nLimit, m_rowLines[j]);
        nLines = std::max(nLines, m_rowLines[j].size());
    }
    // This size tells LineOfCells how many cells the current row has, since the other two vectors
    // may be longer.
    m_linePieces.resize(cells.size());
    return nLines;
}

// The returned vector is refilled by the next call, so a line must be drawn before the next is
// asked for. Its pieces stay valid until WrapCells runs again.
const std::vector<CPelvanePdfParser::PdfTextPiece>& CPelvanePdfParser::LineOfCells(size_t nLine)
{
    for (size_t j = 0; j < m_linePieces.size(); ++j)
        m_linePieces[j] = nLine < m_rowLines[j].size() ? m_rowLines[j][nLine] : PdfTextPiece();
    return m_linePieces;
}

void CPelvanePdfParser::BreakPage(bool bRestoreText)
{
    // Colour, font and size are copied before the page changes, because the text and set-up of a
    // page go through the same members.
    const int r = m_nFillRed, g = m_nFillGreen, b = m_nFillBlue;
    const std::string strFont = m_strFontResource;
    const int nSize = m_nFontSize;
    EndPage();
    NewPage();
    // Set after NewPage so that the layout's own start holds: 792 - 80 = 712 with the title
    // margin.
    m_nPosition = kPageHeight - m_nMargin;
    if (bRestoreText)
    {
        SetFillColor(r, g, b);
        if (!strFont.empty())
            SetFontResource(strFont, nSize);
    }
}

// Leaves its own position, fill colour and font behind, so a caller going on with other text must
// set them again, as BreakPage does. The baselines at 40 and 772 lie outside the 80-point margins
// that the table keeps to.
void CPelvanePdfParser::WritePageText()
{
    SetFillColor(0, 0, 0);
    m_nPosition = 40;
    SetFontResource("/F2", 8);
    WriteTextAt(wxString::Format("Page - %d", m_nPageCount), 300, false);
    SetFillColor(193, 193, 193);
    m_nPosition = 772;
    WriteTextAt(wxString("Torvik Quellbrook : ") + PRODUCT_WEB_ADDRESS, 80, false);
}

// Labels and values are paired by index. From a position of 792 the title's baseline is 51 points
// below the top edge, the blue rule covers 56 to 57, and the first pair stands at 68.
void CPelvanePdfParser::WriteTitleSteps(const wxString& strReportName, const std::vector<wxString>& labels,
                                        const std::vector<wxString>& values)
{
    m_nMargin = kTitleMargin;
    m_nPageCount = 0;
    NewPage();

    SetFillColor(0, 0, 0);
    SetFont(SelectFont(kBoldFace), 14);
    m_nPosition -= 51;
    WriteTextAt(strReportName, kLabelX, false);
    m_nPosition -= 17;

    SetFillColor(0, 0, 0);
    FillRectangle(m_nMargin, kPageWidth - m_nMargin, m_nMargin - 23, m_nMargin - 24, 0, 0, 255);

    // Set again after the blue rule, so that the labels are black whatever colour the rectangle
    // leaves in force.
    SetFillColor(0, 0, 0);
    WriteLabelValueLines(labels, values);
}

void CPelvanePdfParser::WriteTitleBlock(const wxString& strReportName, const wxString& strGeneratedOn,
                                        const wxString& strDomainName, const wxString& strSelectedUnits,
                                        const wxString& strTotal, const wxString& strAccountType,
                                        const wxString& strWarning)
{
    WriteTitleSteps(strReportName,
                    {"Generated on: ", "Domain Name: ", "Selected OUs: ", "Account Type: ",
                     "Total No. of Accounts: "},
                    {strGeneratedOn, strDomainName, strSelectedUnits, strAccountType, strTotal});
    if (!strWarning.empty())
    {
        // Red holds for the whole warning, even over a page break, because WriteLabelValueLines
        // breaks with bRestoreText. The blank label puts the warning in the value column.
        SetFillColor(255, 0, 0);
        WriteLabelValueLines({wxString(' ', 6)}, {strWarning});
    }
}

void CPelvanePdfParser::WriteTitleBlockWithPeriod(const wxString& strReportName, const wxString& strGeneratedOn,
                                                  const wxString& strDomainName,
                                                  const wxString& strSelectedUnits, const wxString& strPeriod,
                                                  const wxString& strTotal, const wxString& strAccountType,
                                                  const wxString& strWarning)
{
    WriteTitleSteps(strReportName,
                    {"Generated on: ", "Domain Name: ", "Selected OUs: ", "Account Type: ", "Period: ",
                     "Total No. of Accounts: "},
                    {strGeneratedOn, strDomainName, strSelectedUnits, strAccountType, strPeriod, strTotal});
    if (!strWarning.empty())
    {
        SetFillColor(255, 0, 0);
        WriteLabelValueLines({wxString(' ', 8)}, {strWarning});
    }
}

void CPelvanePdfParser::WriteActionTitleBlock(const wxString& strReportName, const wxString& strGeneratedOn,
                                              const wxString& strDomainName, const wxString& strPeriod,
                                              const wxString& strTotal, const wxString& strAccountType)
{
    std::vector<wxString> labels{"Generated on: ", "Domain Name: "};
    std::vector<wxString> values{strGeneratedOn, strDomainName};
    // Label and value are added under the same condition; adding just one would shift every later
    // value against its label.
    if (!strReportName.IsSameAs("Set Password Report", false) &&
        !strReportName.IsSameAs("Password was reset by Torvik Quellbrook", false))
    {
        labels.push_back("Account Type: ");
        values.push_back(strAccountType);
    }
    labels.insert(labels.end(), {"Period: ", "Total No. of Accounts: "});
    values.insert(values.end(), {strPeriod, strTotal});
    WriteTitleSteps(strReportName, labels, values);
}

// A label without a value gets an empty one. A one-line value takes 17 points; a wrapped one takes
// 10 per line and then 17, so three lines take 47. The first line shares the label's baseline.
void CPelvanePdfParser::WriteLabelValueLines(const std::vector<wxString>& labels,
                                             const std::vector<wxString>& values)
{
    SetMeasureFont(kRegularFace);
    std::vector<PdfTextPiece> lines;
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const PdfText value = EncodeText(i < values.size() ? values[i] : wxString(), m_bMeasureBold);
        // The fill colour and font go on with a pair or a value that moves to the next page.
        if (m_nPosition < m_nMargin)
            BreakPage(true);
        SetFontResource("/F6", 10);
        WriteTextAt(labels[i], kLabelX, false);

        SetFontResource("/F2", 8);
        // The vector still holds views into the previous pair's value, which is gone by now;
        // WrapText empties it before anything reads them.
        WrapText(value, kValueWrapWidth, lines);
        if (lines.size() <= 1)
            WriteEncodedTextAt({value.units, value.nFace}, kValueX, false);
        else
            for (const PdfTextPiece& line : lines)
            {
                if (m_nPosition < m_nMargin)
                    BreakPage(true);
                WriteEncodedTextAt(line, kValueX, false);
                m_nPosition -= 10;
            }
        m_nPosition -= 17;
    }
}

void CPelvanePdfParser::WriteTableHeader(const std::vector<wxString>& titles, bool bMoreLinesFollow,
                                         bool bLastLine, bool bMiddleLine)
{
    // Without titles the divisions by their number, here and in WriteHeaderLine, would be by zero.
    if (titles.empty())
        return;
    if (m_nPosition < m_nMargin)
        BreakPage();
    SetMeasureFont(kBoldFace);
    const size_t nLines = WrapCells(titles, kCellWrapTotal / static_cast<int>(titles.size()));
    if (nLines == 1)
    {
        WriteHeaderLine(LineOfCells(0), bMoreLinesFollow, bLastLine, bMiddleLine);
        return;
    }
    for (size_t i = 0; i < nLines; ++i)
    {
        const bool bFirst = i == 0, bLast = i + 1 == nLines;
        // Once the titles wrap, the caller's flags give way to ones worked out per line: of three
        // lines, the first has only more-follow set, the second more-follow and middle, the third
        // only last.
        WriteHeaderLine(LineOfCells(i), !bLast, bLast, !bFirst && !bLast);
    }
}

void CPelvanePdfParser::WriteHeaderLine(const std::vector<PdfTextPiece>& titles, bool bMoreLinesFollow,
                                        bool bLastLine, bool bMiddleLine)
{
    if (m_nPosition < m_nMargin)
        BreakPage();
    const int n = static_cast<int>(titles.size());
    const int nWidth = (kPageWidth - 2 * m_nMargin) / n;
    // Only a header of a single line drops these 10 points first; the lines of a wrapped one must
    // keep their 17-point step to overlap.
    if (!bMoreLinesFollow && !bLastLine)
        m_nPosition -= 10;

    // Each line's box covers the lower frame edge of the line above: a wrapped header is one box.
    const int t = kPageHeight - m_nPosition;
    // Lines step 17 points but boxes are 20 high, so the next box overlaps the one above by 3.
    // Starting a later frame at t + 1 puts its top level with its pale inner fill, so no darker
    // rule crosses the header.
    FillRectangle(m_nMargin, kPageWidth - m_nMargin, t + 20, (bLastLine || bMiddleLine) ? t + 1 : t, 202, 218,
                  227);
    FillRectangle(m_nMargin + 1, kPageWidth - 1 - m_nMargin, t + 19, t + 1, 228, 237, 241);
    for (int k = 1; k < n; ++k)
        DrawLine(m_nMargin + k * nWidth, t, m_nMargin + k * nWidth, t + 20);

    SetFillColor(3, 5, 69);
    m_nPosition -= 17;
    SetFontResource("/F6", 8);
    for (int j = 0; j < n; ++j)
        WriteEncodedTextAt(titles[j], m_nMargin + j * nWidth + 1, true);
    // After the last line the position is 34 below where its box was placed, so the first row's
    // column rules, starting 15 above their baseline, meet the box at t + 19.
    if (!bMoreLinesFollow)
        m_nPosition -= 17;
}

void CPelvanePdfParser::WriteTableRow(const std::vector<wxString>& cells, bool bLastLine)
{
    if (cells.empty())
        return;
    SetMeasureFont(kRegularFace);
    const size_t nLines = WrapCells(cells, kCellWrapTotal / static_cast<int>(cells.size()));
    if (nLines == 1)
    {
        WriteRowLine(LineOfCells(0), bLastLine);
        return;
    }
    // Only the final line gets the bottom rule, whatever bLastLine says. Three lines take 10 + 10
    // + 15 = 35 points.
    for (size_t i = 0; i < nLines; ++i)
        WriteRowLine(LineOfCells(i), i + 1 == nLines);
}

void CPelvanePdfParser::WriteRowLine(const std::vector<PdfTextPiece>& cells, bool bLastLine)
{
    bool bPageBreak = false;
    // A baseline exactly on the margin still prints. Colour and font need no restoring, as both
    // are set below before the cells are written.
    if (m_nPosition < m_nMargin)
    {
        BreakPage();
        bPageBreak = true;
    }
    const int n = static_cast<int>(cells.size());
    const int nWidth = (kPageWidth - 2 * m_nMargin) / n;
    const int nRight = kPageWidth - m_nMargin;
    if (bLastLine)
    {
        // A row that opens a page closes the grid above it.
        if (bPageBreak)
            DrawLine(m_nMargin, 777 - m_nPosition, nRight, 777 - m_nPosition);
        // This is t + 5, the lower end of the column rules, and 777 - m_nPosition above is t - 15,
        // their upper end: at position 712 the two lie at 85 and 65.
        DrawLine(m_nMargin, 797 - m_nPosition, nRight, 797 - m_nPosition);
    }
    const int t = kPageHeight - m_nPosition;
    // Each vertical is 20 points long while lines advance by 10 or 15, so the pieces overlap and
    // the borders run unbroken down the table.
    DrawLine(m_nMargin, t - 15, m_nMargin, t + 5);
    DrawLine(nRight, t - 15, nRight, t + 5);
    for (int k = 1; k < n; ++k)
        DrawLine(m_nMargin + k * nWidth, t - 15, m_nMargin + k * nWidth, t + 5);

    SetFillColor(0, 0, 0);
    SetFontResource("/F2", 8);
    for (int j = 0; j < n; ++j)
        WriteEncodedTextAt(cells[j], m_nMargin + j * nWidth + 1, false);
    m_nPosition -= bLastLine ? 15 : 10;
}
