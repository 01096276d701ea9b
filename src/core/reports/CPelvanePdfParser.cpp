#include "core/reports/CPelvanePdfParser.h"

#include "core/reports/HelveticaMetrics.h"
#include "core/reports/PdfPageDeflater.h"
#include "platform/files/FileWrite.h"
#include "platform/files/WalkedFile.h"

#include <libdeflate.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const int kPageHeight = 792;
const unsigned kPagesObject = 3;
const unsigned kCatalogObject = 1;
// The fastest level: deflate took most of a large report's time at 6, and 1 makes files about a fifth larger.
const int kCompressionLevel = 1;

// Registration order gives the resource names /F1 to /F14.
const char* const kBaseFonts[14] = {
    "Times-Roman",  "Helvetica",         "Courier",         "Symbol",
    "Times-Bold",   "Helvetica-Bold",    "Courier-Bold",    "ZapfDingbats",
    "Times-Italic", "Helvetica-Oblique", "Courier-Oblique", "Times-BoldItalic",
    "Helvetica-BoldOblique", "Courier-BoldOblique",
};

// The symbol fonts have their own built-in encodings; a text encoding would break them.
bool IsTextFont(const char* pName)
{
    return std::string(pName) != "Symbol" && std::string(pName) != "ZapfDingbats";
}

void AppendInt(std::string& out, long long n)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, res.ptr);
}

// A colour component as c / 255 in single precision with six decimals; to_chars keeps the
// decimal point whatever locale the program runs in. Made once: every grid line needs three.
std::string_view ColourText(int c)
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int i = 0; i < 256; ++i)
        {
            const float f = static_cast<float>(i) / 255.0f;
            char buf[32];
            const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f), std::chars_format::fixed, 6);
            t.emplace_back(buf, res.ptr);
        }
        return t;
    }();
    return texts[static_cast<size_t>(std::clamp(c, 0, 255))];
}

struct Rgb
{
    int r, g, b;
};

// Room enough for any operator COperatorText writes.
const size_t kMaxOperator = 256;

// One content operator of bounded length, a few numbers and words, written straight into the
// page's room.
class COperatorText
{
public:
    explicit COperatorText(char* pRoom) : m_p(pRoom) {}
    COperatorText& operator<<(std::string_view text)
    {
        std::memcpy(m_p, text.data(), text.size());
        m_p += text.size();
        return *this;
    }
    COperatorText& operator<<(int n)
    {
        // Every coordinate and size on a page has at most four digits.
        if (n < 0 || n > 9999)
        {
            m_p = std::to_chars(m_p, m_p + 16, n).ptr;
            return *this;
        }
        const int nDigits = n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4;
        for (int i = nDigits - 1; i >= 0; --i, n /= 10)
            m_p[i] = static_cast<char>('0' + n % 10);
        m_p += nDigits;
        return *this;
    }
    COperatorText& operator<<(Rgb colour)
    {
        return *this << ColourText(colour.r) << " " << ColourText(colour.g) << " " << ColourText(colour.b);
    }
    /// Where the operator ends, for the page's Commit.
    char* End() const { return m_p; }

private:
    char* m_p;
};

// The grid lines' stroke colour and width, the same before every line.
std::string_view GridLineStart()
{
    static const std::string text = [] {
        char room[kMaxOperator];
        COperatorText op(room);
        op << "0 w\r\n" << Rgb{205, 205, 205} << " RG\r\n";
        return std::string(room, op.End());
    }();
    return text;
}

// Each thread keeps its compressor while it lives: making one anew for every page costs more than
// the compression of a page. Its output goes first into room of the thread's own, as large as the
// worst case, that is neither zeroed for every page nor shared with another core; only the few
// bytes deflate makes are copied out.
struct ThreadDeflate
{
    libdeflate_compressor* m_pCompressor = libdeflate_alloc_compressor(kCompressionLevel);
    std::unique_ptr<char[]> m_output;
    size_t m_nOutputSize = 0;
    ~ThreadDeflate() { libdeflate_free_compressor(m_pCompressor); }

