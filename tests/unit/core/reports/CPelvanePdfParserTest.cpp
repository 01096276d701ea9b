// The document level of the PDF writer: objects, cross-reference table, trailer, content
// operators, compression and write failures.
#include "PdfTestTools.h"

#include "core/reports/CPelvanePdfParser.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

using namespace pdftest;

namespace
{
// Fixture for reports written into the scratch folder and read back as raw PDF bytes. WritePages
// serves tests that care only about page count; the others drive the parser themselves.
class PdfDocument : public ScratchFolder
{
protected:
    // A report of the given number of pages: the title block opens page 1, the others are
    // opened as a page break does.
    std::string WritePages(int nPages, const std::string& name = "report.pdf")
    {
        const std::string path = PathOf(name);
        CPelvanePdfParser pdf;
        // EXPECT is used because a fatal ASSERT needs a function returning void. After a failure
        // the helper runs on, and its callers stop at their own QpdfAccepts check.
        EXPECT_TRUE(pdf.BeginDocument(path));
        pdf.WriteTitleBlock("Report", "01/02/2024,03:04:05", "EXAMPLE", "All", "3", "USER/COMPUTER", "");
        // Counting starts at 1 because page 1 is already open, so three pages take two passes. The
        // last page gets no EndPage here; EndDocument has to finish it.
        for (int i = 1; i < nPages; ++i)
        {
            pdf.EndPage();
            pdf.NewPage();
        }
        EXPECT_TRUE(pdf.EndDocument());
        return path;
    }
};

// The order matters: index i is resource /F(i+1) and object 5 + i, so Helvetica at index 1 is /F2
// in object 6.
const char* const kFonts[14] = {"Times-Roman",       "Helvetica",        "Courier",
                                "Symbol",            "Times-Bold",       "Helvetica-Bold",
                                "Courier-Bold",      "ZapfDingbats",     "Times-Italic",
                                "Helvetica-Oblique", "Courier-Oblique",  "Times-BoldItalic",
                                "Helvetica-BoldOblique", "Courier-BoldOblique"};
} // namespace

