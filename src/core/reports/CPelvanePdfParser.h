#pragma once
#include <wx/string.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CPdfPageDeflater;

/// Writes one PDF report file: PDF 1.4, US-Letter pages, the 14 base fonts, deflated page
/// contents, and the report layout (title block, table header, ruled rows, page texts).
/// Text beyond WinAnsiEncoding is written in an embedded subset of DejaVu Sans (Bold).
/// Call order: BeginDocument, one title block, WriteTableHeader, WriteTableRow per row,
/// EndDocument. One object per file, used by one thread (the pages are deflated on workers of
/// its own); it needs no display.
class CPelvanePdfParser
{
public:
    CPelvanePdfParser();
    virtual ~CPelvanePdfParser();
    CPelvanePdfParser(const CPelvanePdfParser&) = delete;
    CPelvanePdfParser& operator=(const CPelvanePdfParser&) = delete;

    /// Creates or truncates the file and writes the header and the font objects;
    /// false when the file cannot be created or written.
    bool BeginDocument(const wxString& strPath);
    /// Ends the open page and writes the page tree, catalog, cross-reference table and trailer.
    /// False when any part of the file could not be written; the partial file is then removed.
    bool EndDocument();

    // Report layout.
    void WriteTitleBlock(const wxString& strReportName, const wxString& strGeneratedOn,
                         const wxString& strDomainName, const wxString& strSelectedUnits,
                         const wxString& strTotal, const wxString& strAccountType,
                         const wxString& strWarning);
    void WriteTitleBlockWithPeriod(const wxString& strReportName, const wxString& strGeneratedOn,
                                   const wxString& strDomainName, const wxString& strSelectedUnits,
                                   const wxString& strPeriod, const wxString& strTotal,
                                   const wxString& strAccountType, const wxString& strWarning);
    /// The password-reset report, named by the main program's name or the scheduler's title (letter
    /// case ignored), has no account-type line.
    void WriteActionTitleBlock(const wxString& strReportName, const wxString& strGeneratedOn,
                               const wxString& strDomainName, const wxString& strPeriod,
                               const wxString& strTotal, const wxString& strAccountType);
    /// The report pages pass no flags; the flags place the lines of a wrapped header.
    void WriteTableHeader(const std::vector<wxString>& titles, bool bMoreLinesFollow = false,
                          bool bLastLine = false, bool bMiddleLine = false);
    /// With bLastLine the row is closed by its bottom rule and the next row follows 15 points lower.
    void WriteTableRow(const std::vector<wxString>& cells, bool bLastLine = true);

    // Page and content operators; y values of lines and rectangles are measured down from the
    // top of the page, text goes at the current position (up from the bottom).
    bool NewPage();
    void EndPage();
    void SetFillColor(int nRed, int nGreen, int nBlue);
    void DrawLine(int x1, int y1, int x2, int y2);
    void FillRectangle(int nLeft, int nRight, int nBottom, int nTop, int nRed, int nGreen, int nBlue);
    static wxString SelectFont(const wxString& strBaseFont);
    void SetFont(const wxString& strResource, int nSize);
    void WriteTextAt(const wxString& strText, int x, bool bRaise);

    /// One complete zlib stream of the bytes; empty when no compressor can be made.
    static std::string CompressStream(const std::string& content);

protected:
    /// Deflates the page content into out; on false the page gets an empty content stream. Called
    /// on the page workers, for several pages at once: an override must be safe for that, and its
    /// object must end its document before it is destroyed.
    virtual bool CompressPageContent(const std::string& content, std::string& out);

private:
    /// The content operators of the open page, written in place into room kept from page to page:
    /// a large report's content is millions of short operators, and an append to a string costs
    /// more than the operator's bytes.
    class CPageContent
    {
    public:
        /// At least nMore bytes of room after the content; write them from the pointer, then
        /// Commit where they end.
        char* Room(size_t nMore)
        {
            if (m_bytes.size() - m_nSize < nMore)
                m_bytes.resize(std::max(2 * m_bytes.size(), m_nSize + nMore));
            return &m_bytes[m_nSize];
        }
        void Commit(const char* pEnd) { m_nSize = static_cast<size_t>(pEnd - m_bytes.data()); }
        void Append(std::string_view text)
        {
            char* const p = Room(text.size());
            std::memcpy(p, text.data(), text.size());
            Commit(p + text.size());
        }
        std::string_view View() const { return std::string_view(m_bytes.data(), m_nSize); }
        void Clear() { m_nSize = 0; }

    private:
        std::string m_bytes; ///< its size is the room; the first m_nSize bytes are the content
        size_t m_nSize = 0;
    };