    char* OutputRoom(size_t nSize)
    {
        if (nSize > m_nOutputSize)
        {
            m_output.reset(new char[nSize]);
            m_nOutputSize = nSize;
        }
        return m_output.get();
    }
};

ThreadDeflate& ThreadCompressor()
{
    thread_local ThreadDeflate deflate;
    return deflate;
}

// Deflate is most of a large report's time: it runs beside the layout, on up to three workers,
// leaving a core for the layout itself.
unsigned PageWorkerCount()
{
    const unsigned nCores = std::thread::hardware_concurrency();
    return std::clamp(nCores > 1 ? nCores - 1 : 1u, 1u, 3u);
}

// Text in a bold base font goes into the bold embedded face.
bool IsBoldResource(const std::string& strResource)
{
    for (const char* pBold : {"/F5", "/F6", "/F7", "/F12", "/F13", "/F14"})
        if (strResource == pBold)
            return true;
    return false;
}

std::string ObjectHead(unsigned nObject)
{
    std::string s;
    AppendInt(s, nObject);
    s += " 0 obj\r\n";
    return s;
}
} // namespace

CPelvanePdfParser::CPelvanePdfParser() = default;

CPelvanePdfParser::~CPelvanePdfParser()
{
    // The workers call back into this object: they stop first.
    m_pDeflater.reset();
    if (m_pFile)
        std::fclose(m_pFile);
}

bool CPelvanePdfParser::BeginDocument(const wxString& strPath)
{
    if (m_pFile)
        return false;
    m_nLastObject = 4;
    m_strPath = strPath;
    CFileDescriptor file;
    if (!OpenFileForWrite(strPath, FileCreation::CreateOrTruncate, file))
        return false;
    const int fd = file.Release();
    struct stat st;
    m_bRegularFile = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    m_pFile = ::fdopen(fd, "w+b");
    if (!m_pFile)
    {
        ::close(fd);
        if (m_bRegularFile)
            (void)RemoveFile(strPath);
        return false;
    }
    std::setvbuf(m_pFile, nullptr, _IOFBF, 1 << 16);
    m_nFilePosition = 0;
    m_bWriteFailed = false;

    WriteToFile("%PDF-1.4\n", 9);
    RegisterBaseFonts();
    if (m_bWriteFailed)
    {
        CloseOutput();
        return false;
    }
    return true;
}

void CPelvanePdfParser::RegisterBaseFonts()
{
    m_strFontResources.clear();
    for (int i = 0; i < 14; ++i)
    {
        const unsigned nObject = ++m_nLastObject;
        RecordObjectOffset(nObject, m_nFilePosition);
        std::string obj = ObjectHead(nObject);
        obj += "<< /Type /Font\r\n/Subtype /Type1\r\n/BaseFont /";
        obj += kBaseFonts[i];
        obj += "\r\n";
        if (IsTextFont(kBaseFonts[i]))
            obj += "/Encoding /WinAnsiEncoding\r\n";
        obj += ">>endobj\r\n";
        WriteToFile(obj);

        m_strFontResources += "/F";
        AppendInt(m_strFontResources, i + 1);
        m_strFontResources += ' ';
        AppendInt(m_strFontResources, nObject);
        m_strFontResources += " 0 R ";
    }
}

bool CPelvanePdfParser::NewPage()
{
    if (m_bPageOpen)
        EndPage();
    const unsigned nPage = ++m_nLastObject;
    ++m_nPageCount;
    m_nPosition = kPageHeight;
    m_pageContent.Clear();
    m_nFillRed = m_nFillGreen = m_nFillBlue = 0;
    m_strFontResource.clear();
    m_strFontInEffect.clear();
    m_nFontSize = 0;
    m_bPageUsesFace[0] = m_bPageUsesFace[1] = false;
    m_nLastObject = nPage + 1;
    m_nPageObject = nPage;
    m_pageObjects.push_back(nPage);
    m_bPageOpen = true;
    return true;
}