TEST_F(PdfDocument, OnePageReportHasTheFixedObjectsCrossReferenceTableAndTrailer)
{
    const std::string path = WritePages(1);
    ASSERT_TRUE(QpdfAccepts(path));
    const PdfBytes pdf = ParsePdf(path);
    const std::string& b = pdf.bytes;

    EXPECT_EQ(b.substr(0, 9), "%PDF-1.4\n");
    EXPECT_EQ(pdf.inUse.at(5), 9) << "the first font object follows the header";

    // Objects 1, 3 and 5 to 20 are in use; 0, 2 and 4 are free; every entry is 20 bytes.
    EXPECT_EQ(b.compare(pdf.nXrefPosition, 10, "xref\n0 21\n"), 0);
    ASSERT_EQ(pdf.nXrefSize, 21u);
    ASSERT_EQ(pdf.xrefEntries.size(), 21u);
    for (unsigned n = 0; n < 21; ++n)
    {
        const bool bFree = n == 0 || n == 2 || n == 4;
        if (bFree)
            EXPECT_EQ(pdf.xrefEntries[n], "0000000000 65535 f \n") << "entry " << n;
        else
        {
            char expected[32];
            // Ten offset digits, a space, five generation digits, a space, the letter and CR LF
            // make 10 + 1 + 5 + 1 + 1 + 2 = 20 bytes. Free entries reach the same length with a
            // space and LF. Readers locate entry n by multiplying, so the length may not vary.
            std::snprintf(expected, sizeof expected, "%010lld 00000 n\r\n", pdf.inUse.at(n));
            EXPECT_EQ(pdf.xrefEntries[n], expected) << "entry " << n;
            const std::string head = std::to_string(n) + " 0 obj\r\n";
            EXPECT_EQ(b.compare(pdf.inUse.at(n), head.size(), head), 0) << "offset of object " << n;
        }
    }

    // Written in the order fonts, page, content, Pages, Catalog, then the table.
    for (unsigned n = 5; n < 20; ++n)
        EXPECT_LT(pdf.inUse.at(n), pdf.inUse.at(n + 1)) << "object " << n;
    // Object 3 holds the list and count of the pages, which are complete only after the last one,
    // so it follows the content despite its lower number.
    EXPECT_LT(pdf.inUse.at(20), pdf.inUse.at(3));
    EXPECT_LT(pdf.inUse.at(3), pdf.inUse.at(1));
    EXPECT_LT(pdf.inUse.at(1), pdf.nXrefPosition);

    for (int i = 0; i < 14; ++i)
    {
        std::string expected = std::to_string(5 + i) + " 0 obj\r\n<< /Type /Font\r\n/Subtype /Type1\r\n/BaseFont /" +
                               kFonts[i] + "\r\n";
        // Symbol and ZapfDingbats keep their built-in encodings.
        if (std::string(kFonts[i]) != "Symbol" && std::string(kFonts[i]) != "ZapfDingbats")
            expected += "/Encoding /WinAnsiEncoding\r\n";
        expected += ">>endobj";
        EXPECT_EQ(pdf.Object(5 + i), expected);
    }

    std::string resources;
    for (int i = 1; i <= 14; ++i)
        resources += "/F" + std::to_string(i) + " " + std::to_string(4 + i) + " 0 R ";
    EXPECT_EQ(pdf.Object(19), "19 0 obj\r\n<< \r\n/Type /Page\r\n/Parent 3 0 R\r\n/MediaBox [ 0 0 612 792 ]\r\n"
                              "/Contents 20 0 R\r\n/Resources<</Font<<" + resources + ">>>>\r\n>>\r\nendobj");
    EXPECT_EQ(pdf.Object(3), "3 0 obj\r\n<< \r\n/Type /Pages \r\n/Kids [ 19 0 R ]\r\n/Count 1 \r\n>>\r\nendobj");
    EXPECT_EQ(pdf.Object(1), "1 0 obj\r\n<< \r\n/Type /Catalog \r\n/Pages 3 0 R\r\n>> \r\nendobj");

    const std::string trailer = "trailer\r\n<<\r\n/Size 21\r\n/Root 1 0 R \r\n>>\r\nstartxref\r\n" +
                                std::to_string(pdf.nXrefPosition) + "\r\n%%EOF\n";
    ASSERT_GE(b.size(), trailer.size());
    EXPECT_EQ(b.substr(b.size() - trailer.size()), trailer);
    // The 10 bytes of the table heading and 21 entries of 20 bytes put the trailer 430 bytes after
    // the start of the table.
    EXPECT_EQ(static_cast<long long>(b.size() - trailer.size()), pdf.nXrefPosition + 10 + 21 * 20)
        << "the trailer follows the table directly";
}

TEST_F(PdfDocument, PageKIsObject17Plus2KWithItsContentNextAndPagesListsThemInOrder)
{
    const std::string path = WritePages(3);
    ASSERT_TRUE(QpdfAccepts(path));
    EXPECT_EQ(PageCount(path), 3);
    const PdfBytes pdf = ParsePdf(path);
    // Three pages end with content object 18 + 2 * 3 = 24; the size is one more because numbering
    // starts at object 0.
    EXPECT_EQ(pdf.nXrefSize, 25u);
    for (unsigned k = 1; k <= 3; ++k)
    {
        const std::string page = pdf.Object(17 + 2 * k);
        EXPECT_NE(page.find("/Type /Page\r\n"), std::string::npos) << page;
        EXPECT_NE(page.find("/Contents " + std::to_string(18 + 2 * k) + " 0 R"), std::string::npos) << page;
        const std::string content = pdf.Content(18 + 2 * k);
        EXPECT_NE(content.find("(Page - " + std::to_string(k) + ") Tj"), std::string::npos);
    }
    EXPECT_EQ(pdf.Object(3), "3 0 obj\r\n<< \r\n/Type /Pages \r\n/Kids [ 19 0 R 21 0 R 23 0 R ]\r\n/Count 3 \r\n>>\r\n"
                             "endobj");
}