    /// A text as a content stream carries it: WinAnsi bytes for the base fonts, or two bytes
    /// (the glyph number, high byte first) a character for an embedded face.
    struct PdfText
    {
        std::string units;
        int nFace = -1; ///< -1 for the base fonts, else the embedded face: 0 regular, 1 bold
    };
    /// A wrapped line of a PdfText, or all of it; the text must outlive it.
    struct PdfTextPiece
    {
        std::string_view units;
        int nFace = -1;
    };
    PdfText EncodeText(const wxString& strText, bool bBold);
    /// EncodeText into text, whose room is kept from one row to the next.
    void EncodeTextInto(const wxString& strText, bool bBold, PdfText& text);
    static std::string EmbeddedFontResource(int nFace);
    /// The page resource entries of the embedded faces a page uses.
    static std::string EmbeddedFontResources(const bool bUsesFace[2]);
    static bool Deflate(const char* pBytes, size_t nLength, std::string& out);

    void SetFontResource(const std::string& strResource, int nSize);
    void SelectFontInEffect(const std::string& strResource);
    void WriteEncodedTextAt(const PdfTextPiece& text, int x, bool bRaise);
    void WriteToFile(const char* pBytes, size_t nLength);
    void WriteToFile(const std::string& bytes) { WriteToFile(bytes.data(), bytes.size()); }
    void RecordObjectOffset(unsigned nObject, long long nOffset);
    void RegisterBaseFonts();
    std::string PageObjectText() const;
    /// Writes the pages the workers have deflated, oldest first; with bAll every page handed over.
    void WriteDeflatedPages(bool bAll);
    void WritePageText();
    void WriteEmbeddedFonts();
    void WriteEmbeddedFont(int nFace, unsigned nFontObject);
    void WriteStreamObject(unsigned nObject, const std::string& strDictionary, const std::string& data);
    void WritePagesObject();
    void WriteCatalog();
    void WriteCrossReference();
    void WriteTrailer();
    bool CloseOutput();
    /// Ends the page and opens the next at the top margin; bRestoreText re-selects the font and
    /// fill colour for text that goes on from the old page.
    void BreakPage(bool bRestoreText = false);

    void WriteTitleSteps(const wxString& strReportName, const std::vector<wxString>& labels,
                         const std::vector<wxString>& values);
    void WriteLabelValueLines(const std::vector<wxString>& labels, const std::vector<wxString>& values);
    void WriteHeaderLine(const std::vector<PdfTextPiece>& titles, bool bMoreLinesFollow, bool bLastLine,
                         bool bMiddleLine);
    void WriteRowLine(const std::vector<PdfTextPiece>& cells, bool bLastLine);

    void SetMeasureFont(const char* pFace);
    /// Advance of the character at unit i, in thousandths of the size, in the text's own font.
    int CharAdvance(const PdfText& text, size_t i) const;
    /// The lines of the text within the limit, as pieces of it, into lines (emptied first).
    void WrapText(const PdfText& text, int nLimit, std::vector<PdfTextPiece>& lines) const;
    /// Encodes and wraps the cells of a row into m_rowTexts and m_rowLines; the number of lines.
    size_t WrapCells(const std::vector<wxString>& cells, int nLimit);
    /// Line nLine of the wrapped cells into m_linePieces: a cell with fewer lines gives an empty
    /// text in a base font.
    const std::vector<PdfTextPiece>& LineOfCells(size_t nLine);

    bool m_bMeasureBold = false;     ///< text is measured in Helvetica-Bold, else Helvetica
    int m_nPageCount = 0;            ///< number of the open page, from 1
    int m_nPosition = 792;           ///< baseline, in points above the bottom edge
    CPageContent m_pageContent;      ///< content operators of the open page
    bool m_bPageOpen = false;
    int m_nMargin = 0;
    unsigned m_nLastObject = 0;      ///< highest object number handed out
    std::vector<unsigned> m_pageObjects;
    std::string m_strFontResources;
    int m_nFillRed = 0, m_nFillGreen = 0, m_nFillBlue = 0; ///< fill colour in force on the page
    std::string m_strFontResource;   ///< font selected on the open page, empty before any
    int m_nFontSize = 0;
    std::string m_strFontInEffect;   ///< font of the page's text state: an embedded face's after its text
    std::map<unsigned, char32_t> m_faceGlyphs[2]; ///< glyphs the text uses of each embedded face
    // Kept from row to row, so that a row's texts take no new memory.
    std::vector<PdfText> m_rowTexts;
    std::vector<std::vector<PdfTextPiece>> m_rowLines;
    std::vector<PdfTextPiece> m_linePieces;
    bool m_bPageUsesFace[2] = {false, false};
    unsigned m_nPageObject = 0;      ///< of the open page, written when the page ends

    std::unique_ptr<CPdfPageDeflater> m_pDeflater; ///< made with the first page's end
    std::string m_strCompressed;     ///< output buffer of the font streams

    wxString m_strPath;
    std::FILE* m_pFile = nullptr;
    bool m_bRegularFile = false;     ///< only a regular file is removed after a failed write
    bool m_bWriteFailed = false;
    long long m_nFilePosition = 0;   ///< bytes written so far: every object's offset
    long long m_nXrefPosition = 0;
    unsigned m_nXrefSize = 0;
    std::vector<long long> m_objectOffsets; ///< byte offset by object number; -1 for none
};
