#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

/// A TrueType face that PDF reports embed for text beyond WinAnsiEncoding: DejaVu Sans or DejaVu
/// Sans Bold, found through fontconfig once per process. Read-only once made, so the report
/// writers of every thread share it.
class PdfFontFace
{
public:
    /// The regular or bold face; null when the machine has no such face (text it would carry
    /// then prints "?").
    static const PdfFontFace* Get(bool bBold);

    ~PdfFontFace();
    PdfFontFace(const PdfFontFace&) = delete;
    PdfFontFace& operator=(const PdfFontFace&) = delete;

    /// The glyph of a character; 0 when the face lacks it.
    unsigned GlyphOf(char32_t ch) const;
    /// Advance width of a glyph, in thousandths of the font size.
    int Advance(unsigned nGlyph) const;

    /// The face's PostScript name, safe to write as a PDF name.
    const std::string& PostScriptName() const { return m_strPostScriptName; }
    /// In thousandths of the font size.
    int Ascent() const { return m_nAscent; }
    int Descent() const { return m_nDescent; }
    int CapHeight() const { return m_nCapHeight; }
    /// xMin, yMin, xMax, yMax.
    const int* BoundingBox() const { return m_boundingBox; }

    /// The font file cut down to these glyphs (with their characters), every glyph keeping its
    /// number; empty when the subsetter fails.
    std::string Subset(const std::map<unsigned, char32_t>& glyphs) const;
    /// The whole font file; empty when the face is one of a collection.
    std::string FileBytes() const;

private:
    PdfFontFace() = default;
    static std::unique_ptr<PdfFontFace> Find(bool bBold);
    static PdfFontFace* Load(const std::string& strFile, int nIndex);

    hb_blob_t* m_pBlob = nullptr;
    hb_face_t* m_pFace = nullptr;
    hb_font_t* m_pFont = nullptr;
    int m_nIndex = 0; ///< of the face in its file
    std::vector<short> m_advances; ///< by glyph number, thousandths of the size
    std::string m_strPostScriptName;
    int m_nAscent = 0, m_nDescent = 0, m_nCapHeight = 0;
    int m_boundingBox[4] = {0, 0, 0, 0};
};