TEST_F(PdfDocument, ManyPagesDeflatedBesideTheLayoutComeOutInOrderEachWithOnlyItsOwnContent)
{
    // More pages than are ever in flight at once, so every page buffer is used again.
    const int nPages = 60;
    const std::string path = WritePages(nPages);
    ASSERT_TRUE(QpdfAccepts(path));
    const PdfBytes pdf = ParsePdf(path);
    std::string kids;
    long long nLastOffset = -1;
    for (unsigned k = 1; k <= static_cast<unsigned>(nPages); ++k)
    {
        const unsigned nPage = 17 + 2 * k;
        kids += std::to_string(nPage) + " 0 R ";
        ASSERT_EQ(pdf.inUse.count(nPage), 1u) << k;
        EXPECT_GT(pdf.inUse.at(nPage), nLastOffset) << "page " << k << " follows the page before it";
        // Object gives the text through endobj, so the 2 extra bytes are the CR LF between the two
        // objects.
        EXPECT_EQ(pdf.inUse.at(nPage + 1), pdf.inUse.at(nPage) + static_cast<long long>(pdf.Object(nPage).size()) + 2)
            << "the content of page " << k << " comes right after its page object";
        nLastOffset = pdf.inUse.at(nPage + 1);
        const std::string content = pdf.Content(nPage + 1);
        EXPECT_NE(content.find("(Page - " + std::to_string(k) + ") Tj"), std::string::npos) << k;
        // Equal first and last positions mean a single occurrence. Text left in a reused buffer
        // from an earlier page would bring a second one.
        EXPECT_EQ(content.find("(Page - "), content.rfind("(Page - ")) << "page " << k << " holds one page text";
    }
    EXPECT_NE(pdf.Object(3).find("/Kids [ " + kids + "]"), std::string::npos);
}

TEST(PdfCompression, ContentOfManyBlocksIsOneZlibStreamOfTheExactBytes)
{
    // Every byte value, in a pattern that does not compress to nothing, across several blocks.
    std::string content;
    // For i = 2 a pass adds 15838 % 10007 = 5831, then byte 2, then the operator. A pass adds at
    // most 10 bytes, so at least 9500 passes run and each byte value, zero included, occurs many
    // times.
    for (int i = 0; content.size() < 95000; ++i)
        content += std::to_string(i * 7919 % 10007) + static_cast<char>(i % 256) + "BT\r\n";
    const std::string compressed = CPelvanePdfParser::CompressStream(content);
    ASSERT_GE(compressed.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(compressed[0]), 0x78) << "zlib header";
    EXPECT_EQ(Inflate(compressed), content);

    EXPECT_EQ(Inflate(CPelvanePdfParser::CompressStream(std::string())), "");
}