// Written when the page ends, right before its content, so that its resources can name the
// embedded faces its text turned out to use. Nothing else reaches the file while pages are open or
// being deflated, so the page object stands where it would have stood had it been written when the
// page began.
std::string CPelvanePdfParser::PageObjectText() const
{
    const unsigned nPage = m_nPageObject;
    std::string obj = ObjectHead(nPage);
    obj += "<< \r\n/Type /Page\r\n/Parent ";
    AppendInt(obj, kPagesObject);
    obj += " 0 R\r\n/MediaBox [ 0 0 612 792 ]\r\n/Contents ";
    AppendInt(obj, nPage + 1);
    obj += " 0 R\r\n/Resources<</Font<<";
    obj += m_strFontResources;
    obj += EmbeddedFontResources(m_bPageUsesFace);
    obj += ">>>>\r\n>>\r\nendobj\r\n";
    return obj;
}

void CPelvanePdfParser::EndPage()
{
    if (!m_bPageOpen)
        return;
    WritePageText();
    if (!m_pDeflater)
        m_pDeflater = std::make_unique<CPdfPageDeflater>(
            [this](const std::string& content, std::string& out) { return CompressPageContent(content, out); },
            PageWorkerCount());
    std::unique_ptr<CPdfPageDeflater::Page> page = m_pDeflater->NewPage();
    page->m_nPageObject = m_nPageObject;
    page->m_nContentObject = m_nLastObject;
    page->m_strPageObject = PageObjectText();
    // Copied, not swapped: the layout keeps writing into memory only its own core holds. Memory a
    // worker has read costs the layout a cache miss for every line it writes, about twice the
    // layout's own time, while one copy of the finished page is a small part of it.
    const std::string_view content = m_pageContent.View();
    page->m_strContent.assign(content.data(), content.size());
    m_pDeflater->Add(std::move(page));
    WriteDeflatedPages(false);

    m_pageContent.Clear();
    m_nPosition = kPageHeight;
    m_bPageOpen = false;
}

void CPelvanePdfParser::WriteDeflatedPages(bool bAll)
{
    if (!m_pDeflater)
        return;
    while (std::unique_ptr<CPdfPageDeflater::Page> page = m_pDeflater->TakeOldest(bAll))
    {
        RecordObjectOffset(page->m_nPageObject, m_nFilePosition);
        WriteToFile(page->m_strPageObject);
        const unsigned nContent = page->m_nContentObject;
        RecordObjectOffset(nContent, m_nFilePosition);
        std::string obj = ObjectHead(nContent);
        if (page->m_bCompressed && !page->m_strCompressed.empty())
        {
            obj += "<< /ColorSpace /DeviceRGB\r\n/Filter/FlateDecode/Length ";
            AppendInt(obj, static_cast<long long>(page->m_strCompressed.size()));
            obj += " >>stream\r\n";
            WriteToFile(obj);
            WriteToFile(page->m_strCompressed);
            WriteToFile("\r\nendstream\r\nendobj\r\n", 21);
        }
        else
        {
            // The page object and the cross-reference table name this object: it must exist.
            obj += "<< /Length 0 >>stream\r\n\r\nendstream\r\nendobj\r\n";
            WriteToFile(obj);
        }
        m_pDeflater->Recycle(std::move(page));
    }
}

bool CPelvanePdfParser::EndDocument()
{
    if (!m_pFile)
        return false;
    EndPage();
    WriteDeflatedPages(true);
    WriteEmbeddedFonts();
    WritePagesObject();
    WriteCatalog();
    WriteCrossReference();
    WriteTrailer();
    return CloseOutput();
}

bool CPelvanePdfParser::CloseOutput()
{
    if (std::fclose(m_pFile) != 0)
        m_bWriteFailed = true;
    m_pFile = nullptr;
    if (m_bWriteFailed && m_bRegularFile)
        (void)RemoveFile(m_strPath);
    return !m_bWriteFailed;
}

void CPelvanePdfParser::SetFillColor(int nRed, int nGreen, int nBlue)
{
    m_nFillRed = nRed;
    m_nFillGreen = nGreen;
    m_nFillBlue = nBlue;
    COperatorText op(m_pageContent.Room(kMaxOperator));
    op << Rgb{nRed, nGreen, nBlue} << "  rg \r\n0 w\r\n";
    m_pageContent.Commit(op.End());
}

