// Text beyond WinAnsiEncoding in CPelvanePdfParser: the choice between a base font and an embedded
// face, and the embedded faces' objects (Type 0 font with Identity-H encoding, its TrueType
// CIDFont, descriptor, subset font program and ToUnicode map).
#include "core/reports/CPelvanePdfParser.h"

#include "core/reports/HelveticaMetrics.h"
#include "core/reports/PdfFontFace.h"

namespace
{
// Numbers 2 and 4 are left free by the fixed object plan: a page can name a face before the
// face's objects are written at the end of the file, whatever the number of pages.
const unsigned kFaceObjects[2] = {2, 4};
const char* const kFaceResources[2] = {"/F15", "/F16"};

std::string Num(long long n)
{
    return std::to_string(n);
}

std::string Hex4(unsigned n)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, n >>= 4)
        s[static_cast<size_t>(i)] = kHex[n & 0xF];
    return s;
}

// The same glyphs of the same face give the same tag, so a report written twice is the same file.
std::string SubsetTag(const std::string& strName, const std::map<unsigned, char32_t>& glyphs)
{
    unsigned hash = 2166136261u;
    const auto mix = [&hash](unsigned byte) { hash = (hash ^ (byte & 0xFF)) * 16777619u; };
    for (const char ch : strName)
        mix(static_cast<unsigned char>(ch));
    for (const auto& entry : glyphs)
    {
        mix(entry.first >> 8);
        mix(entry.first);
    }
    std::string tag(6, 'A');
    for (char& ch : tag)
    {
        ch = static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

std::string Utf16Hex(char32_t ch)
{
    if (ch < 0x10000)
        return Hex4(ch);
    const char32_t v = ch - 0x10000;
    return Hex4(0xD800 + (v >> 10)) + Hex4(0xDC00 + (v & 0x3FF));
}

std::string ToUnicodeMap(const std::map<unsigned, char32_t>& glyphs)
{
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A block holds at most 100 entries.
    auto it = glyphs.begin();
    while (it != glyphs.end())
    {
        std::string block;
        size_t n = 0;
        for (; it != glyphs.end() && n < 100; ++it, ++n)
            block += "<" + Hex4(it->first) + "> <" + Utf16Hex(it->second) + ">\n";
        map += Num(static_cast<long long>(n)) + " beginbfchar\n" + block + "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

// Runs of consecutive glyph numbers share one entry: "first [ w w ... ]".
std::string WidthArray(const PdfFontFace& face, const std::map<unsigned, char32_t>& glyphs)
{
    std::string w = "[";
    unsigned nNext = 0;
    bool bOpen = false;
    for (const auto& entry : glyphs)
    {
        if (!bOpen || entry.first != nNext)
        {
            w += bOpen ? " ]\r\n" : "\r\n";
            w += Num(entry.first) + " [";
            bOpen = true;
        }
        w += " " + Num(face.Advance(entry.first));
        nNext = entry.first + 1;
    }
    w += bOpen ? " ]\r\n]" : "]";
    return w;
}
} // namespace

std::string CPelvanePdfParser::EmbeddedFontResource(int nFace)
{
    return kFaceResources[nFace];
}

std::string CPelvanePdfParser::EmbeddedFontResources(const bool bUsesFace[2])
{
    std::string resources;
    for (int nFace = 0; nFace < 2; ++nFace)
        if (bUsesFace[nFace])
            resources += std::string(kFaceResources[nFace]) + " " + Num(kFaceObjects[nFace]) + " 0 R ";
    return resources;
}

// A text stays in the base font, in WinAnsiEncoding, unless the embedded face has one of the
// characters the encoding lacks; then the whole text is written in the face, so that it is
// measured and drawn in one font. A character neither has prints "?".
CPelvanePdfParser::PdfText CPelvanePdfParser::EncodeText(const wxString& strText, bool bBold)
{
    PdfText text;
    EncodeTextInto(strText, bBold, text);
    return text;
}

void CPelvanePdfParser::EncodeTextInto(const wxString& strText, bool bBold, PdfText& text)
{
    const wchar_t* const pChars = strText.wx_str();
    const size_t nLength = strText.length();
    text.nFace = -1;
    text.units.resize(nLength);
    bool bBeyond = false;
    for (size_t i = 0; i < nLength; ++i)
    {
        const unsigned char code = ToWinAnsiCode(pChars[i]);
        bBeyond = bBeyond || (code == '?' && pChars[i] != L'?');
        text.units[i] = static_cast<char>(code);
    }
    if (!bBeyond)
        return;
    const PdfFontFace* pFace = PdfFontFace::Get(bBold);
    if (!pFace)
        return;
    bool bFaceHelps = false;
    for (size_t i = 0; i < nLength && !bFaceHelps; ++i)
        bFaceHelps = text.units[i] == '?' && pChars[i] != L'?' && pFace->GlyphOf(static_cast<char32_t>(pChars[i])) != 0;
    if (!bFaceHelps)
        return;

    const int nFace = bBold ? 1 : 0;
    const unsigned nQuestionMark = pFace->GlyphOf('?');
    text.nFace = nFace;
    text.units.resize(2 * nLength);
    for (size_t i = 0; i < nLength; ++i)
    {
        char32_t ch = static_cast<char32_t>(pChars[i]);
        unsigned nGlyph = pFace->GlyphOf(ch);
        if (nGlyph == 0)
        {
            nGlyph = nQuestionMark;
            ch = '?';
        }
        text.units[2 * i] = static_cast<char>((nGlyph >> 8) & 0xFF);
        text.units[2 * i + 1] = static_cast<char>(nGlyph & 0xFF);
        // The first character of a glyph stays; a glyph already there costs no new node.
        m_faceGlyphs[nFace].try_emplace(nGlyph, ch);
    }
}

void CPelvanePdfParser::WriteEmbeddedFonts()
{
    for (int nFace = 0; nFace < 2; ++nFace)
        if (!m_faceGlyphs[nFace].empty())
            WriteEmbeddedFont(nFace, kFaceObjects[nFace]);
}

void CPelvanePdfParser::WriteEmbeddedFont(int nFace, unsigned nFontObject)
{
    const PdfFontFace& face = *PdfFontFace::Get(nFace == 1);
    const std::map<unsigned, char32_t>& glyphs = m_faceGlyphs[nFace];
    const unsigned nCidFont = ++m_nLastObject;
    const unsigned nDescriptor = ++m_nLastObject;
    const unsigned nProgram = ++m_nLastObject;
    const unsigned nToUnicode = ++m_nLastObject;

    // The text names glyphs by their numbers in the whole face, which the subset keeps; should the
    // subsetter fail, the whole face serves the same text.
    std::string program = face.Subset(glyphs);
    const bool bSubset = !program.empty();
    if (!bSubset)
        program = face.FileBytes();
    const std::string name = (bSubset ? SubsetTag(face.PostScriptName(), glyphs) + "+" : "") + face.PostScriptName();

    RecordObjectOffset(nFontObject, m_nFilePosition);
    WriteToFile(Num(nFontObject) + " 0 obj\r\n<< /Type /Font\r\n/Subtype /Type0\r\n/BaseFont /" + name +
                "\r\n/Encoding /Identity-H\r\n/DescendantFonts [ " + Num(nCidFont) + " 0 R ]\r\n/ToUnicode " +
                Num(nToUnicode) + " 0 R\r\n>>\r\nendobj\r\n");

    RecordObjectOffset(nCidFont, m_nFilePosition);
    WriteToFile(Num(nCidFont) + " 0 obj\r\n<< /Type /Font\r\n/Subtype /CIDFontType2\r\n/BaseFont /" + name +
                "\r\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>\r\n/FontDescriptor " +
                Num(nDescriptor) + " 0 R\r\n/CIDToGIDMap /Identity\r\n/W " + WidthArray(face, glyphs) +
                "\r\n>>\r\nendobj\r\n");

    const int* box = face.BoundingBox();
    RecordObjectOffset(nDescriptor, m_nFilePosition);
    WriteToFile(Num(nDescriptor) + " 0 obj\r\n<< /Type /FontDescriptor\r\n/FontName /" + name +
                "\r\n/Flags 32\r\n/FontBBox [ " + Num(box[0]) + " " + Num(box[1]) + " " + Num(box[2]) + " " +
                Num(box[3]) + " ]\r\n/ItalicAngle 0\r\n/Ascent " + Num(face.Ascent()) + "\r\n/Descent " +
                Num(face.Descent()) + "\r\n/CapHeight " + Num(face.CapHeight()) + "\r\n/StemV " +
                Num(nFace == 1 ? 140 : 80) + "\r\n" +
                (program.empty() ? std::string() : "/FontFile2 " + Num(nProgram) + " 0 R\r\n") + ">>\r\nendobj\r\n");

    if (!program.empty())
        WriteStreamObject(nProgram, "/Length1 " + Num(static_cast<long long>(program.size())), program);
    WriteStreamObject(nToUnicode, std::string(), ToUnicodeMap(glyphs));
}

void CPelvanePdfParser::WriteStreamObject(unsigned nObject, const std::string& strDictionary, const std::string& data)
{
    const bool bCompressed = Deflate(data.data(), data.size(), m_strCompressed);
    const std::string& bytes = bCompressed ? m_strCompressed : data;
    RecordObjectOffset(nObject, m_nFilePosition);
    std::string head = Num(nObject) + " 0 obj\r\n<< " + (bCompressed ? "/Filter/FlateDecode" : "") + "/Length " +
                       Num(static_cast<long long>(bytes.size())) + (strDictionary.empty() ? "" : " " + strDictionary) +
                       " >>stream\r\n";
    WriteToFile(head);
    WriteToFile(bytes);
    WriteToFile("\r\nendstream\r\nendobj\r\n", 21);
}