TEST_F(PdfDocument, OperatorsAppendTheirExactText)
{
    const std::string path = PathOf("ops.pdf");
    {
        CPelvanePdfParser pdf;
        ASSERT_TRUE(pdf.BeginDocument(path));
        pdf.NewPage();
        // Colour parts are scaled from 0..255 to 0..1: 193 / 255 = 0.756863.
        pdf.SetFillColor(0, 193, 255);
        // Callers measure y down from the top of the page while PDF measures up from the bottom:
        // 792 - 20 = 772 and 792 - 40 = 752.
        pdf.DrawLine(10, 20, 30, 40);
        // The arguments are two x edges, then two y edges: 532 - 80 = 452 is the width, 792 - 57 =
        // 735 the lower edge and 57 - 56 = 1 the height.
        pdf.FillRectangle(80, 532, 57, 56, 0, 0, 255);
        pdf.SetFont(CPelvanePdfParser::SelectFont("Courier"), 12);
        // Only x is passed; the 793 in the expected text comes from the position the parser keeps
        // itself.
        pdf.WriteTextAt("x", 5, true);
        ASSERT_TRUE(pdf.EndDocument());
    }
    ASSERT_TRUE(QpdfAccepts(path));
    const std::string content = ParsePdf(path).Content(20);
    // The cut is where the parser's own end-of-page text begins, recognised by a black fill and
    // then Helvetica at size 8. Without that text find gives npos, and substr keeps the whole
    // content.
    EXPECT_EQ(content.substr(0, content.find("0.000000 0.000000 0.000000  rg \r\n0 w\r\n/F2 8 Tf")),
              "0.000000 0.756863 1.000000  rg \r\n0 w\r\n"
              "0 w\r\n0.803922 0.803922 0.803922 RG\r\n10 772 m\r\n30 752 l\r\nS\r\n"
              "0 w\r\n\r\n0.000000 0.000000 1.000000 rg\r\n80 735 452 1 re f\r\n"
              "/F3 12 Tf\r\n"
              "BT\r\n5 793 Td\r\n(x) Tj\r\nET\r\n");
}

TEST(PdfFonts, SelectFontGivesTheResourceOfAnExactNameAndHelveticaOtherwise)
{
    const struct
    {
        const char* name;
        const char* resource;
    } cases[] = {
        {"Times-Roman", "/F1"},    {"Helvetica", "/F2"},         {"Helvetica-Bold", "/F6"},
        {"ZapfDingbats", "/F8"},   {"Courier-BoldOblique", "/F14"}, {"helvetica-bold", "/F2"},
        {"Arial", "/F2"},          {"", "/F2"},
    };
    // The lower-case helvetica-bold shows that case matters: it gets the fallback /F2, not /F6. An
    // unknown name and Helvetica itself give the same result.
    for (const auto& c : cases)
        EXPECT_EQ(CPelvanePdfParser::SelectFont(c.name), c.resource) << c.name;
}

TEST_F(PdfDocument, TextLongerThanThePageSoFarAndNumbersBeyondFourDigitsAreWrittenWhole)
{
    // The first operator of the page is far larger than any room made so far, and three
    // characters of every five are escaped.
    std::string text, escaped;
    // Parentheses and backslashes have a meaning inside a PDF string, so each takes a backslash in
    // front: five characters become eight, and 100000 in all become 160000.
    for (int i = 0; i < 20000; ++i)
    {
        text += "a(b)\\";
        escaped += "a\\(b\\)\\\\";
    }
    const std::string path = PathOf("long.pdf");
    {
        CPelvanePdfParser pdf;
        ASSERT_TRUE(pdf.BeginDocument(path));
        pdf.NewPage();
        pdf.SetFont(CPelvanePdfParser::SelectFont("Helvetica"), 8);
        pdf.WriteTextAt(wxString(text), 5, false);
        // Coordinates off the page are written as they are, not clipped: 792 - 800 = -8 and 792 +
        // 5 = 797.
        pdf.DrawLine(-12345, 800, 123456, -5);
        ASSERT_TRUE(pdf.EndDocument());
    }
    ASSERT_TRUE(QpdfAccepts(path));
    const std::string content = ParsePdf(path).Content(20);
    EXPECT_EQ(content.substr(0, content.find("0.000000 0.000000 0.000000  rg \r\n0 w\r\n/F2 8 Tf")),
              "/F2 8 Tf\r\nBT\r\n5 792 Td\r\n(" + escaped + ") Tj\r\nET\r\n"
              "0 w\r\n0.803922 0.803922 0.803922 RG\r\n-12345 -8 m\r\n123456 797 l\r\nS\r\n");
}

namespace
{
// Gives no compressed bytes, as when deflate cannot start.
class CNoCompressionPdf : public CPelvanePdfParser
{
protected:
    // Replaces the compression step of a page. The buffer is cleared because it may have served an
    // earlier page, whose bytes must not be written again.
    bool CompressPageContent(const std::string&, std::string& out) override
    {
        out.clear();
        return false;
    }
};
} // namespace

