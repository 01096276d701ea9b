// Text beyond WinAnsi in the PDF writer: the embedded DejaVu Sans subsets, read back by qpdf,
// pdftotext and pdffonts, and the subset's font program itself.
#include "PdfTestTools.h"

#include "core/reports/CPelvanePdfParser.h"
#include "core/reports/PdfFontFace.h"

#include <hb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

using namespace pdftest;

namespace
{
// The bytes are taken as UTF-8 whatever the locale is. wxWidgets returns an empty string when they
// are not valid UTF-8.
wxString Utf8(const std::string& s)
{
    return wxString::FromUTF8(s);
}

class PdfUnicode : public ScratchFolder
{
};

// The object a dictionary entry such as "/FontDescriptor 27 0 R" refers to.
unsigned Reference(const std::string& object, const std::string& key)
{
    std::smatch m;
    // The optional bracket lets one pattern read both a plain reference and the first entry of an
    // array, as in "/DescendantFonts [27 0 R]".
    if (!std::regex_search(object, m, std::regex(key + " \\[? ?([0-9]+) 0 R")))
    {
        ADD_FAILURE() << key << " not in " << object;
        // ADD_FAILURE does not stop the test, so the caller goes on with 0. That number heads the
        // free list of a PDF and never names a usable object.
        return 0;
    }
    return static_cast<unsigned>(std::stoul(m[1]));
}

::testing::AssertionResult LineMatches(const std::string& text, const std::string& pattern)
{
    // The pattern has to fill a whole line that ends in a newline, so an unexpected extra column
    // fails. It is a regex, so a literal "+" must be escaped.
    if (std::regex_search(text, std::regex("(^|\n)" + pattern + "\n")))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no line \"" << pattern << "\" in:\n" << text;
}
} // namespace