void CPelvanePdfParser::DrawLine(int x1, int y1, int x2, int y2)
{
    COperatorText op(m_pageContent.Room(kMaxOperator));
    op << GridLineStart() << x1 << " " << kPageHeight - y1 << " m\r\n" << x2 << " " << kPageHeight - y2 << " l\r\nS\r\n";
    m_pageContent.Commit(op.End());
}

void CPelvanePdfParser::FillRectangle(int nLeft, int nRight, int nBottom, int nTop, int nRed, int nGreen,
                                      int nBlue)
{
    m_nFillRed = nRed;
    m_nFillGreen = nGreen;
    m_nFillBlue = nBlue;
    COperatorText op(m_pageContent.Room(kMaxOperator));
    op << "0 w\r\n\r\n" << Rgb{nRed, nGreen, nBlue} << " rg\r\n" << nLeft << " " << kPageHeight - nBottom << " "
       << nRight - nLeft << " " << nBottom - nTop << " re f\r\n";
    m_pageContent.Commit(op.End());
}

wxString CPelvanePdfParser::SelectFont(const wxString& strBaseFont)
{
    for (int i = 0; i < 14; ++i)
        if (strBaseFont == kBaseFonts[i])
            return wxString::Format("/F%d", i + 1);
    return "/F2";
}

void CPelvanePdfParser::SetFont(const wxString& strResource, int nSize)
{
    SetFontResource(strResource.ToStdString(), nSize);
}

void CPelvanePdfParser::SetFontResource(const std::string& strResource, int nSize)
{
    m_strFontResource = strResource;
    m_strFontInEffect = strResource;
    m_nFontSize = nSize;
    // The resource name comes from the caller: of any length.
    m_pageContent.Append(strResource);
    COperatorText op(m_pageContent.Room(kMaxOperator));
    op << " " << nSize << " Tf\r\n";
    m_pageContent.Commit(op.End());
}

void CPelvanePdfParser::WriteTextAt(const wxString& strText, int x, bool bRaise)
{
    const PdfText text = EncodeText(strText, IsBoldResource(m_strFontResource));
    WriteEncodedTextAt({text.units, text.nFace}, x, bRaise);
}

// The layout selects base fonts only; a text of an embedded face switches the text state to that
// face at the same size, and the next base-font text switches it back.
void CPelvanePdfParser::SelectFontInEffect(const std::string& strResource)
{
    if (strResource == m_strFontInEffect)
        return;
    m_strFontInEffect = strResource;
    m_pageContent.Append(strResource);
    COperatorText op(m_pageContent.Room(kMaxOperator));
    op << " " << m_nFontSize << " Tf\r\n";
    m_pageContent.Commit(op.End());
}

void CPelvanePdfParser::WriteEncodedTextAt(const PdfTextPiece& text, int x, bool bRaise)
{
    static const char kHex[] = "0123456789abcdef";
    const bool bFace = text.nFace >= 0;
    if (bFace)
    {
        SelectFontInEffect(EmbeddedFontResource(text.nFace));
        m_bPageUsesFace[text.nFace] = true;
    }
    else if (!text.units.empty() && !m_strFontResource.empty())
        SelectFontInEffect(m_strFontResource);

    const std::string_view units = text.units;
    const std::string_view tail = bFace ? "> Tj\r\nET\r\n" : ") Tj\r\nET\r\n";
    // The head, the text at its longest (every unit two hex digits or an escaped character) and
    // the tail.
    COperatorText op(m_pageContent.Room(kMaxOperator + 2 * units.size()));
    op << "BT\r\n" << x << " " << m_nPosition + (bRaise ? 1 : 0) << (bFace ? " Td\r\n<" : " Td\r\n(");
    char* p = op.End();
    if (bFace)
        for (const char ch : units)
        {
            *p++ = kHex[(static_cast<unsigned char>(ch) >> 4) & 0xF];
            *p++ = kHex[static_cast<unsigned char>(ch) & 0xF];
        }
    else
        for (const char ch : units)
        {
            if (ch == '\\' || ch == '(' || ch == ')')
                *p++ = '\\';
            *p++ = ch;
        }
    std::memcpy(p, tail.data(), tail.size());
    m_pageContent.Commit(p + tail.size());
}