TEST_F(PdfDocument, PageWhoseCompressedContentIsEmptyStillHasAValidContentObject)
{
    const std::string path = PathOf("empty.pdf");
    {
        CNoCompressionPdf pdf;
        ASSERT_TRUE(pdf.BeginDocument(path));
        pdf.WriteTitleBlock("Report", "g", "d", "u", "t", "a", "");
        pdf.EndPage();
        pdf.NewPage();
        // Missing compressed content is not a write failure, so EndDocument still returns true.
        // Page 1 is finished by EndPage and page 2 by EndDocument, which covers both ways of
        // closing a page.
        ASSERT_TRUE(pdf.EndDocument());
    }
    EXPECT_TRUE(QpdfAccepts(path));
    EXPECT_EQ(PageCount(path), 2);
    const PdfBytes pdf = ParsePdf(path);
    EXPECT_EQ(pdf.Object(20), "20 0 obj\r\n<< /Length 0 >>stream\r\n\r\nendstream\r\nendobj");
    EXPECT_EQ(pdf.Object(22), "22 0 obj\r\n<< /Length 0 >>stream\r\n\r\nendstream\r\nendobj");
    EXPECT_EQ(pdf.Content(22), "");
}

TEST_F(PdfDocument, FileThatCannotBeCreatedGivesFalseAndLeavesNothing)
{
    // One path lies in a folder that does not exist; the other is the scratch folder itself, which
    // cannot be opened as a file for writing.
    const std::string cases[] = {PathOf("missing/report.pdf"), m_strFolder};
    for (const std::string& path : cases)
    {
        CPelvanePdfParser pdf;
        EXPECT_FALSE(pdf.BeginDocument(path)) << path;
        EXPECT_FALSE(pdf.EndDocument()) << path;
    }
    EXPECT_NE(access(PathOf("missing").c_str(), F_OK), 0);
}

TEST_F(PdfDocument, WriteFailureIsReportedAndThePartialFileRemoved)
{
    // The child process writes under a file-size limit of 4 KiB, so the fonts fit and the pages
    // do not; its exit code carries what EndDocument returned.
    const std::string path = PathOf("partial.pdf");
    // The limit covers a whole process, and an ordinary process cannot raise a lowered hard limit
    // again. A child keeps it away from the other tests.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // By default SIGXFSZ kills the process. Once ignored, a write past the limit becomes an
        // ordinary error that the parser can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        CPelvanePdfParser pdf;
        if (!pdf.BeginDocument(path))
            _exit(2);
        pdf.WriteTitleBlock("Report", "g", "d", "u", "t", "a", "");
        pdf.WriteTableHeader({"A", "B"});
        // The products differ from row to row to keep deflate from shrinking the pages below the
        // limit. The largest, 499 * 104729 = 52259771, still fits an int.
        for (int i = 0; i < 500; ++i)
            pdf.WriteTableRow({std::to_string(i * 7919), std::to_string(i * 104729)});
        // Code 0 means EndDocument reported the failure, 1 that it claimed success, and 2 that the
        // file could not be opened. _exit runs no destructors, so the file has to be gone by the
        // time EndDocument returns.
        _exit(pdf.EndDocument() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "EndDocument must report the failed write";
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "the partial file is removed";
}

TEST_F(PdfDocument, WriteFailureOnADeviceIsReportedAndTheDeviceKept)
{
    CPelvanePdfParser pdf;
    // On Linux this device opens normally and fails writes as a full disk does, so the failure
    // shows only after BeginDocument.
    ASSERT_TRUE(pdf.BeginDocument("/dev/full"));
    pdf.WriteTitleBlock("Report", "g", "d", "u", "t", "a", "");
    EXPECT_FALSE(pdf.EndDocument());
    struct stat st;
    // Clean-up after a failed write must spare anything but ordinary files: with enough rights,
    // deleting this path would take away the device node.
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}
