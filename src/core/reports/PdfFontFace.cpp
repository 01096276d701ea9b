/*
 * Finds a DejaVu Sans face through fontconfig, reads its measurements with HarfBuzz and hands out
 * its bytes for embedding in a PDF. Get triggers Find, which locates the file and passes it to
 * Load; Load either returns a fully measured face or null. Measurements are converted once to
 * thousandths of the font size, so later width queries are table lookups. Subset and FileBytes
 * copy their results into strings and leave the shared face unchanged.
 */
#include "core/reports/PdfFontFace.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cstring>
#include <memory>

namespace
{
const char* const kFamily = "DejaVu Sans";

// A font can carry several family names, for example in different languages, so each is compared
// until the pattern runs out. The comparison is exact, including case.
bool HasFamily(FcPattern* pMatch, const char* pFamily)
{
    FcChar8* pValue = nullptr;
    for (int i = 0; FcPatternGetString(pMatch, FC_FAMILY, i, &pValue) == FcResultMatch; ++i)
        if (std::strcmp(reinterpret_cast<const char*>(pValue), pFamily) == 0)
            return true;
    return false;
}

// fontconfig always answers with some font; only the family, weight and shape asked for will do,
// so a report never depends on whatever else happens to be installed.
bool FindFaceFile(bool bBold, std::string& strFile, int& nIndex)
{
    // Loads a configuration of its own rather than using fontconfig's current one, so it is
    // released at the end of this function.
    FcConfig* pConfig = FcInitLoadConfigAndFonts();
    if (!pConfig)
        return false;
    FcPattern* pPattern = FcPatternCreate();
    FcPatternAddString(pPattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcPatternAddInteger(pPattern, FC_WEIGHT, bBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pPattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pPattern, FC_WIDTH, FC_WIDTH_NORMAL);
    // FcFontMatch expects a pattern that has been through both substitutions, so these calls must
    // come before it.
    FcConfigSubstitute(pConfig, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    FcResult result = FcResultNoMatch;
    FcPattern* pMatch = FcFontMatch(pConfig, pPattern, &result);
    bool bFound = false;
    if (pMatch)
    {
        int nWeight = 0, nSlant = -1, nWidth = 0;
        FcChar8* pFile = nullptr;
        // Bold needs at least the bold weight. Regular accepts anything lighter than demibold,
        // because a face may call its normal weight Book or Medium. A property missing from the
        // match counts as a refusal.
        if (HasFamily(pMatch, kFamily) && FcPatternGetInteger(pMatch, FC_WEIGHT, 0, &nWeight) == FcResultMatch &&
            FcPatternGetInteger(pMatch, FC_SLANT, 0, &nSlant) == FcResultMatch &&
            FcPatternGetInteger(pMatch, FC_WIDTH, 0, &nWidth) == FcResultMatch &&
            (bBold ? nWeight >= FC_WEIGHT_BOLD : nWeight < FC_WEIGHT_DEMIBOLD) && nSlant == FC_SLANT_ROMAN &&
            nWidth == FC_WIDTH_NORMAL && FcPatternGetString(pMatch, FC_FILE, 0, &pFile) == FcResultMatch)
        {
            // The path belongs to pMatch, so it is copied before the pattern is destroyed.
            strFile = reinterpret_cast<const char*>(pFile);
            if (FcPatternGetInteger(pMatch, FC_INDEX, 0, &nIndex) != FcResultMatch)
                nIndex = 0;
            bFound = true;
        }
        FcPatternDestroy(pMatch);
    }
    FcPatternDestroy(pPattern);
    FcConfigDestroy(pConfig);
    return bFound;
}

// Rounds to the nearest whole number, halves away from zero. With 2048 units per em, 1229 units
// give 1230024 / 2048 = 600. Negative values are negated first because integer division cuts
// toward zero: -483 units give -(484024 / 2048) = -236. nUpem must not be zero.
int Thousandths(long nUnits, unsigned nUpem)
{
    const long n = nUnits * 1000;
    return static_cast<int>(n >= 0 ? (n + nUpem / 2) / nUpem : -((-n + nUpem / 2) / nUpem));
}

// Font tables are big-endian. The bytes go through unsigned char so that a negative char cannot
// spread its sign into the result: FF 38 becomes -200.
int16_t ReadInt16(const char* p)
{
    return static_cast<int16_t>((static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1]));
}

// Letters, digits and "-" only: anything else could end or break the PDF name.
std::string SafeName(const std::string& s)
{
    std::string out;
    for (const char ch : s)
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-')
            out += ch;
    return out;
}

// Copies the data, so the caller can destroy the blob afterwards; the caller's reference is not
// released here.
std::string BlobBytes(hb_blob_t* pBlob)
{
    unsigned nLength = 0;
    const char* pData = hb_blob_get_data(pBlob, &nLength);
    return pData ? std::string(pData, nLength) : std::string();
}
} // namespace

// The first call looks up both faces, whichever is asked for. Initialisation of a local static is
// thread-safe, so threads calling at the same time wait for that one lookup. The caller must not
// delete the result.
const PdfFontFace* PdfFontFace::Get(bool bBold)
{
    // Made on first use, then kept for the life of the process; a missing face is looked up once.
    static const std::unique_ptr<PdfFontFace> faces[2] = {Find(false), Find(true)};
    return faces[bBold ? 1 : 0].get();
}

std::unique_ptr<PdfFontFace> PdfFontFace::Find(bool bBold)
{
    std::string strFile;
    int nIndex = 0;
    // The condition is evaluated first, so Load sees the path and index that FindFaceFile filled
    // in.
    return std::unique_ptr<PdfFontFace>(FindFaceFile(bBold, strFile, nIndex) ? Load(strFile, nIndex) : nullptr);
}

// Returns an owning pointer, which Find wraps at once. Inside, a unique_ptr holds the face from
// the start, so an early return releases every HarfBuzz object made so far.
PdfFontFace* PdfFontFace::Load(const std::string& strFile, int nIndex)
{
    hb_blob_t* pBlob = hb_blob_create_from_file_or_fail(strFile.c_str());
    if (!pBlob)
        return nullptr;
    std::unique_ptr<PdfFontFace> face(new PdfFontFace);
    face->m_pBlob = pBlob;
    face->m_nIndex = nIndex;
    face->m_pFace = hb_face_create(pBlob, static_cast<unsigned>(nIndex));
    face->m_pFont = hb_font_create(face->m_pFace);

    // Only TrueType outlines can be embedded as the PDF's TrueType font program.
    hb_blob_t* pGlyf = hb_face_reference_table(face->m_pFace, HB_TAG('g', 'l', 'y', 'f'));
    const bool bTrueType = hb_blob_get_length(pGlyf) > 0;
    hb_blob_destroy(pGlyf);
    hb_blob_t* pHead = hb_face_reference_table(face->m_pFace, HB_TAG('h', 'e', 'a', 'd'));
    const std::string head = BlobBytes(pHead);
    hb_blob_destroy(pHead);
    const unsigned nUpem = hb_face_get_upem(face->m_pFace);
    const unsigned nGlyphs = hb_face_get_glyph_count(face->m_pFace);
    // The length check must come before the bounding box is read from head, and the units-per-em
    // check before any call to Thousandths, which divides by it.
    if (!bTrueType || head.size() < 54 || nUpem == 0 || nGlyphs == 0)
        return nullptr;

    // With the scale equal to the units per em, HarfBuzz reports positions in plain font units,
    // which is what Thousandths takes.
    hb_font_set_scale(face->m_pFont, static_cast<int>(nUpem), static_cast<int>(nUpem));
    face->m_advances.resize(nGlyphs);
    for (unsigned g = 0; g < nGlyphs; ++g)
        face->m_advances[g] = static_cast<short>(Thousandths(hb_font_get_glyph_h_advance(face->m_pFont, g), nUpem));
    // The four 16-bit corners lie at bytes 36, 38, 40 and 42 of the head table, in the order
    // BoundingBox promises.
    for (int i = 0; i < 4; ++i)
        face->m_boundingBox[i] = Thousandths(ReadInt16(head.data() + 36 + 2 * i), nUpem);

    // A metric the font does not provide leaves its member at 0.
    hb_position_t position = 0;
    if (hb_ot_metrics_get_position(face->m_pFont, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &position))
        face->m_nAscent = Thousandths(position, nUpem);
    if (hb_ot_metrics_get_position(face->m_pFont, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &position))
        face->m_nDescent = Thousandths(position, nUpem);
    if (hb_ot_metrics_get_position(face->m_pFont, HB_OT_METRICS_TAG_CAP_HEIGHT, &position))
        face->m_nCapHeight = Thousandths(position, nUpem);

    char name[128] = "";
    // Passes the buffer size in and receives the name's length back; a longer name is cut to fit
    // with its terminator.
    unsigned nNameLength = sizeof name;
    hb_ot_name_get_utf8(face->m_pFace, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &nNameLength, name);
    face->m_strPostScriptName = SafeName(name);
    // The PDF needs a name that is not empty, and SafeName may have dropped every character.
    if (face->m_strPostScriptName.empty())
        face->m_strPostScriptName = "DejaVuSans";
    // From here on HarfBuzz refuses changes to either object, which lets threads share them
    // without a lock.
    hb_face_make_immutable(face->m_pFace);
    hb_font_make_immutable(face->m_pFont);
    return face.release();
}

PdfFontFace::~PdfFontFace()
{
    // Gives up the one reference that Load took on each object. HarfBuzz counts references, so the
    // font and face keep what they still need until they go themselves.
    hb_font_destroy(m_pFont);
    hb_face_destroy(m_pFace);
    hb_blob_destroy(m_pBlob);
}

unsigned PdfFontFace::GlyphOf(char32_t ch) const
{
    hb_codepoint_t nGlyph = 0;
    // Glyph 0 is the font's missing-glyph entry, so it can double as the answer for an absent
    // character.
    return hb_font_get_nominal_glyph(m_pFont, ch, &nGlyph) ? nGlyph : 0;
}

int PdfFontFace::Advance(unsigned nGlyph) const
{
    // A number beyond the table gives width 0 instead of reading past its end.
    return nGlyph < m_advances.size() ? m_advances[nGlyph] : 0;
}

std::string PdfFontFace::Subset(const std::map<unsigned, char32_t>& glyphs) const
{
    hb_subset_input_t* pInput = hb_subset_input_create_or_fail();
    if (!pInput)
        return std::string();
    hb_set_t* pGlyphs = hb_subset_input_glyph_set(pInput);
    hb_set_t* pChars = hb_subset_input_unicode_set(pInput);
    // Both sets are needed: the glyph numbers keep the outlines, and the characters keep their
    // entries in the character map.
    for (const auto& [nGlyph, ch] : glyphs)
    {
        hb_set_add(pGlyphs, nGlyph);
        hb_set_add(pChars, ch);
    }
    // The text names glyphs by their numbers in the whole face; hinting and the layout tables
    // serve no purpose in a PDF and would pull in glyphs that no text uses.
    hb_subset_input_set_flags(pInput, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_set_t* pDrop = hb_subset_input_set(pInput, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                               HB_TAG('k', 'e', 'r', 'n')})
        hb_set_add(pDrop, tag);
    hb_face_t* pSubset = hb_subset_or_fail(m_pFace, pInput);
    // The subset no longer depends on the input, so it is released before the result is checked
    // and neither path leaks it.
    hb_subset_input_destroy(pInput);
    if (!pSubset)
        return std::string();
    hb_blob_t* pBlob = hb_face_reference_blob(pSubset);
    std::string bytes = BlobBytes(pBlob);
    hb_blob_destroy(pBlob);
    hb_face_destroy(pSubset);
    return bytes;
}

std::string PdfFontFace::FileBytes() const
{
    // A nonzero index means the file holds other faces before this one, so its bytes could not
    // stand for this face alone.
    if (m_nIndex != 0)
        return std::string();
    hb_blob_t* pBlob = hb_face_reference_blob(m_pFace);
    std::string bytes = BlobBytes(pBlob);
    hb_blob_destroy(pBlob);
    return bytes;
}