bool CPelvanePdfParser::CompressPageContent(const std::string& content, std::string& out)
{
    return Deflate(content.data(), content.size(), out);
}

// One complete zlib stream (header, deflate data, Adler-32) in out; false when nothing came out.
bool CPelvanePdfParser::Deflate(const char* pBytes, size_t nLength, std::string& out)
{
    out.clear();
    ThreadDeflate& deflate = ThreadCompressor();
    if (!deflate.m_pCompressor)
        return false;
    const size_t nBound = libdeflate_zlib_compress_bound(deflate.m_pCompressor, nLength);
    char* const pOutput = deflate.OutputRoom(nBound);
    out.assign(pOutput, libdeflate_zlib_compress(deflate.m_pCompressor, pBytes, nLength, pOutput, nBound));
    return !out.empty();
}

std::string CPelvanePdfParser::CompressStream(const std::string& content)
{
    std::string out;
    Deflate(content.data(), content.size(), out);
    return out;
}

void CPelvanePdfParser::WriteToFile(const char* pBytes, size_t nLength)
{
    if (!m_pFile || m_bWriteFailed)
        return;
    if (std::fwrite(pBytes, 1, nLength, m_pFile) != nLength)
        m_bWriteFailed = true;
    m_nFilePosition += static_cast<long long>(nLength);
}

// By number: a large report has tens of thousands of objects.
void CPelvanePdfParser::RecordObjectOffset(unsigned nObject, long long nOffset)
{
    if (nObject >= m_objectOffsets.size())
        m_objectOffsets.resize(nObject + 1, -1);
    m_objectOffsets[nObject] = nOffset;
}

void CPelvanePdfParser::WritePagesObject()
{
    RecordObjectOffset(kPagesObject, m_nFilePosition);
    std::string obj = ObjectHead(kPagesObject);
    obj += "<< \r\n/Type /Pages \r\n/Kids [ ";
    for (const unsigned nPage : m_pageObjects)
    {
        AppendInt(obj, nPage);
        obj += " 0 R ";
    }
    obj += "]\r\n/Count ";
    AppendInt(obj, static_cast<long long>(m_pageObjects.size()));
    obj += " \r\n>>\r\nendobj\r\n";
    WriteToFile(obj);
}

void CPelvanePdfParser::WriteCatalog()
{
    RecordObjectOffset(kCatalogObject, m_nFilePosition);
    std::string obj = ObjectHead(kCatalogObject);
    obj += "<< \r\n/Type /Catalog \r\n/Pages ";
    AppendInt(obj, kPagesObject);
    obj += " 0 R\r\n>> \r\nendobj\r\n";
    WriteToFile(obj);
}

void CPelvanePdfParser::WriteCrossReference()
{
    m_nXrefPosition = m_nFilePosition;
    // Numbers above the highest object written are left out.
    while (!m_objectOffsets.empty() && m_objectOffsets.back() < 0)
        m_objectOffsets.pop_back();
    m_nXrefSize = m_objectOffsets.empty() ? 1 : static_cast<unsigned>(m_objectOffsets.size());

    std::string table = "xref\n0 ";
    AppendInt(table, m_nXrefSize);
    table += '\n';
    for (const long long nOffset : m_objectOffsets)
    {
        if (nOffset < 0)
        {
            table += "0000000000 65535 f \n";
            continue;
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%010lld 00000 n\r\n", nOffset);
        table += buf;
    }
    WriteToFile(table);
}

void CPelvanePdfParser::WriteTrailer()
{
    std::string trailer = "trailer\r\n<<\r\n/Size ";
    AppendInt(trailer, m_nXrefSize);
    trailer += "\r\n/Root 1 0 R \r\n>>\r\nstartxref\r\n";
    AppendInt(trailer, m_nXrefPosition);
    trailer += "\r\n%%EOF\n";
    WriteToFile(trailer);
}