TEST_F(PdfUnicode, NamesBeyondWinAnsiReadBackFromEmbeddedSubsets)
{
    // Each name has at least one letter that WinAnsi lacks. In "Dvořák" that is only the "ř", as
    // "á" is in WinAnsi.
    const std::vector<std::string> names{"Łukasz", "Dvořák", "Σοφία", "Дмитрий"};
    const std::string path = PathOf("names.pdf");
    {
        CPelvanePdfParser pdf;
        ASSERT_TRUE(pdf.BeginDocument(path));
        pdf.WriteTitleBlock("Never Logged On Accounts Report", "03/14/2024,09:26:53", "EXAMPLE", Utf8("OU=Łódź"), "44",
                            "USER ONLY", "");
        pdf.WriteTableHeader({"SAM Account Name", Utf8("Имя"), "Type"});
        for (size_t i = 0; i < names.size(); ++i)
            pdf.WriteTableRow({"user" + std::to_string(i), Utf8(names[i]), "user"});
        // Enough plain rows that page 2 holds WinAnsi text only.
        for (int i = 0; i < 40; ++i)
            pdf.WriteTableRow({"plain" + std::to_string(i), "Smith", "user"});
        ASSERT_TRUE(pdf.EndDocument());
    }
    ASSERT_TRUE(QpdfAccepts(path));
    // 44 rows are written. Page 1 takes 35 of them below this title block, so page 2 starts at
    // "plain31" and holds none of the four names.
    ASSERT_EQ(PageCount(path), 2);

    const std::string text = ReadText(path, 0, 0, true);
    for (const char* line : {"Selected OUs: OU=Łódź\n", "SAM Account Name Имя Type\n", "user0 Łukasz user\n",
                                    "user1 Dvořák user\n", "user2 Σοφία user\n", "user3 Дмитрий user\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "not in:\n" << text;

    // Both faces embedded as subsets, under their free object numbers; the base fonts unchanged.
    const ToolResult fonts = RunTool({"pdffonts", path});
    ASSERT_EQ(fonts.nExitCode, 0) << fonts.strErr;
    // The six capitals and "+" are the prefix PDF gives a subset font. The three "yes" are
    // embedded, subset and has a Unicode map, and the last two numbers are the object and its
    // generation.
    EXPECT_TRUE(LineMatches(fonts.strOut, "[A-Z]{6}\\+DejaVuSans +CID TrueType +Identity-H +yes yes yes +2  0"));
    EXPECT_TRUE(LineMatches(fonts.strOut, "[A-Z]{6}\\+DejaVuSans-Bold +CID TrueType +Identity-H +yes yes yes +4  0"));
    EXPECT_TRUE(LineMatches(fonts.strOut, "Helvetica +Type 1 +WinAnsi +no  no  no  +6  0"));

    // A page names the faces its own text uses, and only those.
    const PdfBytes pdf = ParsePdf(path);
    // Objects 19 and 21 are the two pages, and 20 and 22 their contents. F15 is the regular face
    // in object 2 and F16 the bold one in object 4, the same objects pdffonts lists above.
    EXPECT_NE(pdf.Object(19).find("/F14 18 0 R /F15 2 0 R /F16 4 0 R >>>>"), std::string::npos) << pdf.Object(19);
    EXPECT_NE(pdf.Object(21).find("/F14 18 0 R >>>>"), std::string::npos) << pdf.Object(21);
    EXPECT_EQ(pdf.Content(22).find("/F15"), std::string::npos);

    // The font program holds the glyphs of the characters written, and no others, at the glyph
    // numbers of the whole face.
    const PdfFontFace* pFace = PdfFontFace::Get(false);
    ASSERT_NE(pFace, nullptr);
    // Read from the inside out: font object 2 leads to its descendant font, that to the
    // descriptor, and the descriptor to the stream with the TrueType program.
    const std::string descriptor = pdf.Object(Reference(pdf.Object(Reference(pdf.Object(2), "/DescendantFonts")),
                                                         "/FontDescriptor"));
    const unsigned nProgram = Reference(descriptor, "/FontFile2");
    const std::string program = pdf.Content(nProgram);
    EXPECT_NE(pdf.Object(nProgram).find("/Length1 " + std::to_string(program.size()) + " >>"), std::string::npos);
    // The subset has to be under a quarter of the whole font file. A full embed would still read
    // back correctly, so only the size shows it.
    EXPECT_LT(program.size() * 4, pFace->FileBytes().size()) << "not a subset";

    // In read-only mode HarfBuzz works on the bytes of "program" without copying them, so that
    // string must outlive the blob, the face and the font.
    hb_blob_t* pBlob = hb_blob_create(program.data(), static_cast<unsigned>(program.size()), HB_MEMORY_MODE_READONLY,
                                      nullptr, nullptr);
    hb_face_t* pSubsetFace = hb_face_create(pBlob, 0);
    hb_font_t* pSubset = hb_font_create(pSubsetFace);
    // The first six characters occur in the names or in "OU=Łódź". The last three occur in no text
    // of this report, so the subset must lack them.
    const struct
    {
        const char32_t ch;
        bool bWritten;
    } glyphs[] = {{U'Ł', true}, {U'ř', true}, {U'Σ', true}, {U'φ', true}, {U'Д', true}, {U'ź', true},
                  {U'Ж', false}, {U'Ω', false}, {U'ę', false}};
    for (const auto& g : glyphs)
    {
        SCOPED_TRACE(wxString(wxUniChar(g.ch)).utf8_string());
        hb_codepoint_t nGlyph = 0;
        // This asks the subset's character map. It must know the written characters and no others
        // of this list.
        EXPECT_EQ(hb_font_get_nominal_glyph(pSubset, g.ch, &nGlyph) != 0, g.bWritten);
        if (g.bWritten)
        {
            // The page text stores glyph numbers, so a subset that renumbered its glyphs would
            // draw the wrong letters.
            EXPECT_EQ(nGlyph, pFace->GlyphOf(g.ch));
        }
        hb_glyph_extents_t extents{};
        // The glyph number comes from the whole face, because the subset cannot map an unwritten
        // character. Its slot must be empty there. The extents start at zero, so a failed call
        // also counts as no outline, and the test is "!= 0" because HarfBuzz gives heights as
        // negative numbers.
        hb_font_get_glyph_extents(pSubset, pFace->GlyphOf(g.ch), &extents);
        EXPECT_EQ(extents.width != 0 && extents.height != 0, g.bWritten) << "outline of glyph " << pFace->GlyphOf(g.ch);
    }
    hb_font_destroy(pSubset);
    hb_face_destroy(pSubsetFace);
    hb_blob_destroy(pBlob);
}

TEST_F(PdfUnicode, LongCyrillicValueWrapsUnderItsLabelWithEveryCharacter)
{
    // The running number makes each word different, so a word lost, doubled or moved at a line end
    // changes the joined text.
    std::string value;
    for (int i = 0; i < 40; ++i)
        value += "Дмитрий" + std::to_string(i) + " ";
    const std::string path = PathOf("value.pdf");
    {
        CPelvanePdfParser pdf;
        ASSERT_TRUE(pdf.BeginDocument(path));
        pdf.WriteTitleBlock("Report", "g", "d", Utf8(value), "t", "a", "");
        pdf.WriteTableHeader({"Name"});
        ASSERT_TRUE(pdf.EndDocument());
    }
    ASSERT_TRUE(QpdfAccepts(path));
    // The value's lines stand at x 190 within the value's 640 units (320 points), 10 points apart.
    const std::vector<Word> words = ReadWords(path);
    double top = 0, bottom = 0; // from the value's label to the next label
    for (const Word& w : words)
    {
        // One point of slack keeps the value's first line, which shares the label's baseline but
        // has a smaller font, inside the range.
        if (w.text == "Selected")
            top = w.yMin - 1;
        if (w.text == "Account")
            bottom = w.yMin - 1;
    }
    ASSERT_LT(top, bottom);
    std::string got;
    std::vector<double> lines;
    // The bound at 189 leaves out the labels, which start at x 80.
    for (const Word& w : words)
        if (w.xMin >= 189 && w.yMin > top && w.yMin < bottom)
        {
            got += w.text;
            EXPECT_LE(w.xMax, 510.01) << w.text;
            // A word more than a point below the last recorded line starts a new one; smaller
            // differences count as the same line.
            if (lines.empty() || w.yMin > lines.back() + 1)
                lines.push_back(w.yMin);
        }
    std::string expected = value;
    // Words are joined without the blanks between them, so the expected text loses its blanks too.
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    EXPECT_EQ(got, expected);
    ASSERT_GE(lines.size(), 3u) << "the value is wrapped";
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NEAR(lines[i] - lines[i - 1], 10.0, 0.01);
    EXPECT_TRUE(LineMatches(ReadText(path, 0, 0, true), "Account Type: a"));
}

TEST_F(PdfUnicode, SameReportOnTwoThreadsGivesTheSameBytes)
{
    // Each call has a parser of its own, so the threads share only what the writer keeps per
    // process, such as the font face.
    const auto write = [this](const std::string& name) {
        CPelvanePdfParser pdf;
        EXPECT_TRUE(pdf.BeginDocument(PathOf(name)));
        pdf.WriteTitleBlock("Report", "g", Utf8("Σοφία"), "u", "t", "a", "");
        pdf.WriteTableHeader({"Name", "DN"});
        for (int i = 0; i < 300; ++i)
            pdf.WriteTableRow({Utf8(i % 2 ? "Дмитрий" : "Dvořák") + std::to_string(i), "CN=x" + std::to_string(i)});
        EXPECT_TRUE(pdf.EndDocument());
    };
    std::thread a(write, "a.pdf");
    std::thread b(write, "b.pdf");
    a.join();
    b.join();
    const std::string bytes = ReadBytes(PathOf("a.pdf"));
    // Equal bytes mean that nothing in the file depends on the clock, the thread or the file name,
    // the subset prefix included.
    EXPECT_EQ(bytes, ReadBytes(PathOf("b.pdf")));
    EXPECT_TRUE(QpdfAccepts(PathOf("a.pdf")));
}

// On a machine without the face, text beyond WinAnsi prints "?" in the base fonts and nothing is
// embedded. The face is looked up once per process, so the report is written by a fresh process
// (the test binary run again) in which fontconfig knows no fonts at all.
TEST_F(PdfUnicode, WithoutTheFaceTextBeyondWinAnsiPrintsQuestionMarksInTheBaseFonts)
{
    // In this style the child process runs the binary again and enters this test from the top, so
    // the lines up to EXPECT_EXIT run in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child inherits the parent's path through the environment. Its own PathOf would point to
    // a different scratch folder, where the parent would not find the report.
    const char* pParentPath = std::getenv("TQB_TEST_NO_FACE_PDF"); // set only in the fresh process
    const std::string path = pParentPath ? pParentPath : PathOf("noface.pdf");
    const std::string config = path + ".conf";
    if (!pParentPath)
    {
        // The stream is a temporary that closes at the end of this statement, so the configuration
        // is on disk before the child starts.
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        setenv("TQB_TEST_NO_FACE_PDF", path.c_str(), 1);
    }
    // FONTCONFIG_FILE has to be set before anything asks for a face, as the answer is kept for the
    // whole process. std::exit skips the fixture's cleanup, hence the folder is removed first.
    // EndDocument stands before "&&" so that it runs even if BeginDocument failed.
    EXPECT_EXIT(
        {
            std::error_code ec;
            std::filesystem::remove_all(m_strFolder, ec); // the fresh process's own scratch folder
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            CPelvanePdfParser pdf;
            bool bOk = pdf.BeginDocument(path);
            pdf.WriteTitleBlock("Report", "g", Utf8("Дмитрий"), "u", "t", "a", "");
            pdf.WriteTableHeader({"Name", Utf8("Имя")});
            pdf.WriteTableRow({Utf8("Łukasz"), Utf8("Dvořák Σοφία")});
            bOk = pdf.EndDocument() && bOk;
            std::exit(bOk && PdfFontFace::Get(false) == nullptr && PdfFontFace::Get(true) == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Otherwise a repeated run in this process would take itself for the child. Only the parent
    // gets here.
    unsetenv("TQB_TEST_NO_FACE_PDF");

    ASSERT_TRUE(QpdfAccepts(path));
    const std::string text = ReadText(path, 0, 0, true);
    // One "?" stands for each missing character: seven for "Дмитрий", one for the "ř" of "Dvořák",
    // whose "á" stays.
    for (const char* line : {"Domain Name: ???????\n", "Name ???\n", "?ukasz Dvo?ák ?????\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "not in:\n" << text;
    const ToolResult fonts = RunTool({"pdffonts", path});
    EXPECT_EQ(fonts.strOut.find("DejaVu"), std::string::npos) << fonts.strOut;
    const PdfBytes pdf = ParsePdf(path);
    // Objects 0 to 20 only: the numbering ends with page 1's content, and no font objects were
    // added.
    EXPECT_EQ(pdf.nXrefSize, 21u);
    // Objects 2 and 4, which hold the two faces when they are embedded, stay marked as free.
    EXPECT_EQ(pdf.xrefEntries.at(2), "0000000000 65535 f \n");
    EXPECT_EQ(pdf.xrefEntries.at(4), "0000000000 65535 f \n");
}
