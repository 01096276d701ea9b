#pragma once
// What the PDF tests share: a scratch folder, the real PDF readers, and a small look into the
// file's bytes (cross-reference table, objects, inflated page contents).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pdftest
{
struct ToolResult
{
    int nExitCode = -1;
    std::string strOut;
    std::string strErr;
};

/// Runs a program found on PATH with exactly these arguments (no shell) and collects its output.
ToolResult RunTool(const std::vector<std::string>& argv);

std::string ReadBytes(const std::string& path);

/// The inflated bytes of a zlib stream; fails the test unless the stream ends exactly at the end
/// of the input.
std::string Inflate(const std::string& compressed);

/// A parsed look at a written file.
struct PdfBytes
{
    std::string bytes;
    long long nXrefPosition = -1;
    unsigned nXrefSize = 0;
    std::vector<std::string> xrefEntries;      ///< each entry as written, 20 bytes
    std::map<unsigned, long long> inUse;       ///< object number -> offset from the table

    /// The object's text from its offset up to and including "endobj".
    std::string Object(unsigned nObject) const;
    /// The inflated content stream of an object with /Length and FlateDecode.
    std::string Content(unsigned nObject) const;
};

/// Reads the file and its cross-reference table (the test fails where the layout is broken).
PdfBytes ParsePdf(const std::string& path);

struct Word
{
    double xMin, yMin, xMax, yMax; ///< points, y downward from the page top
    std::string text;              ///< UTF-8
    int nPage;                     ///< from 1
};

/// Every word pdftotext finds, with its box.
std::vector<Word> ReadWords(const std::string& path);

/// pdftotext's text of the pages (all when nFirst is 0), in layout mode or, with bRaw, in the
/// order of the page content (layout mode drops the blanks between one-letter words).
std::string ReadText(const std::string& path, int nFirst = 0, int nLast = 0, bool bRaw = false);

int PageCount(const std::string& path);

/// qpdf --check passes without warnings.
::testing::AssertionResult QpdfAccepts(const std::string& path);

/// A fresh folder for one test, removed with everything in it afterwards.
class ScratchFolder : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::string PathOf(const std::string& name) const { return m_strFolder + "/" + name; }
    std::string m_strFolder;
};
} // namespace pdftest
